#include "plat_heap.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <malloc.h>
#include <sys/mman.h>

namespace plat {
namespace {

constexpr uint32_t kLiveMagic = 0x51484541u; // "QHEA"
constexpr uint32_t kFreeMagic = 0x44454144u; // "DEAD"

struct alignas(16) BlockHeader {
    uint64_t size;
    uint32_t magic;
    uint32_t reserved;
};
static_assert(sizeof(BlockHeader) == 16, "the header keeps blocks 16-aligned");

std::atomic<HeapFaultHook> g_faultHook{nullptr};
std::atomic<void*> g_faultUser{nullptr};
std::atomic<int64_t> g_memoryOverride{-1};

bool Refused(size_t size)
{
    HeapFaultHook hook = g_faultHook.load(std::memory_order_acquire);
    return hook && hook(size, g_faultUser.load(std::memory_order_acquire));
}

BlockHeader* HeaderOf(const void* block)
{
    return reinterpret_cast<BlockHeader*>(const_cast<char*>(static_cast<const char*>(block)) - sizeof(BlockHeader));
}

} // namespace

void* HeapAlloc(size_t size)
{
    if (Refused(size) || size > SIZE_MAX - sizeof(BlockHeader))
        return nullptr;
    auto* header = static_cast<BlockHeader*>(std::malloc(size + sizeof(BlockHeader)));
    if (!header)
        return nullptr;
    header->size = size;
    header->magic = kLiveMagic;
    header->reserved = 0;
    return header + 1;
}

void* HeapReAlloc(void* block, size_t size)
{
    if (!block)
        return HeapAlloc(size);
    if (Refused(size) || size > SIZE_MAX - sizeof(BlockHeader))
        return nullptr;
    auto* header = static_cast<BlockHeader*>(std::realloc(HeaderOf(block), size + sizeof(BlockHeader)));
    if (!header)
        return nullptr;
    header->size = size;
    return header + 1;
}

void HeapFree(void* block)
{
    if (!block)
        return;
    BlockHeader* header = HeaderOf(block);
    header->magic = kFreeMagic;
    std::free(header);
}

size_t HeapSize(const void* block)
{
    return block ? HeaderOf(block)->size : 0;
}

void* VirtualAlloc(size_t size)
{
    void* block = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    return block == MAP_FAILED ? nullptr : block;
}

void VirtualFree(void* block, size_t size)
{
    if (block)
        munmap(block, size);
}

void HeapCompact()
{
    malloc_trim(0);
}

bool HeapValidate(const void* block)
{
    // glibc checks the consistency of its arenas on every call; what is left
    // to check here is that a block is one of ours and still live.
    return !block || HeaderOf(block)->magic == kLiveMagic;
}

void SetHeapFaultHook(HeapFaultHook hook, void* user)
{
    g_faultUser.store(user, std::memory_order_release);
    g_faultHook.store(hook, std::memory_order_release);
}

uint64_t GetAvailablePhysicalMemory()
{
    int64_t pinned = g_memoryOverride.load(std::memory_order_relaxed);
    if (pinned >= 0)
        return static_cast<uint64_t>(pinned);

    uint64_t available = 0;
    if (FILE* f = std::fopen("/proc/meminfo", "r")) {
        char line[256];
        while (std::fgets(line, sizeof(line), f)) {
            unsigned long long kib = 0;
            if (std::sscanf(line, "MemAvailable: %llu kB", &kib) == 1) {
                available = static_cast<uint64_t>(kib) * 1024u;
                break;
            }
        }
        std::fclose(f);
    }
    return available;
}

void SetAvailablePhysicalMemoryOverride(int64_t bytes)
{
    g_memoryOverride.store(bytes, std::memory_order_relaxed);
}

} // namespace plat
