#include "common/qlr_memory.h"

#include <cstdarg>
#include <cstdio>

#include "common/qlr_memoryallocator.h"
#include "common/qlr_refcount.h"
#include "plat_debug.h"
#include "plat_heap.h"
#include "plat_sync.h"
#include "plat_time.h"

namespace qlr {

constinit plat::LightLock MemoryManager::m_Mutex;
std::atomic<bool> MemoryManager::m_bInitialized{false};
FlushableObject* MemoryManager::m_pFlushableObjects = nullptr;
std::atomic<int> MemoryManager::m_iTotalAllocatedBytes{0};
std::atomic<int> MemoryManager::m_iTotalAllocations{0};
int MemoryManager::m_iTotalPhysicalAllocatedBytes = 0;
int MemoryManager::m_iTotalPhysicalAllocations = 0;
std::atomic<int> MemoryManager::m_iFlushRecursion{0};
std::atomic<int> MemoryManager::m_iFlushWalkers{0};
uint MemoryManager::m_iAllocationLimit = 64;
std::atomic<bool> MemoryManager::m_bValidate{false};
std::atomic<MemoryReclaimer*> MemoryManager::m_pReclaimer{nullptr};
std::atomic<int64> MemoryManager::m_iMemoryLimit{0};
std::atomic<int> MemoryManager::m_UsageTable[MEMUSAGE_COUNT] = {};

namespace {

// Line numbers the out-of-memory report gives for the allocation paths.
constexpr int kAllocLine = 1255;
constexpr int kReAllocLine = 1325;

constexpr int64 kMiB = 1024 * 1024;

// A total that only the lock holder changes: a load and a store; readers
// without the lock see the old value or the new one.
inline void AddHeld(std::atomic<int>& total, int delta)
{
    total.store(total.load(std::memory_order_relaxed) + delta, std::memory_order_relaxed);
}

struct RecursionGuard {
    std::atomic<int>& depth;
    ~RecursionGuard() { depth.fetch_sub(1, std::memory_order_relaxed); }
};

void DebugLine(const char* format, ...) __attribute__((format(printf, 1, 2)));
void DebugLine(const char* format, ...)
{
    char line[256];
    va_list args;
    va_start(args, format);
    vsnprintf(line, sizeof(line), format, args);
    va_end(args);
    plat::OutputDebugString(line);
}

} // namespace

MemoryManager::MemoryManager()
{
    m_iTotalAllocatedBytes = 0;
    m_iTotalAllocations = 0;
    m_iTotalPhysicalAllocatedBytes = 0;
    m_iTotalPhysicalAllocations = 0;
}

void MemoryManager::Init()
{
    // The critical section is constant-initialised; the flag records that the
    // manager has been set up.
    m_bInitialized.store(true, std::memory_order_release);
}

void MemoryManager::Destroy()
{
    Flush(100);
}

void MemoryManager::Lock()
{
    if (!m_bInitialized.load(std::memory_order_acquire))
        Init();
    m_Mutex.Enter();
}

void MemoryManager::ValidateIfEnabled()
{
    if (m_bValidate.load(std::memory_order_relaxed))
        plat::HeapValidate(nullptr);
}

bool MemoryManager::RecoveryPass(const char* file, int line, uint size, int pass, bool& freedNothing)
{
    // A request the recovery step cannot satisfy (a size read from a corrupt
    // file, say) must not loop for ever: give up after a pass that released
    // nothing was followed by another refusal, or after a bounded number of
    // passes.
    if (freedNothing || pass >= MAX_RECOVERY_PASSES) {
        DebugLine("%s(%d) Out of memory: gave up on a request of %u bytes after %d passes\n", file, line, size,
                  pass);
        return false;
    }
    // What counts is the net change: the small-block allocator's flush, for
    // one, gives an empty page back and takes a fresh one, which frees nothing.
    int allocatedBefore = GetTotalAllocated();
    Unlock();
    bool retry = OutOfMemory(file, line, OOM_GENERAL, size);
    Lock();
    freedNothing = GetTotalAllocated() >= allocatedBefore;
    return retry;
}

void* MemoryManager::Alloc(uint size)
{
    Lock();
    ValidateIfEnabled();
    void* block = nullptr;
    bool freedNothing = false;
    for (int pass = 0;; ++pass) {
        block = plat::HeapAlloc(size);
        if (block || !RecoveryPass(__FILE__, kAllocLine, size, pass, freedNothing))
            break;
    }
    if (block) {
        AddHeld(m_iTotalAllocatedBytes, static_cast<int>(size));
        AddHeld(m_iTotalAllocations, 1);
    }
    Unlock();
    return block;
}

void* MemoryManager::Alloc(uint size, const char*, int)
{
    return Alloc(size);
}

void* MemoryManager::ReAlloc(void* block, uint size)
{
    if (!block)
        return Alloc(size);
    Lock();
    ValidateIfEnabled();
    int oldSize = static_cast<int>(plat::HeapSize(block));
    AddHeld(m_iTotalAllocatedBytes, -oldSize);
    void* moved = nullptr;
    bool freedNothing = false;
    for (int pass = 0;; ++pass) {
        moved = plat::HeapReAlloc(block, size);
        if (moved || !RecoveryPass(__FILE__, kReAllocLine, size, pass, freedNothing))
            break;
    }
    if (moved) {
        AddHeld(m_iTotalAllocatedBytes, static_cast<int>(size));
    } else {
        // The caller's block stays where it was, with its old size.
        AddHeld(m_iTotalAllocatedBytes, oldSize);
    }
    Unlock();
    return moved;
}

void MemoryManager::Free(void* block)
{
    // Freeing null would otherwise count one block fewer than there are.
    if (!block)
        return;
    Lock();
    ValidateIfEnabled();
    size_t size = plat::HeapSize(block);
    AddHeld(m_iTotalAllocatedBytes, -static_cast<int>(size));
    plat::HeapFree(block);
    AddHeld(m_iTotalAllocations, -1);
    Unlock();
}

uint MemoryManager::GetSize(const void* block)
{
    if (!block)
        return 0;
    Lock();
    uint size = static_cast<uint>(plat::HeapSize(block));
    Unlock();
    return size;
}

bool MemoryManager::SizeFits(uint64 bytes, const char* what)
{
    if (bytes <= 0xFFFFFFFFull)
        return true;
    DebugLine("%s: request of %llu bytes refused (past 4 GiB)\n", what, static_cast<unsigned long long>(bytes));
    return false;
}

void* MemoryManager::Alloc16(uint size)
{
    // The 16 bytes of alignment room must not wrap the size.
    if (!SizeFits(static_cast<uint64>(size) + 16, "MemoryManager::Alloc16"))
        return nullptr;
    auto* raw = static_cast<uchar*>(Alloc(size + 16));
    if (!raw)
        return nullptr;
    // The first 16-byte boundary strictly above the raw block; the distance
    // (1 to 16) sits in the byte just before it.
    uchar distance = static_cast<uchar>(16 - (reinterpret_cast<uintptr_t>(raw) & 15));
    uchar* aligned = raw + distance;
    aligned[-1] = distance;
    return aligned;
}

void* MemoryManager::Alloc16(uint size, const char*, int)
{
    return Alloc16(size);
}

void MemoryManager::Free16(void* block)
{
    auto* aligned = static_cast<uchar*>(block);
    Free(aligned - aligned[-1]);
}

void* MemoryManager::PhysicalAlloc(uint size, uint, uint)
{
    return Alloc16(size);
}

void* MemoryManager::PhysicalAlloc(uint size, uint, uint, const char*, int)
{
    return Alloc16(size);
}

void MemoryManager::PhysicalFree(void* block)
{
    // Physical blocks are ordinary aligned blocks on this platform.
    if (block)
        Free16(block);
}

uint MemoryManager::SetAllocationLimit(uint limit)
{
    uint previous = m_iAllocationLimit;
    m_iAllocationLimit = limit;
    return previous;
}

int64 MemoryManager::GetFreeMemory()
{
    auto clamp = [](int64 v) { return v < 0 ? 0 : (v > 512 * kMiB ? 512 * kMiB : v); };
    int64 physical = clamp(static_cast<int64>(plat::GetAvailablePhysicalMemory()) - 64 * kMiB);
    int64 limit = m_iMemoryLimit.load();
    if (limit <= 0)
        return physical; // the machine's figure already counts what we hold
    int64 used = static_cast<int64>(static_cast<uint32_t>(GetTotalAllocated())) +
                 static_cast<uint32_t>(GetUsage(MEMUSAGE_OBJECTINDICES)) +
                 static_cast<uint32_t>(GetUsage(MEMUSAGE_OBJECTVERTICES)) +
                 static_cast<uint32_t>(GetUsage(MEMUSAGE_TEXTURES));
    int64 ours = clamp(limit - used);
    return physical < ours ? physical : ours;
}

bool MemoryManager::OutOfMemory(const char* file, int line, uint type, uint size)
{
    int depth = m_iFlushRecursion.fetch_add(1, std::memory_order_relaxed) + 1;
    RecursionGuard guard{m_iFlushRecursion};
    if (depth >= 100)
        return false;

    DebugLine("%s(%d) Out of memory when requested %d Type: %s %s %s\n", file, line, static_cast<int>(size),
              (type & OOM_GENERAL) ? "General" : "", (type & OOM_VIDEO) ? "Video" : "",
              (type & OOM_PHYSICAL) ? "Physical" : "");
    static const struct {
        const char* format;
        MemoryUsage counter;
    } kReport[] = {
        {"Animations     %8d Kbytes\n", MEMUSAGE_ANIMATIONS},
        {"TotalIndices   %8d Kbytes\n", MEMUSAGE_TOTALINDICES},
        {"TotalVertices  %8d Kbytes\n", MEMUSAGE_TOTALVERTICES},
        {"ObjectIndices  %8d Kbytes\n", MEMUSAGE_OBJECTINDICES},
        {"ObjectVertices %8d Kbytes\n", MEMUSAGE_OBJECTVERTICES},
        {"RenderTargets  %8d Kbytes\n", MEMUSAGE_RENDERTARGETS},
        {"Textures       %8d Kbytes\n", MEMUSAGE_TEXTURES},
        {"LevelData      %8d Kbytes\n", MEMUSAGE_LEVELDATA},
        {"Particles      %8d Kbytes\n", MEMUSAGE_PARTICLES},
        {"Objects        %8d Kbytes\n", MEMUSAGE_OBJECTS},
    };
    for (const auto& entry : kReport) {
        char text[256];
        snprintf(text, sizeof(text), entry.format, GetUsage(entry.counter) / 1024);
        plat::OutputDebugString(text);
    }

    if (MemoryReclaimer* reclaimer = m_pReclaimer.load()) {
        uint freed = reclaimer->FlushCache();
        if (freed < size)
            freed += reclaimer->FreeManagedMemory(size);
        if (freed == 0)
            plat::Sleep(5); // another thread may release memory meanwhile
    }

    Flush(static_cast<uint>(depth - 1));
    if (depth == 1)
        plat::HeapCompact();
    return true;
}

bool MemoryManager::InnerOutOfMemory(const char* file, int line, uint type, uint size)
{
    Unlock();
    bool result = OutOfMemory(file, line, type, size);
    Lock();
    return result;
}

void MemoryManager::RegisterFlushableObject(FlushableObject* object)
{
    Lock();
    object->SetNextFlushableObject(m_pFlushableObjects);
    object->SetPreviousFlushableObject(nullptr);
    if (m_pFlushableObjects)
        m_pFlushableObjects->SetPreviousFlushableObject(object);
    m_pFlushableObjects = object;
    Unlock();
}

void MemoryManager::UnregisterFlushableObject(FlushableObject* object)
{
    Lock();
    // Another thread may be walking the list in a flush; removing a node
    // under its feet would leave it on freed memory, so wait for the walk to
    // end (objects with a per-thread life, such as the XML parser's work
    // buffers, leave the list when their thread ends). The main thread does
    // not wait for its own walk.
    while (m_iFlushWalkers.load(std::memory_order_acquire) > 0 && !plat::IsMainThread()) {
        Unlock();
        plat::Sleep(1);
        Lock();
    }
    FlushableObject* next = object->GetNextFlushableObject();
    FlushableObject* previous = object->GetPreviousFlushableObject();
    if (next)
        next->SetPreviousFlushableObject(previous);
    if (previous)
        previous->SetNextFlushableObject(next);
    else
        m_pFlushableObjects = next;
    Unlock();
}

void MemoryManager::Flush(uint level)
{
    g_pSmallBlockAllocator->Flush();
    if (!plat::IsMainThread())
        return;
    // The walk itself runs without the lock (flush callbacks may wait for
    // threads that allocate); removals from other threads wait for it.
    Lock();
    FlushableObject* object = m_pFlushableObjects;
    m_iFlushWalkers.fetch_add(1, std::memory_order_acq_rel);
    Unlock();
    while (object) {
        FlushableObject* next = object->GetNextFlushableObject();
        object->Flush(level);
        object = next;
    }
    m_iFlushWalkers.fetch_sub(1, std::memory_order_acq_rel);
}

bool MemoryManager::Validate()
{
    return plat::HeapValidate(nullptr);
}

void EnableMemoryValidation()
{
    MemoryManager::SetValidation(true);
}

void DisableMemoryValidation()
{
    MemoryManager::SetValidation(false);
}

} // namespace qlr
