// The island AI and its tactics as a world's entity file places them: the
// keys and the script calls they make, the links to the island AI's
// tactics manager, the triggers, units and slot buildings; the post-init
// step's power sums, the missing power handed to the spawner (bounded, and
// never spawned beyond the points' slots) and the reserve's randomizer;
// the reports of the child triggers; the deactivation.
#include <gtest/gtest.h>

#include <climits>
#include <memory>
#include <string>
#include <vector>

#include "AILib/ObjectHandlerBase.h"
#include "common/qlr_memorybuffer.h"
#include "common/qlr_staticbuffer.h"
#include "common/qlr_stream.h"
#include "core/qlr_serialize.h"
#include "ZeveDed/Entities/Records/EntityBasic.h"
#include "ZeveDed/Entities/Records/UnitRandomizerInstance.h"
#include "ZeveDed/IslandAI/GuardBehavior.h"
#include "ZeveDed/IslandAI/TacticForceSpawner.h"
#include "ZeveDed/IslandAI/Trigger.h"
#include "island_tactic_bench.h"

namespace {

using tactic_test::Noted;
using tactic_test::TypedSlot;

class IslandAIEntitiesTest : public tactic_test::IslandAITest {};

constexpr qlr::uint kSave = qlr::MakeTypeCode('S', 'A', 'V', 'E');

// A save of one entity: the entity's record with the objects it embeds.
// Reading puts the record into the target; an embedded script object is
// made in the AI script module by its class name.
class EntitySave {
public:
    EntitySave() : m_saved(qlr::g_pStatic), m_pool(qlr::CreateStaticBuffer(1 << 20, 0))
    {
        qlr::g_pStatic = m_pool.get();
    }
    ~EntitySave() { qlr::g_pStatic = m_saved; }
    EntitySave(const EntitySave&) = delete;
    EntitySave& operator=(const EntitySave&) = delete;

    bool Save(game::GameEntity* entity)
    {
        m_buffer = std::make_unique<qlr::MemoryBuffer>();
        qlr::CMemoryOutputStream stream(m_buffer.get());
        qlr::SerializeOutputAdapter out(kSave, 1, 0, &stream);
        out.BeginObject(qlr::Entity::INSTANCE_TAG, entity->GetClass()->GetName(), static_cast<qlr::Instance*>(entity));
        entity->Serialize(out);
        out.EndObject();
        return out.Close();
    }
    bool Load(game::GameEntity* target)
    {
        m_buffer->Seek(0);
        qlr::CMemoryInputStream input(m_buffer.get());
        std::unique_ptr<qlr::StaticBuffer> readPool(qlr::CreateStaticBuffer(1 << 16, 0));
        Reader reader(&input, readPool.get(), target);
        if (!reader.IsValid() || !reader.CreateAllObjects())
            return false;
        reader.RestoreAllObjects();
        return !reader.HasReadError();
    }

private:
    class Reader : public qlr::SerializeInputAdapter {
    public:
        Reader(qlr::CInputStream* stream, qlr::StaticBuffer* pool, game::GameEntity* target)
            : qlr::SerializeInputAdapter(kSave, 1, 0, stream, pool), m_target(target)
        {
        }
        void* CreateObject(qlr::uint, qlr::uint type, const char* className) override
        {
            if (type != qlr::Entity::INSTANCE_TAG || !className)
                return nullptr;
            if (std::string(className) == m_target->GetClass()->GetName())
                return static_cast<void*>(static_cast<qlr::Instance*>(m_target));
            return static_cast<void*>(tideai::GetAIScriptModule()->New(className, true, nullptr));
        }
        void RestoreObject(void* object, qlr::uint, const char*) override
        {
            if (object)
                static_cast<qlr::Instance*>(object)->Serialize(*this);
        }

    private:
        game::GameEntity* m_target;
    };

