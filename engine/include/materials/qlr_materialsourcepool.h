// The memory of the material sources a collection reads: the sources, their
// variables and deform functions and the arrays that list them are carved
// one after the other from large chunks, and a collection gives all of it back at once. A carved object is
// never freed on its own: destroying it runs its destructor only, and its
// bytes return with the chunks. Every source carved here holds a reference
// to the pool, and so does the collection, so the chunks go when the last of
// them is gone (a source taken out of its collection outlives it).
#pragma once
#include "common/qlr_memory.h"
#include "qlr_api.h"

namespace qlr {

class QLR_API MaterialSourcePool {
public:
    // The allocator of the arrays of the sources (their variables, deform
    // functions and texture names): the pool's memory for an array of a
    // pooled source, the memory manager's for any other. A pooled block is
    // never freed on its own; growing one carves a larger block and copies.
    class QLR_API ArrayAllocator {
    public:
        ArrayAllocator() = default;
        explicit ArrayAllocator(MaterialSourcePool* pool) : m_pPool(pool) {}
        void* ReAlloc(void* block, unsigned bytes)
        {
            return m_pPool ? m_pPool->ReAlloc(block, bytes) : MemoryManager::ReAlloc(block, bytes);
        }
        void Free(void* block)
        {
            if (block && !m_pPool)
                MemoryManager::Free(block);
        }
        MaterialSourcePool* GetPool() const { return m_pPool; }

    private:
        MaterialSourcePool* m_pPool = nullptr;
    };

    // A pool with one reference (the caller's); null when memory refuses it.
    static MaterialSourcePool* Create();

    MaterialSourcePool(const MaterialSourcePool&) = delete;
    MaterialSourcePool& operator=(const MaterialSourcePool&) = delete;

    void AddRef() { ++m_iRefs; }
    // Frees the chunks with the last reference.
    void Release();
    int GetRefCount() const { return m_iRefs; }

    // size bytes, aligned for any object, or null when memory refuses a chunk.
    void* Alloc(unsigned size);
    // A block that knows its size (for growing arrays): size bytes with the
    // first min(size, old size) bytes of block, which stays carved; null,
    // block kept, when memory refuses a chunk.
    void* ReAlloc(void* block, unsigned size);
    // Makes every carved byte free again, keeping the first chunk. Only for
    // a pool none of whose objects is alive any more.
    void Rewind();

private:
    struct Chunk;

    MaterialSourcePool() = default;
    ~MaterialSourcePool();

    Chunk* m_pChunks = nullptr; // the newest first
    int m_iRefs = 1;
};

} // namespace qlr
