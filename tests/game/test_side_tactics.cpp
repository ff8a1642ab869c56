// The sides' tactics managers: every side with an AI player gets one of
// the AI script's class for sides, working for the side's AI side and
// registered with the game as the side's tactics object and with the
// world's AI, which updates it; the world's teardown takes them back. A
// tactics manager the scripts register names its side itself. And the
// sides' expert sets: one for each side with a strategic AI, whose experts
// the world's AI runs until the teardown.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "AILib/AIManager.h"
#include "AILib/AIScriptSetUp.h"
#include "AILib/Player.h"
#include "AILib/TacticsManagerBase.h"
#include "AILib/ExpertBase.h"
#include "AILib/ExpertSet.h"
#include "ZeveDed/Session/SideExperts.h"
#include "ZeveDed/Session/SideTactics.h"
#include "AILib/Player.h"
#include "ZeveDed/Strategy/VHPlayer.h"
#include "bridge_fixture.h"
#include "support/ai_layers.h"

namespace {

constexpr const char* kAIScript = R"(#include "scripts/ainatives.h"
class Player
{
    proto native string GetName();
}
class TacticsManagerBase
{
}
class TacticsManager
{
    proto native Player GetPlayer();
}
int generated;
string workedFor;
class SideTacticsManager extends TacticsManager
{
    void GenerateTactics()
    {
        generated = generated + 1;
        workedFor = GetPlayer().GetName();
    }
}
class Memory
{
    proto native int WriteNeed(ExpertBase expert, int type, int first, int second, int priority);
    proto native int WriteSolution(ExpertBase expert, int first, int second, int third, int priority);
}
class ExpertBase
{
}
class Expert
{
}
int needs;
int runs;
class ScoutExpert extends Expert
{
    void AnalyzeNeeds(Memory memory)
    {
        if (memory.WriteNeed(this, 1, 0, 0, 5))
            needs = needs + 1;
    }
}
class GuardExpert extends Expert
{
    void AnalyzeProposals(Memory memory)
    {
        memory.WriteSolution(this, 1, 0, 0, 5);
    }
    void RunSolution(int kind, int first, int second)
    {
        runs = runs + 1;
    }
}
TacticsManager made;
void MakeManager()
{
    made = new SideTacticsManager;
}
)";

class SideTacticsTest : public bridge_test::BridgeTest {
protected:
    void SetUp() override
    {
        BridgeTest::SetUp();
        fsfix::Write(folder.File("data/scripts/ainatives.h"), bridge_test::ReadDataRoot("scripts/ainatives.h"));
        ASSERT_TRUE(LoadAndBind("")) << LogText();
        fsfix::Write(folder.File("data/scripts/AI.c"), kAIScript);
        ASSERT_TRUE(tideai::InitAIScripts(context, context, nullptr)) << LogText();
        ai = std::make_unique<ailayers::AIWorld>();
        ai->manager->Start();
    }
    void TearDown() override
    {
        sides.Release();
        experts.Release();
        ai.reset();
        tideai::ReleaseAIScripts();
        BridgeTest::TearDown();
    }
    static TacticsManagerBase* ManagerOf(const CGame& game, const VHPlayer* side)
    {
        return dynamic_cast<TacticsManagerBase*>(game.GetTactic(side));
    }
    static qlr::Variable* AIGlobal(const char* name) { return tideai::GetAIScriptModule()->GetVariable(name); }

    bridge_test::StateGame game;
    std::unique_ptr<ailayers::AIWorld> ai;
    SideTactics sides;
    SideExperts experts;
};

} // namespace

