// The unit randomizer under fixed seeds of the game's generator, traced
// through recording services: the choice of spawn group and tier with their
// ties and the number of draws each takes, queued forces (never group C,
// Spawn's amount taken off whether or not it queued), a spawner's report of
// a built unit (armour by tier, defence, equipment, skill, the rest queued
// again), forces spawned at once (group C's shrinking weight, a spawner that
// refuses, a defence of nothing still costing a point, the bound on units),
// equipment within the unit's budget, and the pending list's save with its
// refusal of a count the bytes left cannot hold. The expected traces were
// worked out by hand from the generator's sequence.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "AILib/Pathfinding/GameRandom.h"
#include "ZeveDed/Entities/GameEntity.h"
#include "ZeveDed/Entities/Records/UnitRandomizerInstance.h"
#include "ZeveDed/Entities/Records/UnitRandomizerServices.h"
#include "ZeveDed/Entities/StandIns/StandInIslandDefence.h"
#include "ZeveDed/Shell/RunTimeTables.h"
#include "datalib/DataTemplateStore.h"
#include "script/qlr_scriptcontext.h"
#include "support/identity.h"
#include "support/log_capture.h"
#include "support/object_save.h"
#include "template_cache.h"

namespace randomizer_test {

using game::UnitRandomizerInstance;
using Kind = game::UnitRandomizerServices::UnitKind;
using Trace = std::vector<std::string>;

// A spawner or a unit, registered with the scripts for its life as the
// entities the scripts make are, and named for the traces.
class Named : public game::GameEntity {
public:
    explicit Named(std::string name, Kind kind = Kind::Other)
        : GameEntity(nullptr, nullptr), name(std::move(name)), kind(kind)
    {
        qlr::ScriptContext::RegisterInstance(this);
    }
    ~Named() override { qlr::ScriptContext::UnregisterInstance(this); }
    // Made on the heap without a script context's memory.
    static void* operator new(std::size_t size) { return ::operator new(size); }
    static void operator delete(void* at) { ::operator delete(at); }
    std::string name;
    Kind kind;
    float defence = 0.0f;
};

std::string NameOf(game::GameEntity* entity)
{
    auto* named = dynamic_cast<Named*>(entity);
    return named ? named->name : "?";
}

// The services as the randomizer meets them: every call it makes is noted in
// order. Spawned units are u1, u2 ...: group A's types are Roridus, group
// B's Rizirs, group C's soldiers, each with the defence the test sets.
class TracingServices : public game::UnitRandomizerServices {
public:
    bool PrepareUnit(game::GameEntity* spawner, int type) override
    {
        trace.push_back("prepare " + NameOf(spawner) + " " + std::to_string(type));
        return true;
    }
    game::GameEntity* SpawnUnit(game::GameEntity* spawner, int type) override
    {
        trace.push_back("spawn " + NameOf(spawner) + " " + std::to_string(type));
        if (refuseSpawns)
            return nullptr;
        const Kind kind = type >= 9815 && type <= 9817 ? Kind::Roridu : type >= 9818 && type <= 9820 ? Kind::Rizir
                                                                                                      : Kind::Other;
        units.push_back(std::make_unique<Named>("u" + std::to_string(units.size() + 1), kind));
        units.back()->defence = unitDefence;
        return units.back().get();
    }
    Kind GetUnitKind(game::GameEntity* unit) override { return static_cast<Named*>(unit)->kind; }
    float GetDefense(game::GameEntity* unit) override { return static_cast<Named*>(unit)->defence; }
    void EquipItem(game::GameEntity* unit, int item) override
    {
        trace.push_back("equip " + NameOf(unit) + " " + std::to_string(item));
    }
    void EnableItems(game::GameEntity* unit) override { trace.push_back("enable " + NameOf(unit)); }
    void SetSkill(game::GameEntity* unit, float skill) override
    {
        char text[64];
        std::snprintf(text, sizeof text, "skill %s %.4f", NameOf(unit).c_str(), double(skill));
        trace.push_back(text);
    }
    void GiveToIslandOwner(game::GameEntity* unit) override { trace.push_back("owner " + NameOf(unit)); }
    void JoinSquad(qlr::Instance* squad, game::GameEntity* unit) override
    {
        trace.push_back(std::string(squad ? "squad " : "no squad ") + NameOf(unit));
    }
    float GetUnitSkill() override { return 0.5f; }
    float GetUnitSkillRange() override { return 0.25f; }

