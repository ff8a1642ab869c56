// The page cache the files of the operating system read through: pages of
// 32 KiB shared by all files and threads, filled by the file system's back
// end, handed out from a free list first and then by evicting the page taken
// longest ago that nobody holds.
#pragma once
#include "common/qlr_containers.h"
#include "common/qlr_memoryallocator.h"
#include "files/qlr_archive.h"

namespace qlr {

class PageCache;
class PhysFile;
struct CachePage;
struct OverlappedRequest;

// What physical files and the page cache ask of the file system that opens
// them: its handles, the back end's page reads, the cache and the calling
// thread's last error.
class QLR_API PageReader : public FileHandleTable {
public:
    // A locked page of the file at the page offset, its read of count bytes
    // started; null when no page could be entered for the file.
    virtual CachePage* RequestPage(PhysFile* file, int count, int pageOffset, int* index) = 0;
    // Waits until the page's data are in; answers a FileError.
    virtual int WaitForData(PhysFile* file, CachePage* page) = 0;
    virtual PageCache& GetPageCache() = 0;
    virtual void SetLastError(FileError error) = 0;

protected:
    ~PageReader() = default;
};

class QLR_API PageCache {
public:
    static constexpr int PAGE_SIZE = 32768;
    static constexpr int READ_AHEAD_PAGES = 4;

    // Allocates the page descriptors and their buffers (a page whose buffer
    // cannot be had is left out: the cache works with the others). The
    // reader finishes the reads of pages taken back from their files.
    PageCache(PageReader& reader, int pages);
    ~PageCache();
    PageCache(const PageCache&) = delete;
    PageCache& operator=(const PageCache&) = delete;

    // Everything below runs under the cache lock, which also guards the
    // files' page sets.
    CriticalSection* GetLock() { return &m_Lock; }

    // A locked page for the file at the page offset, entered in the file's
    // page set (*index: its place there); null, the page left free, when
    // the set cannot take it. While every page is held the caller waits
    // for one to come free.
    CachePage* AllocPage(PhysFile* file, int pageOffset, int* index);
    // Unlocked, back on the free list.
    void FreePage(CachePage* page);
    // Keeps a request whose read is over for reuse.
    void FreeRequest(OverlappedRequest* request);
    // A request kept for reuse, or null.
    OverlappedRequest* TakeRequest();

    int GetPageCount() const { return m_iPages; }

private:
    void LinkNewest(CachePage* page);
    void Unlink(CachePage* page);

    PageReader& m_Reader;
    CriticalSection m_Lock;
    int m_iPages;
    CachePage* m_pPages = nullptr;
    // The free list (first taken, last appended) and the in-use list (newest
    // first, oldest last).
    int m_iFreeCount = 0;
    CachePage* m_pFreeFirst = nullptr;
    CachePage* m_pFreeLast = nullptr;
    int m_iUsedCount = 0;
    CachePage* m_pNewest = nullptr;
    CachePage* m_pOldest = nullptr;
    Array<OverlappedRequest*> m_FreeRequests;
};

} // namespace qlr
