// The terrain's data file: a terrain built in code is written and read back
// value for value, its bytes match a writer that spells out every byte
// order, malformed files fail with their line, single bad hunks are passed
// over with a warning, and file names are built beside the terrain's own.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "common/qlr_memorybuffer.h"
#include "common/qlr_stream.h"
#include "materials/qlr_material.h"
#include "materials/qlr_materialsystem.h"
#include "support/log_capture.h"
#include "terrain/qlr_terrainblock.h"
#include "terrain/qlr_terraindescription.h"
#include "terrain/qlr_terrainmaterial.h"
#include "terrain_fixture.h"

namespace terrain_test {
namespace {

using Bytes = std::vector<uint8_t>;

void PutBig(Bytes& out, uint32_t v)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(static_cast<uint8_t>(v >> shift));
}
void PutLittle(Bytes& out, uint32_t v, int bytes = 4)
{
    for (int i = 0; i < bytes; ++i)
        out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}
void PutFloat(Bytes& out, float f)
{
    uint32_t v;
    std::memcpy(&v, &f, 4);
    PutLittle(out, v);
}

// A "THGT" form written by hand: hunks of an id, a big-endian length and
// the data.
struct ThgtWriter {
    Bytes hunks;
    void Hunk(const char* id, const Bytes& data)
    {
        hunks.insert(hunks.end(), id, id + 4);
        PutBig(hunks, static_cast<uint32_t>(data.size()));
        hunks.insert(hunks.end(), data.begin(), data.end());
    }
    void Head(uint32_t columns, uint32_t rows)
    {
        Bytes d;
        for (uint32_t v : {columns, rows, 33u, 33u})
            PutBig(d, v);
        Hunk("HEAD", d);
    }
    Bytes File(const char* form = "THGT") const
    {
        Bytes out = {'F', 'O', 'R', 'M'};
        PutBig(out, static_cast<uint32_t>(hunks.size() + 4));
        out.insert(out.end(), form, form + 4);
        out.insert(out.end(), hunks.begin(), hunks.end());
        return out;
    }
};

Bytes HoleHunk(int bx, int by, const uint32_t (&mask)[32])
{
    Bytes d;
    PutBig(d, static_cast<uint32_t>(bx));
    PutBig(d, static_cast<uint32_t>(by));
    for (uint32_t w : mask)
        PutLittle(d, w);
    return d;
}

Bytes HeightHunk(const std::vector<uint16_t>& heights)
{
    Bytes d;
    for (uint16_t h : heights)
        PutLittle(d, h, 2);
    return d;
}

Bytes Save(Terrain* terrain)
{
    MemoryBuffer buffer;
    CMemoryOutputStream stream(&buffer);
    EXPECT_TRUE(terrain->SaveTerrainData(&stream));
    return Bytes(buffer.GetData(), buffer.GetData() + buffer.GetSize());
}

bool Load(Terrain* terrain, const Bytes& file, void** grass = nullptr, uint* grassSize = nullptr)
{
    CBufferInputStream stream(file.data(), static_cast<int>(file.size()));
    return terrain->LoadTerrainData(&stream, grass, grassSize);
}

// An empty terrain of the size, as the description makes it before the
// data file is read.
qlr_test::TerrainPtr Sized(RecordingWorld* world, uint width, uint height)
{
    qlr_test::TerrainPtr terrain(Terrain::Create(world, TERRAIN_MODE_GAME));
    terrain->SetName("isle");
    EXPECT_TRUE(terrain->SetSize(width, height, 0));
    return terrain;
}

class TerrainFilesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Materials::LoadInto(grid.terrain.get());
        for (size_t i = 0; i < grid.heights.size(); ++i)
            grid.heights[i] = static_cast<uint16_t>(30000 + (i * 37) % 5000);
        grid.Apply();
        for (uint i = 0; i < grid->GetBlockCount(); ++i)
            for (uint layer = 0; layer <= i % 3; ++layer)
                grid->GetBlock(i)->AddLayer(2 - layer);
        for (int i = 0; i < 32; ++i)
            mask[i] = 0x80000001u << (i % 3);
        TerrainBlock* holed = grid->GetBlock(1u, 0u);
        holed->EnableHoles();
        holed->SetHoles(mask);
        grid->DisableBlock(0, 1);
        grid->SetCachedArea(1234.5f);
    }
    // The same file, every byte spelt out.
    Bytes Expected() const
    {
        ThgtWriter w;
        w.Head(65, 65);
        Bytes area;
        PutFloat(area, 1234.5f);
        w.Hunk("AREA", area);
        w.Hunk("HGHT", HeightHunk(grid.heights));
        w.Hunk("HOLE", HoleHunk(1, 0, mask));
        Bytes blocks;
        PutBig(blocks, 0);
        PutBig(blocks, 1);
        w.Hunk("BLCK", blocks);
        Bytes layers;
        for (uint32_t i = 0; i < 4; ++i) {
            PutBig(layers, i);
            PutBig(layers, i % 3 + 1);
            for (uint32_t layer = 0; layer <= i % 3; ++layer)
                PutBig(layers, 2 - layer);
        }
        w.Hunk("LRS2", layers);
        return w.File();
    }

    Materials materials;
    RecordingWorld world;
    HeightGrid grid{&world, 64, 64, 2.0f};
    uint32_t mask[32] = {};
};

