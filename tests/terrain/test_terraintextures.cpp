// The terrain material set's tile textures over a real renderer and
// resource manager: the file names beside the terrain's own, the flags the
// textures are asked with, the defaults that take a missing tile's place,
// the constants that follow the textures' sizes and the texture detail, the
// blocks that lose their extra layers without a layer texture, reloading,
// and the terrain's whole load with its texture step.
#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "common/qlr_memorybuffer.h"
#include "common/qlr_stream.h"
#include "materials/qlr_materialsystem.h"
#include "render/qlr_irenderer.h"
#include "render/qlr_texture.h"
#include "resources/qlr_resourcemanager.h"
#include "support/render_fixture.h"
#include "support/resource_fixture.h"
#include "support/texture_fixture.h"
#include "terrain/qlr_terrainblock.h"
#include "terrain/qlr_terraintextureset.h"
#include "marks.h"
#include "terrain_fixture.h"

namespace terrain_test {
namespace {

const fixtures::DDSFormat kA8 = {"A8", 0x2, 0, 8, 0, 0, 0, 0xFF, TEXFMT_A8, 8};

uint Levels(uint size)
{
    uint levels = 1;
    while (size >> levels)
        ++levels;
    return levels;
}

class TerrainTextureTest : public resource_fixture::TextureResourceTest {
protected:
    void SetUp() override
    {
        TextureResourceTest::SetUp();
        if (HasFatalFailure())
            return;
        system = CreateMaterialSystem(renderer, nullptr, true);
        for (const char* name : {"terrain/default_material", "terrain/rock", "terrain/sand"})
            system->GetMaterial(CStr(name));
        // A 64 x 64-quad terrain of one block a tile: four tiles, 2 x 2.
        for (size_t i = 0; i < source.heights.size(); ++i)
            source.heights[i] = static_cast<uint16_t>(32000 + i % 700);
        source.Apply();
        Materials::LoadInto(source.terrain.get());
        for (uint i = 0; i < source->GetBlockCount(); ++i) {
            source->GetBlock(i)->AddLayer(1);
            source->GetBlock(i)->AddLayer(2);
        }
        MemoryBuffer buffer;
        CMemoryOutputStream stream(&buffer);
        ASSERT_TRUE(source->SaveTerrainData(&stream));
        dataFile.assign(buffer.GetData(), buffer.GetData() + buffer.GetSize());
    }
    void TearDown() override
    {
        terrain.reset();
        source.terrain.reset();
        if (system)
            system->Release();
        TextureResourceTest::TearDown();
    }

    // The terrain "isle" in the folder with its data file, and every tile's
    // normal map and supertexture of `size` texels (but the tiles listed
    // as missing).
    void WriteTerrain(const std::string& folder, uint size, const std::vector<std::string>& missing = {})
    {
        WriteData(folder + "/isle.data", dataFile);
        for (uint tile = 0; tile < 4; ++tile)
            for (const char* suffix : {"_normal", "_supertexture"}) {
                const std::string name = "isle_" + std::to_string(tile) + suffix;
                if (std::find(missing.begin(), missing.end(), name) == missing.end())
                    WriteData(folder + "/" + name + ".dds", fixtures::MakeDDS(size, size, Levels(size), kA8));
            }
    }
    void WriteLayerTexture(const std::string& folder, uint tile, uint size)
    {
        WriteData(folder + "/isle_" + std::to_string(tile) + "_0_layer.dds",
                  fixtures::MakeDDS(size, size, Levels(size), kA8));
    }
    bool Load(const std::string& folder, TERRAIN_MODE mode = TERRAIN_MODE_GAME)
    {
        terrain.reset(Terrain::Create(&world, mode));
        MapKeys keys({{"width", "64"},
                      {"height", "64"},
                      {"blockspertile", "1"},
                      {"unitscale", "2"},
                      {"name", "isle"},
                      {"layer1", "terrain/rock"},
                      {"layer2", "terrain/sand"}});
        return terrain->Load(&keys, CStr(folder.c_str()), CStr("isle"));
    }
    TerrainMaterial& Set() { return *terrain->GetMaterials(); }
    static bool Logged(const std::vector<std::string>& log, const std::string& line)
    {
        return std::find(log.begin(), log.end(), line) != log.end();
    }

