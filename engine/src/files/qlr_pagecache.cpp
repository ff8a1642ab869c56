#include "files/qlr_pagecache.h"

#include <cstdint>
#include <cstring>

#include "plat_time.h"

namespace qlr {

namespace {
constexpr uint PAGE_ALIGN = 4096;
constexpr uint PAGE_ALLOC = IFileSystem::PAGE_SIZE + PAGE_ALIGN - 1;
} // namespace

// The cache -----------------------------------------------------------------------

void IFileSystem::InitCache()
{
    m_pPages = new CachePage[static_cast<size_t>(m_iCachePages)];
    if (!m_pPages) {
        m_iCachePages = 0;
        return;
    }
    for (int i = 0; i < m_iCachePages; ++i) {
        CachePage& page = m_pPages[i];
        page.raw = MemoryManager::Alloc(PAGE_ALLOC);
        if (!page.raw)
            continue; // a page short: the cache works with the others
        auto address = reinterpret_cast<uintptr_t>(page.raw);
        page.data = reinterpret_cast<uchar*>((address + PAGE_ALIGN - 1) & ~static_cast<uintptr_t>(PAGE_ALIGN - 1));
        page.prev = m_pFreeLast;
        if (m_pFreeLast)
            m_pFreeLast->next = &page;
        else
            m_pFreeFirst = &page;
        m_pFreeLast = &page;
        ++m_iFreeCount;
    }
}

void IFileSystem::FreeCache()
{
    for (int i = 0; i < m_iCachePages; ++i)
        MemoryManager::Free(m_pPages[i].raw);
    delete[] m_pPages;
    m_pPages = nullptr;
    m_pFreeFirst = m_pFreeLast = m_pNewest = m_pOldest = nullptr;
    m_iFreeCount = m_iUsedCount = 0;
}

void IFileSystem::LinkNewest(CachePage* page)
{
    page->prev = nullptr;
    page->next = m_pNewest;
    if (m_pNewest)
        m_pNewest->prev = page;
    else
        m_pOldest = page;
    m_pNewest = page;
    ++m_iUsedCount;
}

void IFileSystem::Unlink(CachePage* page)
{
    if (page->prev)
        page->prev->next = page->next;
    else
        m_pNewest = page->next;
    if (page->next)
        page->next->prev = page->prev;
    else
        m_pOldest = page->prev;
    page->next = page->prev = nullptr;
    --m_iUsedCount;
}

CachePage* IFileSystem::AllocCachePage(PhysFile* file, int pageOffset, int* index)
{
    ScopedLock lock(&m_CacheLock);
    CachePage* page = m_pFreeFirst;
    if (page) {
        m_pFreeFirst = page->next;
        if (m_pFreeFirst)
            m_pFreeFirst->prev = nullptr;
        else
            m_pFreeLast = nullptr;
        page->next = page->prev = nullptr;
        --m_iFreeCount;
    } else {
        // Evict the page taken longest ago that nobody holds; while all are
        // held, give the others the processor and look again.
        for (;;) {
            for (CachePage* p = m_pOldest; p; p = p->prev) {
                int unlocked = 0;
                if (p->lock.compare_exchange_strong(unlocked, 1)) {
                    page = p;
                    break;
                }
            }
            if (page)
                break;
            plat::Sleep(0);
        }
        Unlink(page);
        if (page->file)
            page->file->RemoveCache(page);
        if (page->request)
            WaitForData(page->file, page);
    }
    page->lock.store(1);
    LinkNewest(page);
    page->file = file;
    page->offset = pageOffset;
    page->bytes = 0;
    page->request = nullptr;
    page->error = 0;
    file->AddCache(pageOffset, page, index);
    return page;
}

void IFileSystem::FreeCachePage(CachePage* page)
{
    ScopedLock lock(&m_CacheLock);
    Unlink(page);
    page->prev = m_pFreeLast;
    page->next = nullptr;
    if (m_pFreeLast)
        m_pFreeLast->next = page;
    else
        m_pFreeFirst = page;
    m_pFreeLast = page;
    ++m_iFreeCount;
    page->file = nullptr;
    page->lock.store(0);
}

void IFileSystem::FreeRequest(OverlappedRequest* request)
{
    ScopedLock lock(&m_CacheLock);
    request->page = nullptr;
    if (m_FreeRequests.Insert(request) < 0)
        delete request;
}

// Physical files ---------------------------------------------------------------------

PhysFile::PhysFile(IFileSystem* fs, IFileSystem::FileSystemDef* mount, const char* name, uint mode)
    : VFile(fs, fs->AllocHandle(mount, name, false, 0)), m_iMode(mode), m_pMount(mount)
{
}

PhysFile::~PhysFile() = default;

bool PhysFile::Seek(int position, SeekMode mode)
{
    m_iPosition = mode == SEEK_FROM_CURRENT ? m_iPosition + position : position;
    return true;
}

int PhysFile::Read(void* buffer, int count)
{
    int n = Read(buffer, m_iPosition, count);
    m_iPosition += n;
    return n;
}

int PhysFile::FindPage(int offset, int hint) const
{
    if (hint >= 0 && static_cast<uint>(hint) < m_Pages.Count() && m_Pages[static_cast<uint>(hint)].key == offset)
        return hint;
    return m_Pages.Find(PageEntry(offset, nullptr));
}

void PhysFile::Preread(int offset, int index)
{
    IFileSystem* fs = GetFS();
    const int size = IFileSystem::PAGE_SIZE;
    int pageOffset = offset - offset % size;
    for (int i = 1; i <= IFileSystem::READ_AHEAD_PAGES; ++i) {
        // Wide: the pages after the last one of a file near 2 GiB lie past
        // the range of an int.
        int64 wide = static_cast<int64>(pageOffset) + static_cast<int64>(i) * size;
        if (wide > m_iLength)
            break;
        int next = static_cast<int>(wide);
        if (FindPage(next, index + i) >= 0)
            continue;
        int rest = m_iLength - next;
        int at;
        CachePage* page = fs->RequestPage(this, rest < size ? rest : size, next, &at);
        if (page)
            page->lock.store(0);
    }
}

int PhysFile::Read(void* buffer, int offset, int count)
{
    if (offset < 0 || count <= 0 || offset >= m_iLength)
        return 0;
    if (count > m_iLength - offset)
        count = m_iLength - offset;
    IFileSystem* fs = GetFS();
    const int size = IFileSystem::PAGE_SIZE;
    auto* out = static_cast<uchar*>(buffer);
    int copied = 0;
    int end = offset + count;
    int index = -1;
    // The page offsets are wide: the page after the last one of a file near
    // 2 GiB starts past the range of an int.
    for (int64 wideOffset = offset - offset % size; wideOffset < end; wideOffset += size) {
        const int pageOffset = static_cast<int>(wideOffset);
        CachePage* page;
        {
            ScopedLock lock(fs->GetCacheLock());
            index = FindPage(pageOffset, index + 1);
            if (index < 0) {
                int rest = m_iLength - pageOffset;
                page = fs->RequestPage(this, rest < size ? rest : size, pageOffset, &index);
            } else {
                page = m_Pages[static_cast<uint>(index)].value;
                page->lock.exchange(1);
            }
            if (end >= wideOffset + size)
                Preread(pageOffset, index);
            // Read-ahead may have moved this page's place in the array.
            index = FindPage(pageOffset, index);
        }
        if (!page)
            break;
        if (page->request || page->error) {
            int error = fs->WaitForData(this, page);
            if (error) {
                fs->SetLastError(static_cast<FileError>(error));
                page->lock.store(0);
                break;
            }
        }
        int from = offset + copied - pageOffset;
        int take = end - (pageOffset + from);
        if (take > size - from)
            take = size - from;
        // Only the bytes that arrived: a short page ends the read.
        int available = page->bytes - from;
        if (available < take)
            take = available > 0 ? available : 0;
        std::memcpy(out + copied, page->data + from, static_cast<size_t>(take));
        copied += take;
        int expected = m_iLength - pageOffset < size ? m_iLength - pageOffset : size;
        bool shortPage = page->bytes < expected;
        page->lock.store(0);
        if (shortPage)
            break; // the file shrank or a read failed: what follows is not there
    }
    return copied;
}

void PhysFile::AddCache(int offset, CachePage* page, int* index)
{
    m_Pages.Insert(PageEntry(offset, page));
    if (index)
        *index = m_Pages.Find(PageEntry(offset, nullptr));
}

void PhysFile::RemoveCache(CachePage* page)
{
    int i = m_Pages.Find(PageEntry(page->offset, nullptr));
    if (i >= 0 && m_Pages[static_cast<uint>(i)].value == page)
        m_Pages.RemoveAt(static_cast<uint>(i));
}

void PhysFile::AddRequest(OverlappedRequest* request)
{
    for (OverlappedRequest* r : m_Requests)
        if (r == request)
            return;
    m_Requests.Insert(request);
}

void PhysFile::RemoveRequest(OverlappedRequest* request)
{
    for (uint i = 0; i < m_Requests.Count(); ++i)
        if (m_Requests[i] == request) {
            m_Requests.RemoveAt(i);
            return;
        }
}

} // namespace qlr
