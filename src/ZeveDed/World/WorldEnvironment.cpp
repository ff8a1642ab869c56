#include "ZeveDed/World/WorldEnvironment.h"

#include "ZeveDed/World/StillWater.h"

#include <cmath>
#include <cstdlib>

#include "core/qlr_logseam.h"

#include "environment/qlr_skydomerenderer.h"
#include "environment/qlr_weathermanager.h"
#include "materials/qlr_material.h"
#include "materials/qlr_materialsystem.h"
#include "world/qlr_baseworld.h"
#include "world/qlr_entitysource.h"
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

bool WorldEnvironment::PrepareWater(qlr::BaseWorld* world, const qlr::EntitySource* worldEntity)
{
    if (!world)
        return false;
    if (world->GetWaterSurfaceRenderer() || !worldEntity)
        return world->GetWaterSurfaceRenderer() != nullptr;
    const qlr::CStr text = worldEntity->GetStringDef(qlr::CStr("waterlevel"), qlr::CStr(""));
    if (text.IsEmpty())
        return false;
    const char* name = worldEntity->GetName().cstr() ? worldEntity->GetName().cstr() : "";
    char* end = nullptr;
    const float level = std::strtof(text.cstr(), &end);
    while (end && (*end == ' ' || *end == '\t'))
        ++end;
    if (end == text.cstr() || !end || *end != '\0' || !std::isfinite(level)) {
        qlr::LogSeamF(4, "World '%s': \"waterlevel\" '%s' is no finite number; the world has no sea", name, text.cstr());
        return false;
    }
    // The ocean draws its waves with the material the world names; a sea
    // without one is still water.
    const qlr::CStr materialName = worldEntity->GetStringDef(qlr::CStr("watermaterial"), qlr::CStr(""));
    qlr::Material* material = nullptr;
    if (!materialName.IsEmpty()) {
        qlr::MaterialSystem* materials = qlr::GetMaterialSystem();
        material = materials ? materials->FindMaterial(materialName) : nullptr;
        if (!material)
            qlr::LogSeamF(4, "World '%s': no water material '%s'; its sea is still water", name, materialName.cstr());
    }
    qlr::WaterSurfaceRenderer* water = nullptr;
    if (material && qlr::g_pWorldManager)
        water = qlr::g_pWorldManager->CreateWaterRenderer(qlr::CStr("OceanRenderer"), material);
    // The ocean holds its own reference.
    if (material)
        material->Release();
    const bool ocean = water != nullptr;
    if (!water)
        water = new StillWater();
    water->SetWaterLevel(level);
    world->SetWaterSurfaceRenderer(water);
    water->Load();
    qlr::LogSeamF(0, "World '%s': %s at level %.1f", name, ocean ? "the ocean" : "still water", double(level));
    return true;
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