TEST_F(TerrainFilesTest, ASavedTerrainReloadsValueForValue)
{
    const Bytes saved = Save(grid.terrain.get());
    EXPECT_EQ(saved, Expected());

    auto copy = Sized(&world, 64, 64);
    Materials::LoadInto(copy.get());
    void* grass = reinterpret_cast<void*>(1);
    uint grassSize = 7;
    LogCapture log;
    ASSERT_TRUE(Load(copy.get(), saved, &grass, &grassSize));
    EXPECT_TRUE(log.lines.empty());
    for (uint i = 0; i < 4; ++i) {
        ASSERT_EQ(copy->GetBlock(i)->GetLayersCount(), i % 3 + 1);
        EXPECT_EQ(copy->GetBlock(i)->GetLayerMaterial(0), 2u);
    }
    EXPECT_EQ(grass, nullptr);
    EXPECT_EQ(grassSize, 0u);
    ASSERT_NE(copy->GetHeightMap(), nullptr);
    EXPECT_EQ(std::memcmp(copy->GetHeightMap(), grid.heights.data(), grid.heights.size() * 2), 0);
    EXPECT_EQ(copy->GetBlockCount(), 4u);
    EXPECT_EQ(copy->GetTerrBoundingBox().max.z, grid->GetTerrBoundingBox().max.z);
    EXPECT_TRUE(copy->AreHolesLoaded());
    const TerrainBlock* holed = copy->GetBlock(1u, 0u);
    ASSERT_TRUE(holed->HolesEnabled());
    EXPECT_EQ(std::memcmp(holed->GetHoleMask(), mask, sizeof(mask)), 0);
    EXPECT_FALSE(copy->GetBlock(0u, 0u)->HolesEnabled());
    EXPECT_TRUE(copy->IsBlockDisabled(0, 1));
    EXPECT_FALSE(copy->IsBlockDisabled(1, 1));
    EXPECT_EQ(copy->GetCachedArea(), 1234.5f);
    // And written again, the same bytes.
    EXPECT_EQ(Save(copy.get()), saved);
}

TEST_F(TerrainFilesTest, AnUnsetAreaIsComputedBeforeWriting)
{
    grid->SetCachedArea(Terrain::AREA_UNSET);
    const Bytes saved = Save(grid.terrain.get());
    EXPECT_GT(grid->GetCachedArea(), 0.0f);
    float written;
    std::memcpy(&written, saved.data() + 12 + 24 + 8, 4);
    EXPECT_EQ(written, grid->GetCachedArea());
}

