// The terrain resource: sizing (with the refused sizes), tiles, moving it,
// linking its blocks, its entity instance, its release, and the grass
// manager registry with the terrain's grass.
#include <gtest/gtest.h>

#include "core/qlr_modulemakers.h"
#include "support/log_capture.h"
#include "terrain/qlr_grassmanager.h"
#include "terrain/qlr_grassmaterialmanager.h"
#include "terrain/qlr_terraininstance.h"
#include "grass_fixture.h"
#include "terrain/qlr_clusterrenderinfo.h"
#include "terrain/qlr_grassblockcache.h"
#include "terrain_fixture.h"

using namespace terrain_test;

TEST(TerrainTest, SizesBlocksAndTiles)
{
    qlr_test::TerrainPtr terrain(Terrain::Create(nullptr, TERRAIN_MODE_GAME));
    EXPECT_EQ(terrain->GetTypeID(), static_cast<uint>(TYPEID_TERRAIN));
    EXPECT_TRUE(terrain->HasType(TYPEID_VOBJECT));
    EXPECT_TRUE(terrain->HasType(TYPEID_VOBJECTRESOURCE));
    EXPECT_FALSE(terrain->GetEditorMode());
    EXPECT_LE(terrain->GetCachedArea(), -1e10f);
    EXPECT_EQ(terrain->GetEntityID(), 0xFFFFFFFFu);

    struct Case {
        uint width, height, perTile;
        bool ok;
        uint perTileOut, blocksX, blocksY, tilesX, tilesY;
    } cases[] = {
        {500, 512, 0, false, 0, 0, 0, 0, 0},
        {512, 512, 0, true, 15, 16, 16, 2, 2}, // 512 / 33 blocks a tile
        {64, 96, 2, true, 2, 2, 3, 1, 2},
        // Narrower than a block and its seam: one block a tile, not none.
        {32, 32, 0, true, 1, 1, 1, 1, 1},
        {32, 96, 0, true, 1, 1, 3, 1, 3},
        {4096, 32, 128, true, 128, 128, 1, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
        ASSERT_EQ(terrain->SetSize(c.width, c.height, c.perTile), c.ok);
        if (!c.ok)
            continue;
        EXPECT_EQ(terrain->GetBlocksPerTile(), c.perTileOut);
        EXPECT_EQ(terrain->GetBlockCountX(), c.blocksX);
        EXPECT_EQ(terrain->GetBlockCountY(), c.blocksY);
        EXPECT_EQ(terrain->GetTilesX(), c.tilesX);
        EXPECT_EQ(terrain->GetTilesY(), c.tilesY);
        EXPECT_EQ(terrain->GetWidth(), c.width + 1);
        int x0, x1, y0, y1;
        terrain->GetTerrClipRect(x0, x1, y0, y1);
        EXPECT_EQ(x1, static_cast<int>(c.width));
        EXPECT_EQ(y1, static_cast<int>(c.height));
    }

    // Sizes past what the tile buffers can address are refused with a
    // line before anything is allocated, the terrain left as it was.
    const uint refused[][3] = {{4128, 32, 1}, {32, 1u << 31, 1}, {64, 64, 129}};
    for (const auto& r : refused) {
        LogCapture log;
        EXPECT_FALSE(terrain->SetSize(r[0], r[1], r[2]));
        ASSERT_EQ(log.lines.size(), 1u);
        EXPECT_EQ(log.lines[0].rfind("4 Terrain", 0), 0u) << log.lines[0];
        EXPECT_EQ(terrain->GetWidth(), 4097u);
        EXPECT_EQ(terrain->GetBlocksPerTile(), 128u);
    }
}

TEST(TerrainTest, TilesHoldTheirBlocks)
{
    HeightGrid grid(nullptr, 96, 64, 1.0f, 0.0f, 0.0f, 5);
    grid.Set(90, 60, 9);
    grid.Apply();
    ASSERT_EQ(grid->GetBlocksPerTile(), 2u);
    ASSERT_EQ(grid->GetTilesCount(), 2u);
    EXPECT_EQ(grid->GetTileBlockCount(0), 4u);
    EXPECT_EQ(grid->GetTileBlockCount(1), 2u); // the last column of blocks
    ASSERT_NE(grid->GetBlock(2u, 1u), nullptr);
    EXPECT_EQ(BlockAt(grid->GetTileBlock(1, 1)), BlockAt(grid->GetBlock(2u, 1u)));
    EXPECT_EQ(grid->GetTileBlock(1, 1)->GetTileNumber(), 1u);
    EXPECT_EQ(grid->GetTileBoundingBox(1).min, Vector3(64, 0, 5));
    EXPECT_EQ(grid->GetTileBoundingBox(1).max, Vector3(96, 64, 9));
    EXPECT_EQ(grid->GetTileBoundingBox(0).max.z, 5.0f);
}

TEST(TerrainTest, MovingRebuildsOnlyBeyondOneUnit)
{
    RecordingWorld world;
    HeightGrid grid(&world, 64, 32, 2.0f, 10.0f, 20.0f, 100);
    grid->LinkToBSP();
    ASSERT_EQ(world.links.size(), 2u);
    EXPECT_TRUE(world.links[0].second);
    const AAB before = grid->GetBoundingBox();
    EXPECT_EQ(before.min, Vector3(10, 20, 100));

    grid->SetTranslation(Vector3(10.5f, 20.0f, Terrain::SAMPLE_ZERO));
    EXPECT_EQ(grid->GetBoundingBox().min, before.min);
    EXPECT_EQ(world.links.size(), 2u);

    grid->SetTranslation(Vector3(12.0f, 20.0f, Terrain::SAMPLE_ZERO + 3.0f));
    EXPECT_EQ(grid->GetTranslation(), Vector3(12, 20, 3));
    EXPECT_EQ(grid->GetBoundingBox().min, Vector3(12, 20, 103));
    EXPECT_EQ(grid->GetBlock(1u, 0u)->GetBoundingBox().min, Vector3(76, 20, 103));
    // Unlinked and linked again.
    ASSERT_EQ(world.links.size(), 6u);
    EXPECT_FALSE(world.links[2].second);
    EXPECT_TRUE(world.links[5].second);

    // Disabled blocks are not linked; releasing the data unlinks the rest.
    const std::pair<int, int> second = BlockAt(grid->GetBlock(1u, 0u));
    ASSERT_EQ(second, std::make_pair(1, 0));
    grid->DisableBlock(0, 0);
    grid->ReleaseData();
    ASSERT_EQ(world.links.size(), 7u);
    EXPECT_EQ(world.links[6].first, second);
    EXPECT_FALSE(world.links[6].second);
    EXPECT_EQ(grid->GetBlockCount(), 0u);
    EXPECT_EQ(grid->GetHeightMap(), nullptr);
    EXPECT_FALSE(grid->IsReady());
}

TEST(TerrainTest, TheInstanceIsMovedByItsEntityAndTakesTheTerrainAlong)
{
    RecordingWorld world;
    Terrain* terrain = qlr_test::MakeFlatTerrain(&world, Vector3(50, 60, 7), 32, 32, 1.0f);
    ASSERT_NE(terrain, nullptr);
    terrain->SetName("terrain/listed");
    VObjectInstance* instance = terrain->AllocInstance(nullptr, CStr());
    ASSERT_NE(instance, nullptr);
    EXPECT_EQ(instance->GetTypeID(), static_cast<uint>(TYPEID_TERRAININSTANCE));
    EXPECT_TRUE(instance->HasType(TYPEID_VOBJECTINSTANCE));
    EXPECT_TRUE(instance->IsFlagSet(VIF_ACCEPTSLIGHT));
    EXPECT_TRUE(instance->IsFlagSet(VIF_NEEDSAMBIENT));
    Matrix43 m(true);
    m.m[0] = Vector3(0, 1, 0); // a rotation is not applied
    m.m[1] = Vector3(-1, 0, 0);
    m.m[3] = Vector3(100, 200, 300); // the terrain's own box starts at its origin
    const AAB box = instance->ComputeWorldBoundBox(m, 0);
    EXPECT_EQ(box.min, Vector3(100, 200, 307));
    EXPECT_EQ(box.max, Vector3(132, 232, 307));
    // The world lists the terrain with the reference Create gave: the
    // instance's going takes it out of the list, and the list's reference
    // and the instance's own one go, which destroys the terrain (the
    // sanitizer sees a leak or a second free).
    world.listed.push_back(terrain);
    EXPECT_EQ(terrain->RefCount(), 2);
    instance->Destroy();
    ASSERT_EQ(world.removed.size(), 1u);
    EXPECT_EQ(world.removed[0], "terrain/listed");
    EXPECT_TRUE(world.listed.empty());
}

TEST(TerrainTest, AnUnlistedTerrainLivesUntilItsLastUserReleasesIt)
{
    RecordingWorld world;
    Terrain* terrain = qlr_test::MakeFlatTerrain(&world, Vector3(0, 0, 0), 32, 32, 1.0f);
    ASSERT_NE(terrain, nullptr);
    terrain->SetName("terrain/unlisted");
    auto* instance = static_cast<TerrainInstance*>(terrain->AllocInstance(nullptr, CStr()));
    Terrain* creator = terrain;
    Terrain::Release(&creator);
    EXPECT_EQ(creator, nullptr);
    // The instance holds the last reference: the terrain is whole.
    ASSERT_NE(instance->GetTerrain(), nullptr);
    ASSERT_STREQ(instance->GetTerrain()->GetName().cstr(), "terrain/unlisted");
    EXPECT_EQ(terrain->RefCount(), 1);
    EXPECT_EQ(terrain->GetBlockCount(), 1u);
    instance->Destroy();
    ASSERT_EQ(world.removed.size(), 1u);
}

TEST(TerrainTest, AnInstanceOutlivesItsDestroyedTerrain)
{
    RecordingWorld world;
    Terrain* terrain = qlr_test::MakeFlatTerrain(&world, Vector3(5, 6, 7), 32, 32, 1.0f);
    ASSERT_NE(terrain, nullptr);
    auto* instance = static_cast<TerrainInstance*>(terrain->AllocInstance(nullptr, CStr()));
    // A world destroys its terrains outright on unload.
    delete terrain;
    EXPECT_EQ(instance->GetTerrain(), nullptr);
    Matrix43 m(true);
    m.m[3] = Vector3(1, 2, 3);
    EXPECT_EQ(instance->ComputeWorldBoundBox(m, 0).min, Vector3(1, 2, 3));
    instance->Destroy();
    EXPECT_TRUE(world.removed.empty());
}

TEST(GrassRegistryTest, ManagersRegisterAndLeave)
{
    GrassMaterialManager manager;
    EXPECT_EQ(manager.GetTypeID(), 100025u);
    EXPECT_TRUE(manager.HasType(TYPEID_MODULE));
    GrassMaterialManager* cast = GrassMaterialManager::SafeCast(static_cast<BaseItem*>(&manager));
    ASSERT_NE(cast, nullptr);
    EXPECT_EQ(manager.GetMaxPlansHeight(), 0u);
    EXPECT_EQ(g_pGrassMaterialManager, nullptr);
    manager.SetCurrent();
    ASSERT_NE(g_pGrassMaterialManager, nullptr);
    // Only listed, never reached through.
    GrassManager* a = reinterpret_cast<GrassManager*>(0x1000);
    GrassManager* b = reinterpret_cast<GrassManager*>(0x2000);
    GrassManager* c = reinterpret_cast<GrassManager*>(0x3000);
    GrassManager* stray = reinterpret_cast<GrassManager*>(0x4000);
    // The cast and the current manager are this one: what is registered
    // through them is listed here.
    cast->Register(a);
    g_pGrassMaterialManager->Register(b);
    manager.Register(c);
    ASSERT_EQ(manager.GetManagersCount(), 3u);
    manager.Unregister(a);
    ASSERT_EQ(manager.GetManagersCount(), 2u);
    EXPECT_EQ(manager.GetManager(0), c);
    EXPECT_EQ(manager.GetManager(1), b);
    manager.Unregister(stray);
    manager.Unregister(stray); // not listed: nothing changes
    EXPECT_EQ(manager.GetManagersCount(), 2u);
    manager.Unregister(b);
    manager.Unregister(c);
    EXPECT_EQ(manager.GetManagersCount(), 0u);
    {
        GrassMaterialManager other;
        other.SetCurrent();
    }
    EXPECT_EQ(g_pGrassMaterialManager, nullptr);
    // The programs make it by its module type id.
    Module* made = MakeModule(MODULE_GRASSMATERIALMANAGER);
    ASSERT_NE(made, nullptr);
    EXPECT_NE(GrassMaterialManager::SafeCast(made), nullptr);
    made->Release();
}

TEST(GrassRegistryTest, AManagerWithoutATerrainIsInvalid)
{
    GrassManager grass(nullptr, 320.0f);
    EXPECT_FALSE(grass.IsValid());
    EXPECT_FALSE(grass.IsCompiled());
    grass.ClearCompilationInfo();
    EXPECT_FALSE(grass.IsCompiled());
    grass.Disable();
    EXPECT_TRUE(grass.IsDisabled());
    grass.Enable();
    EXPECT_FALSE(grass.IsDisabled());
    grass.RebuildPosition();
    EXPECT_TRUE(grass.IsRebuildPosition());
}

TEST(GrassRegistryTest, TheTerrainsGrass)
{
    GrassWorld g;
    RecordingWorld world;
    Terrain* edited = Terrain::Create(&world, TERRAIN_MODE_EDIT);
    edited->SetUnitScale(2.0f);
    edited->SetSize(32, 32, 0);
    edited->SetTranslation(Vector3(100, 100, 0));
    std::vector<uint16_t> heights(33 * 33, 0);
    edited->SetHeights(heights.data());
    GrassWorld::LoadLayers(edited);
    // Without a grass manager flattening does nothing.
    edited->FlattenGrass(Vector2(110, 110), 5.0f, true);
    g.PaintMeadow(edited);
    ASSERT_TRUE(edited->RebuildGrassManager());
    GrassManager* grass = edited->GetGrassManager();
    ASSERT_NE(grass, nullptr);
    EXPECT_EQ(g.manager->GetManagersCount(), 1u);
    // Nothing changed: the manager is kept (a mark set on it before stays)
    // and only its positions rebuilt.
    grass->Disable();
    ASSERT_TRUE(edited->RebuildGrassManager());
    ASSERT_NE(edited->GetGrassManager(), nullptr);
    EXPECT_TRUE(edited->GetGrassManager()->IsDisabled());
    edited->GetGrassManager()->Enable();
    EXPECT_TRUE(grass->IsRebuildPosition());
    // Another layer: a new manager.
    edited->GetMaterials()->AddNewLayerMaterial("terrain/default_material");
    ASSERT_TRUE(edited->RebuildGrassManager());
    grass = edited->GetGrassManager();
    EXPECT_EQ(g.manager->GetManagersCount(), 1u);

    // The terrain passes on what overlaps it: the cluster under the point
    // is pressed at the world's time.
    grass->MoveCache({0, 0});
    const ClusterRenderInfo* cluster = grass->GetCacheCell(grass->GetCacheRadius(), grass->GetCacheRadius())->GetCluster(0, 0);
    ASSERT_NE(cluster, nullptr);
    struct Case {
        Vector2 centre;
        float radius;
        bool passed;
    } cases[] = {
        {Vector2(110, 110), 5.0f, true},
        {Vector2(95, 110), 5.0f, true}, // touching the edge
        {Vector2(94, 110), 5.0f, false},
        {Vector2(110, 175), 5.0f, false},
    };
    float expected = cluster->lastFlatten;
    for (size_t i = 0; i < 4; ++i) {
        const Case& c = cases[i];
        world.time = static_cast<double>(i + 1);
        edited->FlattenGrass(c.centre, c.radius, true);
        if (c.passed)
            expected = static_cast<float>(i + 1) * 1000.0f;
        EXPECT_EQ(cluster->lastFlatten, expected) << c.centre.x << "," << c.centre.y;
    }
    Terrain::Release(&edited);
    EXPECT_EQ(edited, nullptr);
    EXPECT_EQ(g.manager->GetManagersCount(), 0u);

    // In game mode the grass is not rebuilt.
    qlr_test::TerrainPtr game(qlr_test::MakeFlatTerrain(nullptr, Vector3(0, 0, 0), 32, 32, 1.0f));
    EXPECT_TRUE(game->RebuildGrassManager());
    EXPECT_EQ(game->GetGrassManager(), nullptr);
}
