// Vertex buffers: a device vertex buffer of vertex count x stride bytes, in
// the managed pool or, with the dynamic usage, in the default pool with ring
// allocation.
#pragma once
#include "render/qlr_rendbuffer.h"

namespace plat::gfx9 {
class VertexBuffer;
}

namespace qlr {

class QLR_API VertexBuffer : public RenderBuffer {
public:
    static constexpr uint TYPE_ID = TYPEID_VERTEXBUFFER;

    // Allocates at once; a failed allocation leaves the buffer without a
    // device buffer (its locks answer null).
    VertexBuffer(IRenderer* device, uint usage, uint vertexCount, uint stride);
    ~VertexBuffer() override;

    bool HasType(uint id) const override { return id == TYPE_ID || DeviceResource::HasType(id); }
    uint GetTypeID() const override { return TYPE_ID; }
    const char* GetTypeName() const override { return "VertexBuffer"; }

    uint Allocate() override;
    void Free() override;
    uint GetMemorySize() override { return m_iStride * m_iVertexCount; }

    // Offset and count in vertices; null when the lock fails.
    void* Lock(uint offset, uint count, uint flags);
    void Unlock();
    // Ring allocation: `count` vertices after the previous allocation with
    // no-overwrite, or from 0 with discard (and a new ID) when they do not
    // fit. Null for a request of the buffer's size or more, or when the lock
    // fails. The ID is written to `id` when given.
    void* BeginAlloc(uint count, uint* id);
    // Unlocks; answers the first vertex of the allocation.
    uint EndAlloc();
    // The next BeginAlloc discards.
    void Reset() { m_iWritePos = m_iVertexCount; }

    uint GetSize() const { return m_iStride * m_iVertexCount; }
    uint GetNumVerts() const { return m_iVertexCount; }
    uint GetStride() const { return m_iStride; }
    plat::gfx9::VertexBuffer* GetD3DBuffer() const { return m_pBuffer; }

private:
    uint m_iStride;
    uint m_iVertexCount;
    plat::gfx9::VertexBuffer* m_pBuffer = nullptr;
};

} // namespace qlr