TEST(TerrainFileTest, MalformedFilesFailWithTheirLine)
{
    RecordingWorld world;
    const std::vector<uint16_t> heights(65 * 33, 32768);
    struct Case {
        const char* what;
        Bytes file;
        const char* line; // null: no line
    };
    std::vector<Case> cases;
    {
        ThgtWriter w;
        w.Head(65, 33);
        cases.push_back({"another form", w.File("TERR"), "4 Terrain isle FATAL - bad terrain data file (hunk THGT)..."});
        cases.push_back({"no form", Bytes{'L', 'I', 'S', 'T', 0, 0, 0, 4, 'T', 'H', 'G', 'T'},
                         "4 Terrain isle FATAL - bad terrain data file (hunk THGT)..."});
    }
    cases.push_back({"no hunk", ThgtWriter().File(), "4 Terrain isle FATAL - bad terrain data file (header hunk)..."});
    {
        ThgtWriter w;
        w.Hunk("HGHT", HeightHunk(heights));
        w.Head(65, 33);
        cases.push_back({"heights first", w.File(), "4 Terrain isle FATAL - bad terrain data file (head hunk)..."});
    }
    {
        ThgtWriter w;
        w.Head(65, 65);
        cases.push_back({"other size", w.File(), "4 Terrain isle FATAL - size of terrain does not correspond..."});
    }
    {
        ThgtWriter w;
        w.Head(65, 33);
        Bytes shortHeights = HeightHunk(heights);
        shortHeights.pop_back();
        w.Hunk("HGHT", shortHeights);
        cases.push_back({"heights a byte short", w.File(), nullptr});
    }
    {
        // A hunk that claims more than the file holds.
        ThgtWriter w;
        w.Head(65, 33);
        Bytes file = w.File();
        const Bytes claim = {'H', 'G', 'H', 'T', 0, 0, 0x10, 0xC2}; // 65 x 33 x 2
        file.insert(file.end(), claim.begin(), claim.end());
        file.resize(file.size() + 100, 0);
        file[4] = 0x7f; // and a form that claims 2 GB
        cases.push_back({"heights cut off", file, nullptr});
    }
    for (const Case& c : cases) {
        auto terrain = Sized(&world, 64, 32);
        LogCapture log;
        EXPECT_FALSE(Load(terrain.get(), c.file)) << c.what;
        if (c.line) {
            ASSERT_EQ(log.lines.size(), 1u) << c.what;
            EXPECT_EQ(log.lines[0], c.line) << c.what;
        } else {
            EXPECT_TRUE(log.lines.empty()) << c.what;
        }
        // Nothing half-read stays.
        EXPECT_EQ(terrain->GetHeightMap(), nullptr) << c.what;
        EXPECT_EQ(terrain->GetBlockCount() != 0 && terrain->GetBlock(0u) != nullptr, false) << c.what;
    }
}

TEST(TerrainFileTest, BadSingleHunksArePassedOverWithAWarning)
{
    RecordingWorld world;
    const std::vector<uint16_t> heights(65 * 33, 32768);
    uint32_t mask[32] = {};
    mask[3] = 0x10;
    const std::string holes = "3 Terrain isle warning - holes description was not successfully loaded...";
    struct Case {
        const char* what;
        std::vector<std::pair<std::string, Bytes>> before; // hunks before the heights
        std::vector<std::pair<std::string, Bytes>> after;
        std::vector<std::string> lines;
    };
    Bytes shortHole = HoleHunk(0, 0, mask);
    shortHole.pop_back();
    Bytes blocks;
    for (uint32_t v : {0xFFFFFFFFu, 0u, 1u, 0u, 2u, 0u, 0u, 1u})
        PutBig(blocks, v);
    Bytes wideArea;
    PutFloat(wideArea, 5.0f);
    PutFloat(wideArea, 6.0f);
    const std::vector<Case> cases = {
        {"holes before the heights", {{"HOLE", HoleHunk(0, 0, mask)}}, {}, {holes}},
        {"holes of block (2, 0)", {}, {{"HOLE", HoleHunk(2, 0, mask)}}, {holes}},
        {"holes of block (0, -1)", {}, {{"HOLE", HoleHunk(0, -1, mask)}}, {holes}},
        {"a hole hunk a byte short", {}, {{"HOLE", shortHole}}, {holes}},
        {"blocks out of range", {}, {{"BLCK", blocks}},
         {"4 Error reading terrain data -> block -1, 0 out of coordinates",
          "4 Error reading terrain data -> block 2, 0 out of coordinates",
          "4 Error reading terrain data -> block 0, 1 out of coordinates"}},
        {"blocks before the heights", {{"BLCK", blocks}}, {},
         {"3 Terrain isle warning - disabled blocks description was not successfully loaded..."}},
        {"an area of 8 bytes", {{"AREA", wideArea}}, {}, {}},
        {"unknown hunks", {{"PVS!", Bytes(5, 1)}, {"ZZZZ", {}}}, {}, {}},
    };
    for (const Case& c : cases) {
        ThgtWriter w;
        w.Head(65, 33);
        for (const auto& [id, data] : c.before)
            w.Hunk(id.c_str(), data);
        w.Hunk("HGHT", HeightHunk(heights));
        for (const auto& [id, data] : c.after)
            w.Hunk(id.c_str(), data);
        auto terrain = Sized(&world, 64, 32);
        LogCapture log;
        ASSERT_TRUE(Load(terrain.get(), w.File())) << c.what;
        EXPECT_EQ(log.lines, c.lines) << c.what;
        EXPECT_FALSE(terrain->AreHolesLoaded()) << c.what;
        EXPECT_FALSE(terrain->GetBlock(0u, 0u)->HolesEnabled()) << c.what;
        EXPECT_EQ(terrain->GetBlockCount(), 2u) << c.what;
        EXPECT_EQ(terrain->GetCachedArea(), Terrain::AREA_UNSET) << c.what;
        // The in-range pair (1, 0) of the block list still applies.
        EXPECT_EQ(terrain->IsBlockDisabled(1, 0), std::string(c.what) == "blocks out of range") << c.what;
    }
}

