#include "common/qlr_memoryallocator.h"

#include <cstring>

#include "plat_debug.h"

namespace qlr {

const bool ScopedLock::ALWAYS = true;

struct ISmallBlockAllocator::SizeClass {
    ISmallBlockAllocator* owner;
    uint blockSize;
    uint payload;
    uint pageSize;
    uint blocksPerPage;
    uint classSize;
    Page* first;
    Page* current;
};

struct ISmallBlockAllocator::Page {
    SizeClass* sizeClass;
    void* freeHead; // a free block holds the address of the next one
    Page* next;
    Page** link; // the pointer that points to this page
    uint inUse;

    uchar* Blocks() { return reinterpret_cast<uchar*>(this) + PAGE_HEADER; }
};

namespace {
constinit ISmallBlockAllocator g_Allocator;
}

SmallBlockAllocator* const g_pSmallBlockAllocator = &g_Allocator;

void ISmallBlockAllocator::GetPageLayout(uint classSize, uint* payload, uint* blocksPerPage)
{
    uint blockSize = classSize < 4 ? 4 : classSize;
    uint bytes = blockSize * 256 < 4000 ? 4000 : (blockSize * 256 / 4000 + 1) * 4000;
    if (payload)
        *payload = bytes;
    if (blocksPerPage)
        *blocksPerPage = bytes / blockSize;
}

ISmallBlockAllocator::~ISmallBlockAllocator()
{
    FreeAll();
    if (m_PageIndex)
        MemoryManager::Free(m_PageIndex);
    m_PageIndex = nullptr;
    m_PageCapacity = 0;
}

ISmallBlockAllocator::SizeClass* ISmallBlockAllocator::CreateClass(uint classSize)
{
    auto* sc = static_cast<SizeClass*>(MemoryManager::Alloc(sizeof(SizeClass)));
    if (!sc)
        return nullptr;
    sc->owner = this;
    sc->blockSize = classSize < 4 ? 4 : classSize;
    GetPageLayout(classSize, &sc->payload, &sc->blocksPerPage);
    sc->pageSize = sc->payload + PAGE_HEADER;
    sc->classSize = classSize;
    sc->first = nullptr;
    sc->current = nullptr;
    Page* page = CreatePage(sc);
    if (!page) {
        MemoryManager::Free(sc);
        return nullptr;
    }
    sc->current = page;
    m_Classes[classSize / QUANTIZE] = sc;
    return sc;
}

ISmallBlockAllocator::Page* ISmallBlockAllocator::CreatePage(SizeClass* sc)
{
    static_assert(sizeof(Page) <= PAGE_HEADER && PAGE_HEADER % 16 == 0, "blocks start 16-aligned after the header");
    auto* page = static_cast<Page*>(MemoryManager::Alloc16(sc->pageSize));
    if (!page)
        return nullptr;
    if (!InsertPageIndex(page)) {
        MemoryManager::Free16(page);
        return nullptr;
    }
    m_PageBytes.fetch_add(static_cast<int>(sc->pageSize), std::memory_order_relaxed);
    page->sizeClass = sc;
    page->inUse = 0;
    uchar* block = page->Blocks();
    page->freeHead = block;
    for (uint i = 0; i + 1 < sc->blocksPerPage; ++i, block += sc->blockSize)
        *reinterpret_cast<void**>(block) = block + sc->blockSize;
    *reinterpret_cast<void**>(block) = nullptr;
    // The new page goes to the front of its class's list.
    page->next = sc->first;
    page->link = &sc->first;
    if (sc->first)
        sc->first->link = &page->next;
    sc->first = page;
    return page;
}

bool ISmallBlockAllocator::InsertPageIndex(Page* page)
{
    uint count = m_PageCount.load(std::memory_order_relaxed);
    if (count == m_PageCapacity) {
        uint capacity = m_PageCapacity * 2 + 1;
        void* grown = MemoryManager::ReAlloc(m_PageIndex, capacity * sizeof(Page*));
        if (!grown)
            return false;
        m_PageIndex = static_cast<Page**>(grown);
        m_PageCapacity = capacity;
    }
    uint lo = 0, hi = count;
    while (lo < hi) {
        uint mid = (lo + hi) / 2;
        if (m_PageIndex[mid] < page)
            lo = mid + 1;
        else
            hi = mid;
    }
    std::memmove(m_PageIndex + lo + 1, m_PageIndex + lo, (count - lo) * sizeof(Page*));
    m_PageIndex[lo] = page;
    m_PageCount.store(count + 1, std::memory_order_relaxed);
    return true;
}

void ISmallBlockAllocator::RemovePageIndex(Page* page)
{
    int i = FindPage(page);
    if (i < 0 || m_PageIndex[i] != page)
        return;
    uint count = m_PageCount.load(std::memory_order_relaxed);
    std::memmove(m_PageIndex + i, m_PageIndex + i + 1, (count - i - 1) * sizeof(Page*));
    m_PageCount.store(count - 1, std::memory_order_relaxed);
}

int ISmallBlockAllocator::FindPage(const void* p) const
{
    // The last page whose address is not above p.
    int lo = 0, hi = static_cast<int>(m_PageCount.load(std::memory_order_relaxed));
    while (lo < hi) {
        int mid = (lo + hi) / 2;
        if (reinterpret_cast<const void*>(m_PageIndex[mid]) <= p)
            lo = mid + 1;
        else
            hi = mid;
    }
    return lo - 1;
}

void ISmallBlockAllocator::FreePageMemory(Page* page)
{
    uint pageSize = page->sizeClass->pageSize;
    RemovePageIndex(page);
    MemoryManager::Free16(page);
    m_PageBytes.fetch_sub(static_cast<int>(pageSize), std::memory_order_relaxed);
}

void ISmallBlockAllocator::PickCurrentPage(SizeClass* sc)
{
    // The first page of the class with a free block, else a new page.
    for (Page* p = sc->first; p; p = p->next) {
        if (p->freeHead) {
            sc->current = p;
            return;
        }
    }
    sc->current = CreatePage(sc);
}

void ISmallBlockAllocator::ReleasePage(Page* page)
{
    SizeClass* sc = page->sizeClass;
    *page->link = page->next;
    if (page->next)
        page->next->link = page->link;
    if (sc->current == page) {
        PickCurrentPage(sc);
    }
    FreePageMemory(page);
}

bool ISmallBlockAllocator::Register(uint size)
{
    uint classSize = FixSize(size);
    if (classSize == 0 || classSize / QUANTIZE >= MAX_BLOCKS)
        return false;
    ScopedLock lock(&m_Lock);
    if (m_Classes[classSize / QUANTIZE])
        return false;
    return CreateClass(classSize) != nullptr;
}

bool ISmallBlockAllocator::UnRegister(uint size)
{
    if (size == 0 || size > MAX_SIZE - QUANTIZE)
        return false;
    uint index = FixSize(size) / QUANTIZE;
    ScopedLock lock(&m_Lock);
    SizeClass* sc = m_Classes[index];
    if (!sc)
        return false;
    for (Page* page = sc->first; page;) {
        Page* next = page->next;
        m_BlocksInUse.fetch_sub(static_cast<int>(page->inUse), std::memory_order_relaxed);
        m_BytesInUse.fetch_sub(static_cast<int>(page->inUse * sc->classSize), std::memory_order_relaxed);
        FreePageMemory(page);
        page = next;
    }
    m_Classes[index] = nullptr;
    MemoryManager::Free(sc);
    return true;
}

void* ISmallBlockAllocator::Alloc(uint size, const char*, int)
{
    uint classSize = FixSize(size == 0 ? 1 : size);
    uint index = classSize / QUANTIZE;
    if (index >= MAX_BLOCKS) {
        plat::OutputDebugString("SmallBlockAllocator: request above 504 bytes refused\n");
        return nullptr;
    }
    ScopedLock lock(&m_Lock);
    SizeClass* sc = m_Classes[index];
    if (!sc && !(sc = CreateClass(classSize)))
        return nullptr;
    Page* page = sc->current;
    if (!page || !page->freeHead) {
        // A previous page creation failed; try again now.
        if (!(page = sc->current = CreatePage(sc)))
            return nullptr;
    }
    void* block = page->freeHead;
    page->freeHead = *static_cast<void**>(block);
    ++page->inUse;
    m_BytesInUse.fetch_add(static_cast<int>(classSize), std::memory_order_relaxed);
    m_BlocksInUse.fetch_add(1, std::memory_order_relaxed);

    if (!page->freeHead) {
        PickCurrentPage(sc); // a null page here is retried by the next Alloc
    }
    return block;
}

bool ISmallBlockAllocator::Free(void* p)
{
    ScopedLock lock(&m_Lock);
    int i = FindPage(p);
    if (i < 0)
        return false;
    Page* page = m_PageIndex[i];
    SizeClass* sc = page->sizeClass;
    m_BytesInUse.fetch_sub(static_cast<int>(sc->classSize), std::memory_order_relaxed);
    m_BlocksInUse.fetch_sub(1, std::memory_order_relaxed);
    *static_cast<void**>(p) = page->freeHead;
    page->freeHead = p;
    --page->inUse;
    if (page->inUse == 0 && !(sc->first == page && !page->next))
        ReleasePage(page);
    return true;
}

bool ISmallBlockAllocator::CheckPointer(const void* p)
{
    ScopedLock lock(&m_Lock);
    int i = FindPage(p);
    if (i < 0)
        return false;
    Page* page = m_PageIndex[i];
    const uchar* start = page->Blocks();
    return p >= start && p < start + page->sizeClass->payload;
}

void ISmallBlockAllocator::FreeAll()
{
    ScopedLock lock(&m_Lock);
    for (uint index = 1; index < MAX_BLOCKS; ++index) {
        SizeClass* sc = m_Classes[index];
        if (!sc)
            continue;
        for (Page* page = sc->first; page;) {
            Page* next = page->next;
            m_PageBytes.fetch_sub(static_cast<int>(sc->pageSize), std::memory_order_relaxed);
            MemoryManager::Free16(page);
            page = next;
        }
        MemoryManager::Free(sc);
        m_Classes[index] = nullptr;
    }
    m_PageCount.store(0, std::memory_order_relaxed);
    m_BytesInUse.store(0, std::memory_order_relaxed);
    m_BlocksInUse.store(0, std::memory_order_relaxed);
}

void ISmallBlockAllocator::GetStats(MemoryStats& stats) const
{
    int inUse = m_BytesInUse.load(std::memory_order_relaxed);
    stats.bytesInUse = static_cast<uint>(inUse);
    uint pages = m_PageCount.load(std::memory_order_relaxed);
    stats.overhead = m_PageBytes.load(std::memory_order_relaxed) + static_cast<int>(sizeof(Page*) * pages) - inUse;
    stats.blocksInUse = static_cast<uint>(m_BlocksInUse.load(std::memory_order_relaxed));
    stats.pages = pages;
}

void ISmallBlockAllocator::Flush()
{
    if (!m_Lock.TryEnter())
        return;
    for (uint index = 0; index < MAX_BLOCKS; ++index) {
        SizeClass* sc = m_Classes[index];
        if (!sc)
            continue;
        for (Page* page = sc->first; page;) {
            Page* next = page->next;
            if (page->inUse == 0)
                ReleasePage(page);
            page = next;
        }
    }
    m_Lock.Leave();
}

} // namespace qlr
