#include "qlr_headless_scenes.h"

#include <cmath>
#include <cstring>

#include "environment/qlr_skydomerenderer.h"
#include "shell/qlr_log.h"
#include "world/qlr_worldmanager.h"

using namespace qlr;

namespace headless {

namespace {

// The quay world's sky over a simulated day: a sky dome made by a world
// manager's factory from the presets of "worlds/sky.xml" (the default
// weather and its planets), set to each
// quarter hour of the day in fair weather, advanced and drawn with the
// world (which takes its light and fog from it). Logs the time of day, the
// sun's direction and the fog every three hours, and when the sun set; the
// sky draws with its material classes and lens flares ("sky/lensflares"),
// and the last frame's sky draws are counted by kind.
constexpr int QUAY_SKY_FRAMES = 96;
constexpr uint QUAY_SKY_SNAPSHOTS = 256;

} // namespace

int RunQuaySky(World* world, DefaultPipeline* pipeline, Renderer* renderer)
{
    WorldManager skies;
    WorldManager* saved = g_pWorldManager;
    skies.SetCurrent();
    int result = 0;
    const SkyPresetManager* presets =
        skies.LoadSkyPresets("worlds/sky.xml", false) ? skies.GetSkyPresets() : nullptr;
    const AtmosphereSetting* fair = presets ? presets->FindPreset("default weather") : nullptr;
    SkyRenderer* made = fair ? skies.CreateSky(CStr("SkyDomeRenderer"), nullptr) : nullptr;
    SkyDomeRenderer* sky = SkyDomeRenderer::SafeCast(made);
    if (!sky || !sky->GetMaterial()) {
        delete made;
        g_pWorldManager = saved;
        return Fail("making the quay's sky");
    }
    world->SetSkyRenderer(sky);
    sky->SetWorld(world);
    // As the game starts its sky: the default weather with its planets, and
    // its lens flares.
    sky->Load();
    sky->SetPreset(CStr("default weather"), true);
    if (Material* flares = SkyPlanetList::FindMaterial("sky/lensflares")) {
        sky->SetLensFlares(flares);
        flares->Release();
    }
    plat::gfx9::Device* device = renderer->GetDXDevice();
    uint draws[4] = {}; // dome, planets, stars, flares of the last frame
    float sunSet = -1.0f;
    bool wasUp = false, finite = true;
    for (int frame = 0; frame < QUAY_SKY_FRAMES && result == 0; ++frame) {
        const float day = float(frame) / float(QUAY_SKY_FRAMES);
        sky->SetPreset(*fair, day, 0.0f);
        sky->Update(1000.0f * 60.0f * 15.0f);
        const Vector3& sun = sky->GetSunDirection();
        const Vector4& fog = sky->GetFogLERPParams();
        for (float v : {sun.x, sun.y, sun.z, fog.x, fog.y, fog.z, sky->GetDirectIntensity()})
            finite = finite && std::isfinite(v);
        if (wasUp && sun.z <= 0.0f && sunSet < 0.0f)
            sunSet = day;
        wasUp = sun.z > 0.0f;
        if (frame % 12 == 0)
            LogF(0, "quay sky at %.3f: sun (%.3f, %.3f, %.3f), fog scale %.6f offset %.4f density %.4f", day, sun.x,
                 sun.y, sun.z, fog.x, fog.y, fog.z);
        if (renderer->BeginScene() != 0) {
            result = Fail("beginning a frame of the quay's sky");
            break;
        }
        renderer->ClearRenderTarget(CLEAR_COLOR | CLEAR_DEPTH | CLEAR_STENCIL, nullptr, QUAY_CLEAR, 1.0f, 0);
        const bool last = frame + 1 == QUAY_SKY_FRAMES;
        if (last && device) {
            device->SetSnapshotCapacity(QUAY_SKY_SNAPSHOTS);
            device->ClearRecords();
        }
        if (!world->Render(pipeline, 0))
            result = Fail("rendering the quay's sky");
        if (last && device) {
            static const char* const kinds[4] = {"vs_skydome_color", "vs_skydome_planet", "vs_skydome_stars",
                                                 "vs_skydome_lensflare"};
            for (const plat::gfx9::DrawSnapshot* shot : device->GetSnapshots())
                for (uint k = 0; k < 4; ++k)
                    if (shot->vertexShaderLabel.compare(0, std::strlen(kinds[k]), kinds[k]) == 0)
                        ++draws[k];
            device->SetSnapshotCapacity(0);
        }
        renderer->EndScene();
        renderer->Present();
    }
    const bool drawn = draws[0] == 1;
    LogF(0, "quay sky draws: dome %u, planets %u, stars %u, flares %u%s", draws[0], draws[1], draws[2], draws[3],
         drawn ? ": ok" : "");
    if (result == 0 && !drawn)
        result = Fail("the quay's sky draws");
    // The sun goes down within a quarter hour of the preset's sunset.
    const bool ok =
        finite && sunSet >= 0.0f && std::fabs(sunSet - fair->GetSunSet()) <= 1.0f / QUAY_SKY_FRAMES + 1e-4f;
    LogF(0, "quay sky: %d frames, sun set at %.2f%s", QUAY_SKY_FRAMES, sunSet, ok ? ": ok" : "");
    if (result == 0 && !ok)
        result = Fail("the quay's sky over a day");
    world->SetSkyRenderer(nullptr); // the world destroys its sky
    g_pWorldManager = saved;
    return result;
}

} // namespace headless
