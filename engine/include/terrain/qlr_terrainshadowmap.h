// The terrain's self-shadowing for the current sun direction, rendered by
// the GPU a band of rows at a time into "TerrainShadowMap" and blurred into
// "TerrainBlurShadow". A new map, or a sun that moved by more than a degree,
// starts with whole-map passes before the banded updates resume.
#pragma once

#include "common/qlr_refcount.h"
#include "math/qlr_vector.h"

namespace qlr {

class MaterialHost;
class RenderTarget;
class Terrain;
class TerrainGenMaterial;

class QLR_API TerrainShadowMap : public RefCountObject {
public:
    static constexpr uint BLUR_TAPS = 5;

    // `interval`: a band advances every interval-th frame (at least 1);
    // `frame` the engine's frame counter at creation. The material class
    // holds the shaders, declaration and strip the bands are drawn with
    // (null: the bookkeeping runs, nothing is drawn).
    TerrainShadowMap(Terrain* terrain, TerrainGenMaterial* material, uint interval, uint frame);
    ~TerrainShadowMap() override;
    TerrainShadowMap(const TerrainShadowMap&) = delete;
    TerrainShadowMap& operator=(const TerrainShadowMap&) = delete;

    // Both targets were made.
    bool IsValid() const { return m_pShadow && m_pBlur; }
    // Renders the current band of rows into the shadow target (the ray
    // caster over the height texture) and blurs it along the rows into the
    // blur target.
    virtual void RenderBand();
    // Frees the targets.
    virtual void Destroy();
    // One frame: reads the sun, restarts the update when it moved, renders
    // one band; the result target.
    virtual RenderTarget* Advance(MaterialHost* host, uint frame);
    virtual RenderTarget* GetResult() const { return m_bBlur ? m_pBlur : m_pShadow; }

    uint GetSize() const { return m_iSize; }
    uint GetBands() const { return m_iBands; }
    uint GetBand() const { return m_iBand; }
    uint GetFullPasses() const { return m_iFullPasses; }
    uint GetRestarts() const { return m_iRestarts; }
    uint GetBandsRendered() const { return m_iBandsRendered; }
    uint GetInterval() const { return m_iInterval; }
    // The rows of the last band rendered: first and count.
    uint GetLastBandFirst() const { return m_iLastFirst; }
    uint GetLastBandRows() const { return m_iLastRows; }
    const float* GetBlurWeights() const { return m_BlurWeights; }
    // Pixel-shader registers 0 ... 2 of the last update.
    const Vector4& GetConstant(uint i) const { return m_Constants[i]; }

private:
    void Restart(uint frame);
    // The two draws of a band of rows.
    void DrawBand(uint first, uint count);

    uint m_iSize;
    Terrain* m_pTerrain;
    TerrainGenMaterial* m_pMaterial;
    RenderTarget* m_pShadow = nullptr;
    RenderTarget* m_pBlur = nullptr;
    bool m_bBlur = true;
    bool m_bRecreated = true;
    bool m_bHasSun = false;
    uint m_iSunStamp = 0;
    Vector3 m_SunDirection = Vector3(0.0f, 0.0f, 1.0f);
    uint m_iInterval;
    uint m_iBands = 1;
    uint m_iBand = 0;
    uint m_iRowsDone = 0;
    uint m_iFullPasses = 0;
    uint m_iRestarts = 0;
    uint m_iBandsRendered = 0;
    uint m_iLastFirst = 0;
    uint m_iLastRows = 0;
    float m_fTexelScaleX = 0.0f;
    float m_fTexelScaleY = 0.0f;
    float m_BlurWeights[BLUR_TAPS] = {};
    Vector4 m_Constants[3];
};

} // namespace qlr
