// The memory of the islands that are not loaded, over a world the test
// describes: what leaving an island records, how the records recover while
// the island is away, what entering it again brings back, the command
// centre ordered for an unloaded island, the scripts' values, and the
// saved form.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "ZeveDed/Entities/IslandMemory.h"
#include "ZeveDed/Entities/IslandMemoryWorld.h"
#include "support/log_capture.h"
#include "support/memory_save.h"

using game::IslandMemory;
using game::MemoryEntityView;
using game::RememberedEntity;

namespace {

// The memory holds entities only to hand them back to its world: a test
// entity is a token the fake world knows.
struct Thing {
    char token = 0;
    std::uint32_t id = 0; // the identifier of its view
    game::GameEntity* Entity() { return reinterpret_cast<game::GameEntity*>(this); }
    static std::uint32_t IdOf(const game::GameEntity* entity) { return reinterpret_cast<const Thing*>(entity)->id; }
};

// The islands, entities and scripts as the test sets them; what the memory
// did to them is noted.
class World : public game::IslandMemoryWorld {
public:
    IslandMemory* memory = nullptr;
    int current = 0;
    std::map<int, float> rates;
    std::map<int, float> parameters;
    float centreMinutes = 0.0f;
    float forceMultiplier = 1.0f;
    std::vector<ForceGroup> groups;
    std::vector<AIObject> objects;
    std::map<game::GameEntity*, MemoryEntityView> views;
    std::map<std::uint32_t, game::GameEntity*> byId;
    game::GameEntity* centre = nullptr;
    std::vector<std::string> notes;
    std::map<game::GameEntity*, float> restored;
    std::vector<RememberedEntity> restoredRecords;
    // What the scripts do in their custom-data calls.
    std::function<void()> onSave, onLoad, onRestore;

    int GetCurrentIsland() override { return current; }
    float GetRepairRateMultiplier(int island) override { return rates.count(island) ? rates[island] : 1.0f; }
    float GetGameParameter(int row) override { return parameters[row]; }
    bool GetCommandCenterBuildMinutes(float& minutes) override
    {
        minutes = centreMinutes;
        return centreMinutes > 0.0f;
    }
    float GetGlobalForceMultiplier() override { return forceMultiplier; }
    std::vector<ForceGroup> GetForceGroups() override { return groups; }
    std::vector<AIObject> GetAIObjects() override { return objects; }
    bool DescribeEntity(game::GameEntity* entity, MemoryEntityView& view) override
    {
        const auto it = views.find(entity);
        if (it == views.end())
            return false;
        view = it->second;
        return true;
    }
    game::GameEntity* FindEntity(std::uint32_t id) override { return byId.count(id) ? byId[id] : nullptr; }
    game::GameEntity* GetCommandCenter() override { return centre; }
    void DeactivateUnit(game::GameEntity* unit) override { deactivated.push_back(Thing::IdOf(unit)); }
    std::vector<std::uint32_t> deactivated; // their identifiers
    void RestoreEntity(game::GameEntity* entity, const RememberedEntity& record, float fraction) override
    {
        restored[entity] = fraction;
        restoredRecords.push_back(record);
        if (onRestore)
            onRestore();
        notes.push_back("restore " + std::to_string(record.entity) + (record.destroyed ? " destroyed" : ""));
    }
    void RebuildBuilding(int island, const RememberedEntity& record) override
    {
        notes.push_back("rebuild " + std::to_string(island) + " type " + std::to_string(record.buildingType) +
                        " owner " + std::to_string(record.owner) + (record.destroyed ? " destroyed" : ""));
    }
    std::vector<RememberedEntity> rebuilt;
    std::vector<RememberedEntity> TakeRebuiltBuildings() override
    {
        std::vector<RememberedEntity> taken;
        taken.swap(rebuilt);
        return taken;
    }
    void ApplyNamedRecovery(const std::string& name, float first, float second) override
    {
        char text[96];
        std::snprintf(text, sizeof text, "recover %s %.2f %.2f", name.c_str(), first, second);
        notes.push_back(text);
    }
    void RunCustomData(const char* method) override
    {
        notes.push_back(method);
        const auto& call = std::string(method) == "SaveCustomData" ? onSave : onLoad;
        if (call)
            call();
    }

