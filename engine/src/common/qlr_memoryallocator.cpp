#include "common/qlr_memoryallocator.h"

#include "plat_debug.h"
#include "plat_heap.h"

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
    uchar* end; // the end of the page's payload

    uchar* Blocks() { return reinterpret_cast<uchar*>(this) + PAGE_HEADER; }
};

// What the page map knows of one granule of the address space: the page
// that holds the granule's first byte, and a page that starts inside it.
// Pages are longer than a granule, so no granule sees two pages start.
struct ISmallBlockAllocator::Granule {
    Page* covering;
    Page* starting;
};

namespace {
// A counter that only the lock holder changes: a load and a store, no locked
// read-modify-write.
template <class T> inline void AddRelaxed(std::atomic<T>& counter, T delta)
{
    counter.store(counter.load(std::memory_order_relaxed) + delta, std::memory_order_relaxed);
}

// The page map: the root holds a leaf for every 512 MiB of the 47-bit
// address space, a leaf a granule record for every 2 KiB of its range.
constexpr uint GRANULE_SHIFT = 11;
constexpr uint LEAF_SHIFT = 29;
constexpr uint ADDRESS_BITS = 47;
constexpr size_t ROOT_ENTRIES = size_t(1) << (ADDRESS_BITS - LEAF_SHIFT);
constexpr size_t LEAF_ENTRIES = size_t(1) << (LEAF_SHIFT - GRANULE_SHIFT);
static_assert(4000 + ISmallBlockAllocator::PAGE_HEADER >= (1u << GRANULE_SHIFT),
              "the smallest page is at least a granule long");

// A scope that holds the allocator's lock.
class Held {
public:
    explicit Held(plat::LightLock& lock) : m_Lock(lock) { m_Lock.Enter(); }
    ~Held() { m_Lock.Leave(); }
    Held(const Held&) = delete;
    Held& operator=(const Held&) = delete;

private:
    plat::LightLock& m_Lock;
};
} // namespace

constinit ISmallBlockAllocator g_SmallBlockAllocator;
SmallBlockAllocator* const g_pSmallBlockAllocator = &g_SmallBlockAllocator;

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
    if (m_pPageMap) {
        for (size_t i = 0; i < ROOT_ENTRIES; ++i)
            if (m_pPageMap[i])
                plat::VirtualFree(m_pPageMap[i], LEAF_ENTRIES * sizeof(Granule));
        plat::VirtualFree(m_pPageMap, ROOT_ENTRIES * sizeof(Granule*));
    }
    m_pPageMap = nullptr;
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
    page->end = reinterpret_cast<uchar*>(page) + sc->pageSize;
    if (!MapPage(page)) {
        MemoryManager::Free16(page);
        return nullptr;
    }
    AddRelaxed(m_PageCount, 1u);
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

ISmallBlockAllocator::Granule* ISmallBlockAllocator::GranuleOf(uintptr_t address) const
{
    Granule* leaf = m_pPageMap[address >> LEAF_SHIFT];
    return leaf ? &leaf[(address >> GRANULE_SHIFT) & (LEAF_ENTRIES - 1)] : nullptr;
}

bool ISmallBlockAllocator::MapPage(Page* page)
{
    const auto start = reinterpret_cast<uintptr_t>(page);
    const auto last = reinterpret_cast<uintptr_t>(page->end) - 1;
    if (last >> ADDRESS_BITS)
        return false;
    if (!m_pPageMap) {
        m_pPageMap = static_cast<Granule**>(plat::VirtualAlloc(ROOT_ENTRIES * sizeof(Granule*)));
        if (!m_pPageMap)
            return false;
    }
    // A page spans two leaves at most; both exist before anything is written.
    for (uintptr_t a : {start, last}) {
        Granule*& leaf = m_pPageMap[a >> LEAF_SHIFT];
        if (!leaf && !(leaf = static_cast<Granule*>(plat::VirtualAlloc(LEAF_ENTRIES * sizeof(Granule)))))
            return false;
    }
    const uintptr_t first = start >> GRANULE_SHIFT;
    for (uintptr_t g = first; g <= last >> GRANULE_SHIFT; ++g) {
        Granule* granule = GranuleOf(g << GRANULE_SHIFT);
        if (g == first && (start & ((uintptr_t(1) << GRANULE_SHIFT) - 1)))
            granule->starting = page;
        else
            granule->covering = page;
    }
    return true;
}

void ISmallBlockAllocator::UnmapPage(Page* page)
{
    const auto start = reinterpret_cast<uintptr_t>(page);
    const auto last = reinterpret_cast<uintptr_t>(page->end) - 1;
    for (uintptr_t g = start >> GRANULE_SHIFT; g <= last >> GRANULE_SHIFT; ++g) {
        Granule* granule = GranuleOf(g << GRANULE_SHIFT);
        if (granule->starting == page)
            granule->starting = nullptr;
        if (granule->covering == page)
            granule->covering = nullptr;
    }
}

ISmallBlockAllocator::Page* ISmallBlockAllocator::FindPage(const void* p) const
{
    // The granule of p names at most two pages: the one that starts inside
    // it holds p when p is not below its start, else the one that covers
    // the granule's start does, unless p lies past its end.
    const auto address = reinterpret_cast<uintptr_t>(p);
    if (!m_pPageMap || (address >> ADDRESS_BITS))
        return nullptr;
    const Granule* granule = GranuleOf(address);
    if (!granule)
        return nullptr;
    Page* page = granule->starting && address >= reinterpret_cast<uintptr_t>(granule->starting) ? granule->starting
                                                                                                : granule->covering;
    return page && address < reinterpret_cast<uintptr_t>(page->end) ? page : nullptr;
}

void ISmallBlockAllocator::FreePageMemory(Page* page)
{
    uint pageSize = page->sizeClass->pageSize;
    UnmapPage(page);
    MemoryManager::Free16(page);
    AddRelaxed(m_PageCount, -1u);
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
    Held lock(m_Lock);
    if (m_Classes[classSize / QUANTIZE])
        return false;
    return CreateClass(classSize) != nullptr;
}

bool ISmallBlockAllocator::UnRegister(uint size)
{
    if (size == 0 || size > MAX_SIZE - QUANTIZE)
        return false;
    uint index = FixSize(size) / QUANTIZE;
    Held lock(m_Lock);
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

void* ISmallBlockAllocator::AllocBlock(uint size)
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
    Held lock(m_Lock);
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

bool ISmallBlockAllocator::FreeBlock(void* p)
{
    Held lock(m_Lock);
    Page* page = FindPage(p);
    if (!page)
        return false;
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

bool ISmallBlockAllocator::OwnsBlock(const void* p)
{
    Held lock(m_Lock);
    Page* page = FindPage(p);
    return page && p >= page->Blocks();
}

void ISmallBlockAllocator::FreeAll()
{
    Held lock(m_Lock);
    for (uint index = 1; index < MAX_BLOCKS; ++index) {
        SizeClass* sc = m_Classes[index];
        if (!sc)
            continue;
        for (Page* page = sc->first; page;) {
            Page* next = page->next;
            FreePageMemory(page);
            page = next;
        }
        MemoryManager::Free(sc);
        m_Classes[index] = nullptr;
    }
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
