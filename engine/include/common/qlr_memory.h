// The engine's one general allocator: every engine class, container and string
// allocates here, and so does the game program, so a block may be allocated
// in one deliverable and freed in the other.
#pragma once
#include <atomic>
#include <new>

#include "qlr_api.h"
#include "plat_lightlock.h"
#include "plat_sync.h"

namespace qlr {

class FlushableObject;

using CriticalSection = plat::CriticalSection;

// Byte counters that other subsystems keep in the manager's usage table.
enum MemoryUsage {
    MEMUSAGE_ANIMATIONS,
    MEMUSAGE_TOTALINDICES,
    MEMUSAGE_TOTALVERTICES,
    MEMUSAGE_OBJECTINDICES,
    MEMUSAGE_OBJECTVERTICES,
    MEMUSAGE_RENDERTARGETS,
    MEMUSAGE_TEXTURES,
    MEMUSAGE_UNREFERENCEDTEXTURES, // held textures that nothing references
    MEMUSAGE_LEVELDATA,
    MEMUSAGE_PARTICLES,
    MEMUSAGE_OBJECTS,
    MEMUSAGE_COUNT
};

// Out-of-memory request types (bit set).
enum OutOfMemoryType { OOM_GENERAL = 1, OOM_VIDEO = 2, OOM_PHYSICAL = 4 };

// The resource manager's part in out-of-memory recovery: it releases cached
// resources first, then managed ones, and answers the bytes released.
class QLR_API MemoryReclaimer {
public:
    virtual ~MemoryReclaimer() = default;
    virtual uint FlushCache() = 0;
    virtual uint FreeManagedMemory(uint bytesWanted) = 0;
};

class QLR_API MemoryManager {
public:
    MemoryManager();

    static void Init();
    static void Destroy();

    static void* Alloc(uint size);
    static void* Alloc(uint size, const char* file, int line);
    static void* ReAlloc(void* block, uint size);
    static void Free(void* block);
    static uint GetSize(const void* block);

    static void* Alloc16(uint size);
    static void* Alloc16(uint size, const char* file, int line);

    // Whether a request of `bytes` fits the 32-bit sizes of the allocation
    // paths; when it does not, writes a line naming `what` to the debugger
    // output. Callers that compute a size (items times item size, a count
    // plus a header) check it here rather than let it wrap to a small block.
    static bool SizeFits(uint64 bytes, const char* what);
    static void Free16(void* block);

    static void* PhysicalAlloc(uint size, uint, uint);
    static void* PhysicalAlloc(uint size, uint, uint, const char* file, int line);
    static void PhysicalFree(void* block);

    static uint SetAllocationLimit(uint limit);

    static int GetTotalAllocations() { return m_iTotalAllocations.load(std::memory_order_relaxed); }
    static int GetTotalAllocated() { return m_iTotalAllocatedBytes.load(std::memory_order_relaxed); }
    static int GetTotalPhysicalAllocations() { return m_iTotalPhysicalAllocations; }
    static int GetTotalPhysicalAllocated() { return m_iTotalPhysicalAllocatedBytes; }
    static uint GetAllocOverhead() { return 32u * static_cast<uint>(GetTotalAllocations()); }

    // Memory still considered available, in bytes (at most 512 MiB): what the
    // machine still has, and with a memory limit set, the limit less what
    // the engine holds, whichever is smaller.
    static int64 GetFreeMemory();
    // The engine's own memory limit in bytes; 0 (the default) leaves the
    // machine's available memory as the only limit.
    static void SetMemoryLimit(int64 bytes) { m_iMemoryLimit.store(bytes < 0 ? 0 : bytes); }
    static int64 GetMemoryLimit() { return m_iMemoryLimit.load(); }

    // The recovery step after a refused request: true asks the caller to try
    // again, false tells it to give up.
    static bool OutOfMemory(const char* file, int line, uint type, uint size);

    static void RegisterFlushableObject(FlushableObject* object);
    static void UnregisterFlushableObject(FlushableObject* object);
    static FlushableObject* GetFlushableObjects() { return m_pFlushableObjects; }

    // Asks the small-block allocator and (on the main thread) every flushable
    // object to release memory. Levels 0..98 come from out-of-memory handling,
    // 100 releases everything.
    static void Flush(uint level);

    static bool Validate();
    static void SetValidation(bool enabled) { m_bValidate.store(enabled, std::memory_order_relaxed); }

    static void AddUsage(MemoryUsage counter, int delta)
    {
        m_UsageTable[counter].fetch_add(delta, std::memory_order_relaxed);
    }
    static int GetUsage(MemoryUsage counter) { return m_UsageTable[counter].load(std::memory_order_relaxed); }

