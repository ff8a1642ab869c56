// The terrain of the data folder's world "worlds/shoal.ent" is made by the
// writer here: its data file as the terrain saves it and each tile's normal
// map, supertexture and layer texture. Each committed file must equal what
// the writer makes; with QLR_WRITE_FUZZ_SEEDS set they are written instead.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "common/qlr_memorybuffer.h"
#include "common/qlr_stream.h"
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

std::vector<DataFile> ShoalFiles()
{
    const fixtures::DDSFormat a8 = {"A8", 0x2, 0, 8, 0, 0, 0, 0xFF, TEXFMT_A8, 8};
    std::vector<DataFile> files = {{"shoal.data", ShoalData()}};
    for (int tile = 0; tile < 4; ++tile)
        for (const char* suffix : {"_normal", "_supertexture", "_0_layer"})
            files.push_back({"shoal_" + std::to_string(tile) + suffix + ".dds", fixtures::MakeDDS(16, 16, 5, a8)});
    return files;
}

TEST(TerrainDataFolder, ShoalIsTheWritersFiles)
{
    const std::string dir = std::string(QLR_TEST_DATA_DIR) + "/../../data/worlds/shoal";
    const bool write = std::getenv("QLR_WRITE_FUZZ_SEEDS") != nullptr;
    for (const DataFile& f : ShoalFiles()) {
        const std::string path = dir + "/" + f.name;
        if (write)
            fsfix::WriteBytes(path, f.bytes);
        const std::string text = fsfix::ReadFileText(path);
        EXPECT_EQ(fixtures::Bytes(text.begin(), text.end()), f.bytes) << path;
    }
}

} // namespace
} // namespace terrain_test
