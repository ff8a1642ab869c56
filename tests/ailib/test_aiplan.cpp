// The action plan: the take step, the selection that starts, reports and
// drops actions and falls back on the default action, the behaviour's and
// the sink's notices (each once), merges, the queue operations, copies and
// the plan's record.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "AILib/AIPlan.h"
#include "AILib/UnitAI/MoveTarget.h"
#include "plan_test_action.h"

using plantest::LoggedAction;
using plantest::LoggedName;
using plantest::Log;
using plantest::PlanWorld;

namespace {

// A plan as a test tells it apart: its owner's serial, its default action's
// name and its queue's names.
std::string PlanHolding(const ActionPlan* face)
{
    const auto* plan = dynamic_cast<const AIPlan*>(face);
    if (!plan)
        return "(none)";
    std::string text =
        std::to_string(plan->GetObject()->GetSerial()) + "/" + LoggedName(plan->GetDefaultAction()) + ":";
    for (size_t i = 0; i < plan->GetActionCount(); ++i)
        text += " " + LoggedName(plan->GetAction(static_cast<int>(i)));
    return text;
}

class AIPlanTest : public ::testing::Test {
protected:
    PlanWorld world;
    AIPlan plan{world.object};
};

} // namespace

TEST_F(AIPlanTest, TakingAnActionMakesThePlanItsOwnerAndMarksItQueued)
{
    auto made = world.Make("A");
    LoggedAction* a = made.get();
    EXPECT_EQ(a->GetPlan(), nullptr);
    EXPECT_EQ(a->GetState(), 0);
    EXPECT_EQ(a->GetOwner(), nullptr);
    plan.Append(std::move(made));
    EXPECT_EQ(PlanHolding(a->GetPlan()), PlanHolding(&plan));
    EXPECT_EQ(PlanHolding(a->GetPlan()), std::to_string(world.object->GetSerial()) + "/(none): A");
    const auto* owner = dynamic_cast<const Object*>(a->GetOwner());
    ASSERT_NE(owner, nullptr);
    EXPECT_EQ(owner->GetSerial(), world.object->GetSerial());
    EXPECT_TRUE(a->IsQueued());
    EXPECT_FALSE(a->IsRunning());

    auto fallback = world.Make("idle", UnitAction::KIND_GENERAL);
    LoggedAction* idle = fallback.get();
    plan.SetDefaultAction(std::move(fallback));
    ASSERT_NE(idle->GetPlan(), nullptr);
    EXPECT_EQ(PlanHolding(idle->GetPlan()), PlanHolding(&plan));
    EXPECT_EQ(PlanHolding(idle->GetPlan()), std::to_string(world.object->GetSerial()) + "/idle: A");
    EXPECT_TRUE(idle->IsQueued());
    EXPECT_EQ(world.Take(), (Log{"add A", "add idle"}));
}

TEST_F(AIPlanTest, TheLifeCycleOfAnActionThroughTheTicks)
{
    plan.SetDefaultAction(world.Make("idle", UnitAction::KIND_GENERAL));
    auto made = world.Make("A");
    LoggedAction* a = made.get();
    world.Take();

    // Nothing queued: the default action runs, and the behaviour hears that
    // the object is idle.
    plan.Update(0.1f);
    EXPECT_EQ(world.Take(), (Log{"OnIdle", "start idle", "update idle"}));
    EXPECT_TRUE(plan.GetDefaultAction()->IsRunning());

    // A new order takes over from the default action.
    world.Request().Reset();
    plan.Append(std::move(made));
    world.Take();
    plan.Update(0.1f);
    EXPECT_EQ(world.Take(), (Log{"OnAction", "stop idle", "start A", "update A"}));
    EXPECT_TRUE(a->IsRunning());
    EXPECT_FALSE(plan.GetDefaultAction()->IsRunning());
    EXPECT_NE(world.Request().GetFlags() & MoveTarget::kFlagNewPath, 0) << "a start asks for a new path";
    EXPECT_EQ(LoggedName(plan.GetActiveAction(false, false)), "A");

    // While it is not done it stays current: started once.
    plan.Update(0.1f);
    EXPECT_EQ(world.Take(), (Log{"update A"}));

    // Done: reported, stopped while running, deleted; then the plan is
    // empty and the default action runs again.
    a->done = true;
    plan.Update(0.1f);
    EXPECT_EQ(world.Take(), (Log{"OnActionDone", "stop A", "gone A", "OnPlanEmpty", "OnIdle", "start idle",
                                 "update idle"}));
    EXPECT_TRUE(plan.GetDefaultAction()->IsRunning());
    EXPECT_FALSE(plan.HasActions());
}

