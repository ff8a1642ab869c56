// A Rizir record's equipment changes on its unit entity: immediate,
// deferred and safe equipping with the carrier storage, the commit with
// armour first, conflicts applied, the slots rebuilt from the entity, the
// style's equipment rows in their mount order (ties by row id), and the
// record's equipment natives as the scripts call them.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "ZeveDed/Entities/Interactive/EquipmentRack.h"
#include "ZeveDed/Entities/Records/EntityBasicClass.h"
#include "ZeveDed/Entities/Records/EquipmentStorage.h"
#include "ZeveDed/Entities/Records/RizirBasic.h"
#include "ZeveDed/Entities/Items/Item.h"
#include "interactive_bench.h"
#include "support/log_capture.h"

using namespace interactive_test;

namespace {

using game::ItemEquip;

// A storage that counts items and notes every change in order.
class NotedStorage : public game::EquipmentStorage {
public:
    int GetItemCount(int item) const override
    {
        const auto it = counts.find(item);
        return it == counts.end() ? 0 : it->second;
    }
    int AddItem(int source, int item, int count) override
    {
        counts[item] += count;
        notes.push_back("+" + std::to_string(item) + (source == 5 ? "" : " from " + std::to_string(source)));
        return 0;
    }
    int RemoveItem(int item, int count) override
    {
        const int taken = std::min(count, GetItemCount(item));
        counts[item] -= taken;
        notes.push_back("-" + std::to_string(item));
        return count - taken;
    }
    std::map<int, int> counts;
    std::vector<std::string> notes;
};

class StorageOwner : public FakePlayer {
public:
    StorageOwner() : FakePlayer(40) {}
    game::EquipmentStorage* GetEquipmentStorage() const override { return &storage; }
    mutable NotedStorage storage;
};

// Entity template 2 (the Rizir's) with mount points 70 (guns), 71
// (rockets) and 72 (armour), and slot types 31 (guns), 32 (rockets), 33
// (armour). Items: 501 and 502 guns, 503 rockets (needs limiter 8, which
// gun 501 has), 504 armour of style 22, 505 armour without a style, 506 a
// gun no mount takes, 507 rockets of no slot type, 509 a unit body, 510 a
// dummy gun, 511 a gun excluding limiter 8. Style 23 lists forty rows
// (100 to 139, items 600 to 639), every third on a mount point of sort 1,
// the rest on sort 5.
std::map<std::string, Rows> ChangeTables()
{
    std::map<std::string, Rows> tables = {
        {"Entity", {{2, {{"DefaultStyle", 21}}}}},
        {"EntityStyle", {{21, {{"Entity", 2}}}, {22, {{"Entity", 2}}}, {23, {{"Entity", 2}}}}},
        {"MountPoint",
         {{70, {{"ItemSort", 5}}}, {71, {{"ItemSort", 5}}}, {72, {{"ItemSort", 1}}}, {73, {{"ItemSort", 1}}}}},
        {"EntityMountPoint",
         {{1, {{"Entity", 2}, {"MountPoint", 70}}},
          {2, {{"Entity", 2}, {"MountPoint", 71}}},
          {3, {{"Entity", 2}, {"MountPoint", 72}}}}},
        {"ItemEquip", {{31, {}}, {32, {}}, {33, {}}, {39, {}}}},
        {"EntityItemEquip",
         {{1, {{"Entity", 2}, {"ItemEquip", 31}}},
          {2, {{"Entity", 2}, {"ItemEquip", 32}}},
          {3, {{"Entity", 2}, {"ItemEquip", 33}}}}},
        {"ItemSort", {{1, {}}, {2, {}}, {3106, {}}}},
        {"ItemLimiter", {{8, {}}}},
        {"Equipment", {{61, {{"EntityStyle", 22}}}, {62, {}}}},
        {"Item",
         {{501, {{"Equip", 31}, {"Sort", 2}, {"LimiterDef", 8}}},
          {502, {{"Equip", 31}, {"Sort", 2}}},
          {503, {{"Equip", 32}, {"LimitReq1", 8}}},
          {504, {{"Equip", 33}, {"Sort", 1}, {"Equipment", 61}}},
          {505, {{"Equip", 33}, {"Sort", 1}, {"Equipment", 62}}},
          {506, {{"Equip", 31}}},
          {507, {{"Equip", 39}}},
          {509, {{"Equip", 31}, {"Sort", 3106}}},
          {510, {{"Equip", 31}, {"IsDummy", 1.0f}}},
          {511, {{"Equip", 31}, {"LimitEx1", 8}}}}},
        {"ItemMountPoint",
         {{1, {{"Item", 501}, {"MountPoint", 70}}},
          {2, {{"Item", 502}, {"MountPoint", 70}}},
          {3, {{"Item", 503}, {"MountPoint", 71}}},
          {4, {{"Item", 504}, {"MountPoint", 72}}},
          {5, {{"Item", 505}, {"MountPoint", 72}}},
          {6, {{"Item", 507}, {"MountPoint", 71}}},
          {7, {{"Item", 509}, {"MountPoint", 70}}},
          {8, {{"Item", 510}, {"MountPoint", 70}}},
          {9, {{"Item", 511}, {"MountPoint", 70}}}}},
    };
    for (int i = 0; i < 40; ++i) {
        tables["Item"][600 + i] = {};
        tables["EntityEquipment"][100 + i] = {{"EntityStyle", 23},
                                              {"MountPoint", i % 3 == 0 ? 73.0f : 71.0f},
                                              {"Item", float(600 + i)}};
    }
    return tables;
}

class RecordsEquipChangesTest : public InteractiveTest {
protected:
    std::string Script() const override
    {
        return "float s0;\nfloat s1;\nfloat s2;\nfloat s3;\nfloat s4;\nfloat s5;\n"
               "void Stats(EntityBasic r)\n{\n    float a, b, c, d, e, f;\n"
               "    r.GetEquipCombatStats(a, b, c, d, e, f);\n    s0 = a;\n    s1 = b;\n    s2 = c;\n"
               "    s3 = d;\n    s4 = e;\n    s5 = f;\n}\n"
               "void Equip(EntityBasic r, int item)\n{\n    r.SetEquipment(item);\n}\n"
               "void Force(EntityBasic r, int item)\n{\n    r.SetEquipmentForce(item);\n}\n"
               "void Safe(EntityBasic r, int item)\n{\n    r.SafeSetEquipment(item);\n}\n"
               "void SafeClear(EntityBasic r)\n{\n    r.SafeClearEquipment();\n}\n"
               "void SafeCommit(EntityBasic r)\n{\n    r.SafeCommitEquipment();\n}\n"
               "void ClearAll(EntityBasic r, int item)\n{\n    r.ClearAllEquipment();\n    r.ClearAllEquipment();\n"
               "    r.SetEquipment(item);\n}\n";
    }
    void SetUp() override
    {
        InteractiveTest::SetUp();
        Store(ChangeTables());
        unit = Make(2);
        record.BindPlayer(&owner);
        record.SetKind(game::EntityBasic::KindRizir);
        record.Adopt(unit.get());
        for (int item : {501, 502, 503, 504, 505, 506, 507, 509, 510, 511})
            owner.storage.counts[item] = 2;
    }
    void TearDown() override
    {
        unit->SetOwner(nullptr);
        record.Unbind();
        unit.reset();
        InteractiveTest::TearDown();
    }
    bool CallWith(const char* function, int item = -1)
    {
        game::EntityBasicClass::Hand(&record);
        if (item == -1)
            return context->CallFunction(function, static_cast<qlr::Instance*>(&record)) != nullptr;
        return context->CallFunction(function, static_cast<qlr::Instance*>(&record), item) != nullptr;
    }
    // The items the entity carries, in rack order.
    std::vector<int> Mounted() const
    {
        std::vector<int> ids;
        if (const game::EquipmentRack* rack = unit->GetRack())
            for (const game::Item* item : rack->GetItems())
                ids.push_back(item->GetTemplateId());
        return ids;
    }
    std::vector<int> Equipped() const
    {
        const ItemEquip& block = record.GetEquip();
        return {block.equipped, block.equipped + ItemEquip::SlotCount};
    }
    std::vector<int> Outgoing() const
    {
        const ItemEquip& block = record.GetEquip();
        return {block.outgoing, block.outgoing + ItemEquip::SlotCount};
    }
    std::vector<std::string> TakeNotes()
    {
        std::vector<std::string> notes = std::move(owner.storage.notes);
        owner.storage.notes.clear();
        return notes;
    }
    ItemEquip& Block() { return record.GetEquip(); }

