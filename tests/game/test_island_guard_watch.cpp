// An island's guard told of intruders by its trigger: an island AI, its
// guard tactic and the trigger over the guard's ground, made from entity
// keys and linked by name; units of the island's owner and of another side
// walk into the volume, and only the stranger reaches the guard's script.
// Once with a script that notes what it hears, once with the game's own AI
// scripts.
#include <gtest/gtest.h>

#include <string>

#include "AILib/AIScriptSetUp.h"
#include "AILib/TacticBase.h"
#include "AILib/TacticsManagerBase.h"
#include "ZeveDed/IslandAI/GuardBehavior.h"
#include "ZeveDed/IslandAI/IslandAI.h"
#include "island_ai_bench.h"

namespace islandai_test {

namespace {

// The trigger's own script notes the volume's events; the guard's notes
// whom it was told of. The game's functions its AI scripts print with.
const char* const kGameScript = R"(
proto void Print(string text);
proto string itoa(int i);
string heard;
class ShoreTrigger extends Trigger
{
    void OnEntered(GameEntity e)
    {
        heard = heard + "in;";
    }
    void OnFirstEntered()
    {
        heard = heard + "first;";
    }
    void OnLeft(GameEntity e)
    {
        heard = heard + "out;";
    }
}
)";

const char* const kNotingAIScript = R"(#include "scripts/ainatives.h"
class TacticBase
{
}
class Tactic
{
    proto native string GetName();
}
class TacticsManagerBase
{
}
class TacticsManager
{
}
string told;
Object lastAgent;
class IslandTacticsManager extends TacticsManager
{
}
class GuardTactic extends Tactic
{
    UnitRandomizerInstance RandomUnit;
    int ChildTrigCnt;
    int RouteCnt;
    int ReinfTactsCnt;
    int Validate()
    {
        return 1;
    }
    void RegisterChildTrigger(Trigger trigger)
    {
        ChildTrigCnt = ChildTrigCnt + 1;
    }
    void OnChildTriggerEntered(Trigger trigger, Object agent)
    {
        lastAgent = agent;
        told = told + GetName() + " entered;";
    }
    void OnChildTriggerLeft(Trigger trigger, Object agent)
    {
        lastAgent = agent;
        told = told + GetName() + " left;";
    }
}
)";

class GuardWatchTest : public IslandAITest {
protected:
    std::string Script() const override { return kGameScript; }
    std::string ExtraKeys() const override
    {
        std::string keys = IslandAITest::ExtraKeys();
        for (const char* k : {"ChildTactics", "Parent", "RelEnts", "Bindings"})
            keys += std::string("<key name=\"") + k + "\" type=\"string\"/>";
        return keys;
    }
    void TearDown() override
    {
        // The entities, the units' AI objects and the AI go before the
        // scripts they are instances of.
        game.deferred.FlushAllCalls();
        for (qlr::Instance* instance : made)
            instance->Delete();
        made.clear();
        units.clear();
        game.deferred.FlushAllCalls();
        tideai::AIManager::DestroyInstance();
        tideai::ReleaseAIScripts();
        IslandAITest::TearDown();
    }
    // The AI scripts of the text, compiled as the game compiles its own.
    bool StartAIScripts(const std::string& text)
    {
        fsfix::Write(folder.File("data/scripts/ainatives.h"), bridge_test::ReadDataRoot("scripts/ainatives.h"));
        fsfix::Write(folder.File("data/scripts/AI.c"), text);
        return tideai::InitAIScripts(context, context, nullptr);
    }
    // An entity of the script class made from the keys under the name, as
    // a world makes its entities from their sources.
    template <class T> T* Place(const char* cls, const char* name, const std::string& keys)
    {
        qlr::EntityData* data = LoadEntities(std::string("$ent InteractiveEntity ") + name + " {\n" + keys + "}\n");
        EXPECT_NE(data, nullptr) << LogText();
        if (!data)
            return nullptr;
        world->SetCurrent();
        qlr::Instance* instance = context->New(cls, true, data->GetEntity(0));
        if (instance)
            made.push_back(instance);
        T* entity = dynamic_cast<T*>(instance);
        EXPECT_NE(entity, nullptr) << cls << "\n" << LogText();
        if (entity && !world->FindNamedEntity(qlr::CStr(name)))
            world->InsertNamedEntity(qlr::CStr(name), entity);
        return entity;
    }
    // The island "Isle" with its guard "Guard" over the trigger "Shore" (a
    // circle of radius 320 at the origin that counts drones), linked as
    // the game's set-up links them. The units of the first player own the
    // island.
    void PlaceIsland()
    {
        island = Place<game::IslandAI>("IslandAI", "Isle", " ChildTactics \"Guard;\"\n");
        guard = Place<game::GuardBehavior>("GuardBehavior", "Guard", " Parent \"Isle\"\n RelEnts \"Shore;\"\n");
        shore = Place<game::Trigger>("ShoreTrigger", "Shore", " Type \"1\"\n Filter \"32\"\n");
        ASSERT_TRUE(island && guard && shore) << LogText();
        ASSERT_NE(guard->GetTactic(), nullptr) << "the guard has its script tactic";
        guard->Link(*island);
        ASSERT_EQ(shore->GetParentTactic(), static_cast<game::TriggerTactic*>(guard));
        ASSERT_NE(island->GetTacticsManager(), nullptr);
        EXPECT_EQ(island->GetTacticsManager()->GetTactics().size(), 1u);
        ours = &UnitAt({0.0f, 0.0f, 0.0f}, " player \"0\"\n");
        theirs = &UnitAt({5000.0f, 0.0f, 0.0f}, " player \"1\"\n");
        game.hasIsland = true;
        game.islandOwner = dynamic_cast<interactive_test::FakePlayer*>(ours->GetOwner()->GetPlayer());
        ASSERT_NE(game.islandOwner, nullptr);
    }
    void TearDownIsland()
    {
        game.islandOwner = nullptr;
        game.hasIsland = false;
    }
    static qlr::Variable* AIGlobal(const char* name) { return tideai::GetAIScriptModule()->GetVariable(name); }
    static std::string AIText(const char* name)
    {
        const qlr::Variable* v = AIGlobal(name);
        const char* text = v ? v->value.GetString() : nullptr;
        return text ? text : "";
    }