    qlr::StaticBuffer* m_saved;
    std::unique_ptr<qlr::StaticBuffer> m_pool;
    std::unique_ptr<qlr::MemoryBuffer> m_buffer;
};

TEST_F(IslandAIEntitiesTest, KeysPlaceTheEntitiesAndReachTheScriptInOrder)
{
    Load("$ent IslandAI Isle {\n coords \"10 20 30\"\n ChildTactics \"Guard;Plain;\"\n}\n"
         "$ent GuardBehavior Guard {\n coords \"1 2 3\"\n Parent \"Isle\"\n RelEnts \"T1;T2;\"\n"
         " Bindings \"U1\"\n Reinf \"\"\n TotalPower \"12\"\n Priority \"4\"\n ReturnToBase \"1\"\n"
         " Counts \"2.6 0.4 -1.5\"\n}\n"
         "$ent IslandTactic Plain {\n TotalPower \"5\"\n Priority \"9\"\n}\n");
    auto* isle = Named<game::IslandAI>("Isle");
    auto* guard = Named<game::GuardBehavior>("Guard");
    auto* plain = Named<game::IslandTactic>("Plain");
    ASSERT_TRUE(isle && guard && plain) << LogText();

    EXPECT_EQ(isle->GetOrigin(), qlr::Vector3(10.0f, 20.0f, 1630.0f));
    EXPECT_EQ(isle->GetChildTactics().GetText(), "Guard;Plain;");
    EXPECT_NE(isle->GetTacticsManager(), nullptr);

    EXPECT_EQ(guard->GetOrigin(), qlr::Vector3(1.0f, 2.0f, 1603.0f));
    EXPECT_EQ(guard->GetParentName(), "Isle");
    EXPECT_EQ(guard->GetRelatedEntities().GetText(), "T1;T2;");
    EXPECT_EQ(guard->GetBindings().GetText(), "U1;");
    EXPECT_EQ(guard->GetUnitTypes(), 7);
    EXPECT_EQ(guard->GetPrimaryAttackType(), 3);
    EXPECT_EQ(guard->GetBackupPower(), 0);
    ASSERT_NE(guard->GetTactic(), nullptr);
    EXPECT_STREQ(guard->GetTactic()->GetName(), "Guard");
    // The island tactic's keys first, in their order; then the guard's own.
    EXPECT_EQ(TakeCalls(), (std::vector<Noted>{{tactic_test::SetBasePriority, 4, 0, 0},
                                               {tactic_test::SetReturnToBaseFlag, 1, 0, 0},
                                               {tactic_test::SetOriginalPower, 12, 0, 0},
                                               {tactic_test::SetLimits, 2, 0, -2}}));

    // A plain tactic has no script tactic: its keys are kept, nothing is
    // called.
    EXPECT_EQ(plain->GetTactic(), nullptr);
    EXPECT_EQ(plain->GetTotalPower(), 5);
    EXPECT_EQ(plain->GetOrigin(), qlr::Vector3(0.0f, 0.0f, 1600.0f));
}

TEST_F(IslandAIEntitiesTest, LinkingGivesTheTacticToTheManagerAndTakesItsTriggersUnitsAndBuildings)
{
    game::Unit* unit = AddUnit("U1");
    auto slot = std::make_unique<TypedSlot>(9);
    world->InsertNamedEntity(qlr::CStr("Factory"), slot.get());
    Load("$ent IslandAI Isle {\n ChildTactics \"Guard\"\n}\n"
         "$ent GuardBehavior Guard {\n Parent \"Isle\"\n RelEnts \"Gate;Ghost;U1;\"\n Bindings \"U1;Lost;Factory;\"\n}\n"
         "$ent Trigger Gate {\n}\n");
    auto* isle = Named<game::IslandAI>("Isle");
    auto* guard = Named<game::GuardBehavior>("Guard");
    auto* gate = Named<game::Trigger>("Gate");
    ASSERT_TRUE(isle && guard && gate) << LogText();
    TakeCalls();
    log.lines.clear();

    guard->Link(*isle);

    const std::vector<TacticBase*> tactics = isle->GetTacticsManager()->GetTactics();
    ASSERT_EQ(tactics.size(), 1u);
    EXPECT_EQ(tactics[0], guard->GetTactic());
    // The trigger reports to the guard, which tells its script; the unit
    // named among the triggers is passed over.
    EXPECT_EQ(gate->GetParentTactic(), static_cast<game::TriggerTactic*>(guard));
    EXPECT_EQ(TakeCalls(), (std::vector<Noted>{{tactic_test::RegisterChildTrigger, 0, 0, 0}}));
    EXPECT_EQ(AIObjectGlobal("lastTrigger"), static_cast<qlr::Instance*>(gate));
    // The unit's handler is the tactic's, without "OnAssignObject".
    auto* handler = dynamic_cast<ObjectHandlerBase*>(AgentOf(unit)->GetHandler());
    ASSERT_NE(handler, nullptr);
    EXPECT_TRUE(guard->GetTactic()->Manages(handler));
    EXPECT_EQ(Level4(), (std::vector<std::string>{"Tactics Guard cannot found entity Ghost",
                                                  "Tactics Guard cannot found entity Lost"}));
}

TEST_F(IslandAIEntitiesTest, APlainTacticLinksNothing)
{
    Load("$ent IslandAI Isle {\n}\n$ent IslandTactic Plain {\n Parent \"Isle\"\n RelEnts \"Ghost\"\n}\n");
    auto* isle = Named<game::IslandAI>("Isle");
    auto* plain = Named<game::IslandTactic>("Plain");
    ASSERT_TRUE(isle && plain);
    plain->Link(*isle);
    EXPECT_TRUE(isle->GetTacticsManager()->GetTactics().empty());
    EXPECT_TRUE(Level4().empty());
}

TEST_F(IslandAIEntitiesTest, PostInitSpawnsWhatTheBoundForcesMissOnly)
{
    const struct {
        const char* name;
        const char* tactic;
        const char* keys;
        const char* point;
        bool asked;
        int missing;
    } cases[] = {
        {"power 0 never spawns", "GuardBehavior", " TotalPower \"0\"\n", " SpawnType \"1\"\n", false, 0},
        {"power missing, a point of type 1", "GuardBehavior", " TotalPower \"5\"\n", " SpawnType \"1\"\n", true, 5},
        {"a point of type 3", "AmbushBehavior", " TotalPower \"7\"\n", " SpawnType \"3\"\n", true, 7},
        {"a point of a type tactics do not use", "GuardBehavior", " TotalPower \"5\"\n", " SpawnType \"0\"\n",
         false, 0},
        {"a negative power", "GuardBehavior", " TotalPower \"-4\"\n", " SpawnType \"2\"\n", false, 0},
        {"a plain tactic spawns nothing", "IslandTactic", " TotalPower \"5\"\n", " SpawnType \"1\"\n", false, 0},
        {"the largest power is bounded", "GuardBehavior", " TotalPower \"2147483647\"\n", " SpawnType \"2\"\n",
         true, game::IslandTactic::Limit},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        spawner.asked.clear();
        NewWorld();
        Load(std::string("$ent ") + c.tactic + " Tac {\n Bindings \"Point;Nothing\"\n BackupPower \"-1\"\n" +
             c.keys + "}\n$ent SpawnPoint Point {\n" + c.point + "}\n");
        auto* tactic = Named<game::IslandTactic>("Tac");
        ASSERT_NE(tactic, nullptr);
        tactic->PostInit();
        ASSERT_EQ(spawner.asked.size(), c.asked ? 1u : 0u);
        if (!c.asked)
            continue;
        const auto& asked = spawner.asked[0];
        EXPECT_EQ(asked.tactic, tactic);
        EXPECT_EQ(asked.request.missingPower, c.missing);
        std::size_t points = 0;
        for (const auto& list : asked.request.points)
            points += list.size();
        EXPECT_EQ(points, 1u);
        EXPECT_EQ(asked.request.unitTypes, 7);
        EXPECT_EQ(asked.request.primaryAttackType, 3);
        EXPECT_FLOAT_EQ(asked.request.spawnShare, tactic->GetSpawnShare());
        EXPECT_FLOAT_EQ(asked.request.weightB, tactic->GetSpawnWeightB());
        EXPECT_FLOAT_EQ(asked.request.weightC, tactic->GetSpawnWeightC());
    }
}

TEST_F(IslandAIEntitiesTest, ADisabledSpawnPointIsNoSource)
{
    Load("$ent GuardBehavior Tac {\n Bindings \"Point\"\n TotalPower \"5\"\n}\n"
         "$ent SpawnPoint Point {\n SpawnType \"1\"\n}\n");
    Named<game::SpawnPoint>("Point")->DisableComplex();
    Named<game::IslandTactic>("Tac")->PostInit();
    EXPECT_TRUE(spawner.asked.empty());
}

TEST_F(IslandAIEntitiesTest, TheReserveGetsARandomizerOverTheFactoriesWhenBackupPowerIsNotNegative)
{
    const struct {
        const char* name;
        const char* backup;
        bool made;
        int reserve;
        bool logsMissing;
    } cases[] = {
        {"no BackupPower: a reserve of 0", "", true, 0, true},
        {"a reserve", " BackupPower \"6\"\n", true, 6, true},
        {"a negative BackupPower: none, and no log", " BackupPower \"-1\"\n", false, 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        NewWorld();
        log.lines.clear();
        world->SetCurrent();
        auto a = std::make_unique<TypedSlot>(9);
        auto b = std::make_unique<TypedSlot>(10);
        auto other = std::make_unique<TypedSlot>(3);
        world->InsertNamedEntity(qlr::CStr("A"), a.get());
        world->InsertNamedEntity(qlr::CStr("B"), b.get());
        world->InsertNamedEntity(qlr::CStr("Other"), other.get());
        Load(std::string("$ent GuardBehavior Tac {\n Bindings \"Other;A;Gone;B;\"\n UnitTypes \"3\"\n"
                         " PrimaryAttackType \"1\"\n") +
             c.backup + "}\n");
        auto* tactic = Named<game::IslandTactic>("Tac");
        ASSERT_NE(tactic, nullptr);
        tactic->PostInit();
        game::UnitRandomizerInstance* randomizer = tactic->GetRandomizer();
        EXPECT_EQ(randomizer != nullptr, c.made);
        EXPECT_EQ(static_cast<qlr::Instance*>(tactic->GetTactic())->GetIVariable("RandomUnit")->p,
                  static_cast<void*>(static_cast<qlr::Instance*>(randomizer)));
        EXPECT_EQ(Level4(), c.logsMissing ? std::vector<std::string>{"IslandTactic::PostInit() attempt to find "
                                                                      "missing \"Gone\""}
                                          : std::vector<std::string>{});
        if (randomizer) {
            const game::UnitRandomizerInstance::Groups groups = randomizer->GetGroups();
            EXPECT_EQ(groups.a, a.get());
            EXPECT_EQ(groups.b, b.get());
            EXPECT_EQ(groups.c, nullptr);
            const game::UnitRandomizerInstance::Force& force = randomizer->GetForce();
            EXPECT_EQ(force.force, c.reserve);
            EXPECT_EQ(force.mask, 3);
            EXPECT_EQ(force.focus, 1);
            EXPECT_FLOAT_EQ(force.fraction, 0.4f);
            EXPECT_FLOAT_EQ(force.weight0, 0.1f);
            EXPECT_FLOAT_EQ(force.weight2, 1.0f);
        }
        tactic->Deactivate();
        EXPECT_EQ(tactic->GetRandomizer(), nullptr);
    }
}

TEST_F(IslandAIEntitiesTest, TheForceSpawnerBuildsTheRandomizersUnitsWithinTheSlotsOfItsPoints)
{
    // Units without power never cover what is missing: the slots of the
    // points the mask allows are all that is spawned, each unit of its
    // group's types and bound to the tactic silently. A point of a group
    // the mask leaves out builds nothing, nor does a group without points.
    const struct {
        const char* name;
        const char* unitTypes;
        std::size_t spawns;
        int group;
    } cases[] = {
        {"every group allowed: both points fill their slots", "7", 3, -1},
        {"only group B: the point of type 2", "2", 2, game::UnitRandomizerInstance::CategoryB},
        {"only group C: the point of type 3", "4", 1, game::UnitRandomizerInstance::CategoryC},
        {"only group A, which has no point", "1", 0, -1},
    };
    game::TacticForceSpawner forceSpawner;
    game::TacticUnitSpawner::Choose(&forceSpawner);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        NewWorld();
        game.spawns.clear();
        game::Unit* spawned = AddUnit("Spawned");
        game.spawned = spawned;
        Load(std::string("$ent GuardBehavior Tac {\n Bindings \"Two;One;\"\n TotalPower \"100\"\n"
                         " BackupPower \"-1\"\n UnitTypes \"") +
             c.unitTypes +
             "\"\n}\n"
             "$ent SpawnPoint Two {\n SpawnType \"2\"\n FormationSizeX \"2\"\n FormationSizeY \"1\"\n}\n"
             "$ent SpawnPoint One {\n SpawnType \"3\"\n FormationSizeX \"1\"\n FormationSizeY \"1\"\n}\n");
        auto* tactic = Named<game::IslandTactic>("Tac");
        ASSERT_NE(tactic, nullptr);
        TakeCalls();
        tactic->PostInit();
        ASSERT_EQ(game.spawns.size(), c.spawns) << LogText();
        EXPECT_EQ(tactic->GetSpawnedAtStart(), int(c.spawns));
        for (const auto& spawn : game.spawns) {
            bool known = false;
            for (int g = 0; g < 3; ++g)
                for (int tier = 0; tier < 3; ++tier)
                    if (spawn.style == game::UnitRandomizerInstance::UnitTypes[g][tier])
                        known = c.group < 0 || c.group == g;
            EXPECT_TRUE(known) << spawn.style;
        }
        if (c.spawns > 0) {
            auto* handler = dynamic_cast<ObjectHandlerBase*>(AgentOf(spawned)->GetHandler());
            EXPECT_TRUE(tactic->GetTactic()->Manages(handler));
        }
        EXPECT_EQ(TakeCalls(tactic_test::OnAssignObject).size(), 0u);
        game.spawned = nullptr;
    }
}

TEST_F(IslandAIEntitiesTest, ChildTriggersReportOnlyStrangers)
{
    static interactive_test::FakePlayer owner(7);
    static interactive_test::FakePlayer stranger(8);
    game.islandOwner = &owner;
    game.hasIsland = true;
    game::Unit* friendly = AddUnit("Friend");
    game::Unit* hostile = AddUnit("Foe");
    for (game::Unit* unit : {friendly, hostile}) {
        records.push_back(std::make_unique<game::EntityBasic>(game::EntityBasic::KindRoridu, -1));
        records.back()->BindPlayer(unit == friendly ? &owner : &stranger);
        unit->SetOwner(records.back().get());
    }
    Load("$ent AmbushBehavior Tac {\n}\n$ent Trigger Gate {\n}\n");
    auto* tactic = Named<game::IslandTactic>("Tac");
    auto* gate = Named<game::Trigger>("Gate");
    ASSERT_TRUE(tactic && gate);
    TakeCalls();
    tactic->OnChildTriggerEntered(gate, friendly);
    tactic->OnChildTriggerLeft(gate, friendly);
    EXPECT_TRUE(TakeCalls().empty());
    tactic->OnChildTriggerEntered(gate, hostile);
    EXPECT_EQ(AIObjectGlobal("lastAgent"), static_cast<qlr::Instance*>(AgentOf(hostile)));
    tactic->OnChildTriggerLeft(gate, hostile);
    EXPECT_EQ(TakeCalls(), (std::vector<Noted>{{tactic_test::OnChildTriggerEntered, 0, 0, 0},
                                               {tactic_test::OnChildTriggerLeft, 0, 0, 0}}));
    EXPECT_EQ(AIObjectGlobal("lastTrigger"), static_cast<qlr::Instance*>(gate));
    game.islandOwner = nullptr;
    game.hasIsland = false;
    friendly->SetOwner(nullptr);
    hostile->SetOwner(nullptr);
    records.clear();
}

TEST_F(IslandAIEntitiesTest, DeactivationHandsTheTacticsBackAndLetsTheManagerGo)
{
    Load("$ent IslandAI Isle {\n ChildTactics \"Guard;Gate;Isle;Ghost;\"\n}\n"
         "$ent GuardBehavior Guard {\n Parent \"Isle\"\n}\n$ent Trigger Gate {\n}\n");
    auto* isle = Named<game::IslandAI>("Isle");
    auto* guard = Named<game::GuardBehavior>("Guard");
    ASSERT_TRUE(isle && guard);
    guard->Link(*isle);
    ASSERT_EQ(isle->GetTacticsManager()->GetTactics().size(), 1u);
    const std::vector<std::string> unknown = {"IslandAI has linked unknown entity 'Gate'",
                                              "IslandAI has linked unknown entity 'Isle'",
                                              "IslandAI has linked unknown entity 'Ghost'"};
    log.lines.clear();
    isle->PostInitChildren();
    EXPECT_EQ(Level4(), unknown);

    log.lines.clear();
    isle->Deactivate();
    EXPECT_EQ(guard->GetTactic(), nullptr);
    EXPECT_EQ(isle->GetTacticsManager(), nullptr);
    EXPECT_EQ(Level4(), unknown);
    // Once more: the tactics have nothing left to hand back.
    isle->Deactivate();
    EXPECT_EQ(guard->GetTactic(), nullptr);
    guard->PostInit();
    EXPECT_TRUE(spawner.asked.empty());
}

TEST_F(IslandAIEntitiesTest, ASavedGuardReadsBackAndLinksAgainAfterTheLoad)
{
    for (const char* name : {"GuardBehavior", "GuardTactic"})
        if (!qlr::SerializeFactory::IsRegistered(name))
            qlr::SerializeFactory::Register(name, [](qlr::uint, const char*) -> void* { return nullptr; });
    auto slot = std::make_unique<TypedSlot>(9);
    world->InsertNamedEntity(qlr::CStr("Factory"), slot.get());
    Load("$ent IslandAI Isle {\n ChildTactics \"Tac\"\n}\n"
         "$ent GuardBehavior Tac {\n Parent \"Isle\"\n Guarded \"Post\"\n RelEnts \"Gate\"\n"
         " Bindings \"Factory\"\n}\n$ent Trigger Gate {\n}\n");
    auto* guard = Named<game::GuardBehavior>("Tac");
    auto* isle = Named<game::IslandAI>("Isle");
    auto* gate = Named<game::Trigger>("Gate");
    ASSERT_TRUE(guard && isle && gate);
    guard->PostInit();
    ASSERT_NE(guard->GetRandomizer(), nullptr);
    guard->GetRandomizer()->GetForce().force = 11;

    EntitySave save;
    ASSERT_TRUE(save.Save(guard));
    auto* copy = New<game::GuardBehavior>("GuardBehavior");
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->GetTactic(), nullptr) << "made without a source";
    game.afterLoad.clear();
    ASSERT_TRUE(save.Load(copy)) << LogText();
    EXPECT_EQ(game.afterLoad, std::vector<game::GameEntity*>{copy}) << "the record asks for the after-load link";
    EXPECT_EQ(copy->GetBindings().GetText(), "Factory;");
    EXPECT_EQ(copy->GetRelatedEntities().GetText(), "Gate;");
    EXPECT_EQ(copy->GetParentName(), "Isle");
    EXPECT_EQ(copy->GetGuarded().GetNames().GetText(), "Post;");
    EXPECT_NE(copy->GetEventMask() & qlr::EV_TICK, 0u);
    ASSERT_NE(copy->GetTactic(), nullptr);
    EXPECT_STREQ(copy->GetTactic()->GetClass()->GetName(), "GuardTactic");
    EXPECT_STREQ(copy->GetTactic()->GetName(), "Tac");
    ASSERT_NE(copy->GetRandomizer(), nullptr);
    EXPECT_EQ(copy->GetRandomizer()->GetForce().force, 11);

