// The grass material manager: grass descriptions read from a material's
// variables, the plant layout and blades of a cluster, and the sets the
// terrain layers share.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "materials/qlr_material.h"
#include "materials/qlr_materialclasses.h"
#include "materials/qlr_materialsystem.h"
#include "materials/qlr_terraingenmaterial.h"
#include "render/qlr_irenderer.h"
#include "render/qlr_rendindexbuffer.h"
#include "render/qlr_rendvertexbuffer.h"
#include "marks.h"
#include "support/flat_terrain.h"
#include "support/log_capture.h"
#include "support/render_fixture.h"
#include "terrain/qlr_grassmanager.h"
#include "terrain/qlr_grassmaterialclass.h"
#include "terrain/qlr_grassmaterialmanager.h"
#include "terrain/qlr_terrain.h"
#include "terrain/qlr_terraindescription.h"
#include "terrain/qlr_terrainmaterial.h"
#include "terrain/qlr_terrainblock.h"
#include "terrain/qlr_terrainquadmaterial.h"

using namespace qlr;

namespace {

const std::string CANT_PARSE = "0 GrassMatRenderDesc::ParseGrassMaterial -> can't parse distribution values";
const std::string INVALID = "0 GrassMatRenderDesc::ParseGrassMaterial -> invalid distribution values, using default";

template <class T> std::vector<T> Items(const Array<T>& a)
{
    return std::vector<T>(a.begin(), a.end());
}

TEST(GrassDescription, DistributionTexts)
{
    const std::string longDigits(300, '7');
    const struct {
        const char* what;
        const char* text;
        std::vector<uint> amounts;
        std::vector<std::string> log;
    } cases[] = {
        {"four types", "20 10 5 5", {20, 10, 5, 5}, {}},
        {"the empty last token", "20 10 ", {20, 10}, {CANT_PARSE}},
        {"only zeros", "0 0", {10000}, {INVALID}},
        {"not set", nullptr, {10000}, {}},
        {"empty", "", {10000}, {CANT_PARSE, INVALID}},
        {"other separators", "3,4;;5", {3, 4, 5}, {}},
        {"a zero type kept", "0 7", {0, 7}, {}},
        {"out of range", "1000000 999999", {999999}, {CANT_PARSE}},
        {"a token longer than the buffer", longDigits.c_str(), {10000}, {CANT_PARSE, INVALID}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        LogCapture log;
        Array<uint> out;
        GrassMatRenderDesc::ParseDistribution(c.text, out);
        EXPECT_EQ(Items(out), c.amounts);
        EXPECT_EQ(log.lines, c.log);
    }
}

TEST(GrassDescription, ScaleTexts)
{
    const std::string longScale = "1." + std::string(300, '0') + " 2";
    const struct {
        const char* text;
        std::vector<float> scales;
        size_t logged;
    } cases[] = {
        {"1 0.5 1.5 1", {1.0f, 0.5f, 1.5f, 1.0f}, 0},
        {"0 2", {0.0f, 2.0f}, 0},
        {"2000000 3", {3.0f}, 1},
        {"..", {}, 1},
        {nullptr, {}, 0},
        // Read by its prefix, and said once.
        {longScale.c_str(), {1.0f, 2.0f}, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text ? c.text : "(null)");
        LogCapture log;
        Array<float> out;
        GrassMatRenderDesc::ParseScaleDistribution(c.text, out);
        EXPECT_EQ(Items(out), c.scales);
        EXPECT_EQ(log.lines.size(), c.logged);
        for (const std::string& line : log.lines)
            EXPECT_EQ(line, CANT_PARSE);
    }
}

TEST(GrassLayout, PositionsFromTheSeedThenShuffled)
{
    uint32_t state = 1;
    Array<GrassPlantPosition> positions;
    GrassMaterialManager::GeneratePlantPositions(300.0f, 2, 16, positions, state);
    ASSERT_GE(positions.Count(), 2u);
    EXPECT_EQ(positions[0].x, 18);
    EXPECT_EQ(positions[0].y, 0);
    EXPECT_EQ(positions[1].x, 25);
    EXPECT_EQ(positions[1].y, 6);
    // A cluster of 300 has 10 cells a side; only positions with both
    // coordinates at or past 284 are left out.
    bool pastOnOneSide = false;
    for (const GrassPlantPosition& p : positions) {
        EXPECT_TRUE(p.x < 284 || p.y < 284);
        EXPECT_LT(p.x, 320);
        EXPECT_LT(p.y, 320);
        pastOnOneSide = pastOnOneSide || (p.x >= 284) != (p.y >= 284);
    }
    EXPECT_TRUE(pastOnOneSide);
    EXPECT_LT(positions.Count(), 2u * 100u);

    // The shuffle keeps the positions and is the same every time.
    Array<GrassPlantPosition> layout, again;
    GrassMaterialManager::GeneratePlantLayout(300.0f, 2, 16, layout);
    GrassMaterialManager::GeneratePlantLayout(300.0f, 2, 16, again);
    ASSERT_EQ(layout.Count(), positions.Count());
    auto key = [](const GrassPlantPosition& p) { return (int(p.x) << 16) | p.y; };
    std::vector<int> a, b, c;
    for (uint i = 0; i < layout.Count(); ++i) {
        a.push_back(key(positions[i]));
        b.push_back(key(layout[i]));
        c.push_back(key(again[i]));
    }
    EXPECT_EQ(b, c);
    EXPECT_NE(a, b);
    std::sort(a.begin(), a.end());
    std::sort(b.begin(), b.end());
    EXPECT_EQ(a, b);
    // Plants far beyond the editor's range stop at the layout's room.
    GrassMaterialManager::GeneratePlantLayout(32000.0f, 100000, 0, layout);
    EXPECT_EQ(layout.Count(), GrassMaterialManager::MAX_LAYOUT);
}

GrassMatRenderDesc Desc(int blades, std::vector<uint> amounts, std::vector<float> scales = {})
{
    GrassMatRenderDesc d;
    d.plants = 1;
    d.blades = blades;
    d.verticesPerPlant = blades * 4;
    d.minHeight = 14;
    d.heightRange = 12;
    d.minWidth = 12;
    d.widthRange = 8;
    d.maxTilt = 40;
    d.tiltRange = 20;
    for (uint a : amounts)
        d.distribution.Insert(a);
    for (float s : scales)
        d.scaleDistribution.Insert(s);
    return d;
}

TEST(GrassBlades, BladesSpreadTheirYawsAndTypesComeInRuns)
{
    Array<GrassPlantPosition> layout;
    for (int i = 0; i < 40; ++i)
        layout.Insert(GrassPlantPosition{int16_t(i), int16_t(2 * i)});
    std::vector<GrassPlantVertex> v(layout.Count() * 2 * 4);
    GrassMaterialManager::BuildPlantVertices(Desc(2, {2, 1}), layout, v.data());
    std::vector<int> types;
    for (uint p = 0; p < layout.Count(); ++p) {
        const GrassPlantVertex* blade0 = &v[p * 8];
        const GrassPlantVertex* blade1 = blade0 + 4;
        EXPECT_LE(blade0->yaw, 45);
        EXPECT_GE(blade1->yaw, 90);
        EXPECT_LE(blade1->yaw, 135);
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(blade0[i].x, layout[p].x);
            EXPECT_EQ(blade1[i].y, layout[p].y);
            EXPECT_EQ(blade0[i].side, (i & 1) ? -blade0[0].side : blade0[0].side);
            EXPECT_EQ(blade0[i].height, i < 2 ? 0 : blade0[3].height);
            EXPECT_EQ(blade1[i].type, blade0[0].type);
        }
        EXPECT_GE(blade0[3].height, 14);
        EXPECT_LE(blade0[3].height, 26);
        EXPECT_LE(blade0->tilt, 40);
        EXPECT_GE(blade0->tilt, 20);
        types.push_back(blade0->type);
    }
    EXPECT_EQ(std::vector<int>(types.begin(), types.begin() + 6), (std::vector<int>{0, 0, 1, 0, 0, 1}));

    // A first type with amount 0 still gets one plant; one blade spreads
    // over 180 degrees; scales go by type, the last for types beyond.
    std::vector<GrassPlantVertex> w(layout.Count() * 4);
    GrassMaterialManager::BuildPlantVertices(Desc(1, {0, 3, 2}, {1.0f, 2.0f}), layout, w.data());
    std::vector<int> runs;
    int highest = 0;
    for (uint p = 0; p < 7; ++p)
        runs.push_back(w[p * 4].type);
    for (uint p = 0; p < layout.Count(); ++p) {
        highest = std::max<int>(highest, w[p * 4].yaw);
        if (w[p * 4].type > 0) {
            EXPECT_GE(w[p * 4 + 3].height, 28);
        }
    }
    EXPECT_EQ(runs, (std::vector<int>{0, 1, 1, 1, 2, 2, 1}));
    EXPECT_GT(highest, 90);
}

struct GrassSetTest : ::testing::Test {
    IRenderer* renderer = nullptr;
    MaterialSystem* system = nullptr;
    GrassMaterialManager* owner = new GrassMaterialManager();
    GrassMaterialManager& manager = *owner;
    MaterialClass* grassClass = nullptr;
    MaterialClass* terrainClass = nullptr;