    // The resource manager registers itself here while it exists.
    static void SetReclaimer(MemoryReclaimer* reclaimer) { m_pReclaimer.store(reclaimer); }
    // Ends the registration only when it is still this reclaimer's.
    static void ClearReclaimer(MemoryReclaimer* reclaimer)
    {
        m_pReclaimer.compare_exchange_strong(reclaimer, nullptr);
    }
    static MemoryReclaimer* GetReclaimer() { return m_pReclaimer.load(); }

    // Passes of the recovery step one request may run before it gives up.
    static constexpr int MAX_RECOVERY_PASSES = 16;

    void CheckMemory(void*) {}

private:
    static bool InnerOutOfMemory(const char* file, int line, uint type, uint size);
    static void Lock();
    static void Unlock() { m_Mutex.Leave(); }
    static void ValidateIfEnabled();
    // Runs one recovery pass for a refused request. Answers whether to try
    // the heap again; `freedNothing` tells whether the pass released memory.
    static bool RecoveryPass(const char* file, int line, uint size, int pass, bool& freedNothing);

    // Recursive, constant-initialised and never destroyed, so allocation
    // works from static initialisation to the end of the process. Taking it
    // while no other thread holds it is one atomic instruction, and the
    // totals below change only under it, so their updates need no atomic
    // read-modify-write of their own.
    static plat::LightLock m_Mutex;
    static std::atomic<bool> m_bInitialized;
    static FlushableObject* m_pFlushableObjects;
    static std::atomic<int> m_iTotalAllocatedBytes;
    static std::atomic<int> m_iTotalAllocations;
    static int m_iTotalPhysicalAllocatedBytes;
    static int m_iTotalPhysicalAllocations;
    static std::atomic<int> m_iFlushRecursion;
    static std::atomic<int> m_iFlushWalkers; // flushes walking the list now
    static uint m_iAllocationLimit;
    static std::atomic<bool> m_bValidate;
    static std::atomic<MemoryReclaimer*> m_pReclaimer;
    static std::atomic<int64> m_iMemoryLimit;
    static std::atomic<int> m_UsageTable[MEMUSAGE_COUNT];
};

QLR_API void EnableMemoryValidation();
QLR_API void DisableMemoryValidation();

} // namespace qlr

// Class-level allocation on the memory manager. Allocation never throws: a
// refused request makes `new` answer null.
#define QLR_MEMORY_OPERATORS                                                                                        \
    static void* operator new(size_t n) noexcept                                                                    \
    {                                                                                                               \
        return ::qlr::MemoryManager::Alloc(static_cast<::qlr::uint>(n));                                            \
    }                                                                                                               \
    static void* operator new[](size_t n) noexcept                                                                  \
    {                                                                                                               \
        return ::qlr::MemoryManager::Alloc(static_cast<::qlr::uint>(n));                                            \
    }                                                                                                               \
    static void* operator new(size_t n, const char* file, int line) noexcept                                        \
    {                                                                                                               \
        return ::qlr::MemoryManager::Alloc(static_cast<::qlr::uint>(n), file, line);                                \
    }                                                                                                               \
    static void* operator new[](size_t n, const char* file, int line) noexcept                                      \
    {                                                                                                               \
        return ::qlr::MemoryManager::Alloc(static_cast<::qlr::uint>(n), file, line);                                \
    }                                                                                                               \
    static void* operator new(size_t, void* where) noexcept                                                         \
    {                                                                                                               \
        return where;                                                                                               \
    }                                                                                                               \
    static void* operator new[](size_t, void* where) noexcept                                                       \
    {                                                                                                               \
        return where;                                                                                               \
    }                                                                                                               \
    static void operator delete(void* p) noexcept                                                                   \
    {                                                                                                               \
        if (p)                                                                                                      \
            ::qlr::MemoryManager::Free(p);                                                                          \
    }                                                                                                               \
    static void operator delete[](void* p) noexcept                                                                 \
    {                                                                                                               \
        if (p)                                                                                                      \
            ::qlr::MemoryManager::Free(p);                                                                          \
    }                                                                                                               \
    static void operator delete(void* p, const char*, int) noexcept                                                 \
    {                                                                                                               \
        if (p)                                                                                                      \
            ::qlr::MemoryManager::Free(p);                                                                          \
    }                                                                                                               \
    static void operator delete[](void* p, const char*, int) noexcept                                               \
    {                                                                                                               \
        if (p)                                                                                                      \
            ::qlr::MemoryManager::Free(p);                                                                          \
    }                                                                                                               \
    static void operator delete(void*, void*) noexcept {}                                                           \
    static void operator delete[](void*, void*) noexcept {}