    Trace trace;
    bool refuseSpawns = false;
    float unitDefence = 0.0f;
    std::vector<std::unique_ptr<Named>> units;
};

// The equip table: Rizir main mounts hold 701 (AT 4), 702 (AA 1, AT 3,
// tech 1), 703 (AL 2), 704 (AT 2, tech 3) and 705 (AT 1); its wings 711
// (AA 2) and 712 (AL 1); the Roridu's mount 721 (AT 6, tech 1); the
// soldier's hand 731 (AA 1, AT 1). Item 706 is an armour and stays out.
std::map<std::string, Rows> EquipTables()
{
    auto data = [](float aa, float at, float al, float tech) {
        return Columns{{"FAttackAA", aa}, {"FAttackAT", at}, {"FAttackAL", al}, {"FTechLevel", tech}};
    };
    return {
        {"MountPoint", {{80, {}}, {81, {}}, {82, {}}, {83, {}}}},
        {"ItemData",
         {{801, data(0, 4, 0, 0)},
          {802, data(1, 3, 0, 1)},
          {803, data(0, 0, 2, 0)},
          {804, data(0, 2, 0, 3)},
          {805, data(0, 1, 0, 0)},
          {811, data(2, 0, 0, 0)},
          {812, data(0, 0, 1, 0)},
          {821, data(0, 6, 0, 1)},
          {831, data(1, 1, 0, 0)}}},
        {"Item",
         {{701, {{"Data", 801}}},
          {702, {{"Data", 802}}},
          {703, {{"Data", 803}}},
          {704, {{"Data", 804}}},
          {705, {{"Data", 805}}},
          {706, {{"Data", 801}}},
          {711, {{"Data", 811}}},
          {712, {{"Data", 812}}},
          {721, {{"Data", 821}}},
          {731, {{"Data", 831}}}}},
        {"ItemMountPoint",
         {{1, {{"Item", 701}, {"MountPoint", 80}}},
          {2, {{"Item", 702}, {"MountPoint", 80}}},
          {3, {{"Item", 703}, {"MountPoint", 80}}},
          {4, {{"Item", 704}, {"MountPoint", 80}}},
          {5, {{"Item", 705}, {"MountPoint", 80}}},
          {6, {{"Item", 706}, {"MountPoint", 80}}},
          {7, {{"Item", 711}, {"MountPoint", 81}}},
          {8, {{"Item", 712}, {"MountPoint", 81}}},
          {9, {{"Item", 721}, {"MountPoint", 82}}},
          {10, {{"Item", 731}, {"MountPoint", 83}}}}},
    };
}

const Texts kEquipTexts = {
    {"MountPoint",
     {{80, {{"Name", "RizDorazIzuLeft"}}},
      {81, {{"Name", "DerizUrezuRight"}}},
      {82, {{"Name", "RizedaRidirTop"}}},
      {83, {{"Name", "CharacterHand"}}}}},
    {"Item", {{706, {{"Name", "light armor"}}}}},
};

class RandomizerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        cache = TemplateCache(EquipTables(), "records_randomizer", kEquipTexts);
        store = std::make_unique<DataTemplateStore>("", cache.data(), cache.size(), "records_randomizer");
        ASSERT_EQ(store->Result, 0);
        savedTables = GetRunTimeTables();
        tables = std::make_unique<RunTimeTables>();
        {
            LogCapture quiet;
            tables->BuildEquipmentTables();
        }
        SetRunTimeTables(tables.get());
        game::UnitRandomizerServices::Install(&services);
        UnitRandomizerInstance::ClearPendingList();
    }
    void TearDown() override
    {
        UnitRandomizerInstance::ClearPendingList();
        game::UnitRandomizerServices::Install(nullptr);
        SetRunTimeTables(savedTables);
        tables.reset();
        store.reset();
    }

    static UnitRandomizerInstance::Force MakeForce(int force, int mask, int focus, int tech, float fraction,
                                                   float weight0 = 1.0f, float weight2 = 1.0f)
    {
        UnitRandomizerInstance::Force made;
        made.force = force;
        made.mask = mask;
        made.focus = focus;
        made.tech = tech;
        made.fraction = fraction;
        made.weight0 = weight0;
        made.weight2 = weight2;
        return made;
    }

    std::vector<uint8_t> cache;
    std::unique_ptr<DataTemplateStore> store;
    std::unique_ptr<RunTimeTables> tables;
    RunTimeTables* savedTables = nullptr;
    TracingServices services;
    Named spawnerA{"sa"};
    Named spawnerB{"sb"};
    Named spawnerC{"sc"};
};

