// The common part of vertex and index buffers: the ring cursor of dynamic
// buffers. Per-frame geometry is appended with no-overwrite locks and the
// buffer is discarded only when it is full; a caller keeps the (ID, start)
// pair of what it wrote and writes it again only when the pair is no longer
// valid (the ID changes with every discard and every device reset).
#pragma once
#include "render/qlr_renddeviceresource.h"

namespace qlr {

class QLR_API RenderBuffer : public DeviceResource {
public:
    static constexpr uint TYPE_ID = TYPEID_RENDERBUFFER;

    RenderBuffer(IRenderer* device, uint usage) : DeviceResource(device), m_iUsage(usage) {}

    bool HasType(uint id) const override { return id == TYPE_ID || DeviceResource::HasType(id); }
    uint GetTypeID() const override { return TYPE_ID; }
    const char* GetTypeName() const override { return "RenderBuffer"; }
    const char* GetName() override { return nullptr; }

    // Data written at `start` under generation `id` is still there.
    bool IsValid(uint start, uint id) const { return id == GetID() && start < m_iWritePos; }
    uint GetUsage() const { return m_iUsage; }
    uint GetWritePos() const { return m_iWritePos; }
    uint GetLastAllocStart() const { return m_iLastAllocStart; }

protected:
    // One allocation of the ring, for BeginAlloc: `count` elements at the
    // write position when they fit before `capacity` (a no-overwrite lock),
    // else from the start after a discard, under a new ID. The cursor moves
    // by `advance`. Locks through the buffer's own Lock; null when that
    // fails, else the data, with its ID through `id`.
    template <class Buffer> void* AllocRing(uint count, uint advance, uint capacity, uint* id);

    uint m_iWritePos = 0;       // elements; the next free one of the ring
    uint m_iLastAllocStart = 0; // elements
    uint m_iUsage;              // device usage flags; 0x200 dynamic
    uint m_iCountedBytes = 0;   // what Allocate added to the memory counters
};

// Usage flags of buffers.
enum : uint {
    BUFFERUSAGE_WRITEONLY = 0x8,
    BUFFERUSAGE_DYNAMIC = 0x200,
};
// Lock flags of buffers.
enum : uint {
    BUFFERLOCK_READONLY = 0x10,
    BUFFERLOCK_NOOVERWRITE = 0x1000,
    BUFFERLOCK_DISCARD = 0x2000,
};

template <class Buffer> void* RenderBuffer::AllocRing(uint count, uint advance, uint capacity, uint* id)
{
    uint flags;
    if (m_iWritePos + count < capacity) {
        m_iLastAllocStart = m_iWritePos;
        m_iWritePos += advance;
        flags = BUFFERLOCK_NOOVERWRITE;
    } else {
        IncrementID();
        m_iLastAllocStart = 0;
        m_iWritePos = advance;
        flags = BUFFERLOCK_DISCARD;
    }
    void* data = static_cast<Buffer*>(this)->Lock(m_iLastAllocStart, count, flags);
    if (data && id)
        *id = GetID();
    return data;
}

} // namespace qlr
