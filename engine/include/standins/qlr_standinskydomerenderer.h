// Stand-in: the sky dome renderer until the sky subsystem exists. It
// records each application of presets as "presets" (its own re-read) or
// "preset:<name>:<day>:<blend1>:<blend2>", each planet reload as "planets",
// and each preset set through SetPreset as "set:" followed by the preset
// names and the numbers, ':' between them. It keeps the own-planets switch,
// a planet table and the star observer as they were set, and hands out the
// light, fog and colours a test sets. The world manager's factory
// "SkyDomeRenderer" makes it (entered by its class registrar).
#pragma once

#include <string>
#include <vector>

#include "world/qlr_skydomerenderer.h"

namespace qlr {

class QLR_API StandInSkyDomeRenderer : public SkyDomeRenderer {
public:
    struct Planet {
        float azimuth = 0.0f;   // radians
        float elevation = 0.0f; // radians
    };

    StandInSkyDomeRenderer() = default;
    void Render(Pipeline*, const CameraParams&, const ViewFrustum&, RenderType) override {}
    const Vector3& GetSunDirection() const override { return m_SunDirection; }
    void OnPresetsChange() override { calls.push_back("presets"); }
    void OnPresetsChange(float day, float blend1, float blend2, const AtmosphereSetting* preset, bool) override;
    void ReloadPresetPlanets() override { calls.push_back("planets"); }

    bool SetPreset(CStr name, bool immediately) override;
    void SetPreset(const AtmosphereSetting* preset, float a, float b) override;
    void SetPreset(const AtmosphereSetting* p1, const AtmosphereSetting* p2, float a, float b, float c,
                   float d) override;
    void SetPreset(const AtmosphereSetting* p1, const AtmosphereSetting* p2, const AtmosphereSetting* p3, float a,
                   float b, float c, float d, float e, float f, float g) override;

    bool UsesOwnPlanets() const override { return m_bUseOwnPlanets != 0; }
    void SetUseOwnPlanets(bool own) override { m_bUseOwnPlanets = own ? 1 : 0; }
    uint GetNumPlanets() const override { return m_iNumPlanets; }
    void SetPlanet(uint planet, float azimuth, float elevation) override;
    void SetObserverPosition(float latitude, float longitude) override;
    void SetObserverTime(const uint time[7]) override;

    FColor GetFinalAmbientColor() const override { return ambient; }
    FColor GetFinalDiffuseColor() const override { return diffuse; }
    FColor GetFinalSpecularColor() const override { return specular; }
    const Vector3& GetSkyLightDirection() const override { return lightDirection; }
    float GetSkyLightIntensity() const override { return lightIntensity; }
    float GetSpecularIntensity() const override { return specularIntensity; }
    FColor GetFogColor() override { return fogColor; }
    FColor GetFogBackColor() const override { return fogBackColor; }
    float GetFogLinearScale() const override { return fogParams[0]; }
    float GetFogLinearOffset() const override { return fogParams[1]; }
    float GetFogValue() const override { return fogParams[2]; }
    float GetFogFallOff() const override { return fogParams[3]; }
    float GetFogDensity() const override { return fogParams[4]; }
    float GetFogBias() const override { return fogParams[5]; }
    const FColor& GetColor() const override { return color; }
    float GetColorScale() const override { return colorScale; }
    const LightningLight& GetLightningLight() const override { return lightning; }
    void SetSunDirection(const Vector3& d) { m_SunDirection = d; }

    FColor ambient{0.2f, 0.2f, 0.2f, 1.0f};
    FColor diffuse{1.0f, 1.0f, 1.0f, 1.0f};
    FColor specular{1.0f, 1.0f, 1.0f, 1.0f};
    Vector3 lightDirection = Vector3(0.0f, 0.0f, 1.0f);
    float lightIntensity = 1.0f;
    float specularIntensity = 1.0f;
    FColor fogColor{0.3f, 0.3f, 0.4f, 1.0f};
    FColor fogBackColor{0.3f, 0.3f, 0.4f, 1.0f};
    // Linear scale, linear offset, value, fall-off, density, bias.
    float fogParams[6] = {0.0001f, 0.0f, -1.0f, 0.001f, 0.001f, 0.0f};
    FColor color{1.0f, 1.0f, 1.0f, 1.0f};
    float colorScale = 1.0f;
    LightningLight lightning;

    uchar m_bUseOwnPlanets = 0;
    uint m_iNumPlanets = 0;
    Planet m_Planets[MAX_PLANETS];
    float m_ObserverPosition[2] = {0.0f, 0.0f}; // latitude, longitude
    uint m_ObserverTime[7] = {};                // year, month, day, hour, minute, second, and one more word
    std::vector<std::string> calls;

private:
    Vector3 m_SunDirection = Vector3(0.0f, 0.0f, -1.0f);
};

} // namespace qlr