// The draw that follows a call tells how many draws the call took.
int DrawAfter(std::uint32_t seed, int draws)
{
    SeedRandom(seed);
    for (int i = 0; i < draws; ++i)
        NextRandom();
    return NextRandom();
}

TEST_F(RandomizerTest, TheSpawnGroupIsTheStrictlyLargestDrawAndEachChoiceDrawsThreeTimes)
{
    // Seed 0 draws 38, 7719, 21238 (of 32767); seed 44712 draws 14977
    // twice, then 10405.
    struct Case {
        const char* name;
        std::uint32_t seed;
        int mask;
        int remaining, total;
        float a, b, c;
        int category;
    } cases[] = {
        {"C's draw is the largest", 0, 7, 10, 10, 1.0f, 1.0f, 1.0f, 2},
        {"B beats A", 0, 3, 10, 10, 1.0f, 1.0f, 1.0f, 1},
        {"A alone", 0, 1, 10, 10, 1.0f, 1.0f, 1.0f, 0},
        {"a weight of its own lets A win", 0, 3, 10, 10, 300.0f, 1.0f, 0.0f, 0},
        {"C shrinks with the force spent", 0, 7, 3, 10, 1.0f, 1.0f, 1.0f, 1},
        {"C with nothing left", 0, 4, 0, 10, 1.0f, 1.0f, 1.0f, 3},
        {"no group allowed", 0, 0, 10, 10, 1.0f, 1.0f, 1.0f, 3},
        {"equal draws of A and B give C", 44712, 7, 10, 10, 1.0f, 1.0f, 1.0f, 2},
        {"equal draws of A and B without C give none", 44712, 3, 10, 10, 1.0f, 1.0f, 1.0f, 3},
        {"no total", 0, 4, 5, 0, 1.0f, 1.0f, 1.0f, 3},
    };
    for (const Case& c : cases) {
        SeedRandom(c.seed);
        EXPECT_EQ(UnitRandomizerInstance::ChooseCategory(c.mask, c.remaining, c.total, c.a, c.b, c.c), c.category)
            << c.name;
        EXPECT_EQ(NextRandom(), DrawAfter(c.seed, 3)) << c.name << ": three draws, whatever the weights";
    }
}

TEST_F(RandomizerTest, TheTierFollowsTheTechLevelAndTies)
{
    struct Case {
        const char* name;
        std::uint32_t seed;
        int n, tech;
        float w0, w2;
        int tier;
    } cases[] = {
        {"tech 0 builds tier 0 only", 0, 50, 0, 0.0f, 100.0f, 0},
        {"so does a negative tech", 0, 50, -1, 0.0f, 100.0f, 0},
        {"a force under 2 builds tier 0", 0, 1, 3, 0.0f, 100.0f, 0},
        {"a force under 3 builds no tier 2", 0, 2, 3, 0.0f, 100.0f, 1},
        {"tech 1 doubles tier 1 against tier 0", 0, 50, 1, 1.0f, 100.0f, 1},
        {"tier 0 heavy enough wins at tech 1", 0, 50, 1, 1000.0f, 100.0f, 0},
        {"tech 2 drops tier 0", 0, 50, 2, 1000.0f, 1.0f, 2},
        {"tier 2 loses when its weight is small", 0, 50, 2, 1000.0f, 0.1f, 1},
        // 14977 twice: the draws of tiers 0 and 1 are equal.
        {"equal draws of tiers 0 and 1 give tier 0", 44712, 50, 1, 2.0f, 0.0f, 0},
    };
    for (const Case& c : cases) {
        SeedRandom(c.seed);
        EXPECT_EQ(UnitRandomizerInstance::ChooseTier(c.n, c.tech, c.w0, c.w2), c.tier) << c.name;
        EXPECT_EQ(NextRandom(), DrawAfter(c.seed, 3)) << c.name;
    }
}