TEST_F(AIPlanTest, OnIdleAndOnActionComeOnceEachHoweverManyTicksPass)
{
    plan.SetDefaultAction(world.Make("idle", UnitAction::KIND_GENERAL));
    const auto count = [](const Log& log, const std::string& what) {
        return std::count(log.begin(), log.end(), what);
    };
    for (int tick = 0; tick < 4; ++tick)
        plan.SelectCurrent();
    Log log = world.Take();
    EXPECT_EQ(count(log, "OnIdle"), 1);
    EXPECT_EQ(count(log, "start idle"), 1);

    auto made = world.Make("A");
    LoggedAction* a = made.get();
    plan.Append(std::move(made));
    for (int tick = 0; tick < 4; ++tick)
        plan.SelectCurrent();
    log = world.Take();
    EXPECT_EQ(count(log, "OnAction"), 1);
    EXPECT_EQ(count(log, "start A"), 1);

    a->done = true;
    for (int tick = 0; tick < 4; ++tick)
        plan.SelectCurrent();
    log = world.Take();
    EXPECT_EQ(count(log, "OnActionDone"), 1);
    EXPECT_EQ(count(log, "OnPlanEmpty"), 1);
    EXPECT_EQ(count(log, "OnIdle"), 1);
}

TEST_F(AIPlanTest, AnActionDoneBeforeItStartsIsReportedStoppedIdleAndDeletedNeverStarted)
{
    plan.SetDefaultAction(world.Make("idle", UnitAction::KIND_GENERAL));
    auto first = world.Make("A");
    first->done = true;
    plan.Append(std::move(first));
    plan.Append(world.Make("B"));
    world.Take();
    EXPECT_EQ(plan.SelectCurrent()->GetTypeName(), std::string("LoggedAction"));
    EXPECT_EQ(world.Take(), (Log{"OnActionDone", "stop idle A", "gone A", "start B"}));
}

TEST_F(AIPlanTest, ClearStopsOnlyTheCurrentActionWhileAdvanceStopsTheFrontAndStartsTheNext)
{
    struct Row {
        const char* what;
        bool clear;
        Log heard;
    };
    for (const Row& row :
         {Row{"clear", true, {"stop A", "gone A", "gone B", "gone C"}},
          Row{"advance", false, {"stop A", "gone A", "start B"}}}) {
        SCOPED_TRACE(row.what);
        AIPlan local(world.object);
        local.SetDefaultAction(world.Make("idle", UnitAction::KIND_GENERAL));
        local.Append(world.Make("A"));
        local.Append(world.Make("B"));
        local.Append(world.Make("C"));
        local.SelectCurrent();
        world.Take();
        if (row.clear) {
            local.Clear();
            EXPECT_FALSE(local.HasActions());
            EXPECT_EQ(local.GetCurrent(), nullptr);
        } else {
            UnitAction* next = local.AdvanceToNext();
            ASSERT_NE(next, nullptr);
            EXPECT_EQ(static_cast<LoggedAction*>(next)->name, "B");
            EXPECT_TRUE(next->IsRunning());
            // Started, but not made current: the next selection starts it
            // again.
            EXPECT_EQ(local.GetCurrent(), nullptr);
            EXPECT_EQ(local.GetActiveAction(true, true), nullptr);
            local.SelectCurrent();
            EXPECT_EQ(LoggedName(local.GetCurrent()), "B");
        }
        Log heard = world.Take();
        if (!row.clear)
            heard.resize(std::min<size_t>(heard.size(), 3));
        EXPECT_EQ(heard, row.heard);
    }
    world.Take();
}

TEST_F(AIPlanTest, ClearLeavesTheDefaultActionCurrentAndRunning)
{
    plan.SetDefaultAction(world.Make("idle", UnitAction::KIND_GENERAL));
    plan.SelectCurrent();
    plan.Append(world.Make("A"));
    world.Take();
    plan.Clear();
    EXPECT_EQ(world.Take(), (Log{"gone A"}));
    EXPECT_EQ(LoggedName(plan.GetCurrent()), "idle");
    EXPECT_EQ(LoggedName(plan.GetDefaultAction()), "idle");
    EXPECT_TRUE(plan.GetDefaultAction()->IsRunning());
}

TEST_F(AIPlanTest, AnActionPutInFrontInterruptsTheRunningOneWhichResumesAfterIt)
{
    plan.Append(world.Make("move"));
    plan.SelectCurrent();
    auto made = world.Make("now");
    LoggedAction* now = made.get();
    world.Take();
    plan.InsertFront(std::move(made), false);
    plan.SelectCurrent();
    EXPECT_EQ(world.Take(), (Log{"add now", "stop move", "start now"}));
    now->done = true;
    plan.SelectCurrent();
    EXPECT_EQ(world.Take(), (Log{"OnActionDone", "stop now", "gone now", "start move"}));

    // With dropFront the interrupted action goes.
    plan.InsertFront(world.Make("instead"), true);
    EXPECT_EQ(plan.GetCurrent(), nullptr);
    plan.SelectCurrent();
    EXPECT_EQ(world.Take(), (Log{"add instead", "stop move", "gone move", "start instead"}));
}

