#include "files/qlr_pagecache.h"

#include <cstdint>

#include "files/qlr_physfile.h"
#include "plat_time.h"
#include "qlr_cachepage.h"

namespace qlr {

namespace {
constexpr uint PAGE_ALIGN = 4096;
constexpr uint PAGE_ALLOC = PageCache::PAGE_SIZE + PAGE_ALIGN - 1;
} // namespace

PageCache::PageCache(PageReader& reader, int pages) : m_Reader(reader), m_iPages(pages)
{
    m_pPages = new CachePage[static_cast<size_t>(m_iPages)];
    if (!m_pPages) {
        m_iPages = 0;
        return;
    }
    for (int i = 0; i < m_iPages; ++i) {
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

PageCache::~PageCache()
{
    {
        ScopedLock lock(&m_Lock);
        for (OverlappedRequest* request : m_FreeRequests)
            delete request;
        m_FreeRequests.Clear();
    }
    for (int i = 0; i < m_iPages; ++i)
        MemoryManager::Free(m_pPages[i].raw);
    delete[] m_pPages;
}

void PageCache::LinkNewest(CachePage* page)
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

void PageCache::Unlink(CachePage* page)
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

CachePage* PageCache::AllocPage(PhysFile* file, int pageOffset, int* index)
{
    ScopedLock lock(&m_Lock);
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
            m_Reader.WaitForData(page->file, page);
    }
    page->lock.store(1);
    LinkNewest(page);
    page->file = file;
    page->offset = pageOffset;
    page->bytes = 0;
    page->request = nullptr;
    page->error = 0;
    if (!file->AddCache(pageOffset, page, index)) {
        // A page its file does not list would outlive the file: it goes
        // back to the free pages.
        FreePage(page);
        return nullptr;
    }
    return page;
}

void PageCache::FreePage(CachePage* page)
{
    ScopedLock lock(&m_Lock);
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

void PageCache::FreeRequest(OverlappedRequest* request)
{
    ScopedLock lock(&m_Lock);
    request->page = nullptr;
    if (m_FreeRequests.Insert(request) < 0)
        delete request;
}

OverlappedRequest* PageCache::TakeRequest()
{
    ScopedLock lock(&m_Lock);
    return m_FreeRequests.Count() > 0 ? m_FreeRequests.RemoveAt(m_FreeRequests.Count() - 1) : nullptr;
}

} // namespace qlr