TEST_F(RandomizerTest, AQueuedForceIsPreparedByGroupAOrBNeverC)
{
    struct Case {
        const char* name;
        bool a, b, c;
        int amount, mask;
        bool queued;
        Trace trace;
    } cases[] = {
        {"B beats A", true, true, true, 10, 7, true, {"prepare sb 9818"}},
        {"A alone", true, false, true, 10, 7, true, {"prepare sa 9815"}},
        {"only group C allowed", true, true, true, 10, 4, false, {}},
        {"only group C present", false, false, true, 10, 7, false, {}},
        {"an amount of 1", true, true, true, 1, 7, false, {}},
    };
    for (const Case& c : cases) {
        services.trace.clear();
        UnitRandomizerInstance::ClearPendingList();
        SeedRandom(0);
        const UnitRandomizerInstance::Groups groups{c.a ? &spawnerA : nullptr, c.b ? &spawnerB : nullptr,
                                                    c.c ? &spawnerC : nullptr};
        EXPECT_EQ(UnitRandomizerInstance::QueueSpawn(groups, MakeForce(c.amount, c.mask, 1, 2, 0.25f)), c.queued)
            << c.name;
        EXPECT_EQ(services.trace, c.trace) << c.name;
        ASSERT_EQ(UnitRandomizerInstance::GetPendingList().size(), c.queued ? 1u : 0u) << c.name;
        if (c.queued) {
            const UnitRandomizerInstance::Pending& pending = UnitRandomizerInstance::GetPendingList()[0];
            EXPECT_EQ(pending.force, MakeForce(c.amount, c.mask, 1, 2, 0.25f)) << c.name;
            EXPECT_EQ(identity::SerialOf(pending.b.Get()), c.b ? identity::SerialOf(&spawnerB) : 0u) << c.name;
        }
    }
}

TEST_F(RandomizerTest, SpawnTakesTheAmountOffTheForceEvenWhenNothingIsQueued)
{
    UnitRandomizerInstance force;
    force.SetGroups({&spawnerA, &spawnerB, nullptr});
    force.GetForce() = MakeForce(30, 3, 1, 2, 0.25f);
    SeedRandom(0);
    EXPECT_EQ(force.Spawn(1), 29);
    EXPECT_TRUE(services.trace.empty());
    EXPECT_TRUE(UnitRandomizerInstance::GetPendingList().empty());
    EXPECT_EQ(force.Spawn(10), 19);
    EXPECT_EQ(services.trace, (Trace{"prepare sb 9818"}));
    ASSERT_EQ(UnitRandomizerInstance::GetPendingList().size(), 1u);
    EXPECT_EQ(UnitRandomizerInstance::GetPendingList()[0].force.force, 10) << "the amount queued, not the force";
    EXPECT_EQ(force.GetRemainingForce(), 19);
}

TEST_F(RandomizerTest, ABuiltUnitIsArmouredByTierEquippedSkilledAndTheRestQueued)
{
    struct Case {
        const char* name;
        std::uint32_t seed;
        int tech;
        Kind kind;
        Trace trace;
    } cases[] = {
        {"a Rizir of tier 2", 11, 2, Kind::Rizir,
         {"equip u 9738", "equip u 705", "equip u 712", "enable u", "skill u 0.3145", "prepare sa 9815"}},
        {"a Roridu of tier 2", 11, 2, Kind::Roridu, {"equip u 9740", "enable u", "skill u 0.4001", "prepare sb 9818"}},
        {"no armour for another unit", 11, 2, Kind::Other,
         {"equip u 731", "enable u", "skill u 0.2513", "prepare sb 9818"}},
        {"a Rizir of tier 1", 50, 1, Kind::Rizir,
         {"equip u 9737", "equip u 702", "enable u", "skill u 0.5093", "prepare sb 9818"}},
        {"a Roridu of tier 1", 50, 1, Kind::Roridu, {"equip u 9739", "enable u", "skill u 0.2523", "prepare sa 9815"}},
        {"tech 0 armours nothing", 20, 0, Kind::Rizir,
         {"equip u 705", "equip u 712", "enable u", "skill u 0.3409", "prepare sb 9818"}},
        {"tech 0 armours nothing", 21, 0, Kind::Rizir, {"equip u 701", "enable u", "skill u 0.7003", "prepare sa 9815"}},
    };
    for (const Case& c : cases) {
        services.trace.clear();
        UnitRandomizerInstance::ClearPendingList();
        SeedRandom(0);
        ASSERT_TRUE(UnitRandomizerInstance::QueueSpawn({&spawnerA, &spawnerB, nullptr},
                                                       MakeForce(20, 3, 1, c.tech, 0.25f)));
        services.trace.clear();
        Named unit("u", c.kind);
        unit.defence = 3.0f;
        SeedRandom(c.seed);
        UnitRandomizerInstance::OnUnitBuilt(&spawnerB, &unit);
        EXPECT_EQ(services.trace, c.trace) << c.name << " (seed " << c.seed << ")";
        ASSERT_EQ(UnitRandomizerInstance::GetPendingList().size(), 1u) << c.name << ": the rest queued again";
    }
}

