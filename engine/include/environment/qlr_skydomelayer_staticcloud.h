// The static cloud layer: a cloud texture lit by the sky's light.
#pragma once
#include "environment/qlr_skydomelayer.h"

namespace qlr {

struct StaticCloudShaderParams {
    static constexpr uint kCount = 21;
    float values[kCount] = {};
};

class QLR_API SkyDomeLayer_StaticCloud : public SkyDomeLayer {
public:
    SkyDomeLayer_StaticCloud(const SkyDomeGeometry* geometry, SkyDomeRenderer* renderer, SKY_TEXCOORD kind)
        : SkyDomeLayer(geometry, renderer, kind)
    {
    }
    SkyDomeLayer_StaticCloud(const SkyDomeLayer_StaticCloud&) = default;
    // Takes only the opacity.
    SkyDomeLayer_StaticCloud& operator=(const SkyDomeLayer_StaticCloud& other)
    {
        m_Params.opacity = other.m_Params.opacity;
        return *this;
    }

    void Render(Pipeline* pipeline, int sortValue) override;
    const StaticCloudShaderParams& GetShaderParams() const { return m_Static; }

protected:
    void SetShaderParams(Pipeline* pipeline) override;

    StaticCloudShaderParams m_Static;
};

} // namespace qlr
