// A file of the operating system as the engine reads it: through the page
// cache, with read-ahead of PageCache::READ_AHEAD_PAGES pages. The back end
// (PhysFilePosix) adds writes and descriptions.
#pragma once
#include "common/qlr_containers.h"
#include "common/qlr_memoryallocator.h"
#include "files/qlr_pagecache.h"
#include "files/qlr_vfile.h"

namespace qlr {

class QLR_API PhysFile : public VFile {
public:
    QLR_SMALLBLOCK_OPERATORS

    using PageEntry = Pair<int, CachePage*>;

    // Registers a handle for the name (value 0) in the mount.
    PhysFile(PageReader* reader, FileSystemDef* mount, const char* name, uint mode);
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
    // Makes room in the page set for n pages; false when memory refuses it.
    bool ReservePages(uint n) { return n <= m_Pages.Capacity() || m_Pages.SetCapacity(n); }
    // False when the entry cannot be made (memory refused it, or the offset
    // is listed already): the page is not the file's then.
    bool AddCache(int offset, CachePage* page, int* index);
    void RemoveCache(CachePage* page);
    void AddRequest(OverlappedRequest* request);
    void RemoveRequest(OverlappedRequest* request);

    const Set<PageEntry>& GetPages() const { return m_Pages; }
    FileSystemDef* GetMount() const { return m_pMount; }
    uint GetMode() const { return m_iMode; }
    PageReader* GetReader() const { return m_pReader; }

protected:
    int FindPage(int offset, int hint) const;

    PageReader* m_pReader;
    uint m_iMode;
    int m_iLength = 0;
    int m_iPosition = 0;
    Set<PageEntry> m_Pages;
    Array<OverlappedRequest*> m_Requests;
    FileSystemDef* m_pMount;
};

} // namespace qlr
