#include "environment/qlr_skydomegeometry.h"

#include <cstring>

#include "core/qlr_logseam.h"
#include "math/qlr_meshbuilder.h"
#include "render/qlr_irenderer.h"
#include "render/qlr_renderer.h"
#include "render/qlr_rendindexbuffer.h"
#include "render/qlr_rendvertexbuffer.h"

namespace qlr {

namespace {

constexpr uint kSkyWriteOnly = 8;

template <class T> void DropSkyBuffer(T*& p)
{
    if (p)
        p->Release();
    p = nullptr;
}

float* SkyVertexAt(unsigned char* base, uint vertex)
{
    return reinterpret_cast<float*>(base + size_t(vertex) * SkyDomeGeometry::VERTEX_STRIDE);
}

} // namespace

void SkyDomeGeometry::EnsureBuilt()
{
    if (m_bBuilt)
        return;
    Build();
    m_bBuilt = true;
}

void SkyDomeGeometry::Release()
{
    if (!m_bBuilt)
        return;
    DropSkyBuffer(m_pVertexBuffer);
    DropSkyBuffer(m_pIndexBuffer);
    DropSkyBuffer(m_pLightningBuffer);
    DropSkyBuffer(m_pPosBuffer);
    DropSkyBuffer(m_pUVBuffer);
    m_bBuilt = false;
}

void SkyDomeGeometry::Build()
{
    // A rebuild replaces the buffers it had.
    DropSkyBuffer(m_pVertexBuffer);
    DropSkyBuffer(m_pIndexBuffer);
    DropSkyBuffer(m_pLightningBuffer);
    DropSkyBuffer(m_pPosBuffer);
    DropSkyBuffer(m_pUVBuffer);

    const uint totalVertices = FINE_VERTICES + SHARED_VERTICES;
    auto* vertices = static_cast<unsigned char*>(MemoryManager::Alloc(size_t(totalVertices) * VERTEX_STRIDE));
    auto* indices = static_cast<ushort*>(MemoryManager::Alloc(size_t(INDICES) * sizeof(ushort)));
    if (vertices && indices) {
        std::memset(vertices, 0, size_t(totalVertices) * VERTEX_STRIDE);
        std::memset(indices, 0, size_t(INDICES) * sizeof(ushort));
        MeshBuilderDesc desc;
        desc.vertexStride = VERTEX_STRIDE;
        desc.vertexStart = desc.vertexWrite = vertices;
        desc.indexStart = desc.indexWrite = indices;
        // Each mesh continues where the previous one ended.
        auto next = [&](Range& range, uint baseVertex, uint startIndex) {
            range.baseVertex = baseVertex;
            range.startIndex = startIndex;
            range.vertices = desc.vertexCount;
            range.triangles = desc.triangleCount;
            desc.vertexWrite = desc.vertexEnd;
            desc.indexWrite = desc.indexEnd;
        };
        MeshBuilder::GeoSphereTextured(1.0f, 6, 12, desc);
        next(m_Fine, 0, 0);
        // The fine sphere fills the position and coordinate buffers; the
        // shared buffer's meshes start after the room kept for it.
        desc.vertexWrite = vertices + size_t(FINE_VERTICES) * VERTEX_STRIDE;
        MeshBuilder::GeoSphereTextured(1.0f, 5, 12, desc);
        next(m_Textured, 0, m_Fine.triangles * 3);
        MeshBuilder::GeoSphere(1.0f, 5, desc);
        next(m_Planar, m_Textured.vertices, m_Textured.startIndex + m_Textured.triangles * 3);
        unsigned char* half = static_cast<unsigned char*>(desc.vertexWrite);
        MeshBuilder::HalfGeoSphereUp(1.0f, 5, desc);
        next(m_Half, m_Planar.baseVertex + m_Planar.vertices, m_Planar.startIndex + m_Planar.triangles * 3);

        unsigned char* shared = vertices + size_t(FINE_VERTICES) * VERTEX_STRIDE;
        for (uint i = 0; i < m_Planar.vertices; ++i) {
            float* v = SkyVertexAt(shared, m_Planar.baseVertex + i);
            v[3] = 0.5f * v[0] + 0.5f;
            v[4] = 0.5f * v[1] + 0.5f;
        }
        for (uint i = 0; i < m_Half.vertices; ++i) {
            float* v = SkyVertexAt(half, i);
            const float s = 1.0f - 0.5f * v[2];
            const float k = 0.5f * s * s;
            v[3] = k * v[0] + 0.5f;
            v[4] = k * v[1] + 0.5f;
            v[2] *= 0.5f;
        }
    }

    if (g_pRender && vertices && indices) {
        m_pVertexBuffer =
            g_pRender->CreateVertexBuffer(kSkyWriteOnly, SHARED_VERTICES, VERTEX_STRIDE, CStr("SkyDomeGeometry"));
        void* memory = m_pVertexBuffer ? m_pVertexBuffer->Lock(0, 0, 0) : nullptr;
        if (memory) {
            std::memcpy(memory, vertices + size_t(FINE_VERTICES) * VERTEX_STRIDE,
                        size_t(SHARED_VERTICES) * VERTEX_STRIDE);
            m_pVertexBuffer->Unlock();
        } else {
            LogSeamText(4, "SkyDomeGeometry:: Cannot lock vertex buffer!");
        }

        m_pPosBuffer = g_pRender->CreateVertexBuffer(kSkyWriteOnly, FINE_VERTICES, 12, CStr("SkyDomePos"));
        m_pUVBuffer = g_pRender->CreateVertexBuffer(kSkyWriteOnly, FINE_VERTICES, 8, CStr("SkyDomeUV"));
        auto* pos = m_pPosBuffer ? static_cast<float*>(m_pPosBuffer->Lock(0, 0, 0)) : nullptr;
        auto* uv = m_pUVBuffer ? static_cast<float*>(m_pUVBuffer->Lock(0, 0, 0)) : nullptr;
        if (pos && uv) {
            for (uint i = 0; i < FINE_VERTICES; ++i) {
                const float* v = SkyVertexAt(vertices, i);
                std::memcpy(pos + size_t(i) * 3, v, 12);
                std::memcpy(uv + size_t(i) * 2, v + 3, 8);
            }
        } else {
            LogSeamText(4, "SkyDomeGeometry:: Cannot lock vertex buffer!");
        }
        if (pos)
            m_pPosBuffer->Unlock();
        if (uv)
            m_pUVBuffer->Unlock();

        m_pIndexBuffer = g_pRender->CreateIndexBuffer(INDEXFORMAT_16, kSkyWriteOnly, INDICES, CStr("SkyDomeGeometry"));
        memory = m_pIndexBuffer ? m_pIndexBuffer->Lock(0, 0, 0) : nullptr;
        if (memory) {
            std::memcpy(memory, indices, size_t(INDICES) * sizeof(ushort));
            m_pIndexBuffer->Unlock();
        } else {
            LogSeamText(4, "SkyDomeGeometry:: Cannot lock index buffer!");
        }
    }
    MemoryManager::Free(vertices);
    MemoryManager::Free(indices);

    if (g_pRender) {
        m_pLightningBuffer = g_pRender->CreateVertexBuffer(kSkyWriteOnly, 4, 4, CStr("SkyDomeGeometry"));
        auto* corners = m_pLightningBuffer ? static_cast<short*>(m_pLightningBuffer->Lock(0, 0, 0)) : nullptr;
        if (corners) {
            for (short i = 0; i < 4; ++i) {
                corners[2 * i] = i;
                corners[2 * i + 1] = i;
            }
            m_pLightningBuffer->Unlock();
        }
    }
}

} // namespace qlr
