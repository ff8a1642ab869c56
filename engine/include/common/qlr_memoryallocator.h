// The small-block allocator: pages of equal blocks, one size class per
// multiple of 8 bytes up to 504, under one lock. Also the scope lock that many
// engine components use.
#pragma once
#include <atomic>
#include <cstdint>

#include "common/qlr_memory.h"
#include "plat_lightlock.h"

namespace qlr {

// Holds a critical section for the length of a scope when `*enabled` is true.
class QLR_API ScopedLock {
public:
    static const bool ALWAYS;

    explicit ScopedLock(CriticalSection* section, const bool* enabled = &ALWAYS)
        : m_pSection(section), m_pEnabled(enabled)
    {
        if (*m_pEnabled)
            m_pSection->Enter();
    }
    ~ScopedLock()
    {
        if (*m_pEnabled)
            m_pSection->Leave();
    }
    ScopedLock(const ScopedLock&) = delete;
    ScopedLock& operator=(const ScopedLock&) = delete;

private:
    CriticalSection* m_pSection;
    const bool* m_pEnabled;
};

struct MemoryStats {
    uint bytesInUse;
    int overhead;
    uint blocksInUse;
    uint pages;
};

class QLR_API SmallBlockAllocator {
public:
    static constexpr uint QUANTIZE = 8;
    static constexpr uint MAX_SIZE = 512;
    static constexpr uint MAX_BLOCKS = 64;

    virtual ~SmallBlockAllocator() = default;
    virtual void* Alloc(uint size, const char* file, int line) = 0;
    virtual bool CheckPointer(const void* p) = 0;
    virtual bool Free(void* p) = 0;
    virtual void FreeAll() = 0;
    virtual void GetStats(MemoryStats& stats) const = 0;
    virtual void Dump(const char* text, uint flags) const = 0;
    virtual void Flush() = 0;

    void* Alloc(uint size) { return Alloc(size, nullptr, 0); }
};

class QLR_API ISmallBlockAllocator final : public SmallBlockAllocator {
public:
    // Bytes in front of the blocks of a page.
    static constexpr uint PAGE_HEADER = 48;

    constexpr ISmallBlockAllocator() = default;
    ~ISmallBlockAllocator() override;
    ISmallBlockAllocator(const ISmallBlockAllocator&) = delete;
    ISmallBlockAllocator& operator=(const ISmallBlockAllocator&) = delete;

    // The operations without a virtual call: the class-level operators
    // below come here, and so do the virtual operations.
    void* AllocBlock(uint size);
    bool FreeBlock(void* p);
    bool OwnsBlock(const void* p);

    using SmallBlockAllocator::Alloc;
    void* Alloc(uint size, const char*, int) override { return AllocBlock(size); }
    bool CheckPointer(const void* p) override { return OwnsBlock(p); }
    bool Free(void* p) override { return FreeBlock(p); }
    void FreeAll() override;
    void GetStats(MemoryStats& stats) const override;
    void Dump(const char*, uint) const override {}
    void Flush() override;

    bool Register(uint size);
    bool UnRegister(uint size);

    // The page layout of a size class: payload bytes and blocks per page.
    static void GetPageLayout(uint classSize, uint* payload, uint* blocksPerPage);

    // Lets a test hold the lock to see that Flush gives way.
    plat::LightLock* GetLock() { return &m_Lock; }

private:
    struct Page;
    struct SizeClass;
    struct Granule;

    static uint FixSize(uint size) { return (size + QUANTIZE - 1) & ~(QUANTIZE - 1); }
    SizeClass* CreateClass(uint classSize);
    Page* CreatePage(SizeClass* sizeClass);
    void PickCurrentPage(SizeClass* sizeClass);
    void ReleasePage(Page* page);
    void FreePageMemory(Page* page);
    // The page whose bytes (header included) hold p, or null.
    Page* FindPage(const void* p) const;
    bool MapPage(Page* page);
    void UnmapPage(Page* page);
    Granule* GranuleOf(uintptr_t address) const;