    game::IslandAI* island = nullptr;
    game::GuardBehavior* guard = nullptr;
    game::Trigger* shore = nullptr;
    BenchUnit* ours = nullptr;
    BenchUnit* theirs = nullptr;
};

} // namespace

TEST_F(GuardWatchTest, OnlyAStrangerInTheTriggerReachesTheGuardsScript)
{
    StartAI();
    ASSERT_TRUE(StartAIScripts(kNotingAIScript)) << LogText();
    PlaceIsland();
    EXPECT_EQ(static_cast<qlr::Instance*>(guard->GetTactic())->GetIVariable("ChildTrigCnt")->i, 1);

    // The owner's unit stands inside from the first scan: the trigger
    // hears it, the guard does not.
    shore->Update();
    EXPECT_EQ(TextOf("heard"), "in;first;");
    EXPECT_EQ(AIText("told"), "") << "the island owner's unit is no intruder";

    // The stranger lands inside; the guard is told with its AI object.
    Move(*theirs, {100.0f, 50.0f, 0.0f});
    shore->Update();
    EXPECT_EQ(TextOf("heard"), "in;first;in;");
    EXPECT_EQ(AIText("told"), "Guard entered;");
    EXPECT_EQ(static_cast<qlr::Instance*>(AIGlobal("lastAgent")->value.p),
              static_cast<qlr::Instance*>(&AgentOf(*theirs)));

    // Staying tells nothing more; going back out is told once.
    shore->Update();
    EXPECT_EQ(AIText("told"), "Guard entered;");
    Move(*theirs, {5000.0f, 0.0f, 0.0f});
    shore->Update();
    EXPECT_EQ(AIText("told"), "Guard entered;Guard left;");
    EXPECT_EQ(TextOf("heard"), "in;first;in;out;");
    TearDownIsland();
}

TEST_F(GuardWatchTest, TheGamesAIScriptsTellOfTheLanding)
{
    StartAI();
    ASSERT_TRUE(StartAIScripts(bridge_test::ReadDataRoot("scripts/AI.c"))) << LogText();
    PlaceIsland();
    shore->Update();
    log.lines.clear();
    Move(*theirs, {100.0f, 50.0f, 0.0f});
    shore->Update();
    bool told = false;
    for (const std::string& line : log.lines)
        told = told || (line.find("AI script: guard tactic Guard:") != std::string::npos &&
                        line.find("entered Shore, 1 inside") != std::string::npos);
    EXPECT_TRUE(told) << LogText();
    TearDownIsland();
}

} // namespace islandai_test
