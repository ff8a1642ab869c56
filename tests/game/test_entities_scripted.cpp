// The script-only entities: the scripted entity with its subsidiaries,
// indoor state, carrier registration, per-frame call and save record; the
// scripted state machine's tick after a load; the group marker and the
// force entities.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ZeveDed/Entities/ForceDamager.h"
#include "ZeveDed/Entities/ForceField.h"
#include "ZeveDed/Entities/FuncGroup.h"
#include "ZeveDed/Entities/ScriptedEntity.h"
#include "ZeveDed/Entities/ScriptedFSM.h"
#include "entity_bench.h"
#include "standins/StandInEnvironmentManager.h"
#include "support/bench_game.h"
#include "support/identity.h"
#include "support/memory_save.h"

using namespace bridge_test;

namespace {

// A subsidiary that is no longer alive.
class Wreck : public game::GameEntity {
public:
    Wreck() : GameEntity(nullptr, nullptr) {}
    bool IsAlive() override { return false; }
};

class ScriptedEntities : public EntityBenchTest {
protected:
    std::string Script() override
    {
        return "int enabled;\nint disabled;\nint frames;\nfloat lastSlice;\nfloat period;\n"
               "class Hall extends ScriptedEntity\n{\n"
               "    void OnSubsidiaresEnabled()\n    {\n        enabled = enabled + 1;\n    }\n"
               "    void OnSubsidiaresDisabled()\n    {\n        disabled = disabled + 1;\n    }\n"
               "    void OnFrame(GameEntity actor, float slice)\n    {\n        frames = frames + 1;\n"
               "        lastSlice = slice;\n    }\n"
               "}\n"
               "class Pump extends ScriptedFSM\n{\n    float GetPeriod()\n    {\n        return period;\n    }\n}\n";
    }
    std::vector<std::string> DefinedClasses() override { return {"Hall", "Pump"}; }

    void SetUp() override
    {
        EntityBenchTest::SetUp();
        previousEnvironment = GetEnvironmentManager();
        SetEnvironmentManager(&environment);
    }
    void TearDown() override
    {
        SetEnvironmentManager(previousEnvironment);
        EntityBenchTest::TearDown();
    }

    // A hall with three subsidiaries: two plain entities, linked by their
    // own initialisation, and a state machine, which links itself.
    void MakeHall(const char* additional)
    {
        data = LoadEntities(std::string("$ent Hall Hall {\n additional \"") + additional +
                            "\"\n coords \"5 0 0\"\n"
                            " $ent GameEntity Lamp {\n }\n $ent GameEntity Door {\n }\n $ent ScriptedFSM Clock {\n }\n}\n");
        ASSERT_NE(data, nullptr) << LogText();
        hall = dynamic_cast<game::ScriptedEntity*>(Create(data, 0));
        ASSERT_NE(hall, nullptr);
        for (unsigned i = 1; i < 4; ++i) {
            subsidiaries[i - 1] = Create(data, i);
            ASSERT_NE(subsidiaries[i - 1], nullptr);
        }
        subsidiaries[0]->InitFromSource(data->GetEntity(1));
        subsidiaries[1]->InitFromSource(data->GetEntity(2));
    }

