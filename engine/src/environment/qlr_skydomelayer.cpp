#include "environment/qlr_skydomelayer.h"

#include "environment/qlr_skydomegeometry.h"
#include "environment/qlr_skydomerenderer.h"
#include "environment/qlr_skymaterialvalues.h"
#include "plat_gfx9.h"
#include "world/qlr_pipeline.h"

namespace qlr {

SkyDomeLayer::SkyDomeLayer(const SkyDomeGeometry* geometry, SkyDomeRenderer* renderer, SKY_TEXCOORD kind)
    : m_pGeometry(geometry), m_Kind(kind), m_pRenderer(renderer)
{
}

void SkyDomeLayer::InterpolateLinear(float t, const SkyDomeLayer& to)
{
    m_Params.opacity += (to.m_Params.opacity - m_Params.opacity) * t;
}

MeshItem* SkyDomeLayer::BeginItem(Pipeline* pipeline, int sortValue) const
{
    Material* material = m_pRenderer ? m_pRenderer->GetMaterial() : nullptr;
    if (!pipeline || !material || !m_pGeometry || !m_pGeometry->IsBuilt())
        return nullptr;
    return pipeline->BeginMesh(plat::gfx9::PT_TRIANGLELIST, sortValue, material, 0, 0, nullptr);
}

void SkyDomeLayer::RenderRange(Pipeline* pipeline, int sortValue, const char* textureVariable, uint kindFlag,
                               void* block)
{
    if (!IsVisible() || !m_pRenderer || !SkyMaterialHasTexture(m_pRenderer->GetMaterial(), textureVariable))
        return;
    MeshItem* mesh = BeginItem(pipeline, sortValue);
    if (!mesh)
        return;
    SetShaderParams(pipeline);
    mesh->meshFlags |= kindFlag;
    mesh->userData = block;
    mesh->indexBuffer = m_pGeometry->GetIndexBuffer();
    mesh->vertexBuffer = m_pGeometry->GetVertexBuffer();
    mesh->vertexStride = 20;
    const SkyDomeGeometry::Range& range =
        m_Kind == SKY_TEXCOORD_SPHERE ? m_pGeometry->GetTexturedSphere() : m_pGeometry->GetPlanarSphere();
    mesh->baseVertex = int(range.baseVertex);
    mesh->startIndex = int(range.startIndex);
    // Each sphere is written upper half first.
    mesh->vertexCount = int(m_bSphereMode ? range.vertices : range.vertices >> 1);
    mesh->primitiveCount = int(m_bSphereMode ? range.triangles : range.triangles >> 1);
    pipeline->InsertToAmbientSet(mesh);
}

} // namespace qlr
