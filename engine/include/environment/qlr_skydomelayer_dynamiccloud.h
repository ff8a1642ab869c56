// The dynamic cloud layer: two cloud textures and a noise that drift with
// the world's wind over the flattened half sphere, with the coverage and
// overcast of the current sky preset.
#pragma once
#include "environment/qlr_skydomelayer_staticcloud.h"
#include "world/qlr_skycurves.h"

namespace qlr {

struct DynamicCloudShaderParams {
    static constexpr uint kCount = 37;
    float values[kCount] = {};
};

class QLR_API SkyDomeLayer_DynamicCloud : public SkyDomeLayer_StaticCloud {
public:
    static constexpr float MIN_COVERAGE = 0.001f;
    static constexpr float MAX_COVERAGE = 2.0f;

    SkyDomeLayer_DynamicCloud(const SkyDomeGeometry* geometry, SkyDomeRenderer* renderer);
    SkyDomeLayer_DynamicCloud(const SkyDomeLayer_DynamicCloud&) = default;
    // Takes the opacity, overcast, offsets, cloud parameters and block.
    SkyDomeLayer_DynamicCloud& operator=(const SkyDomeLayer_DynamicCloud& other);

    // Copies the 22 values, then UpdateParameters.
    void SetParameters(const SkyDomeLayerDynParams& params);
    // Coverage within [0.001, 2]; overcast (coverage - 1.4) / 0.6 from 1.4
    // up, else 0.
    void UpdateParameters();
    SkyDomeLayerDynParams& GetParameters() { return m_Clouds; }
    const SkyDomeLayerDynParams& GetParameters() const { return m_Clouds; }
    float GetOvercast() const { return m_fOvercast; }
    float GetOffsetU() const { return m_fOffsetU; }
    float GetOffsetV() const { return m_fOffsetV; }

    void Render(Pipeline* pipeline, int sortValue) override;
    // Time, and the offsets' drift with the renderer's world wind.
    void Update(float step) override;
    // The item over the half sphere, whatever the sphere mode.
    void FillMeshItem(MeshItem& item);
    const DynamicCloudShaderParams& GetDynamicShaderParams() const { return m_Dynamic; }

protected:
    void SetShaderParams(Pipeline* pipeline) override;

private:
    float m_fOvercast = 0.0f;
    float m_fOffsetU = 0.0f;
    float m_fOffsetV = 0.0f;
    SkyDomeLayerDynParams m_Clouds;
    DynamicCloudShaderParams m_Dynamic;
};

} // namespace qlr