    // An entity of the loaded world with the identifier.
    game::GameEntity* Add(std::vector<std::unique_ptr<Thing>>& things, const MemoryEntityView& view)
    {
        things.push_back(std::make_unique<Thing>());
        things.back()->id = view.id;
        views[things.back()->Entity()] = view;
        byId[view.id] = things.back()->Entity();
        return things.back()->Entity();
    }
};

MemoryEntityView Building(std::uint32_t id, float health, float minutes)
{
    MemoryEntityView view;
    view.id = id;
    view.health = health;
    view.repairMinutes = minutes;
    view.buildingType = 4;
    view.templateId = 40;
    view.owner = 2;
    view.regenerating = true;
    return view;
}

struct IslandMemoryTest : ::testing::Test {
    IslandMemory memory;
    World world;
    std::vector<std::unique_ptr<Thing>> things;

    void SetUp() override
    {
        world.memory = &memory;
        memory.SetWorld(&world);
    }
    // Away from island 0 on island 1 for the seconds, in one-second frames.
    void Away(float seconds)
    {
        world.current = 1;
        for (int i = 0; i < static_cast<int>(seconds); ++i)
            memory.Recover(1.0f);
        world.current = 0;
    }
};

} // namespace

TEST_F(IslandMemoryTest, AGroupIsRememberedOnlyBelowItsShare)
{
    // Strength 20 (10 times the campaign's 1.96, rounded) against what its
    // members add up to: 19 is not below 0.95 of it, 18 is.
    struct Case {
        float defense;
        int attack;
        bool recorded;
    } const cases[] = {{9.0f, 10, false}, {8.0f, 10, true}, {0.0f, 0, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.defense + c.attack);
        memory.Clear();
        world.views.clear();
        world.forceMultiplier = 1.96f;
        world.groups.clear();
        world.objects.clear();
        MemoryEntityView member;
        member.defense = c.defense;
        member.attackPower = c.attack;
        member.health = 0.5f;
        game::GameEntity* a = world.Add(things, member);
        world.groups.push_back({"Harbour", 10.0f, {a}});
        // A damaged member of a counted group is not remembered again as an
        // entity.
        world.objects.push_back({1, a});
        memory.RecordOnLeave();
        const game::IslandMemoryRecord* record = memory.FindRecord(0);
        ASSERT_NE(record, nullptr);
        EXPECT_TRUE(record->entities.empty());
        ASSERT_EQ(record->groups.size(), c.recorded ? 1u : 0u);
        if (c.recorded) {
            EXPECT_EQ(record->groups[0].expected, 20.0f);
            EXPECT_FLOAT_EQ(memory.GetGroupStrength("Harbour"), (c.defense + c.attack) / 20.0f);
        }
        EXPECT_EQ(memory.GetGroupStrength("Elsewhere"), 1.0f);
    }
    // A group expected to have nothing is never depleted.
    memory.Clear();
    world.groups = {{"Empty", 0.0f, {}}};
    memory.RecordOnLeave();
    EXPECT_TRUE(memory.FindRecord(0)->groups.empty());
}

TEST_F(IslandMemoryTest, GroupsRecoverAwayAtTheParameterRateAndGo)
{
    world.parameters[IslandMemory::kGroupRecoveryRow] = 0.5f;
    world.rates[0] = 2.0f;
    world.groups = {{"Hill", 20.0f, {}}};
    memory.RecordOnLeave();
    ASSERT_EQ(memory.FindRecord(0)->groups.size(), 1u);
    // The current island's record does not recover.
    memory.Recover(5.0f);
    EXPECT_EQ(memory.FindRecord(0)->groups[0].current, 0.0f);
    Away(19);
    ASSERT_NE(memory.FindRecord(0), nullptr);
    EXPECT_FLOAT_EQ(memory.GetGroupStrength("Hill"), 19.0f / 20.0f);
    Away(1);
    EXPECT_EQ(memory.FindRecord(0), nullptr) << "recovered groups go, and the empty record with them";
}

