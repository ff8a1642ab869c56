#include "render/qlr_rendindexbuffer.h"

#include "qlr_rendinternal.h"
#include "render/qlr_irenderer.h"

namespace qlr {

IndexBuffer::IndexBuffer(IRenderer* device, uint format, uint usage, uint indexCount)
    : RenderBuffer(device, usage), m_iBytes(indexCount * (format == INDEXFORMAT_16 ? 2 : 4)), m_iFormat(format)
{
    Allocate();
}

IndexBuffer::~IndexBuffer()
{
    Free();
}

uint IndexBuffer::Allocate()
{
    const uint size = GetMemorySize();
    Free();
    const bool dynamic = m_iUsage & BUFFERUSAGE_DYNAMIC;
    SetManaged(!dynamic);
    plat::gfx9::Device* device = GetDevice() ? GetDevice()->GetDXDevice() : nullptr;
    if (!device || !size)
        return Renderer::RESULT_FAILED;
    const uint pool = dynamic ? plat::gfx9::POOL_DEFAULT : plat::gfx9::POOL_MANAGED;
    const uint format = Is16Bit() ? plat::gfx9::FMT_INDEX16 : plat::gfx9::FMT_INDEX32;
    plat::gfx9::Result r =
        CreateWithRetry([&] { return device->CreateIndexBuffer(size, m_iUsage, format, pool, &m_pBuffer, nullptr); },
                        "Render/qlr_rendindexbuffer", 55, OOM_GENERAL | OOM_VIDEO, size);
    return CountCreated(r, m_pBuffer, m_iCountedBytes, MEMUSAGE_TOTALINDICES, size) ? 0 : Renderer::RESULT_FAILED;
}

void IndexBuffer::Free()
{
    FreeCounted(m_pBuffer, m_iCountedBytes, MEMUSAGE_TOTALINDICES);
}

void* IndexBuffer::Lock(uint offset, uint count, uint flags)
{
    if (!m_pBuffer)
        return nullptr;
    void* data = nullptr;
    const uint size = GetIndexSize();
    if (m_pBuffer->Lock(offset * size, count * size, &data, flags) != plat::gfx9::OK)
        return nullptr;
    return data;
}

void IndexBuffer::Unlock()
{
    if (m_pBuffer)
        m_pBuffer->Unlock();
}

void* IndexBuffer::BeginAlloc(uint count, uint* id)
{
    const uint capacity = GetSize();
    // A request larger than the buffer would lock past its end.
    if (count > capacity)
        return nullptr;
    // 16-bit allocations keep every start on a 4-byte boundary; the fit test
    // and the lock take the count itself.
    const uint advance = Is16Bit() ? (count + 1) & ~1u : count;
    return AllocRing<IndexBuffer>(count, advance, capacity, id);
}

uint IndexBuffer::EndAlloc()
{
    Unlock();
    return m_iLastAllocStart;
}

} // namespace qlr
