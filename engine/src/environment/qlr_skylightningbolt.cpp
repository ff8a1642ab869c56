#include "environment/qlr_skylightningbolt.h"

#include <cmath>
#include <cstring>

#include "environment/qlr_skydomegeometry.h"
#include "environment/qlr_skydomerenderer.h"
#include "plat_gfx9.h"
#include "world/qlr_pipeline.h"

namespace qlr {

SkyLightningBolt::SkyLightningBolt(const SkyLightningDesc& desc, SkyDomeRenderer* renderer)
    : SkyLightning(desc, renderer), m_fGlowIntensity(desc.glowIntensity)
{
    if (desc.kind != SkyLightningDesc::BOLT)
        return;
    const float alpha = desc.angle * 3.14159265f / 180.0f;
    const float s = desc.size * std::sin(desc.zenith);
    const float h = desc.size * std::cos(desc.zenith);
    const float corners[4][3] = {
        {std::cos(desc.azimuth + alpha) * s, std::sin(desc.azimuth + alpha) * s, h},
        {std::cos(desc.azimuth - alpha) * s, std::sin(desc.azimuth - alpha) * s, h},
        {std::cos(desc.azimuth + alpha) * s, std::sin(desc.azimuth + alpha) * s, 0.0f},
        {std::cos(desc.azimuth - alpha) * s, std::sin(desc.azimuth - alpha) * s, 0.0f},
    };
    for (int i = 0; i < 4; ++i) {
        m_Quad[4 * i] = corners[i][0];
        m_Quad[4 * i + 1] = corners[i][1];
        m_Quad[4 * i + 2] = corners[i][2];
        m_Quad[4 * i + 3] = 1.0f;
    }
    SetImage(desc.image, renderer ? int(renderer->GetLightningCountInTexture()) : 8);
}

bool SkyLightningBolt::IsValid() const
{
    if (!SkyLightning::IsValid() || !std::isfinite(m_fGlowIntensity))
        return false;
    for (float v : m_Quad)
        if (!std::isfinite(v))
            return false;
    return true;
}

void SkyLightningBolt::SetImage(uint image, int count)
{
    const float n = float(count > 0 ? count : 1);
    const float u0 = float(image) / n;
    const float uv[4][2] = {{u0, 0.0f}, {u0 + 1.0f / n, 0.0f}, {u0, 1.0f}, {u0 + 1.0f / n, 1.0f}};
    for (int i = 0; i < 4; ++i) {
        m_Quad[16 + 4 * i] = uv[i][0];
        m_Quad[16 + 4 * i + 1] = uv[i][1];
        m_Quad[16 + 4 * i + 2] = 0.0f;
        m_Quad[16 + 4 * i + 3] = 0.0f;
    }
}

void SkyLightningBolt::UpdateFade()
{
    ComputeFade();
    m_fCurrentGlowIntensity = m_fGlowIntensity * m_fFade;
}

void SkyLightningBolt::UpdateSlot(int slot)
{
    m_iSlot = slot;
    if (slot < 0 || slot >= int(MAX_LIGHTNINGS))
        return;
    m_Draw.colors[slot] = FColor{m_Color.r * m_fCurrentGlowIntensity, m_Color.g * m_fCurrentGlowIntensity,
                                 m_Color.b * m_fCurrentGlowIntensity, m_fAge < m_fPeakTime ? m_fFade : 1.0f};
    std::memcpy(m_Draw.quads[slot], m_Quad, sizeof m_Quad);
}

void SkyLightningBolt::Render(Pipeline* pipeline, int sortKey)
{
    if (!pipeline || !m_pRenderer || m_fAge < m_fBeginTime)
        return;
    MeshItem* mesh = pipeline->BeginMesh(plat::gfx9::PT_TRIANGLESTRIP, sortKey, m_pRenderer->GetMaterial(), 0, 0,
                                         nullptr);
    if (!mesh)
        return;
    mesh->meshFlags |= SkyDomeRenderer::SKYMESH_LIGHTNING;
    mesh->userData = this;
    mesh->indexBuffer = nullptr;
    const SkyDomeGeometry* geometry = m_pRenderer->GetSkyGeometry();
    mesh->vertexBuffer = geometry ? geometry->GetLightningBuffer() : nullptr;
    mesh->vertexStride = 4;
    mesh->baseVertex = 0;
    mesh->vertexCount = 4;
    mesh->primitiveCount = 2;
    pipeline->InsertToAmbientSet(mesh);
}

} // namespace qlr