TEST_F(IslandMemoryTest, ADamagedBuildingComesBackAtItsRecoveredHealth)
{
    game::GameEntity* building = world.Add(things, Building(31, 0.4f, 10.0f));
    MemoryEntityView full = Building(32, 1.0f, 10.0f);
    MemoryEntityView carrier = Building(33, 0.2f, 0.0f);
    carrier.carrier = true;
    MemoryEntityView strategic = Building(34, 0.2f, 0.0f);
    world.objects = {{1, building}, {1, world.Add(things, full)}, {1, world.Add(things, carrier)},
                     {7, world.Add(things, strategic)}};
    memory.RecordOnLeave();
    const game::IslandMemoryRecord* record = memory.FindRecord(0);
    ASSERT_NE(record, nullptr);
    ASSERT_EQ(record->entities.size(), 1u) << "whole entities, the carrier and type 7 are left out";
    EXPECT_EQ(record->entities[0].entity, 31u);
    EXPECT_FLOAT_EQ(record->entities[0].remaining, 360.0f);
    EXPECT_EQ(record->entities[0].buildingType, 4);
    EXPECT_EQ(record->entities[0].templateId, 40);
    EXPECT_EQ(record->entities[0].owner, 2);
    EXPECT_EQ(world.notes, std::vector<std::string>{"SaveCustomData"});

    Away(180);
    memory.RestoreOnEnter();
    EXPECT_NEAR(world.restored[building], 0.7f, 1e-5f);
    EXPECT_TRUE(memory.FindRecord(0)->entities.empty());

    // At the full repair time away the record is gone before the return.
    memory.Clear();
    world.restored.clear();
    memory.RecordOnLeave();
    Away(360);
    EXPECT_EQ(memory.FindRecord(0), nullptr);
    memory.RestoreOnEnter();
    EXPECT_TRUE(world.restored.empty());
}

TEST_F(IslandMemoryTest, DestroyedUnitsStayDownAndDestroyedBuildingsAreRebuilt)
{
    MemoryEntityView unitView;
    unitView.id = 50;
    unitView.health = 0.0f;
    unitView.destroyed = true;
    unitView.unit = true;
    unitView.regenerating = true;
    unitView.repairMinutes = 1.0f;
    game::GameEntity* unit = world.Add(things, unitView);
    MemoryEntityView ruin = Building(51, 0.0f, 2.0f);
    ruin.destroyed = true;
    game::GameEntity* building = world.Add(things, ruin);
    world.objects = {{1, unit}, {1, building}};
    memory.RecordOnLeave();
    ASSERT_EQ(memory.FindRecord(0)->entities.size(), 2u);

    // Returning early: the unit is deactivated and stays remembered, the
    // building takes its destroyed state.
    Away(10);
    memory.RestoreOnEnter();
    EXPECT_EQ(world.deactivated, std::vector<std::uint32_t>{50u}) << "the unit";
    EXPECT_EQ(world.restored.count(unit), 0u);
    EXPECT_EQ(world.notes.back(), "LoadCustomData");
    EXPECT_NE(std::find(world.notes.begin(), world.notes.end(), "restore 51 destroyed"), world.notes.end());
    ASSERT_EQ(memory.FindRecord(0)->entities.size(), 1u);

    // The ruin remembered again runs out while away: the island builds it
    // once, as a standing building of its owner.
    world.notes.clear();
    memory.RememberEntity(building);
    Away(120);
    Away(10);
    int rebuilds = 0;
    for (const std::string& note : world.notes)
        rebuilds += note.rfind("rebuild", 0) == 0;
    EXPECT_EQ(rebuilds, 1);
    EXPECT_NE(std::find(world.notes.begin(), world.notes.end(), "rebuild 0 type 4 owner 2"), world.notes.end());
    // The unit's time ran out as well: it is not held down any more.
    EXPECT_EQ(memory.FindRecord(0), nullptr);
}