TEST_F(AIPlanTest, RemoveActionStopsAndDeletesAQueuedActionAndLeavesOthersAlone)
{
    plan.Append(world.Make("A"));
    plan.Append(world.Make("B"));
    plan.SelectCurrent();
    LoggedAction stranger(&world.log, "X");
    world.Take();
    plan.RemoveAction(&stranger);
    plan.RemoveAction(nullptr);
    EXPECT_EQ(plan.GetActionCount(), 2u);
    plan.RemoveAction(plan.GetAction(0));
    EXPECT_EQ(world.Take(), (Log{"stop A", "gone A"}));
    EXPECT_EQ(plan.GetCurrent(), nullptr);
    EXPECT_EQ(plan.GetAction(-1), nullptr);
    EXPECT_EQ(plan.GetAction(1), nullptr);
}

TEST_F(AIPlanTest, SuspendingTheCurrentActionStopsItAndTheNextSelectionStartsItAgain)
{
    plan.Append(world.Make("A"));
    plan.SelectCurrent();
    world.Take();
    plan.SuspendCurrent();
    EXPECT_EQ(plan.GetCurrent(), nullptr);
    plan.SelectCurrent();
    EXPECT_EQ(world.Take(), (Log{"stop A", "start A"}));
}

TEST_F(AIPlanTest, TheActiveActionByHoldAndDefault)
{
    plan.SetDefaultAction(world.Make("idle", UnitAction::KIND_GENERAL));
    plan.SelectCurrent();
    struct Row {
        bool hold, withDefault, ignoreHold;
        bool queuedCurrent;
        const char* expected;
    };
    plan.Append(world.Make("A"));
    for (const Row& row : {Row{false, true, false, false, "idle"}, Row{false, false, false, false, "none"},
                           Row{false, false, false, true, "A"}, Row{true, true, false, true, "idle"},
                           Row{true, false, false, true, "none"}, Row{true, false, true, true, "A"}}) {
        plan.SetHold(false);
        if (row.queuedCurrent)
            plan.SelectCurrent();
        plan.SetHold(row.hold);
        UnitAction* got = plan.GetActiveAction(row.withDefault, row.ignoreHold);
        const std::string name = got ? LoggedName(got) : "none";
        EXPECT_EQ(name, row.expected) << row.hold << row.withDefault << row.ignoreHold << row.queuedCurrent;
    }
}

TEST_F(AIPlanTest, AHeldPlanStopsTheRunningActionAndRunsTheDefaultUntilLetGo)
{
    plan.SetDefaultAction(world.Make("idle", UnitAction::KIND_GENERAL));
    plan.Append(world.Make("A"));
    plan.SelectCurrent();
    world.Take();
    plan.SetHold(true);
    EXPECT_EQ(LoggedName(plan.SelectCurrent()), LoggedName(plan.GetDefaultAction()));
    EXPECT_EQ(world.Take(), (Log{"stop A", "OnIdle", "start idle"}));
    plan.SetHold(false);
    plan.SelectCurrent();
    EXPECT_EQ(world.Take(), (Log{"OnAction", "stop idle", "start A"}));
}