TEST_F(RandomizerTest, OnlyASpawnerOfAPendingForceReportsAndADefenceOfNothingCostsAPoint)
{
    ASSERT_TRUE(UnitRandomizerInstance::QueueSpawn({&spawnerA, nullptr, nullptr}, MakeForce(3, 1, 1, 0, 0.5f)));
    services.trace.clear();
    Named stranger("stranger");
    Named unit("u");
    UnitRandomizerInstance::OnUnitBuilt(&stranger, &unit);
    EXPECT_TRUE(services.trace.empty());
    EXPECT_EQ(UnitRandomizerInstance::GetPendingList().size(), 1u);
    // 3 points less one for the defence of 0 and two for the rifle: the
    // one point left queues nothing.
    SeedRandom(30);
    UnitRandomizerInstance::OnUnitBuilt(&spawnerA, &unit);
    EXPECT_EQ(services.trace, (Trace{"equip u 731", "enable u", "skill u 0.4026"}));
    EXPECT_TRUE(UnitRandomizerInstance::GetPendingList().empty());
}

TEST_F(RandomizerTest, AForceSpawnedAtOnceUsesEveryGroupAndStopsWhenSpent)
{
    struct Case {
        const char* name;
        std::uint32_t seed;
        bool a, b, c;
        UnitRandomizerInstance::Force force;
        float defence;
        bool refuse;
        bool spawned;
        Trace trace;
    } cases[] = {
        {"three groups",
         40,
         true,
         true,
         true,
         MakeForce(12, 7, 1, 1, 0.5f),
         2.0f,
         false,
         true,
         {"spawn sc 8964", "equip u1 731", "enable u1", "owner u1", "squad u1", "skill u1 0.7491", "spawn sa 9816",
          "enable u2", "owner u2", "squad u2", "skill u2 0.5375", "spawn sb 9819", "equip u3 702", "enable u3",
          "owner u3", "squad u3", "skill u3 0.2657"}},
        {"group C alone",
         41,
         true,
         true,
         true,
         MakeForce(6, 4, 0, 0, 0.0f),
         0.0f,
         false,
         true,
         {"spawn sc 8962", "enable u1", "owner u1", "squad u1", "skill u1 0.3708", "spawn sc 8962", "equip u2 731",
          "enable u2", "owner u2", "squad u2", "skill u2 0.7117", "spawn sc 8962", "equip u3 731", "enable u3",
          "owner u3", "squad u3", "skill u3 0.4824"}},
        {"a defence of nothing costs a point a unit",
         42,
         true,
         false,
         false,
         MakeForce(4, 1, 0, 0, 0.0f),
         0.0f,
         false,
         true,
         {"spawn sa 9815", "enable u1", "owner u1", "squad u1", "skill u1 0.2770", "spawn sa 9815", "enable u2",
          "owner u2", "squad u2", "skill u2 0.5502", "spawn sa 9815", "enable u3", "owner u3", "squad u3",
          "skill u3 0.3067", "spawn sa 9815", "enable u4", "owner u4", "squad u4", "skill u4 0.5484"}},
        {"a spawner that refuses costs two points a try",
         44,
         true,
         true,
         false,
         MakeForce(9, 3, 0, 0, 0.0f),
         1.0f,
         true,
         false,
         {"spawn sb 9818", "spawn sa 9815", "spawn sa 9815", "spawn sa 9815", "spawn sb 9818"}},
        {"a group without a spawner costs two points a choice",
         45,
         true,
         false,
         false,
         MakeForce(9, 3, 0, 0, 0.0f),
         1.0f,
         false,
         true,
         {"spawn sa 9815", "enable u1", "owner u1", "squad u1", "skill u1 0.6935"}},
    };
    for (const Case& c : cases) {
        services.trace.clear();
        services.units.clear();
        services.refuseSpawns = c.refuse;
        services.unitDefence = c.defence;
        Named squad("squad");
        SeedRandom(c.seed);
        EXPECT_EQ(UnitRandomizerInstance::SpawnForceNow(
                      {c.a ? &spawnerA : nullptr, c.b ? &spawnerB : nullptr, c.c ? &spawnerC : nullptr}, &squad,
                      c.force),
                  c.spawned)
            << c.name;
        EXPECT_EQ(services.trace, c.trace) << c.name;
    }
}

