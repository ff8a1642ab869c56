// The terrain's whole load from its entity's keys and its files in one
// folder: the description (or the older XML file when the keys do not
// describe a terrain), the position with the raw zero taken off, the data
// file's heights, and a failed load that leaves the terrain as created
// with its line.
#include <cstring>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "common/qlr_memory.h"
#include "common/qlr_memorybuffer.h"
#include "common/qlr_stream.h"
#include "support/log_capture.h"
#include "terrain/qlr_grassmanager.h"
#include "terrain/qlr_grassmaterialmanager.h"
#include "support/temp_folder.h"
#include "terrain_fixture.h"

namespace terrain_test {
namespace {

using KeyMap = std::map<std::string, std::string>;

const KeyMap kIsle = {{"width", "64"},       {"height", "64"},        {"blockspertile", "1"},
                      {"unitscale", "2"},    {"heightscale", "0.5"},  {"name", "isle"},
                      {"coords", "10 20 30"}, {"layer1", "terrain/rock"}};

void WriteText(const std::string& path, const std::string& text)
{
    std::ofstream(path, std::ios::binary) << text;
}

bool Contains(const std::vector<std::string>& lines, const std::string& line)
{
    for (const std::string& l : lines)
        if (l == line)
            return true;
    return false;
}

class TerrainLoadTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The data file of a 64 x 64-quad terrain named "isle" in the folder.
        for (size_t i = 0; i < source.heights.size(); ++i)
            source.heights[i] = static_cast<uint16_t>(31000 + (i * 53) % 3000);
        source.Apply();
        Materials::LoadInto(source.terrain.get());
        for (uint i = 0; i < source->GetBlockCount(); ++i)
            source->GetBlock(i)->AddLayer(1);
        source->SetName("isle");
        source->SetPath(CStr(folder.Path().c_str()));
        ASSERT_TRUE(source->SaveTerrainData());
    }
    qlr_test::TerrainPtr Fresh() { return qlr_test::TerrainPtr(Terrain::Create(&world, TERRAIN_MODE_GAME)); }
    bool Load(Terrain* terrain, const KeyMap& keys, const char* name = "isle")
    {
        MapKeys source(keys);
        return terrain->Load(&source, CStr(folder.Path().c_str()), CStr(name));
    }

    TempFolder folder;
    Materials materials;
    RecordingWorld world;
    HeightGrid source{&world, 64, 64, 2.0f};
};

TEST_F(TerrainLoadTest, FromTheKeysAndTheDataFile)
{
    auto terrain = Fresh();
    const size_t linksBefore = world.links.size();
    ASSERT_TRUE(Load(terrain.get(), kIsle, "entity_name"));
    EXPECT_TRUE(terrain->IsReady());
    EXPECT_FALSE(terrain->IsOldDesc());
    EXPECT_STREQ(terrain->GetName().cstr(), "isle");
    EXPECT_STREQ(terrain->GetDescName(), "isle");
    EXPECT_EQ(terrain->GetWidth(), 65u);
    EXPECT_EQ(terrain->GetBlocksPerTile(), 1u);
    EXPECT_EQ(terrain->GetTilesCount(), 4u);
    EXPECT_EQ(terrain->GetUnitScale(), 2.0f);
    EXPECT_EQ(terrain->GetInvUnitScale(), 0.5f);
    EXPECT_EQ(terrain->GetHeightScale(), 0.5f);
    // The raw zero comes off the entity's z: 30 - 32768.
    EXPECT_EQ(terrain->GetTranslation().x, 10.0f);
    EXPECT_EQ(terrain->GetTranslation().y, 20.0f);
    EXPECT_EQ(terrain->GetTranslation().z, -32738.0f);
    ASSERT_NE(terrain->GetHeightMap(), nullptr);
    EXPECT_EQ(std::memcmp(terrain->GetHeightMap(), source.heights.data(), source.heights.size() * 2), 0);
    EXPECT_EQ(terrain->GetMaterials()->GetLayersCount(), 2u);
    // Its four blocks are linked into the world.
    EXPECT_EQ(world.links.size() - linksBefore, 4u);
    EXPECT_FALSE(terrain->IsConsoleData());
    EXPECT_FALSE(terrain->Reload(nullptr));
}

