#include "qlr_headless_scenes.h"

#include <cstdint>
#include <set>

#include "core/qlr_modulemakers.h"
#include "plat_gfx9_device.h"
#include "plat_gfx9_record.h"
#include "shell/qlr_log.h"
#include "terrain/qlr_clusterrenderinfo.h"
#include "terrain/qlr_grassmanager.h"
#include "terrain/qlr_terrainblock.h"
#include "world/qlr_entitymanager.h"

using namespace qlr;

namespace headless {

namespace {

constexpr uint QUAY_GRASS_SNAPSHOTS = 4096;

// The recorded draws of the grass: with its shaders (ambient) and with its
// depth shaders.
struct GrassDraws {
    uint64_t ambient = 0;
    uint64_t depth = 0;
};

GrassDraws CountGrassDraws(const plat::gfx9::Device* device)
{
    GrassDraws draws;
    for (const plat::gfx9::DrawSnapshot* shot : device->GetSnapshots()) {
        if (shot->vertexShaderLabel.rfind("vs_grass", 0) != 0)
            continue;
        if (shot->pixelShaderLabel.rfind("ps_grass_depth", 0) == 0)
            ++draws.depth;
        else if (shot->pixelShaderLabel.rfind("ps_grass", 0) == 0)
            ++draws.ambient;
    }
    return draws;
}

} // namespace

// The quay's grass field: the terrain of "worlds/quayfield.ent" (its data
// file and tile textures in the quay world's folder, written by the terrain
// tests' writer; its two layers grow the grass materials of
// data/materials/terrain.h) loaded into the quay world with the grass
// material manager inserted as the game inserts it, and drawn by the world's
// render pass for a number of frames from camera 0 above its western edge,
// looking along +x. Every frame files the terrain's blocks and grass through
// the pipeline: the grass manager's queued clusters become meshes, one for
// each material a cluster grows, each drawn once with the grass shaders and
// once into the depth; between them the clusters grow both materials.
int RunQuayGrass(WinEngine* engine, EntityManager* manager, World* world, DefaultPipeline* pipeline,
                 Renderer* renderer, int frames)
{
    plat::gfx9::Device* device = renderer ? renderer->GetDXDevice() : nullptr;
    if (!device)
        return Fail("the quay grass field's device");
    auto* grass = dynamic_cast<GrassMaterialManager*>(MakeModule(MODULE_GRASSMATERIALMANAGER));
    if (!grass || !engine->InsertModule(grass) || g_pGrassMaterialManager != grass) {
        delete grass;
        return Fail("inserting the grass material manager for the quay");
    }
    int result = 0;
    EntityData* data = manager->LoadEntityData(CStr("worlds/quayfield.ent"), EntityManager::MODE_RUNTIME, nullptr);
    Terrain* terrain = data && data->GetNumEntities() == 1 ? world->LoadTerrain(data->GetEntity(0)) : nullptr;
    GrassManager* field = terrain ? terrain->GetGrassManager() : nullptr;
    if (!terrain || !terrain->IsReady() || !field)
        result = Fail("loading the quay's grass field");

    uint64_t meshes = 0;
    int framesDrawn = 0;
    // The grass materials the drawn clusters grow.
    std::set<const Material*> plants;
    if (result == 0) {
        Matrix43 camera(true);
        camera.m[2] = Vector3(0, 0, -1);
        camera.m[3] = Vector3(-120.0f, 0.0f, 24.0f);
        world->SetCamera(0, camera);
        device->SetSnapshotCapacity(QUAY_GRASS_SNAPSHOTS);
        for (int frame = 0; frame < frames && result == 0; ++frame) {
            world->UpdateTimer(1.0 / 60.0, frame / 60.0);
            device->ClearRecords();
            if (renderer->BeginScene() != 0) {
                result = Fail("beginning a quay grass frame");
                break;
            }
            renderer->ClearRenderTarget(CLEAR_COLOR | CLEAR_DEPTH | CLEAR_STENCIL, nullptr, QUAY_CLEAR, 1.0f, 0);
            if (!world->Render(pipeline, 0))
                result = Fail("rendering the quay's grass field");
            renderer->EndScene();
            renderer->Present();
            // The clusters queued this frame and the materials they grow:
            // each a mesh drawn once with the grass shaders and once into
            // the depth.
            uint frameMeshes = 0;
            for (uint i = 0; i < field->GetRenderListCount(); ++i) {
                const ClusterRenderInfo* cluster = field->GetRenderListItem(i);
                frameMeshes += cluster->materialCount;
                for (uint m = 0; m < cluster->materialCount; ++m)
                    if (const GrassMaterialManager::MaterialSet* set = cluster->entries[m].set)
                        plants.insert(set->material);
            }
            const GrassDraws drawn = CountGrassDraws(device);
            meshes += frameMeshes;
            if (frameMeshes != 0 && drawn.ambient == frameMeshes && drawn.depth == frameMeshes)
                ++framesDrawn;
        }
        device->SetSnapshotCapacity(0);
    }
    const uint blocks = terrain ? terrain->GetBlockCount() : 0;
    const bool ok = result == 0 && framesDrawn == frames && blocks == 4 && plants.size() == 2;
    LogF(0, "quay terrain: %d frames, %u blocks, %llu grass meshes%s", frames, blocks, (unsigned long long)meshes,
         ok ? ": ok" : "");
    if (result == 0 && !ok)
        result = Fail("drawing the quay's grass field");
    if (terrain)
        world->UnloadTerrain(terrain);
    if (data)
        data->Release();
    engine->RemoveModule(grass);
    delete grass;
    return result;
}

} // namespace headless