TEST_F(RandomizerTest, AForceWhoseUnitsCostNothingStopsAfterItsMostUnitsWithAWarning)
{
    services.unitDefence = 0.0f;
    Named squad("squad");
    SeedRandom(43);
    LogCapture log;
    EXPECT_TRUE(UnitRandomizerInstance::SpawnForceNow({&spawnerA, nullptr, nullptr}, &squad,
                                                      MakeForce(1000, 1, 0, 0, 0.0f)));
    EXPECT_EQ(services.units.size(), std::size_t(UnitRandomizerInstance::MaxUnitsAtOnce));
    EXPECT_EQ(log.lines,
              (std::vector<std::string>{"3 WARNING: a force spawned at once stops after 64 units with 936 points left"}));
}

TEST_F(RandomizerTest, AnIslandsDefenceIsComposedFromItsFirstThreeSpawnPointsAndSpawnedAtOnce)
{
    Named spare("sd");
    struct Case {
        const char* what;
        std::vector<game::GameEntity*> spawners;
        std::vector<std::string> spawnersUsed;
        const char* groups;
    };
    const Case cases[] = {
        {"four spawn points", {&spawnerA, &spawnerB, &spawnerC, &spare}, {"sa", "sb", "sc"}, "A -, B -, C -"},
        {"one spawn point", {&spawnerA}, {"sa"}, "A -"},
        {"a gap is skipped", {nullptr, &spawnerB}, {"sb"}, "A -"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        services.trace.clear();
        services.units.clear();
        services.unitDefence = 1.0f;
        SeedRandom(46);
        game::StandInIslandDefence defence;
        LogCapture log;
        defence.DefendIsland("Reef", c.spawners);
        EXPECT_EQ(defence.GetDefences(), 1);
        std::vector<std::string> used;
        for (const std::string& line : services.trace)
            if (line.rfind("spawn ", 0) == 0) {
                const std::string spawner = line.substr(6, 2);
                if (std::find(used.begin(), used.end(), spawner) == used.end())
                    used.push_back(spawner);
            }
        std::sort(used.begin(), used.end());
        EXPECT_FALSE(used.empty());
        for (const std::string& spawner : used)
            EXPECT_NE(std::find(c.spawnersUsed.begin(), c.spawnersUsed.end(), spawner), c.spawnersUsed.end())
                << spawner << " is no spawn group of the force";
        ASSERT_FALSE(services.units.empty()) << "the force buys units";
        EXPECT_LE(services.units.size(), std::size_t(game::StandInIslandDefence::ForcePoints))
            << "each unit costs its defence of one point";
        ASSERT_EQ(log.lines.size(), 1u);
        EXPECT_EQ(log.lines[0], "0 Island defence of Reef: 6 points over groups " + std::string(c.groups) + ", " +
                                    std::to_string(services.units.size()) + " units spawned");
    }

    // An island without spawn points is told, and nothing is spawned.
    services.trace.clear();
    game::StandInIslandDefence bare;
    LogCapture log;
    bare.DefendIsland("Reef", {});
    EXPECT_TRUE(services.trace.empty());
    EXPECT_EQ(bare.GetDefences(), 0);
    EXPECT_EQ(log.lines, (std::vector<std::string>{"0 Island defence of Reef: no spawn point, nothing spawned"}));
}

TEST_F(RandomizerTest, EquipmentStaysWithinTheUnitsShareOfTheForce)
{
    struct Case {
        const char* name;
        Kind kind;
        int force;
        float fraction;
        int focus, tech;
        std::uint32_t seed;
        Trace trace;
        int left;
    } cases[] = {
        {"a main weapon, then a wing weapon in what is left", Kind::Rizir, 10, 0.5f, 1, 0, 1,
         {"equip u 701", "equip u 712"}, 5},
        {"no wing weapon when the first takes the whole budget", Kind::Rizir, 2, 0.5f, 1, 0, 1, {"equip u 705"}, 1},
        {"the tech level opens heavier weapons", Kind::Rizir, 40, 0.25f, 1, 3, 7, {"equip u 702", "equip u 712"}, 35},
        {"equal weighted draws go to the first", Kind::Rizir, 10, 0.5f, 1, 0, 9541, {"equip u 701", "equip u 712"},
         5},
        {"nothing within the tech level", Kind::Roridu, 20, 0.5f, 1, 0, 3, {}, 20},
        {"a Roridu's weapon", Kind::Roridu, 20, 0.5f, 1, 1, 3, {"equip u 721"}, 14},
        {"nothing within the budget", Kind::Roridu, 20, 0.25f, 1, 1, 3, {}, 20},
        {"a budget of at least one", Kind::Other, 5, 0.0f, 0, 0, 5, {"equip u 731"}, 3},
    };
    for (const Case& c : cases) {
        services.trace.clear();
        Named unit("u", c.kind);
        int force = c.force;
        SeedRandom(c.seed);
        UnitRandomizerInstance::EquipRandom(&unit, force, c.focus, c.fraction, c.tech);
        EXPECT_EQ(services.trace, c.trace) << c.name;
        EXPECT_EQ(force, c.left) << c.name;
    }
}

// The pending list in a save of its spawners: the list goes into one
// object's record and comes back into another's with the spawners' new
// objects.
class PendingHolder : public qlr::Instance {
};

TEST_F(RandomizerTest, ThePendingListComesBackFromASaveWithItsSpawners)
{
    ASSERT_TRUE(
        UnitRandomizerInstance::QueueSpawn({&spawnerA, &spawnerB, &spawnerC}, MakeForce(10, 7, 2, 3, 0.5f, 0.25f, 4.0f)));
    ASSERT_TRUE(UnitRandomizerInstance::QueueSpawn({&spawnerA, nullptr, nullptr}, MakeForce(6, 1, 0, 1, 0.75f)));
    const std::vector<UnitRandomizerInstance::Pending> before = UnitRandomizerInstance::GetPendingList();
    ObjectSave save;
    PendingHolder holder;
    using Entry = ObjectSave::Entry<qlr::Instance>;
    ASSERT_TRUE(save.Save<qlr::Instance>(
        {Entry{qlr::Entity::INSTANCE_TAG, &spawnerA}, Entry{qlr::Entity::INSTANCE_TAG, &spawnerB},
         Entry{qlr::Entity::INSTANCE_TAG, &spawnerC}, Entry{qlr::Entity::INSTANCE_TAG, &holder}},
        [](qlr::SerializeOutputAdapter& out, qlr::Instance* object) {
            if (dynamic_cast<PendingHolder*>(object))
                UnitRandomizerInstance::WritePendingList(out);
        }));
    UnitRandomizerInstance::ClearPendingList();
    Named loadedA("la"), loadedB("lb"), loadedC("lc");
    PendingHolder loadedHolder;
    bool read = false;
    ASSERT_TRUE(save.Load<qlr::Instance>(
        {&loadedA, &loadedB, &loadedC, &loadedHolder}, [&read](qlr::SerializeInputAdapter& in, qlr::Instance* object) {
            if (!dynamic_cast<PendingHolder*>(object))
                return;
            std::vector<UnitRandomizerInstance::SavedPending> records;
            read = UnitRandomizerInstance::ReadPendingList(in, records);
            UnitRandomizerInstance::TakePendingList(records, [&in](std::uint32_t key) {
                return dynamic_cast<game::GameEntity*>(
                    static_cast<qlr::Instance*>(in.ResolveReference(key, qlr::Entity::INSTANCE_TAG)));
            });
        }));
    EXPECT_TRUE(read);
    const std::vector<UnitRandomizerInstance::Pending>& after = UnitRandomizerInstance::GetPendingList();
    ASSERT_EQ(after.size(), 2u);
    for (std::size_t i = 0; i < 2; ++i)
        EXPECT_EQ(after[i].force, before[i].force) << i;
    EXPECT_EQ(identity::SerialOf(after[0].a.Get()), identity::SerialOf(&loadedA));
    EXPECT_EQ(identity::SerialOf(after[0].b.Get()), identity::SerialOf(&loadedB));
    EXPECT_EQ(identity::SerialOf(after[0].c.Get()), identity::SerialOf(&loadedC));
    EXPECT_EQ(identity::SerialOf(after[1].a.Get()), identity::SerialOf(&loadedA));
    EXPECT_EQ(after[1].b.Get(), nullptr);
    // The loaded list serves its spawners' reports.
    services.trace.clear();
    Named unit("u", Kind::Roridu);
    SeedRandom(12);
    UnitRandomizerInstance::OnUnitBuilt(&loadedB, &unit);
    EXPECT_EQ(UnitRandomizerInstance::GetPendingList().size(), 2u) << "the first force served, then queued again";
    EXPECT_FALSE(services.trace.empty());
}

TEST_F(RandomizerTest, ASavedCountTheBytesCannotHoldIsRefusedBeforeAnyRoomIsMade)
{
    ASSERT_TRUE(UnitRandomizerInstance::QueueSpawn({&spawnerA, nullptr, nullptr}, MakeForce(6, 1, 0, 1, 0.75f)));
    struct Case {
        const char* name;
        std::uint32_t count;
        int records;
        bool read;
        float value = 0.5f;
    } cases[] = {
        {"the count written", 1, 1, true},
        {"none", 0, 0, true},
        {"one more than written", 2, 1, false},
        {"a count no save could hold", 0xFFFFFFF0u, 1, false},
        {"a share that is no number", 1, 1, false, std::nanf("")},
        {"an endless weight", 1, 1, false, INFINITY},
    };
    for (const Case& c : cases) {
        ObjectSave save;
        PendingHolder holder;
        using Entry = ObjectSave::Entry<qlr::Instance>;
        ASSERT_TRUE(save.Save<qlr::Instance>(
            {Entry{qlr::Entity::INSTANCE_TAG, &holder}}, [&c](qlr::SerializeOutputAdapter& out, qlr::Instance*) {
                out.WriteUInt32(c.count);
                for (int i = 0; i < c.records; ++i) {
                    for (int r = 0; r < 3; ++r)
                        out.WriteReference(qlr::Entity::INSTANCE_TAG, nullptr);
                    for (int v = 0; v < 4; ++v)
                        out.WriteInt32(v + 1);
                    for (int f = 0; f < 3; ++f)
                        out.WriteFloat(c.value);
                }
            }));
        PendingHolder loaded;
        bool read = true;
        bool error = false;
        std::vector<UnitRandomizerInstance::SavedPending> records(3);
        ASSERT_TRUE(save.Load<qlr::Instance>({&loaded}, [&](qlr::SerializeInputAdapter& in, qlr::Instance*) {
            read = UnitRandomizerInstance::ReadPendingList(in, records);
            error = in.HasReadError();
        }));
        EXPECT_EQ(read, c.read) << c.name;
        EXPECT_EQ(error, !c.read) << c.name;
        EXPECT_EQ(records.size(), c.read ? c.count : 3u) << c.name << ": a refused read leaves what it was given";
        if (c.read && c.count == 1)
            EXPECT_EQ(records[0].force, MakeForce(1, 2, 3, 4, 0.5f, 0.5f, 0.5f)) << c.name;
    }
    EXPECT_EQ(UnitRandomizerInstance::GetPendingList().size(), 1u) << "reading alone changes no list";
}

TEST_F(RandomizerTest, AForceDescriptionSavesItsOwnRecord)
{
    UnitRandomizerInstance force;
    force.SetGroups({&spawnerA, nullptr, &spawnerC});
    force.GetForce() = MakeForce(44, 5, 2, 3, 0.125f, 0.5f, 2.0f);
    ObjectSave save;
    using Entry = ObjectSave::Entry<qlr::Instance>;
    ASSERT_TRUE(save.Save<qlr::Instance>({Entry{qlr::Entity::INSTANCE_TAG, &spawnerA},
                                          Entry{qlr::Entity::INSTANCE_TAG, &spawnerC},
                                          Entry{qlr::Entity::INSTANCE_TAG, &force}},
                                         [](qlr::SerializeOutputAdapter& out, qlr::Instance* object) {
                                             if (auto* saved = dynamic_cast<UnitRandomizerInstance*>(object))
                                                 saved->Serialize(out);
                                         }));
    Named loadedA("la"), loadedC("lc");
    UnitRandomizerInstance loaded;
    ASSERT_TRUE(save.Load<qlr::Instance>({&loadedA, &loadedC, &loaded},
                                         [](qlr::SerializeInputAdapter& in, qlr::Instance* object) {
                                             if (auto* read = dynamic_cast<UnitRandomizerInstance*>(object))
                                                 read->Serialize(in);
                                         }));
    EXPECT_EQ(loaded.GetForce(), force.GetForce());
    const UnitRandomizerInstance::Groups groups = loaded.GetGroups();
    EXPECT_EQ(identity::SerialOf(groups.a), identity::SerialOf(&loadedA));
    EXPECT_EQ(groups.b, nullptr);
    EXPECT_EQ(identity::SerialOf(groups.c), identity::SerialOf(&loadedC));
}

TEST_F(RandomizerTest, ASpawnerThatGoesLeavesItsPendingForcesUnserved)
{
    auto doomed = std::make_unique<Named>("doomed");
    ASSERT_TRUE(UnitRandomizerInstance::QueueSpawn({doomed.get(), nullptr, nullptr}, MakeForce(6, 1, 0, 0, 0.5f)));
    doomed.reset();
    EXPECT_EQ(UnitRandomizerInstance::GetPendingList()[0].a.Get(), nullptr);
    services.trace.clear();
    Named unit("u");
    UnitRandomizerInstance::OnUnitBuilt(&spawnerA, &unit);
    EXPECT_TRUE(services.trace.empty());
}

} // namespace randomizer_test