TEST_F(AIPlanTest, AMergedAwayActionIsNeitherStoppedNorKeptPastTheSelection)
{
    // A running, then B absorbs it: A leaves the queue without a stop and
    // is gone once B took its place as the current action.
    auto first = world.Make("A");
    auto second = world.Make("B");
    LoggedAction* a = first.get();
    LoggedAction* b = second.get();
    plan.Append(std::move(first));
    plan.SelectCurrent();
    plan.Append(std::move(second));
    a->merge = [b](AIGoal* next) { return next == b ? b : nullptr; };
    world.Take();
    EXPECT_EQ(LoggedName(plan.SelectCurrent()), "B");
    EXPECT_EQ(world.Take(), (Log{"start B", "gone A"}));
    EXPECT_EQ(plan.GetActionCount(), 1u);
    EXPECT_EQ(LoggedName(plan.GetCurrent()), "B");

    // The first absorbing the second, and both giving way to a third: the
    // walk stays in place, so a merged action merges on with its new
    // neighbour.
    AIPlan other(world.object);
    auto c = world.Make("C");
    auto d = world.Make("D");
    auto e = world.Make("E");
    LoggedAction* cp = c.get();
    LoggedAction* dp = d.get();
    LoggedAction* ep = e.get();
    Log* log = &world.log;
    cp->merge = [cp, dp](AIGoal* next) { return next == dp ? cp : nullptr; };
    other.Append(std::move(c));
    other.Append(std::move(d));
    other.Append(std::move(e));
    // C, having absorbed D, meets E: the two make a new action.
    cp->merge = [cp, dp, ep, log](AIGoal* next) -> AIGoal* {
        if (next == dp)
            return cp;
        if (next == ep)
            return new LoggedAction(log, "CE");
        return nullptr;
    };
    world.Take();
    UnitAction* selected = other.SelectCurrent();
    ASSERT_NE(selected, nullptr);
    EXPECT_EQ(static_cast<LoggedAction*>(selected)->name, "CE");
    EXPECT_EQ(PlanHolding(selected->GetPlan()), PlanHolding(&other));
    EXPECT_NE(PlanHolding(selected->GetPlan()), PlanHolding(&plan));
    EXPECT_TRUE(selected->IsQueued());
    EXPECT_EQ(other.GetActionCount(), 1u);
    EXPECT_EQ(world.Take(), (Log{"add CE", "start CE", "gone D", "gone C", "gone E"}));
}

TEST_F(AIPlanTest, CopyFromClonesTheOtherQueueInOrderIntoThisPlan)
{
    AIPlan source(world.object);
    source.Append(world.Make("A"));
    source.Append(world.Make("B"));
    source.SelectCurrent();
    plan.Append(world.Make("old"));
    plan.SelectCurrent();
    world.Take();
    plan.CopyFrom(source);
    EXPECT_EQ(world.Take(), (Log{"stop old", "gone old", "add A'", "add B'"}));
    ASSERT_EQ(plan.GetActionCount(), 2u);
    for (int i = 0; i < 2; ++i) {
        UnitAction* copy = plan.GetAction(i);
        EXPECT_EQ(PlanHolding(copy->GetPlan()), PlanHolding(&plan));
        EXPECT_NE(PlanHolding(copy->GetPlan()), PlanHolding(&source));
        EXPECT_TRUE(copy->IsQueued());
        EXPECT_FALSE(copy->IsRunning());
        EXPECT_EQ(LoggedName(copy), LoggedName(source.GetAction(i)) + "'") << "a clone, not the source's action";
    }
    EXPECT_TRUE(source.GetAction(0)->IsRunning()) << "the source is left as it was";

    // A plan copied from itself keeps (copies of) its own queue.
    plan.CopyFrom(plan);
    ASSERT_EQ(plan.GetActionCount(), 2u);
    EXPECT_EQ(static_cast<LoggedAction*>(plan.GetAction(1))->name, "B''");
}

TEST_F(AIPlanTest, ReplacingTheDefaultActionDeletesTheOldOneAndLeavesNothingCurrent)
{
    plan.SetDefaultAction(world.Make("idle"));
    plan.SelectCurrent();
    world.Take();
    plan.SetDefaultAction(world.Make("hover"));
    EXPECT_EQ(world.Take(), (Log{"stop idle", "gone idle", "add hover"}));
    EXPECT_EQ(plan.GetCurrent(), nullptr);
    plan.SelectCurrent();
    EXPECT_EQ(world.Take(), (Log{"OnIdle", "start hover"}));
}

TEST_F(AIPlanTest, ThePlanHoldsItsObjectUntilItGoes)
{
    const unsigned before = world.object->GetReferences();
    {
        AIPlan held(world.object);
        EXPECT_EQ(world.object->GetReferences(), before + 1);
        held.Append(world.Make("A"));
        held.SelectCurrent();
        world.Take();
    }
    EXPECT_EQ(world.Take(), (Log{"stop A", "gone A"})) << "the plan stops its current action as it goes";
    EXPECT_EQ(world.object->GetReferences(), before);
}

TEST_F(AIPlanTest, WithoutAnyActionTheSelectionAnswersNull)
{
    EXPECT_EQ(plan.SelectCurrent(), nullptr);
    plan.Update(0.1f);
    EXPECT_EQ(world.Take(), Log{});
}

TEST_F(AIPlanTest, AHeldPlanWithoutDefaultStopsTheRunningActionAndSelectsNothing)
{
    plan.Append(world.Make("A"));
    plan.SelectCurrent();
    world.Take();
    plan.SetHold(true);
    EXPECT_EQ(plan.SelectCurrent(), nullptr);
    EXPECT_EQ(world.Take(), (Log{"stop A"}));
    EXPECT_EQ(plan.GetCurrent(), nullptr);
}