TEST_F(IslandMemoryTest, BuildingsTheIslandBuiltAgainStandWholeOnTheReturn)
{
    MemoryEntityView ruinView = Building(51, 0.0f, 2.0f);
    ruinView.destroyed = true;
    ruinView.regenerating = false;
    game::GameEntity* ruin = world.Add(things, ruinView);
    Thing centre;
    MemoryEntityView centreView = Building(0xFFFFFFFFu, 0.0f, 2.0f);
    centreView.buildingType = 1;
    world.views[centre.Entity()] = centreView;
    world.centre = centre.Entity();
    RememberedEntity factory;
    factory.entity = 51;
    factory.buildingType = 4;
    factory.templateId = 41;
    factory.owner = 3;
    factory.regenerating = true;
    RememberedEntity command;
    command.buildingType = 1;
    command.owner = 2;
    command.templateId = 7;
    RememberedEntity gone = factory;
    gone.entity = 99;
    world.rebuilt = {factory, command, gone};

    // Away, nothing is taken.
    world.current = -1;
    memory.RestoreOnEnter();
    EXPECT_EQ(world.rebuilt.size(), 3u);
    // On the return they stand whole for their builders, with their
    // templates, even where the memory holds nothing else of the island; a
    // building the world does not hold is forgotten.
    world.current = 0;
    memory.RestoreOnEnter();
    EXPECT_TRUE(world.rebuilt.empty());
    ASSERT_EQ(world.restoredRecords.size(), 2u);
    EXPECT_EQ(world.restored[ruin], 1.0f);
    EXPECT_EQ(world.restored[centre.Entity()], 1.0f);
    const RememberedEntity& back = world.restoredRecords[0];
    EXPECT_EQ(back.entity, 51u);
    EXPECT_EQ(back.templateId, 41);
    EXPECT_EQ(back.owner, 3);
    EXPECT_FALSE(back.destroyed);
    EXPECT_FALSE(back.regenerating) << "the entity's own answer";
    EXPECT_EQ(world.restoredRecords[1].owner, 2);
    EXPECT_EQ(memory.GetRecordCount(), 0u);
}

TEST_F(IslandMemoryTest, ScriptValuesComeBackInOrderOnce)
{
    world.onSave = [this]() {
        memory.SaveInt(0, 5);
        memory.SaveFloat(0, 2.5f);
        memory.SaveInt(0, 7);
    };
    std::vector<float> read;
    world.onLoad = [this, &read]() {
        read.push_back(static_cast<float>(memory.LoadInt(0)));
        read.push_back(memory.LoadFloat(0));
        read.push_back(static_cast<float>(memory.LoadInt(0)));
        read.push_back(static_cast<float>(memory.LoadInt(0)));
        read.push_back(memory.LoadFloat(0));
    };
    memory.RecordOnLeave();
    EXPECT_EQ(memory.GetValueCount(0), 3u);
    LogCapture log;
    memory.RestoreOnEnter();
    EXPECT_EQ(read, (std::vector<float>{5.0f, 2.5f, 7.0f, 0.0f, 0.0f}));
    EXPECT_EQ(log.lines.size(), 1u) << "reads past the values are logged once";
    // A second return without a leave finds none.
    read.clear();
    memory.RestoreOnEnter();
    EXPECT_EQ(read, (std::vector<float>{0.0f, 0.0f, 0.0f, 0.0f, 0.0f}));
    // Without a record of the island there is nothing to read.
    EXPECT_EQ(memory.LoadInt(9), 0);
    EXPECT_EQ(memory.LoadFloat(9), 0.0f);
}

