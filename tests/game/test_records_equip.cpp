// The equipment block of a unit record over fixture rows: slot definitions
// from the entity's rows, slot lookup and its message, item classes, the
// equipment screen's conflict marks, forgetting an item, the combat summary
// with its defence floor, the block's save record and the slots a read
// record takes from its kind; the equip table, the Rizir's and the Roridu's
// mounts, styles and slots over the data root's rows.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "ZeveDed/Entities/Records/EntityBasic.h"
#include "ZeveDed/Entities/Records/EntityTemplateDescriptor.h"
#include "ZeveDed/Entities/Records/ItemEquip.h"
#include "ZeveDed/Shell/RunTimeTables.h"
#include "datalib/DataTemplateStore.h"
#include "datalib/generated/TemplateRecords.h"
#include "support/log_capture.h"
#include "support/memory_save.h"
#include "support/object_save.h"
#include "template_cache.h"

namespace {

using game::ItemEquip;

constexpr const char* kEquipCacheId = "records_equip";

// Entity 2 (the Rizir's template) has seven EntityItemEquip rows, between
// rows of entity 1: only the first five of its rows (slot types 31 to 35)
// give slots. Row 19 names no slot type.
//
// Items: 101 (slot 31, limiter 8), 102 (slot 31), 103 (slot 32, needs 8,
// excludes 9), 104 (slot 33, limiter 9), 105 (slot 34, needs 9 or 2), 106
// (slot 35, needs 3), 107 (slot 35, needs 12), 108 (slot 36, past the
// fifth row), 109 (no slot type), 110 (slot 34, needs 9, limiter 12), 111
// (slot 33, excludes 8 and 9).
std::map<std::string, Rows> EquipTables()
{
    return {
        {"Entity", {{1, {}}, {2, {}}}},
        {"ItemEquip", {{31, {}}, {32, {}}, {33, {}}, {34, {}}, {35, {}}, {36, {}}, {37, {}}}},
        {"EntityItemEquip",
         {{10, {{"Entity", 1}, {"ItemEquip", 35}}},
          {11, {{"Entity", 2}, {"ItemEquip", 31}}},
          {12, {{"Entity", 2}, {"ItemEquip", 32}}},
          {13, {{"Entity", 1}, {"ItemEquip", 31}}},
          {14, {{"Entity", 2}, {"ItemEquip", 33}}},
          {15, {{"Entity", 2}, {"ItemEquip", 34}}},
          {16, {{"Entity", 2}, {"ItemEquip", 35}}},
          {17, {{"Entity", 2}, {"ItemEquip", 36}}},
          {18, {{"Entity", 2}, {"ItemEquip", 37}}},
          {19, {{"Entity", 1}, {"ItemEquip", -1}}}}},
        {"ItemLimiter", {{2, {}}, {3, {}}, {8, {}}, {9, {}}, {12, {}}}},
        {"ItemSort",
         {{1, {}},
          {2, {}},
          {3, {}},
          {4, {}},
          {77, {}},
          {3106, {}},
          {4107, {}},
          {4108, {}},
          {4109, {}},
          {5313, {}},
          {5917, {}},
          {5918, {}},
          {6021, {}}}},
        {"ItemData",
         {{51, {{"FAttackAA", 2.0f}, {"FAttackAT", 3.0f}}},
          {52, {{"FAttackAL", 4.0f}, {"FDefense", 0.25f}}},
          {53, {{"FSupport", 1.5f}, {"FHeal", 0.5f}, {"FAttackAL", -2.0f}, {"FDefense", -3.0f}}},
          {54, {{"FDefense", 2.5f}}}}},
        {"Item",
         {{101, {{"Equip", 31}, {"LimiterDef", 8}, {"Sort", 2}, {"Data", 51}}},
          {102, {{"Equip", 31}, {"Sort", 4107}, {"Data", 52}}},
          {103, {{"Equip", 32}, {"LimitReq1", 8}, {"LimitEx1", 9}, {"Data", 53}}},
          {104, {{"Equip", 33}, {"LimiterDef", 9}, {"Data", 54}}},
          {105, {{"Equip", 34}, {"LimitReq1", 9}, {"LimitReq2", 2}}},
          {106, {{"Equip", 35}, {"LimitReq2", 3}}},
          {107, {{"Equip", 35}, {"LimitReq1", 12}}},
          {108, {{"Equip", 36}}},
          {109, {{"Sort", 3106}}},
          {110, {{"Equip", 34}, {"LimitReq2", 9}, {"LimiterDef", 12}}},
          {111, {{"Equip", 33}, {"LimitEx1", 8}, {"LimitEx2", 9}}},
          {112, {{"Data", 999}}}}},
    };
}

class RecordsEquipTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        const Texts texts = {{"Item", {{101, {{"Name", "cannon"}}}, {108, {{"Name", "sixth gun"}}}}}};
        cache = TemplateCache(EquipTables(), kEquipCacheId, texts);
        store = std::make_unique<DataTemplateStore>("", cache.data(), cache.size(), kEquipCacheId);
        ASSERT_EQ(store->Result, 0);
    }
    void TearDown() override { store.reset(); }

    // A Rizir's block with the items given by slot (-1: empty).
    static ItemEquip Block(std::vector<int> items = {})
    {
        ItemEquip block;
        block.SetDefinitions(2);
        for (std::size_t slot = 0; slot < items.size(); ++slot) {
            block.equipped[slot] = items[slot];
            block.itemClass[slot] = items[slot] == -1 ? 0 : ItemEquip::ClassifyItem(items[slot]);
        }
        return block;
    }
    static std::vector<int> Marks(const ItemEquip& block)
    {
        return {block.marks, block.marks + ItemEquip::SlotCount};
    }
    static std::vector<int> Definitions(const ItemEquip& block)
    {
        std::vector<int> ids;
        for (const CItemEquipTemplate* definition : block.definitions)
            ids.push_back(definition ? definition->ID : 0);
        return ids;
    }

    std::vector<uint8_t> cache;
    std::unique_ptr<DataTemplateStore> store;
};

