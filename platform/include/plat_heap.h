// Process heap and memory status.
//
// The heap remembers the exact size requested for every block (the engine's
// statistics count requested sizes), so each block carries a small header in
// front of what the caller sees. Tests can make the heap refuse requests.
#pragma once
#include <cstddef>
#include <cstdint>

namespace plat {

// A block of `size` bytes aligned to 16, or null when the heap refuses.
void* HeapAlloc(size_t size);
// Resizes a block (it may move). Null when refused; the old block stays valid.
// A null block makes it an allocation.
void* HeapReAlloc(void* block, size_t size);
void HeapFree(void* block);
// The size requested for the block; 0 for null.
size_t HeapSize(const void* block);
// Gives unused heap memory back to the system.
void HeapCompact();
// Checks a block's header, or (for null) what can be checked of the heap.
bool HeapValidate(const void* block);

// Address space outside the heap: `size` bytes reserved at once and backed
// by zero-filled memory only where they are first touched (VirtualAlloc with
// MEM_RESERVE | MEM_COMMIT); null when the system refuses. The heap's fault
// hook does not apply. VirtualFree gives back the whole range.
void* VirtualAlloc(size_t size);
void VirtualFree(void* block, size_t size);

// Fault injection for tests: while a hook is set, every request (allocation
// or growth) asks it first; a true answer refuses the request.
using HeapFaultHook = bool (*)(size_t size, void* user);
void SetHeapFaultHook(HeapFaultHook hook, void* user);

// Physical memory still available to processes, in bytes (MemAvailable of
// /proc/meminfo). Tests may pin the answer; a negative value removes the pin.
uint64_t GetAvailablePhysicalMemory();
void SetAvailablePhysicalMemoryOverride(int64_t bytes);

} // namespace plat
