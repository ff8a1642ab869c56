#include "render/qlr_rendvertexbuffer.h"

#include "qlr_rendinternal.h"
#include "render/qlr_irenderer.h"

namespace qlr {

VertexBuffer::VertexBuffer(IRenderer* device, uint usage, uint vertexCount, uint stride)
    : RenderBuffer(device, usage), m_iStride(stride), m_iVertexCount(vertexCount)
{
    Allocate();
}

VertexBuffer::~VertexBuffer()
{
    Free();
}

uint VertexBuffer::Allocate()
{
    const uint size = GetMemorySize();
    Free();
    const bool dynamic = m_iUsage & BUFFERUSAGE_DYNAMIC;
    SetManaged(!dynamic);
    plat::gfx9::Device* device = GetDevice() ? GetDevice()->GetDXDevice() : nullptr;
    if (!device || !size)
        return Renderer::RESULT_FAILED;
    uint usage = m_iUsage;
    if (GetDevice()->GetCaps().vertexShaderVersion < plat::gfx9::VertexShaderVersion(3, 0))
        usage |= plat::gfx9::USAGE_SOFTWAREPROCESSING;
    const uint pool = dynamic ? plat::gfx9::POOL_DEFAULT : plat::gfx9::POOL_MANAGED;
    plat::gfx9::Result r =
        CreateWithRetry([&] { return device->CreateVertexBuffer(size, usage, 0, pool, &m_pBuffer, nullptr); },
                        "Render/qlr_rendvertexbuffer", 59, OOM_VIDEO, size);
    return CountCreated(r, m_pBuffer, m_iCountedBytes, MEMUSAGE_TOTALVERTICES, size) ? 0 : Renderer::RESULT_FAILED;
}

void VertexBuffer::Free()
{
    FreeCounted(m_pBuffer, m_iCountedBytes, MEMUSAGE_TOTALVERTICES);
}

void* VertexBuffer::Lock(uint offset, uint count, uint flags)
{
    if (!m_pBuffer)
        return nullptr;
    void* data = nullptr;
    if (m_pBuffer->Lock(offset * m_iStride, count * m_iStride, &data, flags) != plat::gfx9::OK)
        return nullptr;
    return data;
}

void VertexBuffer::Unlock()
{
    if (m_pBuffer)
        m_pBuffer->Unlock();
}

void* VertexBuffer::BeginAlloc(uint count, uint* id)
{
    if (count >= m_iVertexCount)
        return nullptr;
    return AllocRing<VertexBuffer>(count, count, m_iVertexCount, id);
}

uint VertexBuffer::EndAlloc()
{
    Unlock();
    return m_iLastAllocStart;
}

} // namespace qlr