    gamestandins::StandInEnvironmentManager environment;
    EnvironmentManager* previousEnvironment = nullptr;
    qlr::EntityData* data = nullptr;
    game::ScriptedEntity* hall = nullptr;
    game::GameEntity* subsidiaries[3] = {};
};

TEST_F(ScriptedEntities, AHallStartsDisabledWithItsSubsidiariesListed)
{
    MakeHall("3");
    EXPECT_TRUE(hall->IsComplexlyDisabled());
    EXPECT_FALSE(hall->IsFlagSet(qlr::TFL_ACTIVE));
    EXPECT_EQ(hall->GetOrigin(), qlr::Vector3(5.0f, 0.0f, 0.0f));
    EXPECT_EQ(hall->GetAdditional(), 3u);
    // The state machine linked itself as it was built, the others later.
    EXPECT_EQ(hall->GetSubsidiaries(), (std::vector<qlr::uint>{4, 2, 3}));
    for (game::GameEntity* s : subsidiaries)
        EXPECT_TRUE(s->IsFlagSet(qlr::TFL_USER1) && s->IsComplexlyDisabled());
    EXPECT_TRUE(hall->HasEditableData());
    // "additional" bit 2: the hall hears the carrier until it is deleted.
    ASSERT_EQ(environment.GetCarrierListeners().size(), 1u);
    EXPECT_EQ(identity::SerialOf(dynamic_cast<const qlr::Entity*>(environment.GetCarrierListeners()[0])),
              identity::SerialOf(hall));
    hall->Delete();
    EXPECT_TRUE(environment.GetCarrierListeners().empty());
}

TEST_F(ScriptedEntities, SubsidiariesAreEnabledAndDisabledOncePerChange)
{
    BenchGame game;
    MakeHall("1");
    Wreck wreck;
    wreck.SetID(50);
    wreck.Deactivate();
    hall->AddChildID(50);
    EXPECT_TRUE(environment.GetCarrierListeners().empty()) << "bit 2 is clear";
    hall->DisableSubsidiaries(); // never enabled: nothing
    EXPECT_EQ(IntOf("disabled"), 0);
    hall->EnableSubsidiaries();
    hall->EnableSubsidiaries();
    EXPECT_EQ(IntOf("enabled"), 1);
    EXPECT_TRUE(hall->AreSubsidiariesEnabled());
    for (game::GameEntity* s : subsidiaries)
        EXPECT_FALSE(s->IsComplexlyDisabled());
    EXPECT_TRUE(wreck.IsComplexlyDisabled()) << "a subsidiary that is not alive stays disabled";
    EXPECT_TRUE(hall->IsComplexlyDisabled()) << "the hall's own state is apart";
    hall->DisableSubsidiaries();
    hall->DisableSubsidiaries();
    EXPECT_EQ(IntOf("disabled"), 1);
    for (game::GameEntity* s : subsidiaries)
        EXPECT_TRUE(s->IsComplexlyDisabled());
    EXPECT_EQ(game.indoor, (std::vector<bool>{true, false}));
    world->RemoveEntity(&wreck);
}

TEST_F(ScriptedEntities, AnEnabledHallRunsOnFrameWithTheActorAndTimeSlice)
{
    BenchGame game;
    MakeHall("0");
    hall->EnableComplex();
    EXPECT_TRUE(hall->IsFlagSet(qlr::TFL_ACTIVE));
    EXPECT_TRUE(hall->GetEventMask() & qlr::EV_FRAME);
    hall->EOnFrame(nullptr, 0);
    EXPECT_EQ(IntOf("frames"), 1);
    hall->DisableComplex();
    EXPECT_FALSE(hall->IsFlagSet(qlr::TFL_ACTIVE));
    EXPECT_FALSE(hall->GetEventMask() & qlr::EV_FRAME);
}

TEST_F(ScriptedEntities, AHallWithoutSourceStaysEnabled)
{
    auto* bare = New<game::ScriptedEntity>("Hall");
    ASSERT_NE(bare, nullptr);
    EXPECT_EQ(bare->GetAdditional(), 0u);
    EXPECT_FALSE(bare->IsComplexlyDisabled());
    bare->Delete();
}

TEST_F(ScriptedEntities, TheRecordAddsTheWordSubsidiariesAndDisabledState)
{
    MakeHall("2");
    MemorySave record;
    ASSERT_TRUE(record.Save([this](qlr::SerializeOutputAdapter& out) { hall->Serialize(out); }));
    MemorySave expected;
    ASSERT_TRUE(expected.Save([this](qlr::SerializeOutputAdapter& out) {
        hall->GameEntity::Serialize(out);
        out.WriteUInt32(2);
        out.WriteUInt32(3);
        for (qlr::uint id : {4u, 2u, 3u})
            out.WriteUInt32(id);
        out.WriteBool(true);
    }));
    EXPECT_EQ(record.Bytes(), expected.Bytes());
    // A reload into an enabled hall without subsidiaries takes the list,
    // the word and the disabled state... and an enabled record enables.
    auto* other = New<game::ScriptedEntity>("Hall");
    ASSERT_NE(other, nullptr);
    ASSERT_TRUE(record.Load([other](qlr::SerializeInputAdapter& in) { other->Serialize(in); }));
    EXPECT_EQ(other->GetSubsidiaries(), (std::vector<qlr::uint>{4, 2, 3})) << LogText();
    EXPECT_EQ(other->GetAdditional(), 2u);
    EXPECT_EQ(environment.GetCarrierListeners().size(), 2u) << "the reloaded hall hears the carrier too";
    hall->EnableComplex();
    MemorySave enabled;
    ASSERT_TRUE(enabled.Save([this](qlr::SerializeOutputAdapter& out) { hall->Serialize(out); }));
    other->DisableComplex();
    ASSERT_TRUE(enabled.Load([other](qlr::SerializeInputAdapter& in) { other->Serialize(in); }));
    EXPECT_FALSE(other->IsComplexlyDisabled());
    EXPECT_TRUE(other->IsFlagSet(qlr::TFL_ACTIVE));
    other->Delete();
}

TEST_F(ScriptedEntities, AStateMachineTicksAgainWithItsScriptsPeriod)
{
    qlr::EntityData* pumps = LoadEntities("$ent Pump P {\n}\n$ent Pump Q {\n}\n");
    auto* pump = Create(pumps, 0);
    auto* reloaded = Create(pumps, 1);
    ASSERT_TRUE(pump && reloaded);
    MemorySave record;
    ASSERT_TRUE(record.Save([pump](qlr::SerializeOutputAdapter& out) { pump->Serialize(out); }));
    struct Case {
        float period;
        bool ticks;
        float expected;
    };
    for (const Case c : {Case{0.5f, true, 0.5f}, Case{0.0f, false, 0.0f}}) {
        Global("period")->value.f = c.period;
        ASSERT_TRUE(record.Load([reloaded](qlr::SerializeInputAdapter& in) { reloaded->Serialize(in); }));
        float period = 0.0f, phase = 0.0f;
        EXPECT_EQ(reloaded->GetTick(period, phase), c.ticks) << c.period;
        if (c.ticks) {
            EXPECT_EQ(period, c.expected);
        }
        reloaded->RemoveTick();
    }
}

TEST_F(ScriptedEntities, GroupsAndForcesInitialiseFromTheirSources)
{
    qlr::EntityData* placed = LoadEntities("$ent FuncGroup G {\n coords \"1 2 3\"\n}\n"
                                           "$ent ForceField F {\n}\n$ent ForceDamager D {\n}\n");
    auto* group = dynamic_cast<game::FuncGroup*>(Create(placed, 0));
    auto* field = dynamic_cast<game::ForceField*>(Create(placed, 1));
    auto* damager = dynamic_cast<game::ForceDamager*>(Create(placed, 2));
    ASSERT_TRUE(group && field && damager);
    group->ClearFlags(qlr::TFL_VISIBLE);
    group->SetOrigin(qlr::Vector3(0.0f, 0.0f, 0.0f));
    group->InitFromSource(placed->GetEntity(0));
    EXPECT_TRUE(group->IsFlagSet(qlr::TFL_VISIBLE));
    EXPECT_EQ(group->GetOrigin(), qlr::Vector3(1.0f, 2.0f, 3.0f));
    EXPECT_TRUE(field->IsFlagSet(qlr::TFL_ACTIVE));
    EXPECT_TRUE(damager->IsFlagSet(qlr::TFL_ACTIVE));
}

} // namespace