TEST_F(TerrainLoadTest, TheOlderFileWhenTheKeysDoNotDescribeATerrain)
{
    WriteText(folder / "isle.xml", "<Terrain><Info Width=\"64\" Height=\"64\" UnitScale=\"2\" Position=\"10 20 30\"/>"
                                   "<Layers><Layer1 Material=\"terrain/sand\"/></Layers></Terrain>");
    auto terrain = Fresh();
    LogCapture log;
    ASSERT_TRUE(Load(terrain.get(), {{"width", "31"}}));
    EXPECT_TRUE(terrain->IsOldDesc());
    EXPECT_TRUE(Contains(log.lines,
                         "0 Terrain FATAL : description of terrain_entity was not correctly loaded, using old one..."));
    // The older file's z is given from the raw zero.
    EXPECT_EQ(terrain->GetTranslation().z, 30.0f);
    EXPECT_EQ(terrain->GetBlocksPerTile(), 1u);
    EXPECT_STREQ(terrain->GetMaterials()->GetMaterialName(1), "terrain/sand");
}

TEST_F(TerrainLoadTest, FailuresLeaveTheTerrainAsCreatedWithTheirLine)
{
    // A data file whose heights are one byte short.
    {
        std::ifstream in(folder / "isle.data", std::ios::binary);
        std::string bytes((std::istreambuf_iterator<char>(in)), {});
        const size_t at = bytes.find("HGHT");
        const uint32_t length = 65u * 65u * 2u - 1u;
        for (int i = 0; i < 4; ++i)
            bytes[at + 4 + i] = static_cast<char>(length >> (24 - 8 * i));
        WriteText(folder / "short.data", bytes);
    }
    const struct {
        const char* what;
        KeyMap keys;
        const char* name;
        std::vector<std::string> lines;
    } cases[] = {
        {"no description anywhere",
         {{"width", "64"}},
         "isle",
         {"0 Terrain FATAL : description of terrain_entity was not correctly loaded, using old one...",
          "0 Terrain FATAL : no description was correctly loaded..."}},
        {"no data file", {{"width", "64"}, {"height", "64"}, {"unitscale", "1"}, {"blockspertile", "1"}}, "absent",
         {"4 Terrain absent FATAL - cannot load terrain data"}},
        {"heights one byte short",
         {{"width", "64"}, {"height", "64"}, {"unitscale", "1"}, {"blockspertile", "1"}},
         "short",
         {"4 Terrain short FATAL - cannot load terrain data"}},
        {"size of the file differs",
         {{"width", "128"}, {"height", "64"}, {"unitscale", "1"}, {"blockspertile", "1"}},
         "isle",
         {"4 Terrain isle FATAL - size of terrain does not correspond...",
          "4 Terrain isle FATAL - cannot load terrain data"}},
        {"not a whole number of blocks",
         {{"width", "100"}, {"height", "64"}, {"unitscale", "1"}, {"blockspertile", "1"}},
         "isle",
         {"4 Terrain isle FATAL - size 100 x 64 with 1 blocks per tile cannot be built"}},
        {"name leaving the folder",
         {{"width", "64"}, {"name", "../isle"}},
         "isle",
         {"4 Terrain: name \"../isle\" refused (it must be relative, without \"..\", under 255 characters)"}},
        {"entity name leaving the folder",
         {{"width", "64"}},
         "/etc/isle",
         {"4 Terrain: name \"/etc/isle\" refused (it must be relative, without \"..\", under 255 characters)"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto terrain = Fresh();
        LogCapture log;
        EXPECT_FALSE(Load(terrain.get(), c.keys, c.name));
        EXPECT_FALSE(terrain->IsReady());
        EXPECT_EQ(terrain->GetHeightMap(), nullptr);
        EXPECT_EQ(terrain->GetBlockCount(), 0u);
        for (const std::string& line : c.lines)
            EXPECT_TRUE(Contains(log.lines, line)) << line;
    }
}

TEST_F(TerrainLoadTest, OversizedTerrainsAreRefusedBeforeAnythingIsMade)
{
    for (const char* width : {"8192", "2147483616"}) {
        SCOPED_TRACE(width);
        auto terrain = Fresh();
        LogCapture log;
        EXPECT_FALSE(Load(terrain.get(), {{"width", width}, {"height", "64"}, {"unitscale", "1"}, {"blockspertile", "1"}}));
        EXPECT_EQ(terrain->GetBlockCount(), 0u);
        ASSERT_FALSE(log.lines.empty());
        EXPECT_NE(log.lines.back().find("FATAL - size"), std::string::npos) << log.lines.back();
    }
}

TEST_F(TerrainLoadTest, WithoutTheDefaultMaterialTheLayersCannotLoad)
{
    auto terrain = Fresh();
    source->GetMaterials()->Release();
    materials.system->Release();
    materials.system = CreateMaterialSystem(nullptr, nullptr, true);
    LogCapture log;
    EXPECT_FALSE(Load(terrain.get(), kIsle));
    EXPECT_TRUE(Contains(log.lines, "4 Terrain isle FATAL - cannot load layers"));
    EXPECT_EQ(terrain->GetHeightMap(), nullptr);
}

TEST_F(TerrainLoadTest, TheConsoleFlagComesFromThePathInAnyCase)
{
    const std::string console = folder / "Data_CONSOLE";
    std::filesystem::create_directory(console);
    std::filesystem::copy_file(folder / "isle.data", console + "/isle.data");
    auto terrain = Fresh();
    MapKeys keys(kIsle);
    ASSERT_TRUE(terrain->Load(&keys, CStr(console.c_str()), CStr("isle")));
    EXPECT_TRUE(terrain->IsConsoleData());
}

// The grass hunk's bytes come back from the data file as they were
// written; a terrain whose layers grow no grass has no grass manager and
// drops them without a word, whatever they hold.
TEST_F(TerrainLoadTest, TheGrassHunkGoesToTheGrassManager)
{
    std::string file;
    {
        std::ifstream in(folder / "isle.data", std::ios::binary);
        file.assign((std::istreambuf_iterator<char>(in)), {});
    }
    // The file with a grass hunk of these bytes appended.
    auto withGrass = [&](const std::string& grass) {
        std::string out = file + "GRAS";
        for (int shift = 24; shift >= 0; shift -= 8)
            out += static_cast<char>(grass.size() >> shift);
        out += grass;
        const uint32_t form = static_cast<uint32_t>(out.size() - 8);
        for (int i = 0; i < 4; ++i)
            out[4 + i] = static_cast<char>(form >> (24 - 8 * i));
        return out;
    };
    const struct {
        const char* what;
        bool hunk;
        std::string grass;
    } cases[] = {
        {"no hunk", false, ""},
        {"version 1, no clusters", true, std::string("\1\0\0\0", 4)},
        {"version 2", true, std::string("\2\0\0\0", 4)},
        {"a cluster too many", true, std::string("\1\0\0\0\0\0\0\0\0\0\0\0", 12)},
    };
    GrassMaterialManager grassMaterials;
    grassMaterials.SetCurrent();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string data = c.hunk ? withGrass(c.grass) : file;
        WriteText(folder / "isle.data", data);
        auto terrain = Fresh();
        LogCapture log;
        ASSERT_TRUE(Load(terrain.get(), kIsle));
        EXPECT_EQ(terrain->GetGrassManager(), nullptr);
        EXPECT_FALSE(Contains(log.lines, "0 GrassManager::Load -> bad version"));
        EXPECT_FALSE(Contains(log.lines, "0 GrassManager::Load -> inconsistent data file"));

        void* bytes = nullptr;
        uint size = 0;
        CBufferInputStream stream(reinterpret_cast<const uint8_t*>(data.data()), static_cast<int>(data.size()));
        ASSERT_TRUE(terrain->LoadTerrainData(&stream, &bytes, &size));
        EXPECT_EQ(std::string(static_cast<const char*>(bytes), size), c.grass);
        MemoryManager::Free(bytes);
    }
}

TEST(TerrainDescriptionCheckTest, OnlyTheKeysCount)
{
    const struct {
        KeyMap keys;
        bool valid;
    } cases[] = {
        {kIsle, true},
        {{{"width", "64"}, {"height", "64"}, {"unitscale", "1"}}, false},
        {{{"width", "64"}, {"height", "31"}, {"unitscale", "1"}, {"blockspertile", "1"}}, false},
        {{{"width", "64"}, {"height", "64"}, {"unitscale", "0"}, {"blockspertile", "1"}}, false},
    };
    for (const auto& c : cases) {
        MapKeys keys(c.keys);
        EXPECT_EQ(Terrain::HasEntityCorrectDesc(&keys), c.valid);
    }
    EXPECT_FALSE(Terrain::HasEntityCorrectDesc(nullptr));
}

} // namespace
} // namespace terrain_test
