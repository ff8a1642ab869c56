// Reads arbitrary bytes as a sky preset file, alternately keeping the
// presets read before and starting over: the first preset is always the
// default one, and every preset can be evaluated over the day and place
// its planets.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "core/qlr_logseam.h"
#include "files/qlr_xml.h"
#include "world/qlr_skypresetmanager.h"

using namespace qlr;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static bool quiet = [] {
        SetLogSeamSink([](int, const char*, void*) {}, nullptr);
        return true;
    }();
    static_cast<void>(quiet);
    if (size > (1u << 16))
        return 0;
    static SkyPresetManager* kept = new SkyPresetManager();
    const std::string text(reinterpret_cast<const char*>(data), size);
    TiXmlDocument document;
    document.Parse(text.c_str());
    const bool keep = size && (data[0] & 1);
    SkyPresetManager fresh;
    SkyPresetManager& presets = keep ? *kept : fresh;
    const bool loaded = presets.LoadDocument(document, keep);
    if (loaded == document.Error())
        __builtin_trap();
    if (!presets.GetNumPresets() || std::strcmp(presets.GetPreset(0).GetName(), SkyPresetManager::DEFAULT_PRESET))
        __builtin_trap();
    // Only the kept list grows from input to input; bound it.
    if (kept->GetNumPresets() > 64)
        kept->InitWithDefaultPreset();
    for (uint i = 0; i < presets.GetNumPresets() && i < 8; ++i) {
        const AtmosphereSetting& preset = presets.GetPreset(i);
        if (presets.FindPresetI(CStr(preset.GetName())) > i)
            __builtin_trap();
        SkyDomeParameters sky;
        SkyDomeLayerDynParams clouds;
        SkyDomeOtherParams others(ConstructorInit{});
        for (float t : {-0.3f, 0.0f, 0.41f, 1.0f}) {
            preset.GetCurrentSky(sky, clouds, t, 0.5f);
            preset.GetCurrentOthers(others, presets.GetPreset(0), t, 0.5f, 0.25f);
            for (uint n = 0; n < SkyDParamColor::kNumParams; ++n) {
                if (SkyDParamColor::Params[n].color)
                    continue;
                // Scalars stay within their range (a blend may round by a hair).
                const float v = sky.values[SkyDParamColor::Params[n].offset];
                const float lo = SkyDParamColor::GetMin(n), hi = SkyDParamColor::GetMax(n);
                const float slack = 1e-5f * (hi - lo);
                if (!(v >= lo - slack && v <= hi + slack))
                    __builtin_trap();
            }
            for (uint p = 0; p < preset.GetPlanets().Count() && p < 4; ++p) {
                float azimuth = 0, zenith = 0;
                preset.GetPlanetPos(p, t, azimuth, zenith);
            }
        }
        preset.GetNoon();
        preset.GetSunSet();
    }
    return 0;
}
