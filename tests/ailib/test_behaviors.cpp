// Behaviours over an AI script module of their own: what setting and
// switching an agent's behaviour tells the instances, in which order, and
// that the AI manager's update reaches only behaviours that drive agents.
#include <string>

#include <gtest/gtest.h>

#include "AILib/AIManager.h"
#include "AILib/AIScriptSetUp.h"
#include "AILib/Behavior.h"
#include "AILib/Object.h"
#include "AILib/RegisteredBehavior.h"
#include "scriptapi/scriptapi_fixture.h"
#include "support/log_capture.h"

namespace behavior_tests {

// Each behaviour notes its hooks in the global "calls": its letter, then
// e(nabled), d(isabled), i(dle), a(ction), p(repare) or u(pdate).
const char* const kScript = R"(
class Object
{
}

class Behavior
{
}

string calls;

void ClearCalls()
{
    calls = "";
}

class Noting extends Behavior
{
    string Letter()
    {
        return "?";
    }
    void Note(string what)
    {
        calls = calls + Letter() + what + " ";
    }
    void OnEnabledForAgent(Object agent)
    {
        Note("e");
    }
    void OnDisabledForAgent(Object agent)
    {
        Note("d");
    }
    void OnIdle(Object agent)
    {
        Note("i");
    }
    void OnAction(Object agent)
    {
        Note("a");
    }
    void Prepare(Object agent)
    {
        Note("p");
    }
    void Update()
    {
        Note("u");
    }
}

class Alpha extends Noting
{
    string Letter()
    {
        return "A";
    }
}

class Beta extends Noting
{
    string Letter()
    {
        return "B";
    }
}
)";

class BehaviorTest : public qlr_test::ScriptAPITest {
protected:
    void SetUp() override
    {
        ScriptAPITest::SetUp();
        fsfix::Write(folder.File("data/scripts/AI.c"), kScript);
        ASSERT_TRUE(tideai::InitAIScripts(context, context, nullptr));
        alpha = tideai::AIManager::FindBehavior("Alpha");
        beta = tideai::AIManager::FindBehavior("Beta");
        ASSERT_TRUE(alpha && beta);
        ClearCalls();
    }
    void TearDown() override
    {
        tideai::ReleaseAIScripts();
        ScriptAPITest::TearDown();
    }
    static qlr::ScriptModule* Module() { return tideai::GetAIScriptModule(); }
    static int CountOf(tideai::AIBehaviorFace* face)
    {
        auto* entry = dynamic_cast<RegisteredBehavior*>(face);
        return entry && entry->GetBehavior() ? entry->GetBehavior()->GetAgentCount() : -1;
    }
    std::string Calls() const
    {
        const qlr::Variable* calls = Module()->GetVariable("calls");
        const char* text = calls ? calls->value.GetString() : nullptr;
        return text ? text : "";
    }
    void ClearCalls() { EXPECT_NE(Module()->CallFunction("ClearCalls"), nullptr); }
    LogCapture log;
    tideai::AIBehaviorFace* alpha = nullptr;
    tideai::AIBehaviorFace* beta = nullptr;
};

TEST_F(BehaviorTest, SettingAndSwitchingTellTheBehavioursInOrder)
{
    struct Row {
        const char* what;
        bool idle;
        const char* calls;
    };
    for (const Row& row : {Row{"busy", false, "Ae Ae Ad Be Bd "}, Row{"idle", true, "Ae Ai Ae Ai Ad Be Bi Bd "}}) {
        Object first(1, nullptr);
        Object second(1, nullptr);
        first.SetIdle(row.idle);
        second.SetIdle(row.idle);
        ClearCalls();
        first.SetBehavior(alpha);
        first.SetBehavior(alpha); // the same behaviour again: nothing
        second.SetBehavior(alpha);
        EXPECT_EQ(CountOf(alpha), 2) << row.what;
        // Switching: the old one lets go before the new one takes over.
        second.SetBehavior(beta);
        EXPECT_EQ(CountOf(alpha), 1) << row.what;
        EXPECT_EQ(CountOf(beta), 1) << row.what;
        second.SetBehavior(nullptr);
        EXPECT_EQ(second.GetBehavior(), nullptr);
        EXPECT_EQ(Calls(), row.calls) << row.what;
        first.SetBehavior(nullptr);
        EXPECT_EQ(CountOf(alpha), 0) << row.what;
        EXPECT_EQ(CountOf(beta), 0) << row.what;
    }
}

TEST_F(BehaviorTest, AnAgentLetGoByItsUnitTakesItsCountAlong)
{
    Object agent(1, nullptr);
    agent.SetIdle(false);
    agent.SetBehavior(beta);
    EXPECT_EQ(CountOf(beta), 1);
    agent.Detach();
    EXPECT_EQ(CountOf(beta), 0);
    EXPECT_EQ(agent.GetBehavior(), nullptr);
    EXPECT_EQ(Calls(), "Be Bd ");
}

TEST_F(BehaviorTest, OnlyBehavioursWithAgentsAreUpdated)
{
    tideai::AIManager manager(nullptr);
    manager.Start();
    Object agent(1, nullptr);
    agent.SetBehavior(beta);
    ClearCalls();
    manager.Update(1, 0.1f);
    EXPECT_EQ(Calls(), "Bu ") << "Alpha has no agent";
    manager.Update(1, 0.1f); // the same frame: nothing
    EXPECT_EQ(Calls(), "Bu ");
    agent.SetBehavior(nullptr);
    ClearCalls();
    manager.Update(2, 0.1f);
    EXPECT_EQ(Calls(), "");
}

TEST_F(BehaviorTest, TheHooksOfPlansReachTheScript)
{
    auto* entry = dynamic_cast<RegisteredBehavior*>(alpha);
    ASSERT_NE(entry, nullptr);
    Behavior* behavior = entry->GetBehavior();
    ASSERT_NE(behavior, nullptr);
    Object agent(1, nullptr);
    behavior->Prepare(&agent);
    alpha->OnAction(&agent);
    alpha->OnIdle(&agent);
    EXPECT_EQ(Calls(), "Ap Aa Ai ");
    EXPECT_EQ(CountOf(alpha), 0) << "only enabling and disabling count";
}

} // namespace behavior_tests
