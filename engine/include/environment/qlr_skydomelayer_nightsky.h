// The night-sky layer: a texture whose strength fades with the turbidity
// (full below 9, gone from 12).
#pragma once
#include "environment/qlr_skydomelayer.h"

namespace qlr {

struct NightSkyShaderParams {
    static constexpr uint kCount = 13;
    float values[kCount] = {};
};

class QLR_API SkyDomeLayer_NightSky : public SkyDomeLayer {
public:
    SkyDomeLayer_NightSky(const SkyDomeGeometry* geometry, SkyDomeRenderer* renderer, SKY_TEXCOORD kind)
        : SkyDomeLayer(geometry, renderer, kind)
    {
    }
    SkyDomeLayer_NightSky(const SkyDomeLayer_NightSky&) = default;
    // Takes only the opacity.
    SkyDomeLayer_NightSky& operator=(const SkyDomeLayer_NightSky& other)
    {
        m_Params.opacity = other.m_Params.opacity;
        return *this;
    }

    void Render(Pipeline* pipeline, int sortValue) override;
    void Update(float step) override;
    const NightSkyShaderParams& GetShaderParams() const { return m_Block; }

protected:
    void SetShaderParams(Pipeline* pipeline) override;

private:
    NightSkyShaderParams m_Block;
};

} // namespace qlr