    MaterialSystem* system = nullptr;
    RecordingWorld world;
    HeightGrid source{&world, 64, 64, 2.0f};
    fixtures::Bytes dataFile;
    qlr_test::TerrainPtr terrain;
};

TEST_F(TerrainTextureTest, ALoadAsksForEveryTileTextureBesideTheTerrain)
{
    WriteTerrain("console/a", 16);
    for (uint tile : {0u, 1u, 2u, 3u})
        WriteLayerTexture("console/a", tile, 32);
    ASSERT_TRUE(Load("console/a"));
    EXPECT_TRUE(terrain->IsReady());
    EXPECT_FALSE(manager->IsPaused());
    for (uint tile = 0; tile < 4; ++tile) {
        const std::string prefix = "console/a/isle_" + std::to_string(tile);
        ASSERT_TRUE(Set().GetNormalSet().IsSet(tile));
        EXPECT_EQ(std::string(Set().GetNormalSet().Get(tile)->GetName()), prefix + "_normal");
        EXPECT_EQ(std::string(Set().GetSuperSet().Get(tile)->GetName()), prefix + "_supertexture");
        EXPECT_EQ(std::string(Set().GetLayerSet().Get(tile)->GetName()), prefix + "_0_layer");
        // A console's tile textures are read at once.
        EXPECT_FALSE(Set().GetNormalSet().Get(tile)->IsLoading());
        EXPECT_EQ(Set().GetNormalSet().Get(tile)->GetWidth(), 16u);
    }
    // Every block keeps both its layers.
    for (uint i = 0; i < terrain->GetBlockCount(); ++i)
        EXPECT_EQ(terrain->GetBlock(i)->GetLayersCount(), 2u);
    EXPECT_EQ(Set().CheckLayerTextureSize(), 32u);
    EXPECT_NE(terrain->GetBlock(0u)->GetVSTileAlpha().x, 0.0f);
}

// What the flags each kind of name is asked with do: a console's textures
// are read at once, others in the background; the editor's keep their full
// size whatever the texture detail. A missing file gives the empty terrain
// texture.
TEST_F(TerrainTextureTest, FlagsFollowTheConsoleDataAndTheEditor)
{
    WriteData("Texture/Terrain/empty.dds", fixtures::MakeDDS(4, 4, 1, kA8));
    WriteData("textures/plain.dds", fixtures::MakeDDS(128, 128, Levels(128), kA8));
    struct Case {
        const char* folder;
        TERRAIN_MODE mode;
        bool fromTerrain;
        bool background;
        uint width; // at texture detail 1
    };
    const Case cases[] = {
        {"console/a", TERRAIN_MODE_GAME, true, false, 64},  {"console/a", TERRAIN_MODE_GAME, false, false, 64},
        {"console/a", TERRAIN_MODE_EDIT, true, false, 128}, {"console/a", TERRAIN_MODE_EDIT, false, false, 128},
        {"worlds/a", TERRAIN_MODE_GAME, true, true, 0},     {"worlds/a", TERRAIN_MODE_GAME, false, true, 0},
        {"worlds/a", TERRAIN_MODE_EDIT, true, true, 0},
    };
    manager->SetTextureDetail(1);
    // Background loads wait: their placeholders are what is seen.
    manager->DisableLoad();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.folder) + (c.fromTerrain ? " tile" : " plain") + " mode " +
                     std::to_string(c.mode));
        WriteTerrain(c.folder, 128);
        ASSERT_TRUE(Load(c.folder, c.mode));
        Texture* texture = Set().LoadTexture(c.fromTerrain ? "_normal" : "textures/plain", c.fromTerrain, 3, 0, 3, -50);
        ASSERT_NE(texture, nullptr);
        EXPECT_EQ(texture->IsLoading(), c.background);
        if (!c.background) {
            EXPECT_EQ(texture->GetWidth(), c.width);
        }
        EXPECT_EQ(std::string(texture->GetName()),
                  c.fromTerrain ? std::string(c.folder) + "/isle_3_normal" : std::string("textures/plain"));
        texture->Release();
        // A file that is not there gives the empty terrain texture.
        Texture* empty = Set().LoadTexture("_nothing", true, 1, 0, 0, 0);
        ASSERT_NE(empty, nullptr);
        EXPECT_EQ(std::string(empty->GetName()), "texture/terrain/empty");
        empty->Release();
        terrain.reset();
        manager->FlushCache();
    }
    manager->EnableLoad();
}