TEST_F(RecordsEquipTest, SlotDefinitionsComeFromTheEntitysRowsInTableOrderAndStopAtFive)
{
    ItemEquip block;
    EXPECT_EQ(Definitions(block), (std::vector<int>{0, 0, 0, 0, 0}));
    block.SetDefinitions(2);
    EXPECT_EQ(Definitions(block), (std::vector<int>{31, 32, 33, 34, 35}));
    // Another entity's rows replace the definitions; its slots without a
    // row have none.
    block.SetDefinitions(1);
    EXPECT_EQ(Definitions(block), (std::vector<int>{35, 31, -1, 0, 0}));
    // No entity template, or one without rows: no definitions.
    for (int entity : {-1, 3}) {
        block.SetDefinitions(entity);
        EXPECT_EQ(Definitions(block), (std::vector<int>{0, 0, 0, 0, 0})) << entity;
    }
}

TEST_F(RecordsEquipTest, AnItemFindsTheFirstSlotOfItsTypeAndOneThatFitsNoneIsRefusedWithAMessage)
{
    struct Case {
        int entity;
        int item;
        int slot;
        const char* why;
    } cases[] = {
        {2, 101, 0, "its type's slot"},
        {2, 102, 0, "another item of that type"},
        {2, 103, 1, ""},
        {2, 104, 2, ""},
        {2, 105, 3, ""},
        {2, 106, 4, ""},
        {1, 101, 1, "another entity's slots"},
        {1, 106, 0, "another entity's slots"},
        {2, 108, -1, "its slot type is on the sixth row"},
        {2, 109, -1, "no slot type"},
        {1, 109, -1, "not even the slot whose row names no type"},
        {2, 4242, -1, "no such item"},
    };
    for (const Case& c : cases) {
        ItemEquip block;
        block.SetDefinitions(c.entity);
        LogCapture quiet;
        EXPECT_EQ(block.FindEquipmentSlot(c.item), c.slot) << c.item << " " << c.why;
        EXPECT_TRUE(quiet.lines.empty()) << c.item;
        LogCapture log;
        EXPECT_EQ(block.GetEquipmentSlot(c.item), c.slot) << c.item << " " << c.why;
        EXPECT_EQ(log.lines.size(), c.slot < 0 ? 1u : 0u) << c.item;
    }
    ItemEquip block = Block();
    LogCapture log;
    EXPECT_EQ(block.GetEquipmentSlot(108), -1);
    EXPECT_EQ(log.lines,
              (std::vector<std::string>{
                  "3 !!! GetEquipmentSlot() :: Cannot equip \"sixth gun\", it is not properly defined."}));
}

