// A ring of vertex and index buffer pairs for geometry written per frame or
// kept across frames: allocations bump a cursor in the current vertex buffer
// with no-overwrite locks, Advance moves to the next pair and discards it. A
// caller keeps the VCacheEntry of what it wrote and writes it again only when
// IsValidEntry says it is gone.
#pragma once
#include "qlr_api.h"

namespace qlr {

class VertexBuffer;
class IndexBuffer;

struct VCacheEntry {
    uint offset = 0; // bytes into the vertex buffer
    uint id = 0;     // the vertex buffer's generation
};

class QLR_API VCache {
public:
    static constexpr uint MAX_PAIRS = 4;

    VCache() = default;
    VCache(const VCache&) = delete;
    VCache& operator=(const VCache&) = delete;
    ~VCache() { Free(); }

    // Pairs (at most 4) of a dynamic vertex buffer of vertexBytes bytes and,
    // with indexCount, a dynamic 16-bit index buffer, made by the current
    // renderer; false without one.
    bool Init(uint vertexBytes, uint indexCount, uint pairs);
    // count x stride bytes in the current vertex buffer, aligned to the
    // stride; from 0 with a new ID when they do not fit. Null for a request
    // larger than the buffer or when the lock fails.
    void* Alloc(uint unused, uint count, uint stride, VCacheEntry* entry);
    void EndAlloc();
    // Moves to the next pair and discards its buffers.
    void Advance();
    bool IsValidEntry(const VCacheEntry& entry) const;
    void Free();

    uint GetNumPairs() const { return m_iNumPairs; }
    uint GetCurrent() const { return m_iCurrent; }
    uint GetWritePos(uint pair) const { return pair < MAX_PAIRS ? m_WritePos[pair] : 0; }
    VertexBuffer* GetVertexBuffer() const { return m_iNumPairs ? m_VertexBuffers[m_iCurrent] : nullptr; }
    IndexBuffer* GetIndexBuffer() const { return m_iNumPairs ? m_IndexBuffers[m_iCurrent] : nullptr; }

private:
    uint m_WritePos[MAX_PAIRS] = {};
    VertexBuffer* m_VertexBuffers[MAX_PAIRS] = {};
    IndexBuffer* m_IndexBuffers[MAX_PAIRS] = {};
    uint m_iVertexBytes = 0;
    uint m_iNumPairs = 0;
    uint m_iCurrent = 0;
};

} // namespace qlr