TEST_F(TerrainTextureTest, AMissingTileTakesTheDefaultAndFailsTheLoad)
{
    struct Case {
        const char* missing;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {"isle_2_normal",
         {"4 Cannot load normal texture _normal for tile 2", "4 TerrainMaterial::Load : cannot load normal maps",
          "4 Terrain isle FATAL - cannot load global textures"}},
        {"isle_1_supertexture",
         {"4 Cannot load supertexture _supertexture for tile 1", "4 TerrainMaterial::Load : cannot load supertexture",
          "4 Terrain isle FATAL - cannot load global textures"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.missing);
        const std::string folder = std::string("console/") + c.missing;
        WriteTerrain(folder, 8, {c.missing});
        resource_fixture::TakeLog();
        EXPECT_FALSE(Load(folder));
        const std::vector<std::string> log = resource_fixture::TakeLog();
        for (const std::string& line : c.lines)
            EXPECT_TRUE(Logged(log, line)) << line;
        EXPECT_FALSE(terrain->IsReady());
        // The loader is not left waiting, and the failed load kept nothing.
        EXPECT_FALSE(manager->IsPaused());
        EXPECT_EQ(Set().GetNormalSet().GetCount(), 0u);
    }
    // Straight from the set: the missing tile holds the material system's
    // default texture.
    WriteTerrain("console/b", 8);
    ASSERT_TRUE(Load("console/b"));
    WriteTerrain("console/c", 8, {"isle_3_normal"});
    terrain->SetPath(CStr("console/c"));
    Set().GetNormalSet().Release(true);
    EXPECT_FALSE(Set().LoadTerrainTextures("_normal", Set().GetNormalSet(), 2, 2, -1, TTT_NORMAL));
    EXPECT_TRUE(marks::SameTexture(Set().GetNormalSet().Get(3), system->GetTexture(MV_IDENTNORMAL_TEXTURE)));
    EXPECT_EQ(std::string(Set().GetNormalSet().Get(2)->GetName()), "console/c/isle_2_normal");
}

// The constants of 512-texel tiles, with and without a border, are the same
// when the texture detail halves the textures.
TEST_F(TerrainTextureTest, ConstantsFollowTheFullSizeOfTheTextures)
{
    const float side = 32.0f; // quads a tile
    const float near = 1e-6f;
    for (uint detail : {0u, 1u}) {
        SCOPED_TRACE(detail);
        manager->SetTextureDetail(detail);
        const std::string folder = "console/d" + std::to_string(detail);
        WriteTerrain(folder, 512);
        ASSERT_TRUE(Load(folder));
        EXPECT_EQ(Set().GetNormalSet().Get(0)->GetWidth(), 512u >> detail);
        EXPECT_EQ(Set().FindNormalTextureSize(), 512u >> detail);
        EXPECT_EQ(Set().FindSuperTextureSize(), 512u >> detail);
        const Vector4 normal = Set().GetNormalTexTerrainUV();
        EXPECT_NEAR(normal.x, (511.0f / 512.0f) / side, near);
        EXPECT_NEAR(normal.y, (511.0f / 512.0f) / side, near);
        EXPECT_NEAR(normal.z, 1.0f / 1024.0f, near);
        EXPECT_NEAR(Set().GetNormalTexGrassUV().x, 1.0f - 2.0f / 512.0f, near);
        const Vector4 super = Set().GetSuperTexTerrainUV();
        EXPECT_NEAR(super.x, (505.0f / 512.0f) / side, near);
        EXPECT_NEAR(super.w, 7.0f / 1024.0f, near);
        EXPECT_NEAR(Set().GetSuperTexGrassUV().x, 1.0f - 6.0f / 512.0f, near);
        // Nothing changed: nothing to do.
        EXPECT_FALSE(Set().GetNormalSet().TestTextureSize());
    }
    // A change of detail makes the sizes be found again.
    manager->SetTextureDetail(0);
    EXPECT_TRUE(Set().GetNormalSet().TestTextureSize());
    EXPECT_EQ(Set().GetNormalSet().GetCurrSize(), 256u);
}

// Blocks of tiles without a layer texture keep only their first layer.
TEST_F(TerrainTextureTest, BlocksWithoutALayerTextureKeepOneLayer)
{
    WriteTerrain("console/e", 8);
    WriteLayerTexture("console/e", 0, 64);
    WriteLayerTexture("console/e", 3, 64);
    resource_fixture::TakeLog();
    ASSERT_TRUE(Load("console/e"));
    const std::vector<std::string> log = resource_fixture::TakeLog();
    // One block a tile: blocks 1 and 2 lie in the tiles without one.
    for (uint i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        const bool kept = i == 0 || i == 3;
        EXPECT_EQ(terrain->GetBlock(i)->GetLayersCount(), kept ? 2u : 1u);
        EXPECT_EQ(terrain->GetBlock(i)->GetLayerMaterial(0), 1u);
        EXPECT_EQ(Logged(log, "4 TerrainMaterial::InitDetailPasses, more layers than loaded alpha texture for block " +
                                  std::to_string(i) + " defined, disabling more layers"),
                  !kept);
    }
    EXPECT_EQ(Set().FindLayerTextureSize(), 64u);
    EXPECT_EQ(Set().CheckLayerTextureSize(), 64u);
    EXPECT_NEAR(Set().GetLayerSet().GetUVTerrain().z, 3.5f / 64.0f, 1e-6f);
}

TEST_F(TerrainTextureTest, ReloadingReportsTheSizesItFound)
{
    WriteTerrain("console/f", 16);
    for (uint tile : {0u, 1u, 2u, 3u})
        WriteLayerTexture("console/f", tile, 32);
    ASSERT_TRUE(Load("console/f"));
    resource_fixture::TakeLog();
    Set().ReloadTextures(TTT_NORMAL, 16, false);
    Set().ReloadTextures(TTT_SUPER, 32, false);
    Set().ReloadTextures(TTT_LAYER, 32, false);
    std::vector<std::string> log = resource_fixture::TakeLog();
    EXPECT_TRUE(Logged(log, "0 Reloading normal textures of size 16 pixels succeeded"));
    EXPECT_TRUE(Logged(log, "0 Reloading super textures of size 32 pixels failed !"));
    EXPECT_TRUE(Logged(log, "0 Reloading layer textures of size 32 pixels succeeded"));

    // Larger layer textures on disk, loaded anew by force.
    for (uint tile : {0u, 1u, 2u, 3u})
        WriteLayerTexture("console/f", tile, 64);
    Set().ReloadTextures(TTT_LAYER, 32, true);
    log = resource_fixture::TakeLog();
    EXPECT_TRUE(Logged(log, "0 Reloading layer textures of size 32 pixels - new loaded size is 64"));
    EXPECT_EQ(Set().GetLayerTextureSize(), 64u);
    for (uint tile = 0; tile < 4; ++tile)
        EXPECT_EQ(Set().GetLayerSet().Get(tile)->GetWidth(), 64u);
    // A supertexture that went from the disk is loaded anew: the empty
    // texture is not there either, so the tile is empty and it fails.
    std::filesystem::remove(root / "data/console/f/isle_2_supertexture.dds");
    Set().ReloadTextures(TTT_SUPER, 16, false);
    log = resource_fixture::TakeLog();
    EXPECT_TRUE(Logged(log, "0 Reloading super textures of size 16 pixels failed !"));
    EXPECT_FALSE(Set().GetSuperSet().IsSet(2));
}

// Without a resource manager nothing is drawn: a terrain loads without
// textures.
TEST_F(TerrainTextureTest, WithoutAResourceManagerNoTexturesAreAskedFor)
{
    WriteTerrain("console/g", 8, {"isle_0_normal"});
    g_pResources = nullptr;
    const bool loaded = Load("console/g");
    manager->SetCurrent();
    EXPECT_TRUE(loaded);
    EXPECT_EQ(Set().GetNormalSet().GetCount(), 0u);
}

} // namespace
} // namespace terrain_test
