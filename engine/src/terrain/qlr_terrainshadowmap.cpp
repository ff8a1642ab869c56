#include "terrain/qlr_terrainshadowmap.h"

#include <algorithm>
#include <cmath>

#include "materials/qlr_materialhost.h"
#include "materials/qlr_terraingenmaterial.h"
#include "plat_gfx9.h"
#include "render/qlr_renderer.h"
#include "render/qlr_rendrendertarget.h"
#include "render/qlr_rendstate.h"
#include "render/qlr_rendvertexbuffer.h"
#include "render/qlr_texture.h"
#include "terrain/qlr_terrain.h"
#include "terrain/qlr_terrainworld.h"

namespace qlr {

namespace {

constexpr float kSunLowering = 0.043633234f; // 2.5 degrees
constexpr uint kMaxBands = 128;

} // namespace

TerrainShadowMap::TerrainShadowMap(Terrain* terrain, TerrainGenMaterial* material, uint interval, uint frame)
    : m_pTerrain(terrain), m_pMaterial(material), m_iInterval(std::max(interval, 1u))
{
    const uint quads = terrain->GetWidth() ? terrain->GetWidth() - 1 : 0;
    m_iSize = std::clamp(quads, 32u, 2048u);
    if (Texture* heights = terrain->GetHeightTexture()) {
        m_fTexelScaleX = static_cast<float>(quads) / static_cast<float>(heights->GetWidth());
        m_fTexelScaleY = static_cast<float>(quads) / static_cast<float>(heights->GetHeight());
    }
    // A Gaussian of deviation 1 cut off where it falls to 0.01, sampled at
    // five taps and normalised over both sides.
    const float cutoff = std::sqrt(-2.0f * std::log(0.01f));
    const float step = cutoff / static_cast<float>(BLUR_TAPS - 1);
    float sum = 0.0f;
    for (uint i = 0; i < BLUR_TAPS; ++i) {
        const float d = static_cast<float>(i) * step;
        m_BlurWeights[i] = std::exp(-d * d / 2.0f);
        sum += i ? 2.0f * m_BlurWeights[i] : m_BlurWeights[i];
    }
    for (float& w : m_BlurWeights)
        w /= sum;
    if (g_pRender) {
        m_pShadow = g_pRender->CreateRenderTarget(m_iSize, m_iSize, plat::gfx9::FMT_A8R8G8B8, 0, 0, 0, 0, 0,
                                                  CStr("TerrainShadowMap"));
        m_pBlur = g_pRender->CreateRenderTarget(m_iSize, m_iSize, plat::gfx9::FMT_A8R8G8B8, 0, 0, 0, 0, 0,
                                                CStr("TerrainBlurShadow"));
    }
    Restart(frame);
    m_iRestarts = 0;
}

TerrainShadowMap::~TerrainShadowMap()
{
    Destroy();
}

void TerrainShadowMap::Destroy()
{
    if (m_pShadow)
        m_pShadow->Release();
    if (m_pBlur)
        m_pBlur->Release();
    m_pShadow = m_pBlur = nullptr;
}

void TerrainShadowMap::Restart(uint frame)
{
    m_iFullPasses = m_iInterval + frame % m_iInterval;
    m_iBands = 1;
    m_iBand = 0;
    m_iRowsDone = 0;
    ++m_iRestarts;
}

void TerrainShadowMap::RenderBand()
{
    // The rows of the current band; the last band takes the remainder, and
    // an empty band is passed over (a few tries at most).
    uint first = 0, count = 0;
    for (uint tries = 0; tries < 5; ++tries) {
        const uint rows = m_iSize / m_iBands;
        first = m_iBand * rows;
        count = m_iBand + 1 == m_iBands ? m_iSize - first : rows;
        if (count)
            break;
        m_iBand = (m_iBand + 1) % m_iBands;
    }
    if (!count || !g_pRender)
        return;
    m_iRowsDone = first + count;
    m_iLastFirst = first;
    m_iLastRows = count;
    ++m_iBandsRendered;
    DrawBand(first, count);
}

void TerrainShadowMap::DrawBand(uint first, uint count)
{
    namespace gfx = plat::gfx9;
    Renderer* r = g_pRender;
    r->SetPixelShaderConstantF(0, &m_Constants[0].x, 3);
    VertexBuffer* strip = m_pMaterial ? m_pMaterial->GetTerrainShadowVB() : nullptr;
    VertexShader* vs = m_pMaterial ? m_pMaterial->GetTerrainShadowVS() : nullptr;
    PixelShader* ps = m_pMaterial ? m_pMaterial->GetTerrainShadowPS() : nullptr;
    PixelShader* blur = m_pMaterial ? m_pMaterial->GetTerrainShadowPSBlur() : nullptr;
    if (!r->GetDXDevice() || !strip || !vs || !ps)
        return;
    const RenderViewport band{0, first, m_iSize, count, 0.0f, 1.0f};
    r->SetDepthStencilState(DEPTHSTENCIL_NONE, 0);
    r->SetBlendState(0, BlendState(BlendState::OFF));
    r->SetRenderState(gfx::RS_ALPHATESTENABLE, 0);
    r->SetRenderState(gfx::RS_CULLMODE, gfx::CULL_NONE);
    r->SetRenderState(gfx::RS_COLORWRITEENABLE, 15);
    r->SetVertexDeclaration(m_pMaterial->GetTerrainShadowVD());
    r->SetVertexShader(vs);

    // The rays over the height texture, one texel each.
    if (r->PushRenderTarget(0, m_pShadow, 0, 0)) {
        r->SetViewport(band);
        r->SetPixelShader(ps);
        r->SetPixelShaderConstantF(0, &m_Constants[0].x, 3);
        r->SetTexture(0, m_pTerrain->GetHeightTexture());
        r->SetSamplerAddressState(0, SAMPLERADDRESS_CLAMP);
        r->SetSamplerFilterState(0, 0x11);
        r->SetStreamSource(0, strip, 0, 16);
        r->DrawQuad(0);
        m_pShadow->Resolve(0, nullptr, nullptr);
        r->PopRenderTarget(0);
    }
    // The same rows blurred along the row: the centre weight, then the four
    // on each side, one texel apart.
    if (m_bBlur && blur && r->PushRenderTarget(0, m_pBlur, 0, 0)) {
        r->SetViewport(band);
        r->SetPixelShader(blur);
        const float weights[8] = {m_BlurWeights[0], m_BlurWeights[1], m_BlurWeights[2], m_BlurWeights[3],
                                  m_BlurWeights[4], 0.0f, 0.0f, 0.0f};
        r->SetPixelShaderConstantF(3, weights, 2);
        const float step[4] = {1.0f / static_cast<float>(m_iSize), 0.0f, 0.0f, 0.0f};
        r->SetPixelShaderConstantF(5, step, 1);
        r->SetTexture(0, m_pShadow);
        r->SetSamplerAddressState(0, SAMPLERADDRESS_CLAMP);
        r->SetSamplerFilterState(0, 0x22);
        r->SetStreamSource(0, strip, 0, 16);
        r->DrawQuad(0);
        m_pBlur->Resolve(0, nullptr, nullptr);
        r->PopRenderTarget(0);
    }
}

RenderTarget* TerrainShadowMap::Advance(MaterialHost* host, uint frame)
{
    Vector3 sun(0.0f, 0.0f, 1.0f);
    TerrainWorld* world = m_pTerrain->GetWorld();
    const uint stamp = world ? world->GetTerrainSunDirection(sun) : 0;
    if ((m_bHasSun && stamp == m_iSunStamp && !m_bRecreated) || !m_pMaterial)
        return GetResult();
    if (!stamp && !(host && host->SunDirection(&sun)))
        sun = Vector3(0.0f, 0.0f, 1.0f);
    m_iSunStamp = stamp;
    // Heights are raw units in the shader: the vertical part is scaled to
    // the terrain's extent, after keeping the sun above the horizon.
    const AAB& box = m_pTerrain->GetBoundingBox();
    const float extent = std::max(box.max.x - box.min.x, box.max.y - box.min.y);
    sun.z = std::clamp(sun.z, 0.0f, 1.0f) * extent / 65536.0f;
    const float length = std::sqrt(sun.x * sun.x + sun.y * sun.y + sun.z * sun.z);
    sun = length > 0.0f ? Vector3(sun.x / length, sun.y / length, sun.z / length) : Vector3(0.0f, 0.0f, 1.0f);

    const float lowered = std::clamp(std::sin(std::asin(std::clamp(sun.z, -1.0f, 1.0f)) - kSunLowering), 0.0f, 1.0f);
    m_Constants[0] = Vector4(sun.x, sun.y, lowered, 0.0f);
    Texture* heights = m_pTerrain->GetHeightTexture();
    m_Constants[1] = Vector4(heights ? 1.0f / static_cast<float>(heights->GetWidth()) : 0.0f,
                             heights ? 1.0f / static_cast<float>(heights->GetHeight()) : 0.0f,
                             extent > 0.0f ? std::min(32000.0f / extent, 1.0f) : 1.0f, 0.0f);
    const AAB& raw = m_pTerrain->GetTerrBoundingBox();
    m_Constants[2] = Vector4(raw.min.z / 65536.0f, raw.max.z / 65536.0f, 0.0f, 0.0f);

    const float cosOneDegree = std::cos(1.0f * 3.14159265f / 180.0f);
    const float dot = sun.x * m_SunDirection.x + sun.y * m_SunDirection.y + sun.z * m_SunDirection.z;
    if (m_bHasSun && (m_bRecreated || dot < cosOneDegree))
        Restart(frame);
    m_SunDirection = sun;
    m_bHasSun = true;
    m_bRecreated = false;

    RenderBand();
    if (m_iFullPasses) {
        if (--m_iFullPasses == 0) {
            const uint quads = m_pTerrain->GetWidth() ? m_pTerrain->GetWidth() - 1 : 1;
            m_iBands = std::max(1u, std::min(quads, kMaxBands));
            m_iBand = 0;
        }
    } else if (frame % m_iInterval == 0) {
        m_iBand = (m_iBand + 1) % m_iBands;
    }
    return GetResult();
}

} // namespace qlr
