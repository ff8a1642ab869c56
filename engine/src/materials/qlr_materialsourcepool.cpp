// The chunks of a collection's material sources.
#include "materials/qlr_materialsourcepool.h"

#include <new>

#include "common/qlr_memory.h"

namespace qlr {

namespace {

constexpr unsigned kSourcePoolChunk = 64 * 1024;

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
        const unsigned room = size > kSourcePoolChunk ? size : kSourcePoolChunk;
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
