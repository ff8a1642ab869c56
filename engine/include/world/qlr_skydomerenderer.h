// The sky dome as the world, the world manager, the sky natives and the
// pipeline (for the water classes it hosts) use it: the presets applied to
// it, its own planets and star observer, the light and fog it hands the
// world each outermost pass, and what the water classes read of it (its
// colour and scale, the light intensity above and the lightning light).
// The sky subsystem's sky dome renderer implements it; until that
// subsystem exists the world manager makes the stand-in's
// ("SkyDomeRenderer").
#pragma once

#include <cstddef>

#include "world/qlr_worldrenderers.h"

namespace qlr {

class AtmosphereSetting;

class QLR_API SkyDomeRenderer : public SkyRenderer {
    QLR_TYPE_INFO(SkyDomeRenderer, SkyRenderer, TYPEID_SKYDOMERENDERER)
public:
    static constexpr uint MAX_PLANETS = 8;
    // The lightning light: its first byte is set while a flash is lit and
    // its sixth word is the factor the flash multiplies the direct light by.
    struct LightningLight {
        uchar active = 0;
        float color[4] = {1.0f, 1.0f, 1.0f, 1.0f};
        float lightFactor = 1.0f;
    };

    using SkyRenderer::OnPresetsChange;
    // A preset of the world manager applied at a time of day with two
    // blend factors.
    virtual void OnPresetsChange(float day, float blend1, float blend2, const AtmosphereSetting* preset,
                                 bool flag) = 0;
    virtual void ReloadPresetPlanets() = 0;
    // The preset of that name among the world manager's presets; false
    // when there is none.
    virtual bool SetPreset(CStr name, bool immediately) = 0;
    virtual void SetPreset(const AtmosphereSetting* preset, float a, float b) = 0;
    virtual void SetPreset(const AtmosphereSetting* p1, const AtmosphereSetting* p2, float a, float b, float c,
                           float d) = 0;
    virtual void SetPreset(const AtmosphereSetting* p1, const AtmosphereSetting* p2, const AtmosphereSetting* p3,
                           float a, float b, float c, float d, float e, float f, float g) = 0;

    // The planets the scripts place themselves (angles in radians) and the
    // star observer's position (latitude, longitude) and time (year, month,
    // day, hour, minute, second and one more word).
    virtual bool UsesOwnPlanets() const = 0;
    virtual void SetUseOwnPlanets(bool own) = 0;
    virtual uint GetNumPlanets() const = 0;
    virtual void SetPlanet(uint planet, float azimuth, float elevation) = 0;
    virtual void SetObserverPosition(float latitude, float longitude) = 0;
    virtual void SetObserverTime(const uint time[7]) = 0;

    // The light and fog the sky hands the world each outermost pass.
    virtual FColor GetFinalAmbientColor() const = 0;
    virtual FColor GetFinalDiffuseColor() const = 0;
    virtual FColor GetFinalSpecularColor() const = 0;
    virtual const Vector3& GetSkyLightDirection() const = 0;
    virtual float GetSkyLightIntensity() const = 0;
    // How strongly the sun's specular light shows (the terrain's layers
    // scale their specular term by it).
    virtual float GetSpecularIntensity() const = 0;
    virtual FColor GetFogBackColor() const = 0;
    virtual float GetFogLinearScale() const = 0;
    virtual float GetFogLinearOffset() const = 0;
    virtual float GetFogValue() const = 0;
    virtual float GetFogFallOff() const = 0;
    virtual float GetFogDensity() const = 0;
    virtual float GetFogBias() const = 0;

    // What the water classes read.
    virtual const FColor& GetColor() const = 0;
    virtual float GetColorScale() const = 0;
    virtual const LightningLight& GetLightningLight() const = 0;

protected:
    SkyDomeRenderer() = default;
};

static_assert(offsetof(SkyDomeRenderer::LightningLight, lightFactor) == 5 * sizeof(uint),
              "the flash factor is the lightning record's sixth word");

} // namespace qlr
