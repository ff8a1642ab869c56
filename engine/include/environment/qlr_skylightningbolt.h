// A bolt: a drawn quad standing on the horizon towards the lightning, and
// a directional light that takes over from the sun while it outshines it.
#pragma once
#include "environment/qlr_skylightning.h"

namespace qlr {

class QLR_API SkyLightningBolt : public SkyLightning {
public:
    SkyLightningBolt(const SkyLightningDesc& desc, SkyDomeRenderer* renderer);

    void UpdateSlot(int slot) override;
    void UpdateFade() override;
    void Render(Pipeline* pipeline, int sortKey) override;
    uint GetVertexCount() const override { return 4; }
    bool IsValid() const override;

    const float* GetQuad() const { return m_Quad; }
    float GetCurrentGlowIntensity() const { return m_fCurrentGlowIntensity; }

protected:
    // The texture coordinates of image in a texture of count images.
    void SetImage(uint image, int count);

    float m_Quad[QUAD_FLOATS] = {};
    float m_fGlowIntensity = 0.0f;
    float m_fCurrentGlowIntensity = 0.0f;
};

} // namespace qlr
