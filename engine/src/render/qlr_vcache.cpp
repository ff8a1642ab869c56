#include "render/qlr_vcache.h"

#include "render/qlr_renderer.h"

namespace qlr {

bool VCache::Init(uint vertexBytes, uint indexCount, uint pairs)
{
    Free();
    Renderer* renderer = g_pRender;
    if (!renderer)
        return false;
    if (pairs > MAX_PAIRS)
        pairs = MAX_PAIRS;
    const uint usage = BUFFERUSAGE_DYNAMIC | BUFFERUSAGE_WRITEONLY;
    for (uint i = 0; i < pairs; ++i) {
        m_VertexBuffers[i] = renderer->CreateVertexBuffer(usage, vertexBytes, 1, CStr("VCache"));
        m_IndexBuffers[i] =
            indexCount ? renderer->CreateIndexBuffer(INDEXFORMAT_16, usage, indexCount, CStr("VCache")) : nullptr;
        m_WritePos[i] = 0;
    }
    m_iVertexBytes = vertexBytes;
    m_iNumPairs = pairs;
    m_iCurrent = 0;
    return true;
}

void* VCache::Alloc(uint, uint count, uint stride, VCacheEntry* entry)
{
    VertexBuffer* buffer = GetVertexBuffer();
    if (!buffer || !stride)
        return nullptr;
    const uint64 size = uint64(count) * stride;
    // More than the buffer holds would lock past its end.
    if (size > m_iVertexBytes)
        return nullptr;
    uint& write = m_WritePos[m_iCurrent];
    uint64 start = (uint64(write) + stride - 1) / stride * stride;
    if (int64(size) > int64(m_iVertexBytes) - int64(start)) {
        write = uint(size);
        buffer->IncrementID();
        start = 0;
    } else {
        write = uint(start + size);
    }
    if (entry) {
        entry->offset = uint(start);
        entry->id = buffer->GetID();
    }
    return buffer->Lock(uint(start), uint(size), BUFFERLOCK_NOOVERWRITE);
}

void VCache::EndAlloc()
{
    if (VertexBuffer* buffer = GetVertexBuffer())
        buffer->Unlock();
}

void VCache::Advance()
{
    if (!m_iNumPairs)
        return;
    m_iCurrent = (m_iCurrent + 1) % m_iNumPairs;
    if (IndexBuffer* indices = m_IndexBuffers[m_iCurrent]) {
        indices->Reset();
        if (indices->Lock(0, indices->GetSize(), BUFFERLOCK_DISCARD))
            indices->Unlock();
    }
    if (VertexBuffer* vertices = m_VertexBuffers[m_iCurrent]) {
        vertices->Reset();
        if (vertices->Lock(0, vertices->GetNumVerts(), BUFFERLOCK_DISCARD))
            vertices->Unlock();
    }
}

bool VCache::IsValidEntry(const VCacheEntry& entry) const
{
    VertexBuffer* buffer = GetVertexBuffer();
    if (!buffer)
        return false;
    if (entry.id == buffer->GetID())
        return true;
    // Data of the previous generation beyond the cursor was not overwritten
    // since the wrap.
    return entry.id + 1 == buffer->GetID() && entry.offset > m_WritePos[m_iCurrent];
}

void VCache::Free()
{
    for (uint i = 0; i < MAX_PAIRS; ++i) {
        SafeReleaseDeviceResource(m_VertexBuffers[i]);
        SafeReleaseDeviceResource(m_IndexBuffers[i]);
        m_WritePos[i] = 0;
    }
    m_iNumPairs = 0;
    m_iCurrent = 0;
}

} // namespace qlr
