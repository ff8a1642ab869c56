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

// A counter that only the lock holder changes: a load and a store, no locked
// read-modify-write.
template <class T> inline void AddRelaxed(std::atomic<T>& counter, T delta)
{
    counter.store(counter.load(std::memory_order_relaxed) + delta, std::memory_order_relaxed);
}
} // namespace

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
    AddRelaxed(m_PageBytes, static_cast<int>(sc->pageSize));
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
    // The last page whose address is not above p, or -1. Without jumps that
    // depend on the addresses: the window halves with a conditional add
    // until 16 pages are left, which are counted with independent compares
    // (the index is sorted, so the pages not above p come first).
    uint count = m_PageCount.load(std::memory_order_relaxed);
    Page* const* base = m_PageIndex;
    const auto key = reinterpret_cast<uintptr_t>(p);
    while (count > 16) {
        uint half = count / 2;
        base += reinterpret_cast<uintptr_t>(base[half]) <= key ? half : 0;
        count -= half;
    }
    uint below = 0;
    for (uint i = 0; i < count; ++i)
        below += reinterpret_cast<uintptr_t>(base[i]) <= key;
    return static_cast<int>(base - m_PageIndex) + static_cast<int>(below) - 1;
}

void ISmallBlockAllocator::FreePageMemory(Page* page)
{
    uint pageSize = page->sizeClass->pageSize;
    RemovePageIndex(page);
    MemoryManager::Free16(page);
    AddRelaxed(m_PageBytes, -static_cast<int>(pageSize));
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
        AddRelaxed(m_BlocksInUse, -static_cast<int>(page->inUse));
        AddRelaxed(m_BytesInUse, -static_cast<int>(page->inUse * sc->classSize));
        FreePageMemory(page);
        page = next;
    }
    m_Classes[index] = nullptr;
    MemoryManager::Free(sc);
    return true;
}

void* ISmallBlockAllocator::Alloc(uint size, const char*, int)
{
    // Sizes above the largest class are refused before rounding: near the
    // top of the 32-bit range the rounding would wrap to a tiny class.
    if (size > MAX_SIZE - QUANTIZE) {
        plat::OutputDebugString("SmallBlockAllocator: request above 504 bytes refused\n");
        return nullptr;
    }
    // The class index without a jump: a request of 0 bytes takes class 1.
    uint index = (size + QUANTIZE - 1) / QUANTIZE;
    index += index == 0;
    const uint classSize = index * QUANTIZE;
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
    // The counters change only under the lock: plain stores (atomic only so
    // that GetStats may read them without it).
    AddRelaxed(m_BytesInUse, static_cast<int>(classSize));
    AddRelaxed(m_BlocksInUse, 1);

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
    AddRelaxed(m_BytesInUse, -static_cast<int>(sc->classSize));
    AddRelaxed(m_BlocksInUse, -1);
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
            AddRelaxed(m_PageBytes, -static_cast<int>(sc->pageSize));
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
