// The chunks of a collection's material sources.
#include "materials/qlr_materialsourcepool.h"

#include <cstring>
#include <new>

#include "common/qlr_memory.h"

namespace qlr {

namespace {

constexpr unsigned kSourcePoolChunk = 64 * 1024;
// Each chunk doubles the room of the one before, up to this: a large
// collection's sources lie in a few chunks, so the collection's set (kept
// in address order) mostly appends them.
constexpr unsigned kSourcePoolLargestChunk = 1024 * 1024;

unsigned RoundToSixteen(unsigned n)
{
    return (n + 15u) & ~15u;
}

} // namespace

struct MaterialSourcePool::Chunk {
    Chunk* next;
    unsigned size; // bytes of the chunk's room
    unsigned used;

    unsigned char* Room() { return reinterpret_cast<unsigned char*>(this) + RoundToSixteen(sizeof(Chunk)); }
};

MaterialSourcePool* MaterialSourcePool::Create()
{
    void* p = MemoryManager::Alloc(sizeof(MaterialSourcePool));
    return p ? new (p) MaterialSourcePool() : nullptr;
}

MaterialSourcePool::~MaterialSourcePool()
{
    while (m_pChunks) {
        Chunk* next = m_pChunks->next;
        MemoryManager::Free(m_pChunks);
        m_pChunks = next;
    }
}

void MaterialSourcePool::Release()
{
    if (--m_iRefs > 0)
        return;
    this->~MaterialSourcePool();
    MemoryManager::Free(this);
}

void* MaterialSourcePool::Alloc(unsigned size)
{
    size = RoundToSixteen(size ? size : 1);
    Chunk* chunk = m_pChunks;
    if (!chunk || chunk->size - chunk->used < size) {
        unsigned room = kSourcePoolChunk;
        if (chunk)
            room = chunk->size >= kSourcePoolLargestChunk / 2 ? kSourcePoolLargestChunk : chunk->size * 2;
        if (room < size)
            room = size;
        void* p = MemoryManager::Alloc(RoundToSixteen(sizeof(Chunk)) + room);
        if (!p)
            return nullptr;
        chunk = static_cast<Chunk*>(p);
        chunk->next = m_pChunks;
        chunk->size = room;
        chunk->used = 0;
        m_pChunks = chunk;
    }
    void* at = chunk->Room() + chunk->used;
    chunk->used += size;
    return at;
}

void* MaterialSourcePool::ReAlloc(void* block, unsigned size)
{
    // The block's size stands in the sixteen bytes in front of it.
    constexpr unsigned kHeader = 16;
    if (size > 0xFFFFFFFFu - kHeader - 15u)
        return nullptr;
    auto* p = static_cast<unsigned char*>(Alloc(kHeader + size));
    if (!p)
        return nullptr;
    std::memcpy(p, &size, sizeof size);
    if (block) {
        unsigned old = 0;
        std::memcpy(&old, static_cast<unsigned char*>(block) - kHeader, sizeof old);
        std::memcpy(p + kHeader, block, old < size ? old : size);
    }
    return p + kHeader;
}

void MaterialSourcePool::Rewind()
{
    if (!m_pChunks)
        return;
    while (m_pChunks->next) {
        Chunk* older = m_pChunks->next;
        m_pChunks->next = older->next;
        MemoryManager::Free(older);
    }
    m_pChunks->used = 0;
}

} // namespace qlr
