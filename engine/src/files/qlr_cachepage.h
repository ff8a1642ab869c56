// Inside the engine library: a page of the page cache and a read of one, as
// the cache, the physical files and the file system's back end share them.
#pragma once
#include <atomic>

#include "common/qlr_memoryallocator.h"

namespace qlr {

class PhysFile;
struct CachePage;

// One read or write of one page; the back end keeps its own data with it.
struct OverlappedRequest {
    QLR_SMALLBLOCK_OPERATORS
    virtual ~OverlappedRequest() = default;
    CachePage* page = nullptr;
    int64 offset = 0;
    int count = 0;
};

struct CachePage {
    CachePage* next = nullptr; // toward the list's last page (the oldest in use)
    CachePage* prev = nullptr;
    void* raw = nullptr;
    uchar* data = nullptr;    // 4096-aligned inside raw
    PhysFile* file = nullptr; // null while free
    int offset = 0;
    int bytes = 0;                        // transferred into the page
    OverlappedRequest* request = nullptr; // pending read, or null
    int error = 0;                        // the FileError of a read that failed
    std::atomic<int> lock{0};             // 1 while read from or filled
};

} // namespace qlr
