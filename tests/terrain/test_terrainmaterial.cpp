// The terrain's layer materials: loading them from a description (the
// default material first, missing ones replaced, the limit of 16), the
// detail distances' FOV multiplier, and the blocks' layers in the data
// file's "LRS2" records.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "common/qlr_memorybuffer.h"
#include "common/qlr_stream.h"
#include "files/qlr_iff.h"
#include "materials/qlr_material.h"
#include "materials/qlr_materialsystem.h"
#include "support/log_capture.h"
#include "terrain/qlr_terrainblock.h"
#include "terrain/qlr_terraindescription.h"
#include "terrain/qlr_terrainmaterial.h"
#include "terrain_fixture.h"

namespace terrain_test {
namespace {

class TerrainMaterialTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        system = CreateMaterialSystem(nullptr, nullptr, true);
        for (int i = 0; i < 20; ++i)
            system->GetMaterial(CStr(("terrain/m" + std::to_string(i)).c_str()));
        system->GetMaterial(CStr(TerrainMaterial::DEFAULT_MATERIAL));
        terrain = qlr_test::MakeFlatTerrain(&world, Vector3(0, 0, 0), 64, 32, 1.0f);
    }
    void TearDown() override
    {
        Terrain::Release(&terrain);
        system->Release();
    }
    TerrainMaterial& Set() { return *terrain->GetMaterials(); }
    static TerrainDescription Layers(int count, int missingAt = -1)
    {
        TerrainDescription d;
        for (int i = 0; i < count; ++i)
            d.layers.Insert(String(i == missingAt ? "terrain/none" : ("terrain/m" + std::to_string(i)).c_str()));
        return d;
    }
    // The records as big-endian words, read as the material set reads them.
    bool ReadLayers(const std::vector<int>& words)
    {
        std::vector<uint8_t> bytes = {'F', 'O', 'R', 'M', 0, 0, 0, 0, 'T', 'H', 'G', 'T', 'L', 'R', 'S', '2'};
        const uint32_t length = static_cast<uint32_t>(words.size() * 4);
        for (int shift = 24; shift >= 0; shift -= 8)
            bytes.push_back(static_cast<uint8_t>(length >> shift));
        for (int w : words)
            for (int shift = 24; shift >= 0; shift -= 8)
                bytes.push_back(static_cast<uint8_t>(static_cast<uint32_t>(w) >> shift));
        const uint32_t form = static_cast<uint32_t>(bytes.size() - 8);
        for (int i = 0; i < 4; ++i)
            bytes[4 + i] = static_cast<uint8_t>(form >> (24 - 8 * i));
        CBufferInputStream stream(bytes.data(), static_cast<int>(bytes.size()));
        HunkID id;
        IFFInput input;
        EXPECT_TRUE(input.Open(&stream, id));
        const int hunk = input.BeginHunk(id);
        const bool read = Set().LoadLayers(input, hunk);
        input.Close();
        return read;
    }
    std::vector<uint> BlockLayers(uint block) const
    {
        const TerrainBlock* b = terrain->GetBlock(block);
        return std::vector<uint>(b->GetLayers(), b->GetLayers() + b->GetLayersCount());
    }

    MaterialSystem* system = nullptr;
    RecordingWorld world;
    Terrain* terrain = nullptr;
};

TEST_F(TerrainMaterialTest, LayersFromTheDescription)
{
    {
        LogCapture log;
        const TerrainDescription d = Layers(3, 1);
        ASSERT_TRUE(Set().Load(&d));
        ASSERT_EQ(Set().GetLayersCount(), 4u);
        EXPECT_STREQ(Set().GetMaterialName(0), TerrainMaterial::DEFAULT_MATERIAL);
        // Layer 0 and the missing second layer hold the default material
        // itself: a mark set on it shows through both.
        ASSERT_NE(Set().GetDefaultMaterial(), nullptr);
        ASSERT_TRUE(Set().GetLayerMaterial(0u) && Set().GetLayerMaterial(2u));
        const uint parms = Set().GetDefaultMaterial()->GetSurfParms();
        Set().GetDefaultMaterial()->SetSurfParms(0x5A000000u);
        EXPECT_EQ(Set().GetLayerMaterial(0u)->GetSurfParms(), 0x5A000000u);
        EXPECT_EQ(Set().GetLayerMaterial(2u)->GetSurfParms(), 0x5A000000u);
        Set().GetDefaultMaterial()->SetSurfParms(parms);
        EXPECT_EQ(NameOf(Set().GetLayerMaterial(0u)), NameOf(Set().GetDefaultMaterial()));
        EXPECT_STREQ(Set().GetMaterialName(3), "terrain/m2");
        EXPECT_EQ(NameOf(Set().GetLayerMaterial(3u)), "terrain/m2");
        EXPECT_EQ(NameOf(Set().GetLayerMaterial("terrain/m2")), NameOf(Set().GetLayerMaterial(3u)));
        EXPECT_EQ(Set().GetLayerMaterial("TERRAIN/M2"), nullptr);
        EXPECT_TRUE(Set().IsDefaultMaterialUsed());
        EXPECT_TRUE(Set().GetLayerMaterial(3u)->IsLoaded());
        EXPECT_EQ(log.lines, std::vector<std::string>{
                                 "4 TerrainMaterial::Load: cannot load 2 layer (material terrain/none), using default..."});
        Set().Release();
        EXPECT_EQ(Set().GetLayersCount(), 0u);
    }
    {
        // Sixteen description layers: the sixteenth and its replacement
        // find the list full.
        LogCapture log;
        const TerrainDescription d = Layers(16);
        ASSERT_TRUE(Set().Load(&d));
        EXPECT_EQ(Set().GetLayersCount(), 16u);
        EXPECT_STREQ(Set().GetMaterialName(15), "terrain/m14");
        EXPECT_EQ(log.lines, std::vector<std::string>{"4 TerrainMaterial::Load: cannot load 16 layer (material "
                                                      "terrain/m15), using default..."});
        EXPECT_EQ(Set().AddNewLayerMaterial("terrain/m19"), 0xFFFFFFFFu);
        Set().Release();
    }
    {
        // Without the default material nothing loads.
        Material* fallback = system->FindMaterial(CStr(TerrainMaterial::DEFAULT_MATERIAL));
        system->RemoveMaterial(fallback);
        fallback->Release(); // the look-up's reference
        fallback->Release(); // and the system's
        LogCapture log;
        const TerrainDescription d = Layers(2);
        EXPECT_FALSE(Set().Load(&d));
        EXPECT_EQ(log.lines, std::vector<std::string>{"4 TerrainMaterial::Load: cannot load default material!..."});
        EXPECT_EQ(Set().AddNewLayerMaterial("terrain/none"), 0xFFFFFFFFu);
        EXPECT_FALSE(Set().Load(nullptr));
    }
}