    StorageOwner owner;
    game::RizirBasic record;
    std::unique_ptr<BenchInteractive> unit;
};

TEST_F(RecordsEquipChangesTest, EquippingAtOnceTakesFromStorageMountsAndReplacesTheSlotsItem)
{
    EXPECT_EQ(Block().SetEquipmentNow(record, 501, false, true), 2);
    EXPECT_EQ(Equipped(), (std::vector<int>{501, -1, -1, -1, -1}));
    EXPECT_EQ(Mounted(), (std::vector<int>{501}));
    EXPECT_EQ(TakeNotes(), (std::vector<std::string>{"-501"}));

    // The slot's old item goes back to storage and off the unit first.
    EXPECT_EQ(Block().SetEquipmentNow(record, 502, false, true), 2);
    EXPECT_EQ(Equipped(), (std::vector<int>{502, -1, -1, -1, -1}));
    EXPECT_EQ(Mounted(), (std::vector<int>{502}));
    EXPECT_EQ(TakeNotes(), (std::vector<std::string>{"+501", "-502"}));
    EXPECT_EQ(owner.storage.counts[501], 2u);

    // Equipping and mounting puts the item on the unit once.
    Block().EquipAndMount(record, 503);
    EXPECT_EQ(Equipped(), (std::vector<int>{502, 503, -1, -1, -1}));
    EXPECT_EQ(Mounted(), (std::vector<int>{502, 503}));
    EXPECT_EQ(TakeNotes(), (std::vector<std::string>{"-503"}));
    Block().Unequip(record, 1, false);
    TakeNotes();

    // Without a commit the slot only records the item.
    EXPECT_EQ(Block().SetEquipmentNow(record, 503, false, false), 0);
    EXPECT_EQ(Equipped(), (std::vector<int>{502, 503, -1, -1, -1}));
    EXPECT_EQ(Mounted(), (std::vector<int>{502}));
    EXPECT_TRUE(TakeNotes().empty());
}

TEST_F(RecordsEquipChangesTest, RefusedItemsChangeNothing)
{
    struct Case {
        const char* name;
        int item;
        int result;
        std::size_t messages;
    } cases[] = {
        {"no mount takes it", 506, 0, 0},
        {"no slot of its type", 507, -1, 1},
        {"a unit body", 509, 0, 0},
        {"no such item", 4242, 0, 0},
    };
    for (const Case& c : cases) {
        LogCapture log;
        EXPECT_EQ(Block().SetEquipmentNow(record, c.item, false, true), c.result) << c.name;
        EXPECT_EQ(log.lines.size(), c.messages) << c.name;
        EXPECT_EQ(Equipped(), (std::vector<int>{-1, -1, -1, -1, -1})) << c.name;
        EXPECT_TRUE(Mounted().empty()) << c.name;
        EXPECT_TRUE(TakeNotes().empty()) << c.name;
    }
    // A record without an entity changes nothing either.
    unit->SetOwner(nullptr);
    record.Unbind();
    EXPECT_EQ(Block().SetEquipmentNow(record, 501, false, true), 0);
    Block().SafeSetEquipment(record, 501);
    Block().CommitEquipment(record, false);
    EXPECT_EQ(Equipped(), (std::vector<int>{-1, -1, -1, -1, -1}));
    EXPECT_TRUE(TakeNotes().empty());
}

TEST_F(RecordsEquipChangesTest, TheScriptsChangesRunAsDeferredCallsOrAtOnce)
{
    ASSERT_TRUE(CallWith("Equip", 501)) << LogText();
    EXPECT_TRUE(Mounted().empty()) << "posted, not run";
    EXPECT_EQ(game.deferred.GetCallCount(), 1u);
    game.deferred.Execute();
    EXPECT_EQ(Mounted(), (std::vector<int>{501}));

    ASSERT_TRUE(CallWith("Force", 503)) << LogText();
    EXPECT_EQ(Mounted(), (std::vector<int>{501, 503}));
    EXPECT_EQ(game.deferred.GetCallCount(), 0u);

    // Clearing all is one call per record until the queue runs; a change
    // posted after it still runs, after it.
    ASSERT_TRUE(CallWith("ClearAll", 502)) << LogText();
    EXPECT_EQ(game.deferred.GetCallCount(), 2u);
    game.deferred.Execute();
    EXPECT_EQ(Mounted(), (std::vector<int>{502}));
    EXPECT_EQ(Equipped(), (std::vector<int>{502, -1, -1, -1, -1}));
    EXPECT_EQ(TakeNotes(), (std::vector<std::string>{"-501", "-503", "+501", "+503", "-502"}));

    // A call posted for a record that went does nothing.
    {
        game::RizirBasic gone;
        gone.BindPlayer(&owner);
        gone.SetKind(game::EntityBasic::KindRizir);
        gone.GetEquip().PostSetEquipment(gone, 501);
    }
    game.deferred.Execute();
    EXPECT_TRUE(TakeNotes().empty());
}

TEST_F(RecordsEquipChangesTest, SafeChangesWaitForTheCommitWhichMountsArmourFirst)
{
    Block().SetEquipmentNow(record, 501, false, true);
    TakeNotes();
    ASSERT_TRUE(CallWith("Safe", 502)) << LogText();
    ASSERT_TRUE(CallWith("Safe", 503)) << LogText();
    ASSERT_TRUE(CallWith("Safe", 504)) << LogText();
    EXPECT_EQ(Equipped(), (std::vector<int>{502, 503, 504, -1, -1}));
    EXPECT_EQ(Outgoing(), (std::vector<int>{501, -1, -1, -1, -1}));
    EXPECT_EQ(Mounted(), (std::vector<int>{501})) << "the unit is not touched yet";
    EXPECT_EQ(TakeNotes(), (std::vector<std::string>{"-502", "-503", "-504"}));

    ASSERT_TRUE(CallWith("SafeCommit")) << LogText();
    EXPECT_TRUE(record.GetFlags() & game::EntityBasic::CommitPending);
    EXPECT_EQ(Block().ForgetItem(record, 503), -1) << "refused while the commit is pending";
    game.deferred.Execute();
    EXPECT_FALSE(record.GetFlags() & game::EntityBasic::CommitPending);
    EXPECT_EQ(TakeNotes(), (std::vector<std::string>{"+501"}));
    EXPECT_EQ(Outgoing(), (std::vector<int>{-1, -1, -1, -1, -1}));
    // Armour first: its style is the record's before the others mount.
    EXPECT_EQ(record.GetStyleId(), 22);
    EXPECT_EQ(Mounted(), (std::vector<int>{504, 502, 503}));

    // Taking the armour off puts the template's default style back.
    Block().Unequip(record, 2, false);
    EXPECT_EQ(record.GetStyleId(), 21);
    EXPECT_EQ(Mounted(), (std::vector<int>{503, 502}));

    // Once committed, an item can be forgotten: its slot empties, the unit
    // and the storage keep theirs.
    TakeNotes();
    EXPECT_EQ(Block().ForgetItem(record, 503), 1);
    EXPECT_EQ(Equipped(), (std::vector<int>{502, -1, -1, -1, -1}));
    EXPECT_EQ(Mounted(), (std::vector<int>{503, 502}));
    EXPECT_TRUE(TakeNotes().empty());
}

TEST_F(RecordsEquipChangesTest, ArmourWithoutAStyleIsMountedWithAMessage)
{
    record.SetStyleId(21);
    LogCapture log;
    Block().SetEquipmentNow(record, 505, false, true);
    EXPECT_EQ(log.lines,
              (std::vector<std::string>{"3 !!! Trying to set armor \"row\" with no defined EntityStyle!"}));
    EXPECT_EQ(Mounted(), (std::vector<int>{505}));
    EXPECT_EQ(record.GetStyleId(), 21) << "no style: the template's default";
}

TEST_F(RecordsEquipChangesTest, ASafeClearAndCommitMountsTheSameItemsAgainWithoutCopyingThem)
{
    Block().SetEquipmentNow(record, 501, false, true);
    Block().SetEquipmentNow(record, 503, false, true);
    TakeNotes();
    ASSERT_TRUE(CallWith("SafeClear")) << LogText();
    EXPECT_EQ(Outgoing(), (std::vector<int>{501, 503, -1, -1, -1}));
    EXPECT_EQ(Equipped(), (std::vector<int>{501, 503, -1, -1, -1}));
    Block().CommitEquipment(record, false);
    // Each item went back to storage and off the unit, was mounted again
    // from its slot and taken from the storage again.
    EXPECT_EQ(TakeNotes(), (std::vector<std::string>{"+501", "+503", "-501", "-503"}));
    EXPECT_EQ(Mounted(), (std::vector<int>{501, 503}));
    EXPECT_EQ(owner.storage.counts[501], 1u);
    EXPECT_EQ(owner.storage.counts[503], 1u);
}

TEST_F(RecordsEquipChangesTest, ASecondSafeChangeOfASlotReturnsTheItemTheFirstOneTook)
{
    Block().SetEquipmentNow(record, 501, false, true);
    TakeNotes();
    Block().SafeSetEquipment(record, 502);
    Block().SafeSetEquipment(record, 511);
    EXPECT_EQ(Outgoing(), (std::vector<int>{501, -1, -1, -1, -1})) << "the item still on the unit";
    EXPECT_EQ(TakeNotes(), (std::vector<std::string>{"-502", "+502", "-511"}));
    Block().CommitEquipment(record, false);
    EXPECT_EQ(Mounted(), (std::vector<int>{511}));
    EXPECT_EQ(TakeNotes(), (std::vector<std::string>{"+501"}));
    for (int item : {501, 502})
        EXPECT_EQ(owner.storage.counts[item], 2u) << item;
    EXPECT_EQ(owner.storage.counts[511], 1u);
}

TEST_F(RecordsEquipChangesTest, UnequippingASafelyChangedSlotTakesOffBothItsItems)
{
    Block().SetEquipmentNow(record, 501, false, true);
    Block().SafeSetEquipment(record, 502);
    TakeNotes();
    Block().UnequipAll(record, false);
    EXPECT_EQ(TakeNotes(), (std::vector<std::string>{"+501", "+502"}));
    EXPECT_TRUE(Mounted().empty());
    EXPECT_EQ(Equipped(), (std::vector<int>{-1, -1, -1, -1, -1}));
    EXPECT_EQ(Outgoing(), (std::vector<int>{-1, -1, -1, -1, -1}));
    for (int item : {501, 502})
        EXPECT_EQ(owner.storage.counts[item], 2u) << item;
}

TEST_F(RecordsEquipChangesTest, ConflictsAreAppliedWhenEquippingAndUnequipping)
{
    Block().SetEquipmentNow(record, 501, false, true);
    Block().SetEquipmentNow(record, 503, false, true);
    TakeNotes();
    // 511 excludes the limiter of 501, which it replaces anyway.
    Block().EquipWithConflicts(record, 511, false);
    EXPECT_EQ(Equipped(), (std::vector<int>{511, 503, -1, -1, -1}));
    EXPECT_EQ(Mounted(), (std::vector<int>{503, 511}));
    EXPECT_EQ(std::vector<int>(Block().marks, Block().marks + 5), (std::vector<int>{0, 0, 0, 0, 0}));

    // Rockets need limiter 8: without it they are refused and marked.
    Block().UnequipAll(record, false);
    Block().EquipWithConflicts(record, 503, false);
    EXPECT_EQ(Equipped(), (std::vector<int>{-1, -1, -1, -1, -1}));
    EXPECT_EQ(Block().marks[1], ItemEquip::MarkNeeds);

    // Taking off the gun takes off the rockets that need it.
    Block().ClearMarks();
    Block().SetEquipmentNow(record, 501, false, true);
    Block().SetEquipmentNow(record, 503, false, true);
    Block().SetEquipmentNow(record, 504, false, true);
    Block().UnequipWithDependents(record, 0, false);
    EXPECT_EQ(Equipped(), (std::vector<int>{-1, -1, 504, -1, -1}));
    EXPECT_EQ(Mounted(), (std::vector<int>{504}));
}

TEST_F(RecordsEquipChangesTest, RebuildingTakesTheEntitysRealPartsAndBodyIntoTheSlots)
{
    // The rack's items, an item attached among the entity's other parts
    // (beside a part that is no item) and the armour it wears; dummies of
    // the rack and of the parts are left out.
    unit->AddEquipmentByTemplate(502, true);
    game::GearAncestor* rackDummy = MakeItem(510);
    ASSERT_NE(rackDummy, nullptr);
    unit->GetRack()->RackAdd(-1, rackDummy, false, true);
    // The parts are the scripts' entities, which the entity deletes when it
    // lets go of them.
    game::GearAncestor* rockets = MakeItem(503);
    game::GearAncestor* dummy = MakeItem(510);
    qlr::BaseWorld::MakeCurrent(nullptr);
    auto* plain = New<game::GameEntity>("GameEntity");
    world->SetCurrent();
    ASSERT_NE(rockets, nullptr);
    ASSERT_NE(dummy, nullptr);
    ASSERT_NE(plain, nullptr);
    ASSERT_TRUE(unit->AddPart(rockets, 0));
    ASSERT_TRUE(unit->AddPart(plain, 1));
    ASSERT_TRUE(unit->AddPart(dummy, 2));
    unit->SetArmour(504);
    Block().outgoing[3] = 501;
    const int style = record.GetStyleId();
    Block().RebuildFromEntity(record);
    EXPECT_EQ(Equipped(), (std::vector<int>{502, 503, 504, -1, -1}));
    EXPECT_EQ(std::vector<int>(Block().itemClass, Block().itemClass + 5), (std::vector<int>{2, 0, 1, 0, 0}));
    EXPECT_EQ(Outgoing(), (std::vector<int>{-1, -1, -1, 501, -1})) << "only recorded";
    EXPECT_EQ(Mounted(), (std::vector<int>{502, 510})) << "the entity is not changed";
    EXPECT_TRUE(TakeNotes().empty()) << "recorded, not taken from storage";
    EXPECT_EQ(record.GetStyleId(), style) << "an armour recorded is not committed";

    // A dummy body is left out too; without a body only the parts count.
    Block().ForgetSlots();
    unit->SetArmour(510);
    Block().RebuildFromEntity(record);
    EXPECT_EQ(Equipped(), (std::vector<int>{502, 503, -1, -1, -1}));
    unit->SetArmour(0);
    Block().ForgetSlots();
    Block().RebuildFromEntity(record);
    EXPECT_EQ(Equipped(), (std::vector<int>{502, 503, -1, -1, -1}));
    unit->DetachParts(2);

    // Without an entity the slots are forgotten; classes and definitions
    // stay.
    Block().outgoing[4] = 501;
    Block().marks[1] = ItemEquip::MarkReplaces;
    unit->SetOwner(nullptr);
    record.Unbind();
    Block().RebuildFromEntity(record);
    EXPECT_EQ(Equipped(), (std::vector<int>{-1, -1, -1, -1, -1}));
    EXPECT_EQ(Outgoing(), (std::vector<int>{-1, -1, -1, -1, -1}));
    EXPECT_EQ(std::vector<int>(Block().itemClass, Block().itemClass + 5), (std::vector<int>{2, 0, 1, 0, 0}));
    EXPECT_EQ(Block().FindEquipmentSlot(503), 1);
    EXPECT_EQ(std::vector<int>(Block().marks, Block().marks + 5), (std::vector<int>{0, 0, 0, 0, 0}));
}

TEST_F(RecordsEquipChangesTest, AStylesRowsAreUsedInMountOrderAndRowsOfOneSortByRowId)
{
    // Storage holds one of every row's item: with mount and storage set,
    // each row takes its item in the order of the rows.
    for (int i = 0; i < 40; ++i)
        owner.storage.counts[600 + i] = 1;
    EXPECT_FALSE(Block().ApplyStyleEquipment(record, 23, true, true));
    std::vector<std::string> expected;
    for (int i = 0; i < 40; i += 3)
        expected.push_back("-" + std::to_string(600 + i));
    for (int i = 0; i < 40; ++i)
        if (i % 3 != 0)
            expected.push_back("-" + std::to_string(600 + i));
    EXPECT_EQ(TakeNotes(), expected);

    // Without storage the rows are only counted; a style without rows
    // answers true either way.
    EXPECT_FALSE(Block().ApplyStyleEquipment(record, 23, false, true));
    EXPECT_TRUE(Block().ApplyStyleEquipment(record, 23, false, false));
    EXPECT_TRUE(Block().ApplyStyleEquipment(record, 22, true, true));
    EXPECT_TRUE(TakeNotes().empty());
}

TEST_F(RecordsEquipChangesTest, TheScriptsReadTheCombatSummaryWithTheDefenceFloor)
{
    ASSERT_TRUE(CallWith("Stats")) << LogText();
    std::vector<float> values;
    for (const char* name : {"s0", "s1", "s2", "s3", "s4", "s5"})
        values.push_back(FloatOf(name));
    EXPECT_EQ(values, (std::vector<float>{0, 0, 1, 0, 0, 0}));
}

} // namespace
