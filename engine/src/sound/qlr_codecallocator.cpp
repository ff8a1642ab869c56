// The Ogg and Vorbis libraries' malloc, calloc, realloc and free: the build
// renames their calls to these (engine/CMakeLists.txt). Each block carries a
// 16-byte head that says where it came from and how large it is.
#include "sound/qlr_codecallocator.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "common/qlr_memory.h"

namespace qlr {

namespace {

constexpr size_t kCodecHead = 16;
constexpr uint32_t kCodecFromEngine = 0x51C0DEC1u;
constexpr uint32_t kCodecFromHeap = 0x51C0DEC2u;

struct CodecBlockHead {
    uint32_t origin;
    uint32_t unused;
    uint64_t size;
};
static_assert(sizeof(CodecBlockHead) == kCodecHead, "the head keeps the block 16-byte aligned");

thread_local uint t_iCodecRefusals = 0;
std::atomic<int> g_iCodecEngineBlocks{0};
std::atomic<int> g_iCodecHeapBlocks{0};

CodecBlockHead* CodecHeadOf(void* block)
{
    return reinterpret_cast<CodecBlockHead*>(static_cast<char*>(block) - kCodecHead);
}

void* CodecPayload(CodecBlockHead* head, uint32_t origin, size_t size)
{
    head->origin = origin;
    head->unused = 0;
    head->size = size;
    (origin == kCodecFromEngine ? g_iCodecEngineBlocks : g_iCodecHeapBlocks).fetch_add(1, std::memory_order_relaxed);
    return reinterpret_cast<char*>(head) + kCodecHead;
}

// The memory manager's block, or after a refusal the C heap's.
void* TakeCodecBlock(size_t size)
{
    if (size > size_t(0xFFFFFFFFu) - kCodecHead)
        return nullptr; // no block of that size exists anywhere
    if (void* block = MemoryManager::Alloc(uint(size + kCodecHead)))
        return CodecPayload(static_cast<CodecBlockHead*>(block), kCodecFromEngine, size);
    ++t_iCodecRefusals;
    void* block = std::malloc(size + kCodecHead);
    return block ? CodecPayload(static_cast<CodecBlockHead*>(block), kCodecFromHeap, size) : nullptr;
}

void GiveCodecBlock(void* payload)
{
    if (!payload)
        return;
    CodecBlockHead* head = CodecHeadOf(payload);
    if (head->origin == kCodecFromEngine) {
        g_iCodecEngineBlocks.fetch_sub(1, std::memory_order_relaxed);
        MemoryManager::Free(head);
    } else {
        g_iCodecHeapBlocks.fetch_sub(1, std::memory_order_relaxed);
        std::free(head);
    }
}

} // namespace

uint CodecAllocator::GetRefusals()
{
    return t_iCodecRefusals;
}

int CodecAllocator::GetEngineBlocks()
{
    return g_iCodecEngineBlocks.load(std::memory_order_relaxed);
}

int CodecAllocator::GetHeapBlocks()
{
    return g_iCodecHeapBlocks.load(std::memory_order_relaxed);
}

} // namespace qlr

extern "C" {

// Visible only inside the library: the codec's copy is linked into it.
__attribute__((visibility("hidden"))) void* qlr_codec_malloc(size_t size)
{
    return qlr::TakeCodecBlock(size);
}

__attribute__((visibility("hidden"))) void* qlr_codec_calloc(size_t count, size_t size)
{
    if (size && count > SIZE_MAX / size)
        return nullptr;
    void* block = qlr::TakeCodecBlock(count * size);
    if (block)
        std::memset(block, 0, count * size);
    return block;
}

__attribute__((visibility("hidden"))) void* qlr_codec_realloc(void* payload, size_t size)
{
    if (!payload)
        return qlr::TakeCodecBlock(size);
    if (size == 0) {
        qlr::GiveCodecBlock(payload);
        return nullptr;
    }
    qlr::CodecBlockHead* head = qlr::CodecHeadOf(payload);
    if (head->origin == qlr::kCodecFromEngine && size <= size_t(0xFFFFFFFFu) - qlr::kCodecHead) {
        if (void* moved = qlr::MemoryManager::ReAlloc(head, qlr::uint(size + qlr::kCodecHead))) {
            static_cast<qlr::CodecBlockHead*>(moved)->size = size;
            return static_cast<char*>(moved) + qlr::kCodecHead;
        }
    }
    // A heap block, or a growth the memory manager refused: a new block
    // (which counts the refusal) takes the contents.
    void* moved = qlr::TakeCodecBlock(size);
    if (!moved)
        return nullptr; // the old block stays the caller's
    std::memcpy(moved, payload, size < head->size ? size : size_t(head->size));
    qlr::GiveCodecBlock(payload);
    return moved;
}

__attribute__((visibility("hidden"))) void qlr_codec_free(void* payload)
{
    qlr::GiveCodecBlock(payload);
}

} // extern "C"