TEST_F(RecordsEquipTest, ItemsAreClassedByTheirSort)
{
    struct Case {
        int sort;
        int cls;
    } cases[] = {{1, 1},    {4107, 1}, {4108, 1}, {4109, 1}, {5313, 1}, {2, 2},    {3, 3},
                 {5918, 3}, {4, 4},    {5917, 4}, {6021, 4}, {77, 0},   {3106, 0}, {-1, 0}};
    std::map<int, Columns> items;
    for (const Case& c : cases)
        items[1000 + c.sort] = {{"Sort", float(c.sort)}};
    auto tables = EquipTables();
    tables["Item"] = items;
    store.reset();
    cache = TemplateCache(tables, "records_equip_sorts");
    store = std::make_unique<DataTemplateStore>("", cache.data(), cache.size(), "records_equip_sorts");
    ASSERT_EQ(store->Result, 0);
    for (const Case& c : cases)
        EXPECT_EQ(ItemEquip::ClassifyItem(1000 + c.sort), c.cls) << c.sort;
    EXPECT_EQ(ItemEquip::ClassifyItem(4242), 0);
    EXPECT_TRUE(ItemEquip::IsUnitItem(ItemEquip::LookupItem(1000 + 3106)));
    EXPECT_FALSE(ItemEquip::IsUnitItem(ItemEquip::LookupItem(1000 + 77)));
}

TEST_F(RecordsEquipTest, ConflictMarksSayWhatEquippingAnItemWouldDo)
{
    const int stale = 7; // a mark left from an earlier check
    struct Case {
        const char* name;
        std::vector<int> equipped;
        int item;
        bool ok;
        std::vector<int> marks;
    } cases[] = {
        {"into an empty slot", {-1, -1, -1, -1, -1}, 101, true, {2, 0, 0, 0, 0}},
        {"replacing the slot's item", {102, -1, -1, -1, -1}, 101, true, {3, stale, stale, stale, stale}},
        {"its requirement met by another slot", {101, -1, -1, -1, -1}, 103, true, {0, 2, 0, 0, 0}},
        {"an excluded item is marked to go", {101, -1, 104, -1, -1}, 103, true, {0, 2, 1, 0, 0}},
        {"replacing and excluding", {101, 103, 104, -1, -1}, 103, true, {stale, 3, 1, stale, stale}},
        {"both exclusions", {101, -1, 104, -1, -1}, 111, true, {1, stale, 3, stale, stale}},
        {"a requirement not met", {-1, -1, -1, -1, -1}, 103, false, {stale, 4, stale, stale, stale}},
        {"a requirement on limiter 2 not met", {-1, -1, -1, -1, -1}, 105, false, {stale, stale, stale, 5, stale}},
        {"one of two requirements is enough", {-1, -1, 104, -1, -1}, 105, true, {0, 0, 0, 2, 0}},
        {"a requirement on limiter 3 not met", {-1, -1, -1, -1, -1}, 106, false, {stale, stale, stale, stale, 6}},
        {"another requirement not met", {-1, -1, -1, -1, -1}, 107, false, {stale, stale, stale, stale, 4}},
        {"no slot fits", {101, -1, -1, -1, -1}, 108, false, {stale, stale, stale, stale, stale}},
        {"no item", {101, -1, -1, -1, -1}, -1, false, {0, 0, 0, 0, 0}},
    };
    // Every case starts with stale marks everywhere.
    for (const Case& c : cases) {
        ItemEquip block = Block(c.equipped);
        for (std::int32_t& mark : block.marks)
            mark = stale;
        EXPECT_EQ(block.CheckConflicts(c.item), c.ok) << c.name;
        EXPECT_EQ(Marks(block), c.marks) << c.name;
    }
}

