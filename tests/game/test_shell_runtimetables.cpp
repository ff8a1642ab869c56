// The run-time tables built at every load of the static data: the material
// sources, decals and camouflage materials by row (each material held once
// a row and let go of when the tables are freed or rebuilt), and the equip
// table that sorts the mountable items by their mount points' names.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "AILib/CharacterAnimationPilot.h"
#include "ZeveDed/Shell/GameConstants.h"
#include "ZeveDed/Shell/RunTimeTables.h"
#include "common/qlr_memory.h"
#include "core/qlr_thread.h"
#include "interactive_bench.h"
#include "materials/qlr_material.h"
#include "materials/material_identity.h"
#include "materials/qlr_materialsystem.h"
#include "support/flush_list.h"
#include "support/log_capture.h"

namespace {

class RunTimeTablesTest : public interactive_test::InteractiveTest {
protected:
    static int LinesWith(const LogCapture& log, const std::string& text)
    {
        return int(std::count_if(log.lines.begin(), log.lines.end(),
                                 [&text](const std::string& line) { return line.find(text) != std::string::npos; }));
    }
    static std::vector<int> Items(const std::vector<EquipTableEntry>& set)
    {
        std::vector<int> ids;
        for (const EquipTableEntry& entry : set)
            ids.push_back(entry.item->ID * (entry.mainMount ? 1 : -1));
        return ids;
    }
};

TEST_F(RunTimeTablesTest, MaterialRowsHoldTheirMaterialsOnceARowUntilFreed)
{
    qlr::IMaterialSystem materials(nullptr);
    materials.SetCurrent();
    qlr::Material* water = materials.GetMaterial("water");
    ASSERT_NE(water, nullptr);
    const int unheld = water->RefCount();
    Store({{"Constant", {{5680, {{"FloatValue", 12.0f}}}}},
           {"MaterialSource", {{1, {{"SupressLoad", 0.0f}}}, {2, {{"SupressLoad", 1.0f}}}, {3, {}}}},
           {"Decal",
            {{10,
              {{"DecalFlag", 1.0f}, {"MinSize", 0.5f}, {"MaxSize", 2.0f}, {"Time", 3.0f}, {"IsWaterDecal", 1.0f},
               {"Speed", 4.0f}}},
             {11, {}}}},
           {"Cammo", {{5, {}}, {6, {}}}},
           {"CammoMaterial", {{1, {{"Cammo", 5}}}, {2, {{"Cammo", 5}}}, {3, {{"Cammo", 6}}}}}},
          {{"MaterialSource", {{1, {{"Material", "water"}}}, {2, {{"Material", "lava"}}}, {3, {{"Material", "gone"}}}}},
           {"Decal", {{10, {{"Object", "water"}}}, {11, {{"Object", "gone"}}}}},
           {"CammoMaterial",
            {{1, {{"PlayerNeutral", "grey"}, {"Player1", "blue"}, {"Player2", "red"}, {"Player3", "green"},
                  {"Primary", "hull"}, {"Secondary", "deck"}}},
             {2, {{"PlayerNeutral", "grey2"}}},
             {3, {{"PlayerNeutral", "sand"}}}}}});

    RunTimeTables tables;
    for (int load = 0; load < 2; ++load) {
        LogCapture log;
        tables.LoadGameConstants();
        EXPECT_FLOAT_EQ(GetGameConstants().Get(5680), 12.0f);
        // One entry a row, the second load's replacing the first's.
        EXPECT_EQ(tables.GetMaterialSourceCount(), 3u);
        EXPECT_EQ(tables.GetDecalCount(), 2u);
        EXPECT_EQ(tables.GetCammoCount(), 2u);
        // Row 1 loaded at once; row 2 only named; row 3's material is not
        // there (logged, the pair stays empty). The decal with its flag
        // holds the material's second variant too.
        EXPECT_TRUE(material_identity::SameCounted(tables.FindMaterialSource(1)->GetMaterial(), water));
        EXPECT_EQ(tables.FindMaterialSource(2)->GetMaterial(), nullptr);
        EXPECT_EQ(tables.FindMaterialSource(2)->GetName(), "lava");
        EXPECT_EQ(tables.FindMaterialSource(3)->GetMaterial(), nullptr);
        EXPECT_EQ(tables.FindMaterialSource(4), nullptr);
        EXPECT_EQ(LinesWith(log, "4 !!! Material load failed \"gone\" :-/"), 2) << "the source and the decal";
        const DecalInfo* decal = tables.FindDecal(10);
        ASSERT_NE(decal, nullptr);
        EXPECT_EQ(decal->flags, 0x80);
        EXPECT_EQ(decal->water, 1);
        EXPECT_FLOAT_EQ(decal->minSize, 16.0f);
        EXPECT_FLOAT_EQ(decal->maxSize, 64.0f);
        EXPECT_FLOAT_EQ(decal->time, 3.0f);
        EXPECT_FLOAT_EQ(decal->speed, 4.0f);
        EXPECT_TRUE(material_identity::SameCounted(decal->material.GetMaterial(), water));
        EXPECT_TRUE(material_identity::SameCounted(decal->material.GetAltMaterial(), water));
        EXPECT_EQ(tables.FindDecal(11)->material.GetMaterial(), nullptr);
        EXPECT_EQ(water->RefCount(), unheld + 3);
        const std::vector<CammoMaterialSet>* five = tables.FindCammoMaterials(5);
        ASSERT_NE(five, nullptr);
        ASSERT_EQ(five->size(), 2u);
        const CammoMaterialSet& first = (*five)[0];
        EXPECT_EQ(first.names[0] + first.names[1] + first.names[2] + first.names[3], "greyblueredgreen");
        EXPECT_EQ(first.names[4], "");
        EXPECT_EQ(first.primary + first.secondary, "hulldeck");
        EXPECT_EQ((*five)[1].names[0], "grey2");
        EXPECT_EQ(tables.FindCammoMaterials(6)->size(), 1u);
        EXPECT_EQ(tables.FindCammoMaterials(7), nullptr);
    }
    tables.FreeMaterialTables();
    EXPECT_EQ(tables.FindMaterialSource(1), nullptr);
    EXPECT_EQ(tables.FindDecal(10), nullptr);
    EXPECT_EQ(tables.FindCammoMaterials(5), nullptr);
    EXPECT_EQ(water->RefCount(), unheld);
    // Without a static data store the constants stay and the tables are
    // empty.
    store.reset();
    tables.LoadGameConstants();
    EXPECT_EQ(tables.GetMaterialSourceCount(), 0u);
    EXPECT_FLOAT_EQ(GetGameConstants().Get(5680), 12.0f);
}

// The characters' stumble takes its health threshold and chance from the
// game constants each time the tables load.
TEST_F(RunTimeTablesTest, TheStumbleTuningComesFromTheGameConstants)
{
    RunTimeTables tables;
    const struct {
        float threshold, chance;
    } loads[] = {{0.4f, 0.75f}, {0.1f, 0.05f}};
    for (const auto& load : loads) {
        Store({{"Constant", {{13111, {{"FloatValue", load.threshold}}}, {13112, {{"FloatValue", load.chance}}}}}});
        tables.LoadGameConstants();
        EXPECT_FLOAT_EQ(CharacterAnimationPilot::GetStumbleThreshold(), load.threshold);
        EXPECT_FLOAT_EQ(CharacterAnimationPilot::GetStumbleChance(), load.chance);
    }
    CharacterAnimationPilot::SetStumbleTuning(0.25f, 0.3f);
    tables.FreeMaterialTables();
}

TEST_F(RunTimeTablesTest, TheEquipTableSortsTheMountableItemsByTheirMountPointsNames)
{
    Store({{"MountPoint", {{70, {}}, {71, {}}, {72, {}}, {73, {}}, {74, {}}, {75, {}}}},
           {"Item", {{601, {}}, {602, {}}, {603, {}}}},
           {"ItemMountPoint",
            {{1, {{"Item", 601}, {"MountPoint", 71}}},  // Rizir, not a main mount
             {2, {{"Item", 601}, {"MountPoint", 70}}},  // a main mount, but the first pair stays
             {3, {{"Item", 603}, {"MountPoint", 70}}},
             {4, {{"Item", 602}, {"MountPoint", 72}}},  // an armour item: skipped
             {5, {{"Item", 603}, {"MountPoint", 73}}},  // Roridu by its weapon mount
             {6, {{"Item", 601}, {"MountPoint", 74}}},  // soldier
             {7, {{"Item", 601}, {"MountPoint", 75}}},  // no unit's mount
             {8, {{"Item", 9999}, {"MountPoint", 74}}}, // no such item
             {9, {{"Item", 603}, {"MountPoint", 9999}}}}}},
          {{"MountPoint",
            {{70, {{"Name", "RizDorazIzuLeft"}}},
             {71, {{"Name", "DerizUrezu_2"}}},
             {72, {{"Name", "RizedaRidir"}}},
             {73, {{"Name", "VurovoZezaAAHeavy"}}},
             {74, {{"Name", "CharacterHand"}}},
             {75, {{"Name", "TurretBase"}}}}},
           {"Item", {{601, {{"Name", "cannon"}}}, {602, {{"Name", "heavy armor"}}}, {603, {{"Name", "rockets"}}}}}});

    RunTimeTables tables;
    for (int build = 0; build < 2; ++build) {
        LogCapture log;
        tables.BuildEquipmentTables();
        EXPECT_EQ(Items(tables.GetRizirEquipment()), (std::vector<int>{-601, 603}));
        EXPECT_EQ(Items(tables.GetRoriduEquipment()), (std::vector<int>{603}));
        EXPECT_EQ(Items(tables.GetSoldierEquipment()), (std::vector<int>{601}));
        EXPECT_EQ(LinesWith(log, "0 Initializing item equip table: 2 equippable items found for Rizir, 1 for Roridu "
                                 "and 1 for soldiers."),
                  1);
    }
}

TEST_F(RunTimeTablesTest, AFlushOfAnyLevelKeepsTheEntriesAndGivesBackOnlyStorageNotInUse)
{
    qlr::SetMainThread(); // the memory manager walks its flush list on the main thread only
    qlr::IMaterialSystem materials(nullptr);
    materials.SetCurrent();
    Store({{"MaterialSource", {{1, {{"SupressLoad", 1.0f}}}}},
           {"Decal", {{10, {}}}},
           {"Cammo", {{5, {}}}},
           {"CammoMaterial", {{1, {{"Cammo", 5}}}, {2, {{"Cammo", 5}}}, {3, {{"Cammo", 5}}}}},
           {"MountPoint", {{70, {}}, {73, {}}}},
           {"Item", {{601, {}}, {603, {}}, {604, {}}}},
           {"ItemMountPoint",
            {{1, {{"Item", 601}, {"MountPoint", 70}}},
             {2, {{"Item", 603}, {"MountPoint", 70}}},
             {3, {{"Item", 604}, {"MountPoint", 70}}},
             {4, {{"Item", 603}, {"MountPoint", 73}}}}}},
          {{"MaterialSource", {{1, {{"Material", "lava"}}}}},
           {"Decal", {{10, {{"Object", "water"}}}}},
           {"CammoMaterial",
            {{1, {{"PlayerNeutral", "grey"}}}, {2, {{"PlayerNeutral", "sand"}}}, {3, {{"PlayerNeutral", "olive"}}}}},
           {"MountPoint", {{70, {{"Name", "RizDorazIzuLeft"}}}, {73, {{"Name", "VurovoZezaAAHeavy"}}}}},
           {"Item", {{601, {{"Name", "cannon"}}}, {603, {{"Name", "rockets"}}}, {604, {{"Name", "flak"}}}}}});

    const unsigned listed = CountOnFlushList<RunTimeTables>();
    {
        RunTimeTables tables;
        EXPECT_EQ(CountOnFlushList<RunTimeTables>(), listed + 1);
        LogCapture log;
        tables.LoadGameConstants();
        tables.BuildEquipmentTables();
        // Grown one entry at a time, both arrays have room to spare.
        ASSERT_GT(tables.FindCammoMaterials(5)->capacity(), 3u);
        ASSERT_GT(tables.GetRizirEquipment().capacity(), 3u);

        for (unsigned level : {1u, 100u}) {
            qlr::MemoryManager::Flush(level);
            ASSERT_NE(tables.FindMaterialSource(1), nullptr) << level;
            EXPECT_EQ(tables.FindMaterialSource(1)->GetName(), "lava") << level;
            ASSERT_NE(tables.FindDecal(10), nullptr) << level;
            EXPECT_EQ(tables.FindDecal(10)->material.GetName(), "water") << level;
            const std::vector<CammoMaterialSet>* five = tables.FindCammoMaterials(5);
            ASSERT_NE(five, nullptr) << level;
            ASSERT_EQ(five->size(), 3u) << level;
            EXPECT_EQ((*five)[0].names[0] + (*five)[1].names[0] + (*five)[2].names[0], "greysandolive") << level;
            EXPECT_EQ(five->capacity(), 3u) << level;
            EXPECT_EQ(Items(tables.GetRizirEquipment()), (std::vector<int>{601, 603, 604})) << level;
            EXPECT_EQ(tables.GetRizirEquipment().capacity(), 3u) << level;
            EXPECT_EQ(Items(tables.GetRoriduEquipment()), (std::vector<int>{603})) << level;
        }

        // Emptied by a rebuild without static data, the arrays keep their
        // storage until a flush of any level.
        store.reset();
        tables.BuildEquipmentTables();
        ASSERT_TRUE(tables.GetRizirEquipment().empty());
        ASSERT_GT(tables.GetRizirEquipment().capacity(), 0u);
        qlr::MemoryManager::Flush(1);
        EXPECT_EQ(tables.GetRizirEquipment().capacity(), 0u);
        EXPECT_EQ(tables.GetRoriduEquipment().capacity(), 0u);
        EXPECT_NE(tables.FindDecal(10), nullptr) << "the material tables are not the equip table's to free";
    }
    // Gone from the list with the tables: this flush must not reach them.
    EXPECT_EQ(CountOnFlushList<RunTimeTables>(), listed);
    qlr::MemoryManager::Flush(100);
}

} // namespace