TEST(TerrainFileTest, GrassBytesAreHandedBack)
{
    RecordingWorld world;
    ThgtWriter w;
    w.Head(33, 33);
    w.Hunk("HGHT", HeightHunk(std::vector<uint16_t>(33 * 33, 32768)));
    const Bytes grassData = {1, 0, 0, 0, 9, 8, 7, 6, 5, 4, 3, 2};
    w.Hunk("GRAS", grassData);
    auto terrain = Sized(&world, 32, 32);
    void* grass = nullptr;
    uint size = 0;
    ASSERT_TRUE(Load(terrain.get(), w.File(), &grass, &size));
    ASSERT_EQ(size, grassData.size());
    EXPECT_EQ(Bytes(static_cast<uint8_t*>(grass), static_cast<uint8_t*>(grass) + size), grassData);
    MemoryManager::Free(grass);
    // A grass hunk that claims more than the file holds is refused before
    // anything is allocated for it.
    Bytes cut = w.File();
    const Bytes claim = {'G', 'R', 'A', 'S', 0x7f, 0, 0, 0, 1, 0, 0, 0};
    cut.insert(cut.end(), claim.begin(), claim.end());
    cut[4] = 0x7f;
    auto other = Sized(&world, 32, 32);
    LogCapture log;
    ASSERT_TRUE(Load(other.get(), cut, &grass, &size));
    EXPECT_EQ(grass, nullptr);
    EXPECT_EQ(size, 0u);
    EXPECT_EQ(log.lines, std::vector<std::string>{"3 Terrain isle warning - grass info was not successfully loaded..."});
}

TEST(TerrainFileTest, FileNamesSitBesideTheTerrain)
{
    RecordingWorld world;
    qlr_test::TerrainPtr terrain(Terrain::Create(&world, TERRAIN_MODE_GAME));
    terrain->SetName("isle");
    terrain->SetPath(CStr("worlds/a"));
    struct Case {
        const char* extension;
        int a, b;
        const char* full;
        const char* name; // with a alone
    };
    const Case cases[] = {
        {".data", -1, -1, "worlds/a/isle.data", "isle.data"},
        {".xml", -1, -1, "worlds/a/isle.xml", "isle.xml"},
        {".data", 3, -1, "worlds/a/isle_3.data", "isle_3.data"},
        {"_normal", 3, -1, "worlds/a/isle_3_normal", "isle_3_normal"},
        {".navspace", 1, 2, "worlds/a/isle_1_2.navspace", "isle_1.navspace"},
        {"_layer", -1, 0, "worlds/a/isle_0_layer", "isle_layer"},
    };
    for (const Case& c : cases) {
        char out[256];
        ASSERT_TRUE(terrain->GetTerrainFileName(out, c.extension, c.a, c.b));
        EXPECT_STREQ(out, c.full);
        ASSERT_TRUE(terrain->GetTerrainFileName_Name(out, c.extension, c.a));
        EXPECT_STREQ(out, c.name);
    }
    // Names that do not fit are refused, not cut.
    terrain->SetPath(CStr(std::string(250, 'p').c_str()));
    char out[256] = "x";
    EXPECT_FALSE(terrain->GetTerrainFileName(out, ".data", -1, -1));
    EXPECT_STREQ(out, "");
}

} // namespace
} // namespace terrain_test

