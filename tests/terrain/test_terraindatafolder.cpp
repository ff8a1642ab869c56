// The terrains of the data folder are made by the writer here: the shoal
// world's ("worlds/shoal.ent"), the quay's grass field
// ("worlds/quayfield.ent", its files in the quay world's folder) and the
// test world's island ("worlds/Test.ent"), each a data
// file as the terrain saves it and each tile's normal map, supertexture and
// layer texture (and for the quay field its plants' textures). Each committed file must equal what the writer makes; with
// QLR_WRITE_FUZZ_SEEDS set they are written instead.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "common/qlr_array2d.h"
#include "common/qlr_memorybuffer.h"
#include "common/qlr_stream.h"
#include "materials/qlr_material.h"
#include "support/fs_fixture.h"
#include "support/image_fixtures.h"
#include "terrain_fixture.h"

namespace terrain_test {
namespace {

struct DataFile {
    std::string name;
    fixtures::Bytes bytes;
};

// 64 x 64 quads in four tiles of one block: a mound rising from the
// corners, every height above the raw zero (so its area is the whole
// terrain's, exactly), the sand layer everywhere and rock on the mound's
// block.
fixtures::Bytes ShoalData()
{
    qlr_test::TerrainPtr terrain(Terrain::Create(nullptr, TERRAIN_MODE_GAME));
    terrain->SetName("shoal");
    terrain->SetUnitScale(8.0f);
    EXPECT_TRUE(terrain->SetSize(64, 64, 1));
    std::vector<uint16_t> heights(65 * 65);
    for (int y = 0; y <= 64; ++y)
        for (int x = 0; x <= 64; ++x) {
            const int dx = x - 40;
            const int dy = y - 40;
            const int rise = 120 - (dx * dx + dy * dy) / 16;
            heights[static_cast<size_t>(y) * 65 + x] =
                static_cast<uint16_t>(Terrain::SAMPLE_ZERO + 16 + (rise > 0 ? rise : 0));
        }
    EXPECT_TRUE(terrain->SetHeights(heights.data()));
    for (uint i = 0; i < terrain->GetBlockCount(); ++i) {
        terrain->GetBlock(i)->AddLayer(1);
        if (i == 3)
            terrain->GetBlock(i)->AddLayer(2);
    }
    MemoryBuffer buffer;
    CMemoryOutputStream stream(&buffer);
    EXPECT_TRUE(terrain->SaveTerrainData(&stream));
    return fixtures::Bytes(buffer.GetData(), buffer.GetData() + buffer.GetSize());
}

// 64 x 64 quads of 4 units in four tiles of one block, a gentle rise along
// x; every block has the meadow and the reeds as its layers, the meadow on
// its western half and the reeds on its eastern one. Both layers' materials
// grow grass (data/materials/terrain.h).
fixtures::Bytes QuayFieldData()
{
    MaterialSystem* system = CreateMaterialSystem(nullptr, nullptr, true);
    Material* meadow = system->GetMaterial(CStr("terrain/meadow"));
    Material* reeds = system->GetMaterial(CStr("terrain/reeds"));
    fixtures::Bytes bytes;
    {
        qlr_test::TerrainPtr terrain(Terrain::Create(nullptr, TERRAIN_MODE_GAME));
        terrain->SetName("quayfield");
        terrain->SetUnitScale(4.0f);
        EXPECT_TRUE(terrain->SetSize(64, 64, 1));
        std::vector<uint16_t> heights(65 * 65);
        for (int y = 0; y <= 64; ++y)
            for (int x = 0; x <= 64; ++x)
                heights[static_cast<size_t>(y) * 65 + x] = static_cast<uint16_t>(Terrain::SAMPLE_ZERO + 2 + x / 8);
        EXPECT_TRUE(terrain->SetHeights(heights.data()));
        Array2D<unsigned char> halves(32, 32);
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 32; ++x)
                halves.GetItem(x, y) = x < 16 ? 0 : 1;
        for (uint i = 0; i < terrain->GetBlockCount(); ++i) {
            TerrainBlock* block = terrain->GetBlock(i);
            block->AddLayer(1);
            block->AddLayer(2);
            TerrainQuadMaterial* quads = block->GetQuadMaterials();
            EXPECT_TRUE(quads->InsertMaterial(meadow));
            EXPECT_TRUE(quads->InsertMaterial(reeds));
            EXPECT_TRUE(quads->SetData(halves));
        }
        MemoryBuffer buffer;
        CMemoryOutputStream stream(&buffer);
        EXPECT_TRUE(terrain->SaveTerrainData(&stream));
        bytes.assign(buffer.GetData(), buffer.GetData() + buffer.GetSize());
    }
    meadow->Release();
    reeds->Release();
    system->Release();
    return bytes;
}

// The test world's island ("worlds/Test.ent", its files in the world's
// folder): 64 x 64 quads of 4 units in four tiles of one block, a low dome
// over its middle; every block has the meadow and the reeds, the meadow on
// the blocks' western halves and the reeds on their eastern ones, so that
// the island grows both grasses.
fixtures::Bytes TestIslandData()
{
    MaterialSystem* system = CreateMaterialSystem(nullptr, nullptr, true);
    Material* meadow = system->GetMaterial(CStr("terrain/meadow"));
    Material* reeds = system->GetMaterial(CStr("terrain/reeds"));
    fixtures::Bytes bytes;
    {
        qlr_test::TerrainPtr terrain(Terrain::Create(nullptr, TERRAIN_MODE_GAME));
        terrain->SetName("island");
        terrain->SetUnitScale(4.0f);
        EXPECT_TRUE(terrain->SetSize(64, 64, 1));
        std::vector<uint16_t> heights(65 * 65);
        for (int y = 0; y <= 64; ++y)
            for (int x = 0; x <= 64; ++x) {
                const int dx = x - 32;
                const int dy = y - 32;
                const int rise = 24 - (dx * dx + dy * dy) / 48;
                heights[static_cast<size_t>(y) * 65 + x] =
                    static_cast<uint16_t>(Terrain::SAMPLE_ZERO + 4 + (rise > 0 ? rise : 0));
            }
        EXPECT_TRUE(terrain->SetHeights(heights.data()));
        Array2D<unsigned char> halves(32, 32);
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 32; ++x)
                halves.GetItem(x, y) = x < 16 ? 0 : 1;
        for (uint i = 0; i < terrain->GetBlockCount(); ++i) {
            TerrainBlock* block = terrain->GetBlock(i);
            block->AddLayer(1);
            block->AddLayer(2);
            TerrainQuadMaterial* quads = block->GetQuadMaterials();
            EXPECT_TRUE(quads->InsertMaterial(meadow));
            EXPECT_TRUE(quads->InsertMaterial(reeds));
            EXPECT_TRUE(quads->SetData(halves));
        }
        MemoryBuffer buffer;
        CMemoryOutputStream stream(&buffer);
        EXPECT_TRUE(terrain->SaveTerrainData(&stream));
        bytes.assign(buffer.GetData(), buffer.GetData() + buffer.GetSize());
    }
    meadow->Release();
    reeds->Release();
    system->Release();
    return bytes;
}

