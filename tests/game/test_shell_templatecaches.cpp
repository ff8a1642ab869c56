// The template caches filled from the static data at start-up: the track
// materials by surface slot (a later row of a slot replacing an earlier
// one and letting go of its material), the entity style records with their
// scaled and copied values, the entity template data made once per id, and
// the release that empties all three.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "ZeveDed/Entities/Records/TemplateCaches.h"
#include "ZeveDed/Shell/GameConstants.h"
#include "ZeveDed/Shell/TrackMaterialTable.h"
#include "datalib/DataTemplateStore.h"
#include "datalib/generated/TemplateRecords.h"
#include "materials/material_identity.h"
#include "materials/qlr_material.h"
#include "materials/qlr_materialsystem.h"
#include "support/resource_fixture.h"
#include "template_cache.h"

namespace {

constexpr const char* kCachesId = "template-caches";

class TemplateCachesTest : public resource_fixture::ResourceTest {
protected:
    void SetUp() override
    {
        ResourceTest::SetUp();
        materials = std::make_unique<qlr::IMaterialSystem>(nullptr);
        materials->SetCurrent();
        for (const char* name : {"tracks/mud", "tracks/sand", "tracks/snow"})
            held[name] = materials->GetMaterial(qlr::CStr(name));
        game::EntityTemplateDescriptor::ForgetAll();
    }
    void TearDown() override
    {
        game::ReleaseTemplateCaches();
        store.reset();
        GetGameConstants() = GameConstants();
        for (auto& [name, material] : held)
            material->Release();
        materials.reset();
        ResourceTest::TearDown();
    }
    void Store(const std::map<std::string, Rows>& tables, const Texts& texts = {})
    {
        store.reset();
        cache = TemplateCache(tables, kCachesId, texts);
        store = std::make_unique<DataTemplateStore>("", cache.data(), cache.size(), kCachesId);
        ASSERT_EQ(store->Result, 0);
        GetGameConstants().Load(store.get());
    }
    // The references the table holds on a material: those beyond the
    // test's own.
    int TableRefs(const char* name) const { return held.at(name)->RefCount() - 1; }