TEST_F(TerrainMaterialTest, AMaterialIsUsedWhenABlockHasItsLayer)
{
    const TerrainDescription d = Layers(3);
    ASSERT_TRUE(Set().Load(&d));
    for (uint i = 0; terrain->GetBlock(i); ++i)
        terrain->GetBlock(i)->ClearLayers();
    Material* m1 = Set().GetLayerMaterial("terrain/m1");
    Material* m2 = Set().GetLayerMaterial("terrain/m2");
    ASSERT_NE(m1, nullptr);
    ASSERT_NE(m2, nullptr);
    EXPECT_FALSE(terrain->IsMaterialUsed(m1));
    // A layer index past the list names no material.
    terrain->GetBlock(1u)->AddLayer(9);
    terrain->GetBlock(1u)->AddLayer(2);
    EXPECT_TRUE(terrain->IsMaterialUsed(m1));
    EXPECT_FALSE(terrain->IsMaterialUsed(m2));
    EXPECT_FALSE(terrain->IsMaterialUsed(Set().GetDefaultMaterial()));
    EXPECT_FALSE(terrain->IsMaterialUsed(nullptr));
    Set().Release();
    EXPECT_FALSE(terrain->IsMaterialUsed(m1));
}

TEST_F(TerrainMaterialTest, TheFOVMultiplier)
{
    const struct {
        float x, multiplier;
    } cases[] = {{20.0f, 2.5f}, {7.0f, 2.5f}, {4.0f, 1.75f}, {1.0f, 1.0f}, {0.5f, 0.75f}, {0.0f, 0.505f}};
    for (const auto& c : cases) {
        Set().SetFOVMultiplier(c.x);
        EXPECT_FLOAT_EQ(Set().GetFOVMultiplier(), c.multiplier) << c.x;
        EXPECT_FLOAT_EQ(Set().GetMinDetailDistance(), 12800.0f * c.multiplier) << c.x;
        EXPECT_FLOAT_EQ(Set().GetMaxDetailDistance(), 17920.0f * c.multiplier) << c.x;
    }
    Set().SetDebugMultiplier(2.0f);
    Set().SetFOVMultiplier(1.0f);
    EXPECT_FLOAT_EQ(Set().GetMaxDetailDistance(), 35840.0f);
}

TEST_F(TerrainMaterialTest, BlockLayerRecords)
{
    const TerrainDescription d = Layers(4);
    ASSERT_TRUE(Set().Load(&d));
    ASSERT_EQ(terrain->GetBlockCount(), 2u);
    const std::string defaulted = "4 TerrainMaterial::LoadLayers, block 1 has no material, using default";
    struct Case {
        const char* what;
        std::vector<int> words;
        std::vector<uint> block0;
        std::vector<uint> block1;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {"both blocks", {0, 2, 3, 1, 1, 1, 4}, {3, 1}, {4}, {}},
        {"a count of 0", {1, 0, 0, 1, 2}, {2}, {0}, {defaulted}},
        {"a count of 0x80000002", {1, static_cast<int>(0x80000002u), 0, 1, 2}, {2}, {0}, {defaulted}},
        {"an index beyond the layers",
         {0, 3, 1, 9, 2, 1, 2, 9, 7},
         {1, 2},
         {0},
         {"0 Terrain  ERROR : Terrain has defined 5 materials but now trying to use 9 material",
          "0 Terrain  ERROR : Terrain has defined 5 materials but now trying to use 7 material", defaulted}},
        {"a block beyond the terrain", {2, 1, 1, 0, 1, 3}, {3}, {0}, {defaulted}},
        {"six layers", {0, 6, 0, 1, 2, 3, 4, 4, 1, 1, 1}, {0, 1, 2, 3, 4}, {1}, {}},
        {"cut short", {0, 3, 1}, {1}, {0}, {defaulted}},
    };
    for (const Case& c : cases) {
        LogCapture log;
        EXPECT_TRUE(ReadLayers(c.words)) << c.what;
        EXPECT_EQ(BlockLayers(0), c.block0) << c.what;
        EXPECT_EQ(BlockLayers(1), c.block1) << c.what;
        EXPECT_EQ(log.lines, c.lines) << c.what;
    }
    LogCapture log;
    EXPECT_TRUE(ReadLayers({0, 5, 0, 1, 2, 3, 4, 1, 5, 4, 3, 2, 1, 0}));
    EXPECT_EQ(log.lines, std::vector<std::string>{"0 Terrain  has just full layers, is't an intent?"});
}

} // namespace
} // namespace terrain_test
