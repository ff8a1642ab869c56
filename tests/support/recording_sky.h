// A sky dome for the tests of what the world, its manager, the pipeline
// and the script natives do with a sky: it answers the light, fog and
// colours a test sets and records each application of presets as
// "presets" (its own re-read) or "preset:<name>:<day>:<blend1>:<blend2>",
// each planet reload as "planets", and each preset set through SetPreset as
// "set:" followed by the preset names and the numbers, ':' between them.
// It identifies as a sky dome (its type id), so the world treats it as one.
#pragma once
#include <cstdio>
#include <initializer_list>
#include <string>
#include <vector>

#include "world/qlr_atmospheresetting.h"
#include "world/qlr_skypresetmanager.h"
#include "world/qlr_worldmanager.h"
#include "world/qlr_worldrenderers.h"

class RecordingSky : public qlr::SkyRenderer {
    QLR_TYPE_INFO(RecordingSky, qlr::SkyRenderer, qlr::TYPEID_SKYDOMERENDERER)
public:
    struct Planet {
        float azimuth = 0.0f;
        float elevation = 0.0f;
    };
    static constexpr qlr::uint MAX_PLANETS = 8;

    void Render(qlr::Pipeline*, const qlr::CameraParams&, const qlr::ViewFrustum&, qlr::RenderType) override {}
    const qlr::Vector3& GetSunDirection() const override { return sunDirection; }
    void OnPresetsChange() override { calls.push_back("presets"); }
    void OnPresetsChange(float day, float blend1, float blend2, const qlr::AtmosphereSetting* preset, bool) override
    {
        char text[256];
        std::snprintf(text, sizeof text, "preset:%s:%g:%g:%g", preset ? preset->GetName() : "", day, blend1, blend2);
        calls.push_back(text);
    }
    void ReloadPresetPlanets() override { calls.push_back("planets"); }
    bool SetPreset(qlr::CStr name, bool immediately) override
    {
        const qlr::SkyPresetManager* presets = qlr::g_pWorldManager ? qlr::g_pWorldManager->GetSkyPresets() : nullptr;
        if (!presets || !name.cstr() || presets->FindPresetI(name) == qlr::SkyPresetManager::NOT_FOUND)
            return false;
        calls.push_back(std::string("set:") + name.cstr() + (immediately ? ":1" : ":0"));
        return true;
    }
    void SetPreset(const qlr::AtmosphereSetting* preset, float a, float b) override
    {
        calls.push_back(Call({preset}, {a, b}));
    }
    void SetPreset(const qlr::AtmosphereSetting* p1, const qlr::AtmosphereSetting* p2, float a, float b, float c,
                   float d) override
    {
        calls.push_back(Call({p1, p2}, {a, b, c, d}));
    }
    void SetPreset(const qlr::AtmosphereSetting* p1, const qlr::AtmosphereSetting* p2,
                   const qlr::AtmosphereSetting* p3, float a, float b, float c, float d, float e, float f,
                   float g) override
    {
        calls.push_back(Call({p1, p2, p3}, {a, b, c, d, e, f, g}));
    }

    bool UsesOwnPlanets() const override { return useOwnPlanets; }
    void SetUseOwnPlanets(bool own) override { useOwnPlanets = own; }
    qlr::uint GetNumPlanets() const override { return numPlanets; }
    void SetPlanet(qlr::uint planet, float azimuth, float elevation) override
    {
        if (planet < MAX_PLANETS)
            planets[planet] = Planet{azimuth, elevation};
    }
    void SetObserverPosition(float latitude, float longitude) override
    {
        observerPosition[0] = latitude;
        observerPosition[1] = longitude;
    }
    void SetObserverTime(const qlr::uint time[7]) override
    {
        for (qlr::uint i = 0; i < 7; ++i)
            observerTime[i] = time[i];
    }

    qlr::FColor GetFinalAmbientColor() override { return ambient; }
    qlr::FColor GetFinalDiffuseColor() override { return diffuse; }
    qlr::FColor GetFinalSpecularColor() override { return specular; }
    const qlr::Vector3& GetSkyLightDirection() const override { return lightDirection; }
    float GetSkyLightIntensity() const override { return lightIntensity; }
    float GetSpecularIntensity() const override { return specularIntensity; }
    qlr::FColor GetFogFrontColor() override { return fogColor; }
    qlr::FColor GetFogBackColor() override { return fogBackColor; }
    float GetFogLinearScale() const override { return fogParams[0]; }
    float GetFogLinearOffset() const override { return fogParams[1]; }
    float GetFogValue() const override { return fogParams[2]; }
    float GetFogFallOff() const override { return fogParams[3]; }
    float GetFogDensity() const override { return fogParams[4]; }
    float GetFogBias() const override { return fogParams[5]; }
    const qlr::FColor& GetColor() const override { return color; }
    float GetColorScale() const override { return colorScale; }
    const qlr::LightningLight& GetLightningLight() const override { return lightning; }
    void SetSunDirection(const qlr::Vector3& d) { sunDirection = d; }

    qlr::FColor ambient{0.2f, 0.2f, 0.2f, 1.0f};
    qlr::FColor diffuse{1.0f, 1.0f, 1.0f, 1.0f};
    qlr::FColor specular{1.0f, 1.0f, 1.0f, 1.0f};
    qlr::Vector3 lightDirection = qlr::Vector3(0.0f, 0.0f, 1.0f);
    float lightIntensity = 1.0f;
    float specularIntensity = 1.0f;
    qlr::FColor fogColor{0.3f, 0.3f, 0.4f, 1.0f};
    qlr::FColor fogBackColor{0.3f, 0.3f, 0.4f, 1.0f};
    // Linear scale, linear offset, value, fall-off, density, bias.
    float fogParams[6] = {0.0001f, 0.0f, -1.0f, 0.001f, 0.001f, 0.0f};
    qlr::FColor color{1.0f, 1.0f, 1.0f, 1.0f};
    float colorScale = 1.0f;
    qlr::LightningLight lightning;

    bool useOwnPlanets = false;
    qlr::uint numPlanets = 0;
    Planet planets[MAX_PLANETS];
    float observerPosition[2] = {0.0f, 0.0f};
    qlr::uint observerTime[7] = {};
    std::vector<std::string> calls;

private:
    static std::string Call(std::initializer_list<const qlr::AtmosphereSetting*> presets,
                            std::initializer_list<float> values)
    {
        std::string text = "set";
        for (const qlr::AtmosphereSetting* preset : presets)
            text += std::string(":") + (preset && preset->GetName() ? preset->GetName() : "");
        for (float value : values) {
            char number[32];
            std::snprintf(number, sizeof number, ":%g", value);
            text += number;
        }
        return text;
    }

    qlr::Vector3 sunDirection = qlr::Vector3(0.0f, 0.0f, -1.0f);
};

// Makes recording skies by the name "RecordingSky" (under a type id of its
// own, so that it sits beside the real sky dome's factory).
class RecordingSkyFactory : public qlr::ItemFactory {
public:
    RecordingSkyFactory() : qlr::ItemFactory("RecordingSky", 0x7E5C0004u) {}
    qlr::BaseItem* CreateItem() override { return new RecordingSky(); }
};