TEST_F(RecordsEquipTest, MarkingDependentsMarksTheSlotAndTheItemsThatNeedItsLimiter)
{
    // Every case starts with a mark on slot 4, which only an empty or
    // missing slot clears.
    struct Case {
        const char* name;
        std::vector<int> equipped;
        int slot;
        std::vector<int> marks;
    } cases[] = {
        {"items needing the limiter", {101, 103, 104, 110, -1}, 0, {1, 1, 0, 0, 3}},
        {"a second requirement column", {-1, -1, 104, 110, -1}, 2, {0, 0, 1, 1, 3}},
        {"an item without a limiter", {102, 103, -1, -1, -1}, 0, {1, 0, 0, 0, 3}},
        {"an empty slot clears every mark", {101, 103, -1, -1, -1}, 2, {0, 0, 0, 0, 0}},
        {"no such slot", {101, 103, -1, -1, -1}, 5, {0, 0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        ItemEquip block = Block(c.equipped);
        block.marks[4] = 3;
        block.MarkDependents(c.slot);
        EXPECT_EQ(Marks(block), c.marks) << c.name;
        block.ClearMarks();
        EXPECT_EQ(Marks(block), (std::vector<int>{0, 0, 0, 0, 0})) << c.name;
    }
}

TEST_F(RecordsEquipTest, ForgettingAnItemClearsItsFirstSlotUnlessACommitIsPending)
{
    ItemEquip block = Block({102, 101, -1, -1, 101});
    block.outgoing[1] = 104;
    EXPECT_EQ(block.ForgetItem(101, true), -1);
    EXPECT_EQ(block.equipped[1], 101);
    EXPECT_EQ(block.ForgetItem(101, false), 1);
    EXPECT_EQ(block.equipped[1], -1);
    EXPECT_EQ(block.itemClass[1], 0);
    EXPECT_EQ(block.outgoing[1], 104); // forgotten, not returned
    EXPECT_EQ(block.ForgetItem(101, false), 4);
    EXPECT_EQ(block.ForgetItem(101, false), -1);
    EXPECT_EQ(block.equipped[0], 102);
    EXPECT_EQ(block.itemClass[0], 1);
}

TEST_F(RecordsEquipTest, TheCombatSummaryAddsTheItemsDataAndKeepsADefenceOfAtLeastOne)
{
    struct Case {
        const char* name;
        bool rizir;
        bool roridu;
        std::vector<int> equipped;
        std::vector<float> stats;
    } cases[] = {
        // 101: AA 2, AT 3. 102: AL 4 (3 to both), defence 0.25. 103:
        // support 1.5, heal 0.5, negative AL and defence ignored. 104:
        // defence 2.5. 112: no data row.
        {"a Rizir's defence", true, false, {101, 103, 104, -1, -1}, {2, 3, 2.5f, 0, 1.5f, 0.5f}},
        {"a Rizir without defence", true, false, {101, -1, -1, -1, 112}, {2, 3, 1, 0, 0, 0}},
        {"a Rizir with little defence", true, false, {102, -1, -1, -1, -1}, {3, 3, 1, 0, 0, 0}},
        {"a Roridu's defence", false, true, {102, -1, 104, -1, -1}, {3, 3, 0, 2.75f, 0, 0}},
        {"a Roridu without defence", false, true, {-1, -1, -1, -1, -1}, {0, 0, 0, 1, 0, 0}},
        {"another unit has no floor", false, false, {-1, 103, -1, -1, -1}, {0, 0, 0, 0, 1.5f, 0.5f}},
        {"unknown items add nothing", true, false, {4242, -1, -1, -1, -1}, {0, 0, 1, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        ItemEquip block = Block(c.equipped);
        float out[6] = {9, 9, 9, 9, 9, 9};
        block.GetEquipCombatStats(c.rizir, c.roridu, out);
        EXPECT_EQ(std::vector<float>(out, out + 6), c.stats) << c.name;
    }
}

TEST_F(RecordsEquipTest, TheSaveBlockHoldsEachSlotsItemAndClassAndReadsBackToTheSameBytes)
{
    ItemEquip block = Block({102, -1, 103, -1, 4242});
    block.outgoing[0] = 101;
    block.marks[2] = 3;
    ObjectSave save;
    ASSERT_TRUE(
        save.Save<ItemEquip>({{1, &block}}, [](qlr::SerializeOutputAdapter& out, ItemEquip* b) { b->Write(out); }));
    const std::vector<unsigned char> first = save.Bytes();

    ItemEquip read;
    read.SetDefinitions(2);
    bool ok = false;
    ASSERT_TRUE(
        save.Load<ItemEquip>({&read}, [&ok](qlr::SerializeInputAdapter& in, ItemEquip* b) { ok = b->Read(in); }));
    EXPECT_TRUE(ok);
    EXPECT_EQ(std::vector<int>(read.equipped, read.equipped + 5), (std::vector<int>{102, -1, 103, -1, 4242}));
    EXPECT_EQ(std::vector<int>(read.itemClass, read.itemClass + 5), (std::vector<int>{1, 0, 0, 0, 0}));
    // Outgoing items and marks are not saved; definitions stay the kind's.
    EXPECT_EQ(std::vector<int>(read.outgoing, read.outgoing + 5), (std::vector<int>{-1, -1, -1, -1, -1}));
    EXPECT_EQ(Marks(read), (std::vector<int>{0, 0, 0, 0, 0}));
    EXPECT_EQ(Definitions(read), (std::vector<int>{31, 32, 33, 34, 35}));
    ObjectSave again;
    ASSERT_TRUE(
        again.Save<ItemEquip>({{1, &read}}, [](qlr::SerializeOutputAdapter& out, ItemEquip* b) { b->Write(out); }));
    EXPECT_EQ(again.Bytes(), first);
}

// A record read from a save takes the slot definitions of the kind it
// reads, whatever it had before.
TEST_F(RecordsEquipTest, ARecordReadFromASaveTakesTheSlotsOfTheKindItReads)
{
    game::EntityBasic saved;
    saved.SetKind(game::EntityBasic::KindRizir);
    saved.GetEquip().equipped[2] = 104;
    saved.GetEquip().itemClass[2] = ItemEquip::ClassifyItem(104);
    MemorySave save;
    ASSERT_TRUE(save.Save([&](qlr::SerializeOutputAdapter& out) { saved.WriteBlock(out); }));

    for (int before : {game::EntityBasic::KindNone, game::EntityBasic::KindRoridu}) {
        game::EntityBasic read;
        read.SetKind(before);
        bool taken = false;
        ASSERT_TRUE(save.Load([&](qlr::SerializeInputAdapter& in) { taken = read.ReadBlock(in, nullptr, nullptr); }));
        ASSERT_TRUE(taken) << before;
        EXPECT_EQ(read.GetKind(), game::EntityBasic::KindRizir) << before;
        EXPECT_EQ(Definitions(read.GetEquip()), (std::vector<int>{31, 32, 33, 34, 35})) << before;
        EXPECT_EQ(read.GetEquip().FindEquipmentSlot(104), 2) << before;
        EXPECT_EQ(std::vector<int>(read.GetEquip().equipped, read.GetEquip().equipped + 5),
                  (std::vector<int>{-1, -1, 104, -1, -1}))
            << before;
    }
}

// The data root's unit mounts: the cannon on the Rizir's main and side
// mounts (the main mount's flag stays), rockets on its side mount, a gun on
// the Roridu's weapon mount and a laser in a soldier's hand.
TEST(RecordsEquipTable, TheDataRootsMountsGiveTheEquipTableItsCounts)
{
    std::ifstream file(std::string(TIDEGAME_DIR) + "/db/dbexport.bin", std::ios::binary);
    const std::vector<char> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    ASSERT_FALSE(bytes.empty());
    DataTemplateStore store("", bytes.data(), bytes.size(), "1.5.0026");
    ASSERT_EQ(store.Result, 0);
    RunTimeTables tables;
    LogCapture log;
    tables.BuildEquipmentTables();
    auto items = [](const std::vector<EquipTableEntry>& set) {
        std::vector<std::pair<int, bool>> ids;
        for (const EquipTableEntry& entry : set)
            ids.emplace_back(entry.item->ID, entry.mainMount);
        return ids;
    };
    using Set = std::vector<std::pair<int, bool>>;
    EXPECT_EQ(items(tables.GetRizirEquipment()), (Set{{1002, true}, {1011, false}}));
    EXPECT_EQ(items(tables.GetRoriduEquipment()), (Set{{1012, true}}));
    EXPECT_EQ(items(tables.GetSoldierEquipment()), (Set{{1013, true}}));
    EXPECT_EQ(log.lines, (std::vector<std::string>{"0 Initializing item equip table: 2 equippable items found for "
                                                   "Rizir, 1 for Roridu and 1 for soldiers."}));
}

// The data root's Rizir and Roridu templates (1 and 2): their mounts with
// the items the equip table finds there, their default styles with what
// they carry, and the slots their records get, which take the equip
// table's items (the soldier's laser fits neither).
TEST(RecordsEquipTable, TheDataRootsRizirAndRoriduHaveMountsStylesAndSlots)
{
    std::ifstream file(std::string(TIDEGAME_DIR) + "/db/dbexport.bin", std::ios::binary);
    const std::vector<char> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    ASSERT_FALSE(bytes.empty());
    DataTemplateStore store("", bytes.data(), bytes.size(), "1.5.0026");
    ASSERT_EQ(store.Result, 0);
    const struct {
        const char* name;
        int templateId;
        int kind;
        std::vector<int> mounts, mountItems;
        int defaultStyle;
        std::vector<int> equipment, slots;
        std::vector<std::pair<int, int>> itemSlots;
    } cases[] = {
        {"Rizir", 2, game::EntityBasic::KindRizir, {4030, 4031}, {1002, 1011}, 2003, {4066, 4067},
         {4060, 4061, 0, 0, 0}, {{1002, 0}, {1011, 1}, {1012, -1}, {1013, -1}}},
        {"Roridu", 1, game::EntityBasic::KindRoridu, {4032}, {1012}, 2002, {4068},
         {4062, 0, 0, 0, 0}, {{1012, 0}, {1002, -1}, {1011, -1}, {1013, -1}}},
    };
    for (const auto& c : cases) {
        const game::EntityTemplateDescriptor* descriptor = game::GetTemplateDescriptor(c.templateId);
        ASSERT_NE(descriptor, nullptr) << c.name;
        ASSERT_NE(descriptor->GetEntityTemplate(), nullptr) << c.name;
        EXPECT_EQ(descriptor->GetMountPointIds(), c.mounts) << c.name;
        EXPECT_EQ(descriptor->GetMountItemIds(), c.mountItems) << c.name;
        ASSERT_NE(descriptor->GetDefaultStyleRow(), nullptr) << c.name;
        EXPECT_EQ(descriptor->GetDefaultStyleRow()->ID, c.defaultStyle) << c.name;
        std::vector<int> equipment;
        for (const CEntityEquipmentTemplate* row : descriptor->GetEquipment())
            equipment.push_back(row->ID);
        EXPECT_EQ(equipment, c.equipment) << c.name;

        game::EntityBasic record;
        record.SetKind(c.kind);
        std::vector<int> slots;
        for (const CItemEquipTemplate* definition : record.GetEquip().definitions)
            slots.push_back(definition ? definition->ID : 0);
        EXPECT_EQ(slots, c.slots) << c.name;
        for (const auto& [item, slot] : c.itemSlots)
            EXPECT_EQ(record.GetEquip().FindEquipmentSlot(item), slot) << c.name << " " << item;
    }
}

} // namespace