TEST_F(IslandMemoryTest, ACommandCentreOrderedTwiceIsBuiltOnce)
{
    // Without a command-centre template nothing is ordered.
    memory.StartCommandCenterBuild(3, 1, 77);
    EXPECT_EQ(memory.FindCommandCenterBuild(3), nullptr);

    world.centreMinutes = 2.0f;
    memory.StartCommandCenterBuild(3, 1, 77);
    Away(60);
    const RememberedEntity* build = memory.FindCommandCenterBuild(3);
    ASSERT_NE(build, nullptr);
    EXPECT_FLOAT_EQ(memory.GetBuildProgress(*build), 0.5f);
    // Again, by another player: the time starts over, the owner changes.
    memory.StartCommandCenterBuild(3, 2, 77);
    build = memory.FindCommandCenterBuild(3);
    ASSERT_NE(build, nullptr);
    EXPECT_EQ(build->owner, 2);
    EXPECT_EQ(build->remaining, 120.0f);
    EXPECT_EQ(memory.FindRecord(3)->entities.size(), 1u);
    // The island being built is not searched while it is the current one.
    world.current = 3;
    EXPECT_EQ(memory.FindCommandCenterBuild(3), nullptr);
    world.current = 0;
    Away(120);
    EXPECT_EQ(world.notes, std::vector<std::string>{"rebuild 3 type 1 owner 2"});
    EXPECT_EQ(memory.FindCommandCenterBuild(3), nullptr);

    // A command centre still to be built on the island entered is the
    // session's own.
    Thing centre;
    MemoryEntityView view = Building(0xFFFFFFFFu, 0.0f, 2.0f);
    view.buildingType = 1;
    world.views[centre.Entity()] = view;
    world.centre = centre.Entity();
    memory.StartCommandCenterBuild(0, 1, 77);
    Away(30);
    memory.RestoreOnEnter();
    EXPECT_NEAR(world.restored[centre.Entity()], 0.25f, 1e-5f);
}

TEST_F(IslandMemoryTest, TheSavedFormKeepsEveryRecordAndRefusesBrokenOnes)
{
    world.groups = {{"North", 20.0f, {}}};
    world.objects = {{1, world.Add(things, Building(31, 0.4f, 10.0f))}};
    memory.RecordOnLeave();
    memory.SaveInt(0, -7);
    memory.SaveFloat(0, 2.5f);
    world.centreMinutes = 3.0f;
    memory.StartCommandCenterBuild(5, 4, 12);

    MemorySave save;
    ASSERT_TRUE(save.Save([this](qlr::SerializeOutputAdapter& out) { memory.Write(out); }));
    IslandMemory loaded;
    loaded.SaveInt(9, 1);
    bool read = false;
    ASSERT_TRUE(save.Load([&](qlr::SerializeInputAdapter& in) { read = loaded.Read(in); }));
    ASSERT_TRUE(read);
    ASSERT_EQ(loaded.GetRecordCount(), 2u);
    EXPECT_EQ(loaded.FindRecord(9), nullptr) << "a read empties the memory first";
    const game::IslandMemoryRecord* a = loaded.FindRecord(0);
    const game::IslandMemoryRecord* b = loaded.FindRecord(5);
    ASSERT_TRUE(a && b);
    EXPECT_EQ(loaded.GetRecords()[0].island, 0) << "records keep their order";
    EXPECT_EQ(loaded.LoadInt(0), -7);
    EXPECT_EQ(loaded.LoadFloat(0), 2.5f);
    ASSERT_EQ(a->groups.size(), 1u);
    EXPECT_EQ(a->groups[0].name, "North");
    EXPECT_EQ(a->groups[0].expected, 20.0f);
    ASSERT_EQ(a->entities.size(), 1u);
    EXPECT_EQ(a->entities[0].entity, 31u);
    EXPECT_EQ(a->entities[0].templateId, 40);
    EXPECT_EQ(a->entities[0].owner, 2);
    EXPECT_FLOAT_EQ(a->entities[0].remaining, 360.0f);
    ASSERT_EQ(b->entities.size(), 1u);
    EXPECT_EQ(b->entities[0].entity, 0xFFFFFFFFu);
    EXPECT_EQ(b->entities[0].buildingType, 1);
    EXPECT_TRUE(b->entities[0].regenerating && b->entities[0].destroyed);
    EXPECT_EQ(b->entities[0].remaining, 180.0f);

    // Saved again, the same bytes.
    MemorySave again;
    ASSERT_TRUE(again.Save([&loaded](qlr::SerializeOutputAdapter& out) { loaded.Write(out); }));
    EXPECT_EQ(again.Bytes(), save.Bytes());

    // A count past the stream fails the read and leaves nothing behind.
    MemorySave broken;
    ASSERT_TRUE(broken.Save([](qlr::SerializeOutputAdapter& out) {
        out.WriteUInt32(1);
        out.WriteUInt32(0);
        out.WriteUInt32(0x7FFFFFFF);
    }));
    IslandMemory refused;
    refused.SaveInt(2, 3);
    bool ok = true;
    broken.Load([&](qlr::SerializeInputAdapter& in) { ok = refused.Read(in); });
    EXPECT_FALSE(ok);
    EXPECT_EQ(refused.GetRecordCount(), 0u);
}

