#include "standins/qlr_standinskydomerenderer.h"

#include <cstdio>
#include <initializer_list>

#include "world/qlr_atmospheresetting.h"
#include "world/qlr_skypresetmanager.h"
#include "world/qlr_worldmanager.h"

namespace qlr {

void StandInSkyDomeRenderer::OnPresetsChange(float day, float blend1, float blend2, const AtmosphereSetting* preset,
                                             bool)
{
    char text[256];
    std::snprintf(text, sizeof text, "preset:%s:%g:%g:%g", preset ? preset->GetName() : "", day, blend1, blend2);
    calls.push_back(text);
}

bool StandInSkyDomeRenderer::SetPreset(CStr name, bool immediately)
{
    const SkyPresetManager* presets = g_pWorldManager ? g_pWorldManager->GetSkyPresets() : nullptr;
    if (!presets || !name.cstr() || presets->FindPresetI(name) == SkyPresetManager::NOT_FOUND)
        return false;
    calls.push_back(std::string("set:") + name.cstr() + (immediately ? ":1" : ":0"));
    return true;
}

namespace {

std::string PresetCall(std::initializer_list<const AtmosphereSetting*> presets, std::initializer_list<float> values)
{
    std::string text = "set";
    for (const AtmosphereSetting* preset : presets)
        text += std::string(":") + (preset && preset->GetName() ? preset->GetName() : "");
    for (float value : values) {
        char number[32];
        std::snprintf(number, sizeof number, ":%g", value);
        text += number;
    }
    return text;
}

} // namespace

void StandInSkyDomeRenderer::SetPreset(const AtmosphereSetting* preset, float a, float b)
{
    calls.push_back(PresetCall({preset}, {a, b}));
}

void StandInSkyDomeRenderer::SetPreset(const AtmosphereSetting* p1, const AtmosphereSetting* p2, float a, float b,
                                       float c, float d)
{
    calls.push_back(PresetCall({p1, p2}, {a, b, c, d}));
}

void StandInSkyDomeRenderer::SetPreset(const AtmosphereSetting* p1, const AtmosphereSetting* p2,
                                       const AtmosphereSetting* p3, float a, float b, float c, float d, float e,
                                       float f, float g)
{
    calls.push_back(PresetCall({p1, p2, p3}, {a, b, c, d, e, f, g}));
}

void StandInSkyDomeRenderer::SetPlanet(uint planet, float azimuth, float elevation)
{
    if (planet >= MAX_PLANETS)
        return;
    m_Planets[planet].azimuth = azimuth;
    m_Planets[planet].elevation = elevation;
}

void StandInSkyDomeRenderer::SetObserverPosition(float latitude, float longitude)
{
    m_ObserverPosition[0] = latitude;
    m_ObserverPosition[1] = longitude;
}

void StandInSkyDomeRenderer::SetObserverTime(const uint time[7])
{
    for (uint i = 0; i < 7; ++i)
        m_ObserverTime[i] = time[i];
}

namespace {

InstanceFactory<StandInSkyDomeRenderer> g_SkyDomeFactory("SkyDomeRenderer");

void RegisterSkyDome(WorldManager& manager)
{
    manager.GetFactories().Register(g_SkyDomeFactory);
}

// Every world manager makes its sky domes through this factory.
[[maybe_unused]] const bool g_bSkyDomeRendererChosen = WorldManager::AddClassRegistrar(RegisterSkyDome);

} // namespace

} // namespace qlr