// The data file and the tiles' textures of a terrain of four tiles.
std::vector<DataFile> TerrainFiles(const std::string& name, fixtures::Bytes data)
{
    const fixtures::DDSFormat a8 = {"A8", 0x2, 0, 8, 0, 0, 0, 0xFF, TEXFMT_A8, 8};
    std::vector<DataFile> files = {{name + ".data", std::move(data)}};
    for (int tile = 0; tile < 4; ++tile)
        for (const char* suffix : {"_normal", "_supertexture", "_0_layer"})
            files.push_back({name + "_" + std::to_string(tile) + suffix + ".dds", fixtures::MakeDDS(16, 16, 5, a8)});
    return files;
}

TEST(TerrainDataFolder, TerrainsAreTheWritersFiles)
{
    struct {
        const char* folder;
        std::vector<DataFile> files;
    } terrains[] = {
        {"worlds/shoal", TerrainFiles("shoal", ShoalData())},
        {"worlds/quay", TerrainFiles("quayfield", QuayFieldData())},
        {"worlds/Test", TerrainFiles("island", TestIslandData())},
    };
    // The diffuse textures of the quay field's plants and layers.
    const fixtures::DDSFormat a8 = {"A8", 0x2, 0, 8, 0, 0, 0, 0xFF, TEXFMT_A8, 8};
    for (const char* plant : {"quayfield_grass.dds", "quayfield_reeds.dds"})
        terrains[1].files.push_back({plant, fixtures::MakeDDS(16, 16, 5, a8)});
    const bool write = std::getenv("QLR_WRITE_FUZZ_SEEDS") != nullptr;
    for (const auto& terrain : terrains) {
        const std::string dir = std::string(QLR_TEST_DATA_DIR) + "/../../data/" + terrain.folder;
        if (write)
            std::filesystem::create_directories(dir);
        for (const DataFile& f : terrain.files) {
            const std::string path = dir + "/" + f.name;
            if (write)
                fsfix::WriteBytes(path, f.bytes);
            const std::string text = fsfix::ReadFileText(path);
            EXPECT_EQ(fixtures::Bytes(text.begin(), text.end()), f.bytes) << path;
        }
    }
}

} // namespace
} // namespace terrain_test