TEST_F(IslandMemoryTest, NamedRecoveriesRiseAwayAndAreHandedOnReturn)
{
    // Only saves carry named recoveries: one is read in.
    MemorySave save;
    ASSERT_TRUE(save.Save([](qlr::SerializeOutputAdapter& out) {
        out.WriteUInt32(1);
        out.WriteUInt32(0);
        out.WriteUInt32(1);
        out.WriteInt32(11);
        out.WriteUInt32(0);
        out.WriteUInt32(0);
        out.WriteUInt32(2);
        out.WriteString(qlr::CStr("Bridge"));
        out.WriteFloat(0.6f);
        out.WriteFloat(0.95f);
        out.WriteString(qlr::CStr("Mill"));
        out.WriteFloat(0.0f);
        out.WriteFloat(0.0f);
    }));
    bool read = false;
    ASSERT_TRUE(save.Load([&](qlr::SerializeInputAdapter& in) { read = memory.Read(in); }));
    ASSERT_TRUE(read);
    world.parameters[IslandMemory::kFirstLevelRow] = 1.0f;
    world.parameters[IslandMemory::kSecondLevelRow] = 0.3f;
    // 500 s: the first level gains 0.5, the second 0.1.
    Away(500);
    ASSERT_NE(memory.FindRecord(0), nullptr);
    ASSERT_EQ(memory.FindRecord(0)->recoveries.size(), 1u) << "the bridge has recovered and gone";
    EXPECT_EQ(memory.FindRecord(0)->recoveries[0].name, "Mill");
    memory.RestoreOnEnter();
    EXPECT_EQ(world.notes, (std::vector<std::string>{"recover Mill 0.50 0.10", "LoadCustomData"}));
    EXPECT_TRUE(memory.FindRecord(0)->recoveries.empty());
}

TEST_F(IslandMemoryTest, WithoutACurrentIslandNothingIsRecordedOrRestored)
{
    world.current = -1;
    world.groups = {{"North", 20.0f, {}}};
    world.onSave = [this]() { memory.SaveInt(0, 1); };
    memory.RecordOnLeave();
    memory.RememberEntity(world.Add(things, Building(31, 0.4f, 10.0f)));
    memory.RestoreOnEnter();
    EXPECT_EQ(memory.GetRecordCount(), 0u);
    EXPECT_TRUE(world.notes.empty());
    EXPECT_EQ(memory.GetGroupStrength("North"), 1.0f);
    // Without a world, recovery has nothing to ask.
    IslandMemory alone;
    alone.SaveInt(1, 4);
    alone.RecordOnLeave();
    alone.Recover(10.0f);
    alone.RestoreOnEnter();
    EXPECT_EQ(alone.GetValueCount(1), 1u);
}

TEST_F(IslandMemoryTest, RestoringKeepsItsPlaceWhenTheWorldAddsRecords)
{
    game::GameEntity* first = world.Add(things, Building(31, 0.4f, 10.0f));
    game::GameEntity* second = world.Add(things, Building(32, 0.5f, 10.0f));
    world.objects = {{1, first}, {1, second}};
    memory.RecordOnLeave();
    // Each return of an entity makes the island's owner order command
    // centres elsewhere, which adds records.
    world.centreMinutes = 1.0f;
    int island = 10;
    world.onRestore = [&]() {
        for (int i = 0; i < 8; ++i)
            memory.StartCommandCenterBuild(island++, 1, 5);
    };
    memory.RestoreOnEnter();
    EXPECT_EQ(world.restored.size(), 2u);
    EXPECT_NEAR(world.restored[second], 0.5f, 1e-5f);
    EXPECT_TRUE(memory.FindRecord(0)->entities.empty());
    EXPECT_EQ(memory.GetRecordCount(), 17u);
}