TEST_F(SideTacticsTest, EverySideWithAnAIPlayerGetsAManagerTheWorldsAIUpdatesUntilTheTeardown)
{
    VHPlayer* red = game.AddPlayer("Red", 0u, 0u, 0u);
    VHPlayer* blue = game.AddPlayer("Blue", 1u, 0u, 0u);
    VHPlayer* grey = game.AddPlayer("Grey", 2u, 0u, 0u);
    ASSERT_TRUE(red && blue && grey);
    ASSERT_TRUE(red->GetAIPlayer() && blue->GetAIPlayer() && grey->GetAIPlayer());
    red->CreateAIPlayer();
    blue->CreateAIPlayer();
    EXPECT_EQ(sides.Register(game), 2u) << "the side without an AI player gets none";
    EXPECT_EQ(game.GetTactic(grey), nullptr);
    for (const VHPlayer* side : {red, blue}) {
        TacticsManagerBase* manager = ManagerOf(game, side);
        ASSERT_NE(manager, nullptr);
        EXPECT_STREQ(manager->GetClass()->GetName(), SideTactics::kManagerClass);
        EXPECT_EQ(manager->GetPlayer(), side->GetAIPlayer());
    }
    EXPECT_EQ(sides.Register(game), 0u) << "a side keeps the manager it has";
    // A side whose AI side is made anew (its name changed, a saved game
    // read) hands its manager over: none keeps the side that went.
    red->SetName("Crimson");
    EXPECT_EQ(ManagerOf(game, red)->GetPlayer(), red->GetAIPlayer());

    // The world's AI runs both: each generates its tactics for its side.
    ai->manager->Update(1, 0.05f);
    EXPECT_EQ(AIGlobal("generated")->value.GetInt(), 2);
    EXPECT_STREQ(AIGlobal("workedFor")->value.GetString(), "Blue") << "the last of the two, in their order";
    EXPECT_EQ(ManagerOf(game, red)->GetPlayer(), red->GetAIPlayer());

    sides.Release();
    EXPECT_EQ(game.GetTactic(red), nullptr);
    EXPECT_EQ(game.GetTactic(blue), nullptr);
    ai->manager->Update(2, 0.05f);
    EXPECT_EQ(AIGlobal("generated")->value.GetInt(), 2) << "the world's AI holds them no more";
}

TEST_F(SideTacticsTest, WithoutTheScriptsClassOrTheWorldsAINoSideGetsOne)
{
    VHPlayer* red = game.AddPlayer("Red", 0u, 0u, 0u);
    ASSERT_NE(red, nullptr);
    red->CreateAIPlayer();
    ai.reset();
    EXPECT_EQ(sides.Register(game), 0u);
    EXPECT_EQ(game.GetTactic(red), nullptr);
}

TEST_F(SideTacticsTest, AManagerTheScriptsRegisterNamesItsSideByTheSideItWorksFor)
{
    VHPlayer* red = game.AddPlayer("Red", 0u, 0u, 0u);
    VHPlayer* blue = game.AddPlayer("Blue", 1u, 0u, 0u);
    ASSERT_TRUE(red && blue);
    red->CreateAIPlayer();
    blue->CreateAIPlayer();
    ASSERT_NE(tideai::GetAIScriptModule()->CallFunction("MakeManager"), nullptr);
    auto* manager = dynamic_cast<TacticsManagerBase*>(
        static_cast<qlr::Instance*>(AIGlobal("made")->value.GetPtr()));
    ASSERT_NE(manager, nullptr);
    game.AddTacticByScript(manager);
    EXPECT_EQ(game.GetTactic(red), nullptr) << "a manager for no side is not registered";
    EXPECT_EQ(game.GetTactic(blue), nullptr);
    manager->SetPlayer(const_cast<Player*>(blue->GetAIPlayer()));
    game.AddTacticByScript(manager);
    EXPECT_EQ(game.GetTactic(blue), manager);
    EXPECT_EQ(game.GetTactic(red), nullptr);
    manager->SetPlayer(nullptr);
}

TEST_F(SideTacticsTest, ASideWithAStrategicAIGetsAnExpertSetTheWorldsAIRunsUntilTheTeardown)
{
    VHPlayer* red = game.AddPlayer("Red", 0u, 0u, 0u);
    VHPlayer* blue = game.AddPlayer("Blue", 1u, 0u, 0u);
    ASSERT_TRUE(red && blue);
    ASSERT_NE(red->CreateStrategicAI(false), nullptr);
    EXPECT_EQ(experts.Register(game), 1u) << "the side without a strategic AI gets none";
    ASSERT_EQ(experts.GetSets().size(), 1u);
    std::vector<std::string> classes;
    for (const ExpertBase* expert : experts.GetSets()[0]->GetExperts())
        classes.emplace_back(expert->GetClass()->GetName());
    EXPECT_EQ(classes, (std::vector<std::string>{"ScoutExpert", "GuardExpert"}));
    EXPECT_EQ(experts.Register(game), 0u) << "a side keeps the set it has";

    // The first update runs the cycle: the scout writes its need, the
    // guard's solution wins and runs.
    ai->manager->Update(1, 0.05f);
    EXPECT_EQ(AIGlobal("needs")->value.GetInt(), 1);
    EXPECT_EQ(AIGlobal("runs")->value.GetInt(), 1);
    experts.Release();
    EXPECT_TRUE(experts.GetSets().empty());
    ai->manager->Update(2, 0.05f);
    EXPECT_EQ(AIGlobal("runs")->value.GetInt(), 1) << "the world's AI holds the set no more";
}
