// Files of the operating system and the page cache they read through:
// pages of 32 KiB shared by all files and threads, filled by the back end,
// with read-ahead of 4 pages and eviction of the page taken longest ago.
#pragma once
#include <atomic>

#include "common/qlr_containers.h"
#include "common/qlr_memoryallocator.h"
#include "files/qlr_filesystem.h"

namespace qlr {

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
    uchar* data = nullptr; // 4096-aligned inside raw
    PhysFile* file = nullptr; // null while free
    int offset = 0;
    int bytes = 0; // transferred into the page
    OverlappedRequest* request = nullptr; // pending read, or null
    int error = 0; // the FileError of a read that failed
    std::atomic<int> lock{0}; // 1 while read from or filled
};

class QLR_API PhysFile : public VFile {
public:
    QLR_SMALLBLOCK_OPERATORS

    using PageEntry = Pair<int, CachePage*>;

    // Registers a handle for the name (value 0) in the mount.
    PhysFile(IFileSystem* fs, IFileSystem::FileSystemDef* mount, const char* name, uint mode);
    ~PhysFile() override;

    int Read(void* buffer, int count) override;
    int Read(void* buffer, int offset, int count) override;
    int GetPos() override { return m_iPosition; }
    int GetLength() override { return m_iLength; }
    bool Seek(int position, SeekMode mode) override;
    bool IsEOF() override { return m_iPosition == m_iLength; }

    // Reads ahead the pages after the one at `offset` (at `index` in the
    // page array); under the cache lock.
    void Preread(int offset, int index);
    void AddCache(int offset, CachePage* page, int* index);
    void RemoveCache(CachePage* page);
    void AddRequest(OverlappedRequest* request);
    void RemoveRequest(OverlappedRequest* request);

    const Set<PageEntry>& GetPages() const { return m_Pages; }
    IFileSystem::FileSystemDef* GetMount() const { return m_pMount; }
    uint GetMode() const { return m_iMode; }
    IFileSystem* GetFS() const { return static_cast<IFileSystem*>(m_pFS); }

protected:
    int FindPage(int offset, int hint) const;

    uint m_iMode;
    int m_iLength = 0;
    int m_iPosition = 0;
    Set<PageEntry> m_Pages;
    Array<OverlappedRequest*> m_Requests;
    IFileSystem::FileSystemDef* m_pMount;
};

} // namespace qlr