    void SetUp() override
    {
        renderer = render_fixture::NewRenderer(800, 600);
        ASSERT_TRUE(renderer);
        renderer->SetCurrent();
        system = CreateMaterialSystem(renderer, nullptr, false);
        ASSERT_EQ(RegisterEngineMaterialClass(system, "GrassMaterialClass"), ClassRegistration::Registered);
        ASSERT_EQ(RegisterEngineMaterialClass(system, "TerrainGenMaterial"), ClassRegistration::Registered);
        grassClass = system->FindMaterialClass(CStr("Grass"));
        terrainClass = system->FindMaterialClass(CStr("TerrainMaterial"));
        ASSERT_TRUE(grassClass && terrainClass);
        manager.SetCurrent();
    }
    void TearDown() override
    {
        manager.Flush(100);
        delete owner;
        delete system;
        if (renderer)
            renderer->Release();
    }
    Material* Grass(const char* name, std::vector<std::pair<const char*, int>> values = {})
    {
        Material* m = system->GetMaterial(CStr(name));
        EXPECT_TRUE(m->SetMaterialClass(grassClass));
        for (const auto& [variable, value] : values)
            m->SetInteger(grassClass->GetVariableIndex(CStr(variable)), value);
        grassClass->OnMaterialFinalize(m);
        return m;
    }
    Material* Layer(const char* name, const char* plant)
    {
        Material* m = system->GetMaterial(CStr(name));
        EXPECT_TRUE(m->SetMaterialClass(terrainClass));
        m->SetString(TerrainGenMaterial::MV_GRASS_MAT, CStr(plant));
        return m;
    }
};

TEST_F(GrassSetTest, LayersNamingOneGrassShareItsSet)
{
    Material* grass = Grass("plants/meadow", {{"plants", 2}, {"height", 30}, {"heightoffs", 5}});
    Material* a = Layer("terrain/a", "plants/meadow");
    Material* b = Layer("terrain/b", "plants/meadow");
    ASSERT_TRUE(manager.InsertMaterial(a, 320));
    ASSERT_TRUE(manager.InsertMaterial(b, 320));
    GrassMaterialManager::MaterialSet* set = manager.FindTerrMaterial(a, 320);
    ASSERT_NE(set, nullptr);
    EXPECT_TRUE(marks::SameSet(set, manager.FindGrassMaterial(grass, 320)));
    EXPECT_EQ(set->refs, 2);
    EXPECT_EQ(manager.FindTerrMaterial(a, 160), nullptr);
    ASSERT_NE(manager.GetGrassMaterialClass(), nullptr);
    EXPECT_STREQ(manager.GetGrassMaterialClass()->GetName(), grassClass->GetName());
    EXPECT_EQ(manager.GetMaxPlansHeight(), 35u);
    ASSERT_NE(set->geometry, nullptr);
    EXPECT_EQ(set->geometry->GetSize(), set->vertexCount * 12);
    EXPECT_EQ(set->vertexCount % 4, 0u);
    EXPECT_TRUE(grass->IsLoaded());

    // The set and its geometry stay: a mark made on the geometry before
    // is there after.
    const int first = marks::FirstByte(set->geometry);
    ASSERT_GE(first, 0);
    ASSERT_TRUE(marks::Flip(set->geometry));
    manager.DeleteTerrMaterial(a, 320);
    ASSERT_TRUE(marks::SameSet(manager.FindTerrMaterial(b, 320), set));
    EXPECT_EQ(set->refs, 1);
    EXPECT_EQ(marks::FirstByte(set->geometry), static_cast<int>(first ^ marks::kFlip));
    marks::Flip(set->geometry);
    manager.DeleteTerrMaterial(b, 320);
    EXPECT_EQ(manager.FindTerrMaterial(b, 320), nullptr);
    EXPECT_FALSE(grass->IsLoaded());
    // The group stays, empty.
    ASSERT_EQ(manager.GetGroups().Count(), 1u);
    EXPECT_EQ(manager.GetGroups()[0].sets.Count(), 0u);
}

TEST_F(GrassSetTest, LayersWithoutGrassOrWithAnotherClassAreRefused)
{
    Material* rock = system->GetMaterial(CStr("plants/rock"));
    ASSERT_TRUE(rock->SetMaterialClass(terrainClass));
    LogCapture log;
    EXPECT_FALSE(manager.InsertMaterial(Layer("terrain/a", "plants/rock"), 320));
    EXPECT_FALSE(manager.InsertMaterial(Layer("terrain/b", "plants/none"), 320));
    EXPECT_FALSE(manager.InsertMaterial(system->GetMaterial(CStr("terrain/bare")), 320));
    EXPECT_EQ(log.lines, (std::vector<std::string>{
                             "0 GrassManager::LoadMaterials -> defined grass material plants/rock is NOT grass material",
                             "0 GrassManager::LoadMaterials -> undefined grass material plants/none"}));
    EXPECT_EQ(manager.GetGrassMaterialClass(), nullptr);
}

TEST_F(GrassSetTest, TheSharedIndexBufferCoversTheLargestSet)
{
    Grass("plants/thin", {{"plants", 1}});
    Grass("plants/dense", {{"plants", 200}});
    Material* thin = Layer("terrain/thin", "plants/thin");
    Material* dense = Layer("terrain/dense", "plants/dense");
    qlr_test::TerrainPtr terrain(Terrain::Create(nullptr, TERRAIN_MODE_GAME));
    TerrainDescription description;
    description.layers.Insert(String("terrain/thin"));
    ASSERT_TRUE(terrain->GetMaterials()->Load(&description));
    ASSERT_TRUE(manager.LoadMaterials(terrain.get(), 320));
    GrassMaterialManager::MaterialSet* small = manager.FindTerrMaterial(thin, 320);
    ASSERT_TRUE(small && small->vertexCount <= 65535);
    ASSERT_NE(manager.GetIndexBuffer(), nullptr);
    EXPECT_TRUE(manager.GetIndexBuffer()->Is16Bit());
    EXPECT_EQ(manager.GetIndexBuffer()->GetSize(), small->vertexCount / 4 * 6);

    // A second terrain with both layers.
    qlr_test::TerrainPtr second(Terrain::Create(nullptr, TERRAIN_MODE_GAME));
    description.layers.Insert(String("terrain/dense"));
    ASSERT_TRUE(second->GetMaterials()->Load(&description));
    ASSERT_TRUE(manager.LoadMaterials(second.get(), 320));
    EXPECT_EQ(small->refs, 2);
    GrassMaterialManager::MaterialSet* large = manager.FindTerrMaterial(dense, 320);
    ASSERT_TRUE(large && large->vertexCount > 65535);
    IndexBuffer* indices = manager.GetIndexBuffer();
    ASSERT_NE(indices, nullptr);
    EXPECT_FALSE(indices->Is16Bit());
    EXPECT_EQ(indices->GetSize(), large->vertexCount / 4 * 6);
    const auto* data = static_cast<const uint32_t*>(indices->Lock(0, 0, BUFFERLOCK_READONLY));
    ASSERT_NE(data, nullptr);
    const uint last = large->vertexCount / 4 - 1;
    const uint32_t want[] = {4 * last, 4 * last + 1, 4 * last + 2, 4 * last + 2, 4 * last + 1, 4 * last + 3};
    for (uint i = 0; i < 6; ++i) {
        EXPECT_EQ(data[i], (std::vector<uint32_t>{0, 1, 2, 2, 1, 3})[i]);
        EXPECT_EQ(data[last * 6 + i], want[i]);
    }
    indices->Unlock();
}

TEST_F(GrassSetTest, AnEditedGrassRebuildsWhatChanged)
{
    Material* grass = Grass("plants/meadow");
    Material* layer = Layer("terrain/a", "plants/meadow");
    ASSERT_TRUE(manager.InsertMaterial(layer, 320));
    GrassMaterialManager::MaterialSet* set = manager.FindTerrMaterial(layer, 320);
    ASSERT_NE(set, nullptr);
    // The grass of an edited terrain painted with the layer registers.
    qlr_test::TerrainPtr terrain(Terrain::Create(nullptr, TERRAIN_MODE_EDIT));
    terrain->SetSize(32, 32, 0);
    std::vector<uint16_t> heights(33 * 33, 0);
    terrain->SetHeights(heights.data());
    system->GetMaterial(CStr("terrain/default_material"));
    TerrainDescription description;
    description.layers.Insert(String("terrain/a"));
    ASSERT_TRUE(terrain->GetMaterials()->Load(&description));
    terrain->GetBlock(0u)->GetQuadMaterials()->InsertMaterial(layer);
    GrassManager grassOfTerrain(terrain.get(), 320.0f);
    ASSERT_TRUE(grassOfTerrain.IsValid());
    ASSERT_EQ(manager.GetManagersCount(), 1u);

    // The wind needs nothing rebuilt.
    const int first = marks::FirstByte(set->geometry);
    ASSERT_GE(first, 0);
    ASSERT_TRUE(marks::Flip(set->geometry));
    grass->SetScalar(GrassMaterialClass::MV_WIND_GLOBAL, 3.0f);
    grassClass->OnMaterialFinalize(grass);
    EXPECT_EQ(marks::FirstByte(set->geometry), static_cast<int>(first ^ marks::kFlip));
    marks::Flip(set->geometry);
    EXPECT_FALSE(grassOfTerrain.IsRebuildPosition());
    // Another blade count builds new geometry; another overlap moves the
    // clusters.
    grass->SetInteger(GrassMaterialClass::MV_BLADES_COUNT, 3);
    grass->SetScalar(GrassMaterialClass::MV_OVERLAP, 0.25f);
    grassClass->OnMaterialFinalize(grass);
    EXPECT_EQ(set->desc.blades, 3);
    EXPECT_EQ(set->vertexCount % 12, 0u);
    EXPECT_TRUE(grassOfTerrain.IsRebuildPosition());
    ASSERT_NE(manager.GetIndexBuffer(), nullptr);
    EXPECT_EQ(manager.GetIndexBuffer()->GetSize(), set->vertexCount / 4 * 6);
    manager.DeleteTerrMaterial(layer, 320);
}

} // namespace
