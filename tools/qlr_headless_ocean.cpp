#include "qlr_headless_scenes.h"

#include "environment/qlr_oceanrenderer.h"
#include "shell/qlr_log.h"
#include "world/qlr_worldmanager.h"

using namespace qlr;

namespace headless {

namespace {

// The quay's sea for QUAY_SEA_FRAMES more frames: an ocean renderer made
// by a world manager's factory with the sea's material, its waves
// simulated by the headless device's pixel functions, and wakes added as
// the frames go, which drift, fade and are drawn in batches.

constexpr int QUAY_SEA_FRAMES = 24;

} // namespace

int RunQuaySea(World* world, MaterialSystem* materials, Renderer* renderer, DefaultPipeline* pipeline)
{
    WorldManager oceans;
    Material* sea = materials->FindMaterial(CStr("materials/quay/sea"));
    Material* wake = materials->FindMaterial(CStr("materials/quay/wake"));
    WaterSurfaceRenderer* water = sea ? oceans.CreateWaterRenderer(CStr("OceanRenderer"), sea) : nullptr;
    if (sea)
        sea->Release();
    auto* ocean = water && water->HasType(TYPEID_OCEANRENDERER) ? static_cast<OceanRenderer*>(water) : nullptr;
    int result = 0;
    if (!ocean || !wake) {
        if (water)
            water->Release();
        if (wake)
            wake->Release();
        return Fail("making the quay's sea");
    }
    ocean->SetWaterLevel(0.0f);
    world->SetWaterSurfaceRenderer(ocean);
    ocean->Load();
    double time = world->GetElapsedTime();
    for (int frame = 0; frame < QUAY_SEA_FRAMES && result == 0; ++frame) {
        time += 1.0 / 60.0;
        world->UpdateTimer(1.0 / 60.0, time);
        ocean->Update(1.0f / 60.0f);
        if (frame % 4 == 0) {
            const Vector3 at(200.0f + float(frame), float(frame % 7) - 3.0f, 0.0f);
            const WaterDecalDesc desc(at, Vector2(2.0f, 0.0f), 2.0f, 6.0f, wake);
            world->AddWaterDecal(&desc, 0.25f, nullptr);
        }
        if (renderer->BeginScene() != 0) {
            result = Fail("beginning a frame of the quay's sea");
            break;
        }
        renderer->ClearRenderTarget(CLEAR_COLOR | CLEAR_DEPTH | CLEAR_STENCIL, nullptr, QUAY_CLEAR, 1.0f, 0);
        if (!world->Render(pipeline, 0))
            result = Fail("rendering the quay's sea");
        renderer->EndScene();
        renderer->Present();
    }
    // One simulation a frame (each frame is a new world time), the wakes
    // drawn in batches and the older ones gone.
    const uint simulations = ocean->GetSimulationSteps();
    const uint batches = ocean->GetDecalBatches();
    const bool drawn = simulations == uint(QUAY_SEA_FRAMES) && batches > 0 && ocean->GetHeightMap() &&
                       ocean->GetDecals().Count() < uint(QUAY_SEA_FRAMES / 4);
    LogF(0, "quay ocean: %d frames, %u simulations, %u decal batches%s", QUAY_SEA_FRAMES, simulations, batches,
         drawn ? ": ok" : "");
    if (result == 0 && !drawn)
        result = Fail("drawing the quay's sea");
    world->SetWaterSurfaceRenderer(nullptr); // the world lets go of the sea
    wake->Release();
    return result;
}

} // namespace headless
