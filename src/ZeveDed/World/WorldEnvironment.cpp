#include "ZeveDed/World/WorldEnvironment.h"

#include "environment/qlr_skydomerenderer.h"
#include "environment/qlr_weathermanager.h"
#include "materials/qlr_material.h"
#include "world/qlr_baseworld.h"
#include "world/qlr_skyplanetlist.h"
#include "world/qlr_worldmanager.h"
#include "world/qlr_worldrenderers.h"

namespace {

WorldEnvironment::Counts g_counts;

} // namespace

bool WorldEnvironment::PrepareSky(qlr::BaseWorld* world)
{
    if (!world)
        return false;
    if (!world->GetSkyRenderer() && qlr::g_pWorldManager) {
        qlr::SkyRenderer* made = qlr::g_pWorldManager->CreateSky(qlr::CStr("SkyDomeRenderer"), nullptr);
        if (made) {
            world->SetSkyRenderer(made);
            made->SetWorld(world);
            made->Load();
        }
    }
    qlr::SkyDomeRenderer* sky = qlr::SkyDomeRenderer::SafeCast(world->GetSkyRenderer());
    if (!sky)
        return false;
    if (!sky->GetLensFlares()) {
        // The sky holds its own reference to the material.
        if (qlr::Material* flares = qlr::SkyPlanetList::FindMaterial(LensFlareMaterial)) {
            sky->SetLensFlares(flares);
            flares->Release();
        }
    }
    g_counts.lensFlares = sky->GetLensFlares() != nullptr;
    return g_counts.lensFlares;
}

void WorldEnvironment::Update(qlr::BaseWorld* world, float gameSpeed)
{
    const double seconds = world ? world->GetTimeSlice() * double(gameSpeed) : 0.0;
    const float ms = float(seconds * 1000.0);
    if (qlr::g_pWeatherManager) {
        qlr::g_pWeatherManager->Simulate(ms);
        ++g_counts.weatherSteps;
        g_counts.weatherMs += ms;
    }
    if (!world)
        return;
    if (qlr::SkyRenderer* sky = world->GetSkyRenderer()) {
        sky->Update(ms);
        ++g_counts.skyUpdates;
    }
    if (qlr::WaterSurfaceRenderer* water = world->GetWaterSurfaceRenderer()) {
        water->Update(float(seconds));
        ++g_counts.waterUpdates;
    }
}

WorldEnvironment::Counts WorldEnvironment::TakeCounts(bool clear)
{
    const Counts counts = g_counts;
    if (clear)
        g_counts = Counts();
    return counts;
}