    // Recursive: a heap request under it may recover memory by releasing
    // objects whose blocks come back here on the same thread.
    plat::LightLock m_Lock;
    SizeClass* m_Classes[MAX_BLOCKS] = {};
    // Pages by address: the address space in granules of 2 KiB, each granule
    // a page overlaps naming it; reserved on first use, zero until touched.
    Granule** m_pPageMap = nullptr;
    std::atomic<uint> m_PageCount{0};
    std::atomic<int> m_BytesInUse{0};
    std::atomic<int> m_BlocksInUse{0};
    std::atomic<int> m_PageBytes{0};
};

QLR_API extern SmallBlockAllocator* const g_pSmallBlockAllocator;
// The same allocator as its own class, for the operators' direct calls.
QLR_API extern ISmallBlockAllocator g_SmallBlockAllocator;

// Helpers of the class-level operators below.
inline void* SmallBlockNew(size_t n, const char* file, int line)
{
    constexpr size_t largest = SmallBlockAllocator::MAX_SIZE - SmallBlockAllocator::QUANTIZE;
    return n <= largest ? g_SmallBlockAllocator.AllocBlock(static_cast<uint>(n))
                        : MemoryManager::Alloc(static_cast<uint>(n), file, line);
}
inline void SmallBlockDelete(void* p, size_t n)
{
    constexpr size_t largest = SmallBlockAllocator::MAX_SIZE - SmallBlockAllocator::QUANTIZE;
    if (!p)
        return;
    if (n <= largest)
        g_SmallBlockAllocator.FreeBlock(p);
    else
        MemoryManager::Free(p);
}
// Release without the size: the block's address tells which allocator owns it.
inline void SmallBlockDelete(void* p)
{
    if (!p)
        return;
    if (!g_SmallBlockAllocator.FreeBlock(p))
        MemoryManager::Free(p);
}

} // namespace qlr

// Class-level allocation on the small-block allocator (array forms on the
// memory manager). Meant for classes of at most 504 bytes; a larger derived
// class falls back to the memory manager, told apart on release by its size.
#define QLR_SMALLBLOCK_OPERATORS                                                                                    \
    static void* operator new(size_t n) noexcept                                                                    \
    {                                                                                                               \
        return ::qlr::SmallBlockNew(n, nullptr, 0);                                                                 \
    }                                                                                                               \
    static void* operator new(size_t n, const char* file, int line) noexcept                                        \
    {                                                                                                               \
        return ::qlr::SmallBlockNew(n, file, line);                                                                 \
    }                                                                                                               \
    static void* operator new[](size_t n) noexcept                                                                  \
    {                                                                                                               \
        return ::qlr::MemoryManager::Alloc(static_cast<::qlr::uint>(n));                                            \
    }                                                                                                               \
    static void* operator new[](size_t n, const char* file, int line) noexcept                                      \
    {                                                                                                               \
        return ::qlr::MemoryManager::Alloc(static_cast<::qlr::uint>(n), file, line);                                \
    }                                                                                                               \
    static void* operator new(size_t, void* where) noexcept                                                         \
    {                                                                                                               \
        return where;                                                                                               \
    }                                                                                                               \
    static void operator delete(void* p, size_t n) noexcept                                                         \
    {                                                                                                               \
        ::qlr::SmallBlockDelete(p, n);                                                                              \
    }                                                                                                               \
    static void operator delete(void* p, const char*, int) noexcept                                                 \
    {                                                                                                               \
        ::qlr::SmallBlockDelete(p);                                                                                 \
    }                                                                                                               \
    static void operator delete[](void* p) noexcept                                                                 \
    {                                                                                                               \
        if (p)                                                                                                      \
            ::qlr::MemoryManager::Free(p);                                                                          \
    }                                                                                                               \
    static void operator delete[](void* p, const char*, int) noexcept                                               \
    {                                                                                                               \
        if (p)                                                                                                      \
            ::qlr::MemoryManager::Free(p);                                                                          \
    }                                                                                                               \
    static void operator delete(void*, void*) noexcept {}