namespace terrain_test {
namespace {

// A "BMAT" record: little-endian block coordinates and count, then the
// names as the container writes strings (little-endian length with the
// terminator, the text and its terminator).
Bytes QuadMaterialRecord(int bx, int by, std::vector<std::string> names, int count = -1)
{
    Bytes d;
    PutLittle(d, static_cast<uint32_t>(bx));
    PutLittle(d, static_cast<uint32_t>(by));
    PutLittle(d, static_cast<uint32_t>(count < 0 ? static_cast<int>(names.size()) : count));
    for (const std::string& name : names) {
        PutLittle(d, static_cast<uint32_t>(name.size() + 1));
        d.insert(d.end(), name.begin(), name.end());
        d.push_back(0);
    }
    return d;
}

void PutHunk(Bytes& out, const char* id, const Bytes& data)
{
    out.insert(out.end(), id, id + 4);
    PutBig(out, static_cast<uint32_t>(data.size()));
    out.insert(out.end(), data.begin(), data.end());
}

// The per-block material records: a block of one material keeps it (a name
// that is no material leaves the block's one slot empty), records outside
// the terrain or too short are reported and passed
// over, and what was kept is written back in the same bytes.
TEST(TerrainFileTest, QuadMaterialRecords)
{
    Materials materials;
    RecordingWorld world;
    Bytes records;
    PutHunk(records, "BMAT", QuadMaterialRecord(1, 0, {"terrain/rock"}));
    PutHunk(records, "BMAT", QuadMaterialRecord(0, 1, {"terrain/nothing"}));
    PutHunk(records, "BMAT", QuadMaterialRecord(5, 5, {"terrain/rock"}));
    PutHunk(records, "BMAT", QuadMaterialRecord(0, 0, {}, 0));
    PutHunk(records, "BMAT", QuadMaterialRecord(1, 1, {}, 1000000));
    PutHunk(records, "XXXX", Bytes(3, 7));
    ThgtWriter w;
    w.Head(65, 65);
    w.Hunk("HGHT", HeightHunk(std::vector<uint16_t>(65 * 65, 32768)));
    w.Hunk("TMAT", records);
    auto terrain = Sized(&world, 64, 64);
    Materials::LoadInto(terrain.get());
    LogCapture log;
    ASSERT_TRUE(Load(terrain.get(), w.File()));
    EXPECT_EQ(log.lines, (std::vector<std::string>{
                             "4 LoadQuadMaterials:: Error reading terrain data -> block 5, 5 out of coordinates",
                             "4 LoadQuadMaterials:: Error reading terrain data -> block 0, 0 bad data",
                             "4 LoadQuadMaterials:: Error reading terrain data -> block 1, 1 bad data"}));
    MaterialSystem* system = GetMaterialSystem();
    Material* rock = system->FindMaterial(CStr("terrain/rock"));
    EXPECT_EQ(NameOf(terrain->GetBlockQuadMaterial(1, 0)->GetMaterial(3, 3)), NameOf(rock));
    rock->Release();
    EXPECT_TRUE(terrain->GetBlockQuadMaterial(0, 1)->JustOneMaterial());
    EXPECT_EQ(terrain->GetBlockQuadMaterial(0, 1)->GetMaterial(0, 0), nullptr);
    EXPECT_EQ(terrain->GetBlockQuadMaterial(0, 0)->GetMaterial(0, 0), nullptr);

    // Written back: one record a block that holds a material, in rows.
    const Bytes saved = Save(terrain.get());
    Bytes expected;
    PutHunk(expected, "BMAT", QuadMaterialRecord(1, 0, {"terrain/rock"}));
    Bytes unnamed = QuadMaterialRecord(0, 1, {}, 1);
    PutLittle(unnamed, 0xFFFFFFFFu);
    PutHunk(expected, "BMAT", unnamed);
    Bytes hunk;
    PutHunk(hunk, "TMAT", expected);
    ASSERT_GE(saved.size(), hunk.size());
    EXPECT_TRUE(std::search(saved.begin(), saved.end(), hunk.begin(), hunk.end()) != saved.end());
}

} // namespace
} // namespace terrain_test