    std::unique_ptr<qlr::IMaterialSystem> materials;
    std::map<std::string, qlr::Material*> held;
    std::vector<uint8_t> cache;
    std::unique_ptr<DataTemplateStore> store;
};

// Material rows 7 (slot 8), 9 (slot 5), 3616 (slot 15) and 42 (no kind:
// slot 0); track rows name their material through a material source.
std::map<std::string, Rows> TrackTables()
{
    return {
        {"Material", {{7, {}}, {9, {}}, {3616, {}}, {42, {}}}},
        {"MaterialSource", {{1, {}}, {2, {}}, {3, {}}, {4, {}}}},
        {"VehicleTrack",
         {{10, {{"Material", 7}, {"Decal", 1}}},
          {11, {{"Material", 9}, {"Decal", 2}}},
          {12, {{"Material", 3616}, {"Decal", 3}}},
          {13, {{"Material", 42}, {"Decal", 1}}},
          // After row 11 in list order, on its slot: its material wins.
          {14, {{"Material", 9}, {"Decal", 4}}}}},
    };
}

Texts TrackTexts()
{
    return {{"MaterialSource",
             {{1, {{"Material", "tracks/mud"}}},
              {2, {{"Material", "tracks/sand"}}},
              {3, {{"Material", "tracks/snow"}}},
              {4, {{"Material", "tracks/mud"}}}}}};
}

TEST_F(TemplateCachesTest, TrackRowsFillTheSlotsOfTheirSurfaceKinds)
{
    Store(TrackTables(), TrackTexts());
    game::PreloadTemplateCaches();
    const TrackMaterialTable& tracks = GetTrackMaterials();
    struct Slot {
        std::size_t slot;
        const char* material; // null: empty
    };
    const Slot slots[] = {
        {8, "tracks/mud"},   // Material 7
        {5, "tracks/mud"},   // Material 9: row 14 replaced row 11's sand
        {15, "tracks/snow"}, // Material 3616
        {0, "tracks/mud"},   // Material 42 is no surface kind
        {1, nullptr},        {255, nullptr},
    };
    for (const Slot& s : slots) {
        SCOPED_TRACE("slot " + std::to_string(s.slot));
        if (s.material)
            EXPECT_TRUE(material_identity::SameCounted(tracks.Get(s.slot), held[s.material]));
        else
            EXPECT_EQ(tracks.Get(s.slot), nullptr);
    }
    EXPECT_EQ(tracks.CountFilled(), 4u);
    EXPECT_EQ(tracks.Get(256), nullptr);
    // The replaced sand is let go of; each filled slot holds one reference
    // and keeps its material loaded.
    EXPECT_EQ(TableRefs("tracks/sand"), 0);
    EXPECT_EQ(TableRefs("tracks/mud"), 3);
    EXPECT_EQ(TableRefs("tracks/snow"), 1);
    EXPECT_EQ(held["tracks/mud"]->GetLoadCount(), 3);
    EXPECT_EQ(held["tracks/sand"]->GetLoadCount(), 0);

    // A second fill does not pile up references or loads.
    game::PreloadTemplateCaches();
    EXPECT_EQ(TableRefs("tracks/mud"), 3);
    EXPECT_EQ(held["tracks/mud"]->GetLoadCount(), 3);

    game::ReleaseTemplateCaches();
    EXPECT_EQ(tracks.CountFilled(), 0u);
    for (const char* name : {"tracks/mud", "tracks/sand", "tracks/snow"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(TableRefs(name), 0);
        EXPECT_EQ(held[name]->GetLoadCount(), 0);
    }
}

TEST_F(TemplateCachesTest, TheTableKeepsOneReferencePerSlot)
{
    TrackMaterialTable table;
    qlr::Material* mud = held["tracks/mud"];
    mud->AddRef();
    table.Set(3, mud);
    // Storing the held material again drops the caller's extra reference.
    mud->AddRef();
    table.Set(3, mud);
    EXPECT_EQ(TableRefs("tracks/mud"), 1);
    // A slot outside the table stores nothing and lets go of the reference.
    mud->AddRef();
    table.Set(TrackMaterialTable::SlotCount, mud);
    EXPECT_EQ(TableRefs("tracks/mud"), 1);
    table.Set(3, nullptr);
    EXPECT_EQ(TableRefs("tracks/mud"), 0);
    EXPECT_EQ(table.CountFilled(), 0u);
}

TEST_F(TemplateCachesTest, StyleRecordsScaleTheHitPointsAndCopyTheirRows)
{
    Store({{"Constant", {{4369, {{"FloatValue", 2.0f}}}, {4368, {{"FloatValue", 3.0f}}}}},
           {"Entity", {{617, {}}}},
           {"Component", {{95, {}}}},
           {"Vehicle", {{8301, {}}}},
           {"Collision", {{8201, {}}}},
           {"ExquisiteObject", {{60, {}}, {61, {}}}},
           {"ExquisiteDef", {{50, {{"EBase", 60}, {"ECarrier", 61}}}}},
           {"EntityStyle",
            {{11,
              {{"Entity", 617},
               {"BaseHP", 50.0f},
               {"PlayerHP", 10.0f},
               {"BaseFuel", 7.0f},
               {"PlayerFuel", 8.0f},
               {"Weight", 900.0f},
               {"Telemetry", 4.0f},
               {"Controllable", 1.0f},
               {"Model", 95},
               {"IDVehicle", 8301},
               {"Collision", 8201},
               {"ExquisiteDef", 50}}},
             // Links to nothing: the dummy rows.
             {12, {{"BaseHP", 80.0f}}}}}},
          {{"EntityStyle", {{11, {{"EntityWorld", "Roridu"}}}}}});
    game::PreloadTemplateCaches();
    ASSERT_EQ(game::GetEntityStyleRecords().size(), 2u);

    const game::EntityStyleRecord* full = game::FindEntityStyleRecord(11);
    ASSERT_NE(full, nullptr);
    EXPECT_FLOAT_EQ(full->maxHealthBase, 100.0f) << "BaseHP times constant 4369";
    EXPECT_FLOAT_EQ(full->maxHealthPlayer, 30.0f) << "PlayerHP times constant 4368";
    EXPECT_FLOAT_EQ(full->baseFuel, 7.0f);
    EXPECT_FLOAT_EQ(full->playerFuel, 8.0f);
    EXPECT_FLOAT_EQ(full->weight, 900.0f);
    EXPECT_FLOAT_EQ(full->telemetryRange, 128.0f);
    EXPECT_FLOAT_EQ(full->spareRange, 200.0f);
    EXPECT_EQ(full->id, 11);
    EXPECT_EQ(full->entityId, 617);
    EXPECT_EQ(full->controllable, 1);
    EXPECT_EQ(full->vehicleId, 8301);
    EXPECT_EQ(full->buildingId, -1);
    ASSERT_NE(full->scriptClass, nullptr);
    EXPECT_STREQ(full->scriptClass, "Roridu");
    ASSERT_NE(full->style, nullptr);
    EXPECT_EQ(full->style->ID, 11);
    ASSERT_NE(full->model, nullptr);
    EXPECT_EQ(full->model->ID, 95);
    ASSERT_NE(full->collision, nullptr);
    EXPECT_EQ(full->collision->ID, 8201);
    ASSERT_NE(full->exquisiteDef, nullptr);
    ASSERT_NE(full->exquisiteBase, nullptr);
    EXPECT_EQ(full->exquisiteBase->ID, 60);
    EXPECT_EQ(full->exquisiteDestroyed, nullptr) << "the dummy object";
    ASSERT_NE(full->exquisiteCarrier, nullptr);
    EXPECT_EQ(full->exquisiteCarrier->ID, 61);
    EXPECT_EQ(full->afterBurner, nullptr);
    EXPECT_EQ(full->character, nullptr);

    const game::EntityStyleRecord* bare = game::FindEntityStyleRecord(12);
    ASSERT_NE(bare, nullptr);
    EXPECT_FLOAT_EQ(bare->maxHealthBase, 160.0f);
    EXPECT_FLOAT_EQ(bare->maxHealthPlayer, 0.0f);
    EXPECT_EQ(bare->entityId, -1);
    EXPECT_EQ(bare->model, nullptr);
    EXPECT_EQ(bare->exquisiteDef, nullptr);
    EXPECT_EQ(bare->exquisiteBase, nullptr);
    EXPECT_EQ(bare->collision, nullptr);

    EXPECT_EQ(game::FindEntityStyleRecord(13), nullptr);
    EXPECT_EQ(game::FindEntityStyleRecord(-1), nullptr) << "the dummy row makes no record";

    game::ReleaseTemplateCaches();
    EXPECT_TRUE(game::GetEntityStyleRecords().empty());
    EXPECT_EQ(game::FindEntityStyleRecord(11), nullptr);
}

TEST_F(TemplateCachesTest, EntityTemplateDataIsMadeOnceAnIdUntilTheRelease)
{
    Store({{"Entity", {{617, {{"DefaultStyle", 11}}}, {618, {}}}}, {"EntityStyle", {{11, {{"Entity", 617}}}}}});
    game::PreloadTemplateCaches();
    EXPECT_EQ(game::EntityTemplateDescriptor::CountKept(), 0u) << "made on request, not at the fill";

    game::EntityTemplateData* first = game::GetEntityTemplateData(617);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(first->GetDefaultStyleRow(), nullptr);
    EXPECT_EQ(first->GetDefaultStyleRow()->ID, 11);
    game::EntityTemplateData* again = game::GetEntityTemplateData(617);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->GetTemplateId(), 617);
    EXPECT_EQ(game::EntityTemplateDescriptor::CountKept(), 1u) << "the second request made nothing";
    ASSERT_NE(game::GetEntityTemplateData(618), nullptr);
    EXPECT_EQ(game::EntityTemplateDescriptor::CountKept(), 2u);
    EXPECT_EQ(game::GetEntityTemplateData(-1), nullptr);

    game::ReleaseTemplateCaches();
    EXPECT_EQ(game::EntityTemplateDescriptor::CountKept(), 0u);
}

TEST_F(TemplateCachesTest, TheFrameworksFaceLogsTheSizesAtBothEnds)
{
    Store({{"Entity", {{617, {}}}},
           {"EntityStyle", {{11, {}}, {12, {}}}},
           {"Material", {{7, {}}}},
           {"MaterialSource", {{1, {}}}},
           {"VehicleTrack", {{10, {{"Material", 7}, {"Decal", 1}}}}}},
          {{"MaterialSource", {{1, {{"Material", "tracks/mud"}}}}}});
    game::TemplateCaches caches;
    resource_fixture::TakeLog();
    caches.Preload();
    ASSERT_NE(game::GetEntityTemplateData(617), nullptr);
    caches.Release();
    const std::vector<std::string> log = resource_fixture::TakeLog();
    const std::vector<std::string> expected = {
        "0 Template caches: 1 track materials, 2 entity style records, 0 entity template data",
        "0 Template caches released: 1 entity template data, 2 entity style records, 1 track materials"};
    EXPECT_EQ(log, expected);
    EXPECT_EQ(GetTrackMaterials().CountFilled(), 0u);
}

} // namespace
