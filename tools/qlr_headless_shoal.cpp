#include "qlr_headless_scenes.h"

#include "core/qlr_modulemakers.h"
#include "shell/qlr_log.h"
#include "terrain/qlr_terrainmaterial.h"
#include "terrain/qlr_terrainshadowmap.h"
#include "terrain/qlr_terraintilebuffers.h"
#include "world/qlr_entitymanager.h"

using namespace qlr;

namespace headless {

// The shoal world: its terrain entity's keys describe a terrain whose data
// file and tile textures lie in the world's folder (worlds/shoal/shoal.data
// and worlds/shoal/shoal_<tile>_...); the world loads it, with its layer
// materials, and the height on the mound's top is read back.
int RunShoal(WinEngine* engine)
{
    Renderer* renderer = engine->GetRender();
    auto* manager = new EntityManager();
    manager->SetCurrent();
    int result = 0;
    // The grass material manager as the game inserts it, before the world's
    // terrains make their grass.
    auto* grass = dynamic_cast<GrassMaterialManager*>(MakeModule(MODULE_GRASSMATERIALMANAGER));
    if (!grass || !engine->InsertModule(grass) || g_pGrassMaterialManager != grass)
        result = Fail("inserting the grass material manager");
    EntityData* data = nullptr;
    World* world = nullptr;
    if (!manager->LoadEntityDefinitions(CStr("scripts/entities.xml")))
        result = Fail("loading scripts/entities.xml for the shoal");
    else if (!(data = manager->LoadEntityData(CStr("worlds/shoal.ent"), EntityManager::MODE_RUNTIME, nullptr)))
        result = Fail("loading worlds/shoal.ent");
    if (result == 0) {
        world = new World();
        world->SetCurrent();
        BaseWorld::SetRenderer(renderer);
        if (!world->Load(CStr("worlds/shoal.ent"), data, false))
            result = Fail("World::Load of worlds/shoal.ent");
    }
    Terrain* terrain = result == 0 && world->GetTerrainsCount() == 1 ? world->GetTerrain(0) : nullptr;
    float top = 0.0f;
    if (result == 0 && (!terrain || !terrain->IsReady()))
        result = Fail("the shoal's terrain");
    else if (result == 0 && !terrain->GetHeightWC(64.0f, 64.0f, top))
        result = Fail("the height on the shoal's mound");
    if (result == 0) {
        uint textured = 0;
        for (uint tile = 0; tile < terrain->GetTilesCount(); ++tile)
            textured += terrain->GetMaterials()->GetNormalSet().IsSet(tile) &&
                        terrain->GetMaterials()->GetSuperSet().IsSet(tile) &&
                        terrain->GetMaterials()->GetLayerSet().IsSet(tile);
        LogF(0, "shoal terrain %s: %u x %u quads, %u blocks, %u layers, %u of %u tiles textured, top %.2f",
             terrain->GetName().cstr(), terrain->GetWidth() - 1, terrain->GetHeight() - 1, terrain->GetBlockCount(),
             terrain->GetMaterials()->GetLayersCount(), textured, terrain->GetTilesCount(),
             static_cast<double>(top));
        // The shared tile buffer the device was asked for, and a few frames
        // of the terrain's shadow map.
        plat::gfx9::Device* device = renderer ? renderer->GetDXDevice() : nullptr;
        const uint created = device ? uint(device->GetCallCount(plat::gfx9::Call::CreateVertexBuffer)) : 0;
        const TerrainTileBuffers::Entry* tiles = TerrainTileBuffers::Get().Find(terrain->GetTileBuffersKey());
        // The shadow map's draws as the device recorded them: the ray
        // caster into "TerrainShadowMap", then the blur into
        // "TerrainBlurShadow", for each band drawn.
        Vector4 mapping;
        uint casts = 0, blurs = 0;
        if (device) {
            device->SetSnapshotCapacity(16);
            device->ClearRecords();
            renderer->BeginScene();
        }
        for (uint frame = 0; frame < 4; ++frame)
            terrain->AdvanceShadowMap(nullptr, mapping);
        if (device) {
            renderer->EndScene();
            for (const plat::gfx9::DrawSnapshot* shot : device->GetSnapshots()) {
                casts += shot->pixelShaderLabel.rfind("ps_terrain_raycaster", 0) == 0 ? 1 : 0;
                blurs += shot->pixelShaderLabel.rfind("ps_sggaussblur", 0) == 0 ? 1 : 0;
            }
            device->SetSnapshotCapacity(0);
        }
        const TerrainShadowMap* shadow = terrain->GetShadowMapObject();
        LogF(0,
             "shoal terrain buffers: %u blocks a tile, %u vertices of %s, %u vertex buffers on the device; shadow "
             "map %u, "
             "%u bands, %u passes, %u ray casts and %u blurs drawn",
             terrain->GetTileBuffersKey(), tiles ? TerrainTileBuffers::VertexCount(tiles->key) : 0,
             tiles && tiles->shortPositions ? "16-bit positions" : "float positions", created,
             shadow ? shadow->GetSize() : 0, shadow ? shadow->GetBands() : 0,
             shadow ? shadow->GetBandsRendered() : 0, casts, blurs);
        if (result == 0)
            result = RunShoalFrame(terrain, grass);
    }
    if (world) {
        world->UnloadEntities();
        world->Cleanup();
        world->Release();
    }
    BaseWorld::SetRenderer(nullptr);
    if (data)
        data->Release();
    delete manager;
    if (grass) {
        engine->RemoveModule(grass);
        delete grass;
    }
    return result;
}

} // namespace headless