    // After the load (the script tactic's own record restored, which may
    // come after the entity's): the tactic's "RandomUnit" names the
    // randomizer read, the tactic counts its triggers anew and joins the
    // island AI's manager.
    static_cast<qlr::Instance*>(copy->GetTactic())->GetIVariable("ChildTrigCnt")->i = 5;
    TakeCalls();
    copy->AfterLoadLink();
    EXPECT_EQ(static_cast<qlr::Instance*>(copy->GetTactic())->GetIVariable("RandomUnit")->p,
              static_cast<void*>(static_cast<qlr::Instance*>(copy->GetRandomizer())));
    EXPECT_EQ(static_cast<qlr::Instance*>(copy->GetTactic())->GetIVariable("ChildTrigCnt")->i, 0);
    EXPECT_EQ(TakeCalls(tactic_test::RegisterChildTrigger).size(), 1u);
    EXPECT_EQ(gate->GetParentTactic(), static_cast<game::TriggerTactic*>(copy));
    const std::vector<TacticBase*> tactics = isle->GetTacticsManager()->GetTactics();
    ASSERT_EQ(tactics.size(), 1u);
    EXPECT_EQ(tactics[0], copy->GetTactic());
    copy->Delete();
}

TEST_F(IslandAIEntitiesTest, ATacticWhoseIslandAIHasNoManagerDeletesItsScriptTactic)
{
    Load("$ent GuardBehavior Guard {\n Parent \"Nowhere\"\n}\n");
    auto* guard = Named<game::GuardBehavior>("Guard");
    ASSERT_NE(guard, nullptr);
    ASSERT_NE(guard->GetTactic(), nullptr);
    guard->Deactivate();
    EXPECT_EQ(guard->GetTactic(), nullptr);
}

} // namespace
