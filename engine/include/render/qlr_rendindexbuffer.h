// Index buffers of 16-bit (format 101) or 32-bit (102) indices, managed or,
// with the dynamic usage, in the default pool with ring allocation.
#pragma once
#include "render/qlr_rendbuffer.h"

namespace plat::gfx9 {
class IndexBuffer;
}

namespace qlr {

enum IndexBufferFormat : uint {
    INDEXFORMAT_16 = 101,
    INDEXFORMAT_32 = 102,
};

class QLR_API IndexBuffer : public RenderBuffer {
public:
    static constexpr uint TYPE_ID = TYPEID_INDEXBUFFER;

    // Allocates at once; a failed allocation leaves the buffer without a
    // device buffer (its locks answer null). Any format but 101 is 32-bit.
    IndexBuffer(IRenderer* device, uint format, uint usage, uint indexCount);
    ~IndexBuffer() override;

    bool HasType(uint id) const override { return id == TYPE_ID || DeviceResource::HasType(id); }
    uint GetTypeID() const override { return TYPE_ID; }
    const char* GetTypeName() const override { return "IndexBuffer"; }

    uint Allocate() override;
    void Free() override;
    uint GetMemorySize() override { return m_iBytes; }

    // Offset and count in indices; null when the lock fails.
    void* Lock(uint offset, uint count, uint flags);
    void Unlock();
    // Ring allocation as for vertex buffers; 16-bit allocations advance by
    // the count rounded up to even so that each starts on 4 bytes. Null for
    // a request larger than the buffer, or when the lock fails.
    void* BeginAlloc(uint count, uint* id);
    uint EndAlloc();
    void Reset() { m_iWritePos = GetSize(); }
    // Data allocated at `start` under generation `id` was not yet passed.
    bool IsAllocated(uint id, uint start) const { return id == GetID() && start <= m_iLastAllocStart; }

    uint GetFormat() const { return m_iFormat; }
    bool Is16Bit() const { return m_iFormat == INDEXFORMAT_16; }
    uint GetIndexSize() const { return Is16Bit() ? 2 : 4; }
    // Number of indices.
    uint GetSize() const { return m_iBytes / GetIndexSize(); }
    plat::gfx9::IndexBuffer* GetD3DBuffer() const { return m_pBuffer; }

private:
    plat::gfx9::IndexBuffer* m_pBuffer = nullptr;
    uint m_iBytes;
    uint m_iFormat;
};

} // namespace qlr
