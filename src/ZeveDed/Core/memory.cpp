// The program's global allocation operators: every allocation of the game
// goes through the engine's memory manager, so that either side may free
// what the other made. Usable before main; never null (the manager handles
// exhaustion itself, and a failure here is fatal).
#include <cstdlib>
#include <new>

#include "common/qlr_memory.h"

namespace {
constexpr const char* kUnit = "src/ZeveDed/Core/memory";

void* Allocate(std::size_t size, int line)
{
    // The manager's sizes are 32-bit: a larger request must not wrap to a
    // small block.
    if (!qlr::MemoryManager::SizeFits(size, "operator new"))
        std::abort();
    void* block = qlr::MemoryManager::Alloc(static_cast<qlr::uint>(size ? size : 1), kUnit, line);
    if (!block)
        std::abort();
    return block;
}

void* AllocateAligned(std::size_t size, std::align_val_t align)
{
    void* block = nullptr;
    if (posix_memalign(&block, static_cast<std::size_t>(align) < sizeof(void*) ? sizeof(void*)
                                                                                  : static_cast<std::size_t>(align),
                       size ? size : 1) != 0 || !block)
        std::abort();
    return block;
}
} // namespace

void* operator new(std::size_t size) { return Allocate(size, 52); }
void* operator new[](std::size_t size) { return Allocate(size, 41); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return Allocate(size, 52); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return Allocate(size, 41); }
void operator delete(void* block) noexcept { if (block) qlr::MemoryManager::Free(block); }
void operator delete[](void* block) noexcept { if (block) qlr::MemoryManager::Free(block); }
void operator delete(void* block, std::size_t) noexcept { if (block) qlr::MemoryManager::Free(block); }
void operator delete[](void* block, std::size_t) noexcept { if (block) qlr::MemoryManager::Free(block); }
void operator delete(void* block, const std::nothrow_t&) noexcept { if (block) qlr::MemoryManager::Free(block); }
void operator delete[](void* block, const std::nothrow_t&) noexcept { if (block) qlr::MemoryManager::Free(block); }

// Over-aligned objects keep the C library's aligned blocks: the engine's
// manager aligns to 16 bytes only.
void* operator new(std::size_t size, std::align_val_t align) { return AllocateAligned(size, align); }
void* operator new[](std::size_t size, std::align_val_t align) { return AllocateAligned(size, align); }
void operator delete(void* block, std::align_val_t) noexcept { std::free(block); }
void operator delete[](void* block, std::align_val_t) noexcept { std::free(block); }
void operator delete(void* block, std::size_t, std::align_val_t) noexcept { std::free(block); }
void operator delete[](void* block, std::size_t, std::align_val_t) noexcept { std::free(block); }
