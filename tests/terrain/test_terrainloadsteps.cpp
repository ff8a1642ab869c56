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

// The grass hunk goes to the terrain's grass manager, which keeps only a
// hunk of its version and of the length its clusters take; without one the
// grass is compiled at run time.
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
        const char* line;
    } cases[] = {
        {"no hunk", false, "",
         "0 GrassManager -> grass was not compiled, compiling will work realtime, use the grass compiler to compile "
         "offline"},
        {"version 1, no clusters", true, std::string("\1\0\0\0", 4), nullptr},
        {"version 2", true, std::string("\2\0\0\0", 4), "0 GrassManager::Load -> bad version"},
        {"a cluster too many", true, std::string("\1\0\0\0\0\0\0\0\0\0\0\0", 12),
         "0 GrassManager::Load -> inconsistent data file"},
    };
    GrassMaterialManager grassMaterials;
    grassMaterials.SetCurrent();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        WriteText(folder / "isle.data", c.hunk ? withGrass(c.grass) : file);
        auto terrain = Fresh();
        LogCapture log;
        ASSERT_TRUE(Load(terrain.get(), kIsle));
        ASSERT_NE(terrain->GetGrassManager(), nullptr);
        EXPECT_FALSE(terrain->GetGrassManager()->IsCompiled());
        if (c.line)
            EXPECT_EQ(log.lines, std::vector<std::string>{c.line});
        else
            EXPECT_TRUE(log.lines.empty());
    }
}

// Compiled grass records (two clusters a block side over 2 x 2 blocks)
// are read in order, written back as the same "GRAS" hunk, and read again;
// a manager with nothing compiled writes no hunk and says so.
TEST_F(TerrainLoadTest, GrassRecordsGoRoundTheDataFile)
{
    GrassMaterialManager grassMaterials;
    grassMaterials.SetCurrent();
    auto terrain = Fresh();
    ASSERT_TRUE(Load(terrain.get(), kIsle));
    GrassManager* grass = terrain->GetGrassManager();
    ASSERT_NE(grass, nullptr);
    auto save = [&](Terrain* t) {
        MemoryBuffer buffer;
        CMemoryOutputStream stream(&buffer);
        EXPECT_TRUE(t->SaveTerrainData(&stream));
        return std::string(reinterpret_cast<const char*>(buffer.GetData()), buffer.GetSize());
    };
    {
        LogCapture log;
        EXPECT_EQ(save(terrain.get()).find("GRAS"), std::string::npos);
        EXPECT_EQ(log.lines, std::vector<std::string>{"0 GrassManager::Save -> inconsistent data file"});
    }

    // Version 1, then 16 records: first index, two 16-bit counts.
    std::string hunk("\1\0\0\0", 4);
    for (int i = 0; i < 16; ++i) {
        const int32_t first = i == 5 ? -1 : i * 1000 + 70000;
        const uint16_t a = static_cast<uint16_t>(i * 3 + 0x8100);
        const uint16_t b = static_cast<uint16_t>(i);
        for (int k = 0; k < 4; ++k)
            hunk += static_cast<char>(static_cast<uint32_t>(first) >> (8 * k));
        hunk += {static_cast<char>(a & 0xFF), static_cast<char>(a >> 8), static_cast<char>(b), '\0'};
    }
    grass->SetClustersCount(2);
    ASSERT_TRUE(grass->LoadClusterInfo(hunk.data(), static_cast<uint>(hunk.size())));
    ASSERT_TRUE(grass->IsCompiled());
    const auto& info = grass->GetCompilationInfo();
    ASSERT_EQ(info.GetSizeX(), 4u);
    ASSERT_EQ(info.GetSizeY(), 4u);
    EXPECT_EQ(info.GetItem(0, 0).first, 70000);
    EXPECT_EQ(info.GetItem(1, 1).first, -1);
    EXPECT_EQ(info.GetItem(3, 3).first, 85000);
    EXPECT_EQ(info.GetItem(2, 1).a, 6 * 3 + 0x8100);
    EXPECT_EQ(info.GetItem(3, 3).b, 15);

    const std::string file = save(terrain.get());
    const size_t at = file.find("GRAS");
    ASSERT_NE(at, std::string::npos);
    EXPECT_EQ(file.substr(at + 4, 4), std::string("\0\0\0\x84", 4));
    EXPECT_EQ(file.substr(at + 8), hunk);

    // Read back by a terrain of the same size.
    auto again = Fresh();
    ASSERT_TRUE(Load(again.get(), kIsle));
    void* bytes = nullptr;
    uint size = 0;
    CBufferInputStream stream(reinterpret_cast<const uint8_t*>(file.data()), static_cast<int>(file.size()));
    ASSERT_TRUE(again->LoadTerrainData(&stream, &bytes, &size));
    ASSERT_EQ(size, hunk.size());
    EXPECT_EQ(std::string(static_cast<const char*>(bytes), size), hunk);
    again->GetGrassManager()->SetClustersCount(2);
    EXPECT_TRUE(again->GetGrassManager()->LoadClusterInfo(bytes, size));
    MemoryManager::Free(bytes);
    EXPECT_EQ(save(again.get()), file);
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
