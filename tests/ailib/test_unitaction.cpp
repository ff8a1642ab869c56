// The unit action base: its start on the owner's motion request, what the
// base answers, the completion tickets in the owner's move map, and plans
// with their actions saved and read back (state bits, kinds, the current
// and default action, the hold flag) or refused with a message.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "AILib/AIPlan.h"
#include "AILib/UnitAI/MoveTarget.h"
#include "plan_test_action.h"
#include "support/log_capture.h"
#include "support/plan_save.h"

using plantest::LoggedAction;
using plantest::LoggedActionMaker;
using plantest::LoggedName;
using plantest::Log;
using plantest::PlanWorld;

TEST(UnitActionBase, StartMarksRunningAndAsksTheOwnersMotionRequestForANewPath)
{
    PlanWorld world;
    AIPlan plan(world.object);
    // An action no plan took has no owner: its start only marks it.
    LoggedAction loose(&world.log, "loose");
    loose.Start();
    EXPECT_TRUE(loose.IsRunning());
    EXPECT_EQ(loose.GetOwner(), nullptr);

    world.Request().Reset();
    plan.Append(world.Make("A"));
    plan.SelectCurrent();
    EXPECT_NE(world.Request().GetFlags() & MoveTarget::kFlagNewPath, 0);

    // An owner without a motion channel: the start skips the request.
    Object* bare = new Object(1, nullptr);
    {
        AIPlan barePlan(bare);
        barePlan.Append(world.Make("B"));
        UnitAction* b = barePlan.SelectCurrent();
        ASSERT_NE(b, nullptr);
        EXPECT_TRUE(b->IsRunning());
        b->Stop();
        EXPECT_FALSE(b->IsRunning());
        EXPECT_TRUE(b->IsQueued()) << "a stop leaves the action queued";
    }
    bare->ReleaseReference();
}

TEST(UnitActionBase, TheBaseAnswersNoWaypointsNoDestinationAndNoMerge)
{
    Log log;
    LoggedAction action(&log, "A");
    std::vector<qlr::Vector3> points;
    EXPECT_FALSE(action.GetWaypoints(points));
    EXPECT_TRUE(points.empty());
    EXPECT_EQ(action.GetDestination(), qlr::Vector3(0.0f, 0.0f, 0.0f));
    EXPECT_FALSE(action.IsNearGoal());
    EXPECT_FALSE(action.AdvanceWaypoint());
    LoggedAction other(&log, "B");
    EXPECT_EQ(action.UnitAction::Merge(&other), nullptr);
}

namespace {

// An action that draws its ticket from the plan as it starts.
class TicketAction : public LoggedAction {
public:
    using LoggedAction::LoggedAction;
    void Start() override
    {
        LoggedAction::Start();
        ticket = NewTicket();
    }
    int ticket = -2;
};

} // namespace

TEST(UnitActionTickets, TicketsComeFromTheManagersCounterThroughThePlanAndAreNeverNegative)
{
    PlanWorld world;
    AIPlan plan(world.object);
    auto first = std::make_unique<TicketAction>(&world.log, "A");
    auto second = std::make_unique<TicketAction>(&world.log, "B");
    TicketAction* a = first.get();
    TicketAction* b = second.get();
    plan.Append(std::move(first));
    plan.Append(std::move(second));
    plan.SelectCurrent();
    a->done = true;
    const int ticketA = a->ticket;
    plan.SelectCurrent();
    EXPECT_GE(ticketA, 0);
    EXPECT_GT(b->ticket, ticketA);

    // Without a plan there is no counter.
    TicketAction loose(&world.log, "loose");
    loose.Start();
    EXPECT_EQ(loose.ticket, -1);
}

TEST(UnitActionTickets, TheMoveMapKeepsOneEntryPerTicketAndAReachedMoveStaysReached)
{
    PlanWorld world;
    ChannelOwner& owner = *world.object;
    owner.AddMove(7);
    EXPECT_FALSE(owner.IsMoveReached(7));
    owner.MarkMoveReached(7);
    EXPECT_TRUE(owner.IsMoveReached(7));
    owner.AddMove(7);
    EXPECT_TRUE(owner.IsMoveReached(7)) << "adding a ticket again keeps its entry";
    EXPECT_FALSE(owner.IsMoveReached(8)) << "a ticket the map does not hold is not done";
    EXPECT_FALSE(owner.IsMoveReached(-1));
    owner.MarkMoveReached(8);
    EXPECT_FALSE(owner.IsMoveReached(8)) << "marking an unknown ticket enters nothing";
    owner.RemoveMove(-1);
    owner.RemoveMove(99);
    owner.RemoveMove(7);
    EXPECT_FALSE(owner.IsMoveReached(7));
}

namespace {

// Writes a few tickets of one owner into an object block and reads them
// into another owner.
class MoveReader : public qlr::SerializeInputAdapter {
public:
    MoveReader(qlr::CInputStream* stream, qlr::StaticBuffer* pool, ChannelOwner* into)
        : qlr::SerializeInputAdapter(plansave::kSaveType, 1, 0, stream, pool), into(into)
    {
    }
    void* CreateObject(qlr::uint, qlr::uint, const char*) override { return into; }
    void RestoreObject(void*, qlr::uint, const char*) override
    {
        for (int i = 0; i < 3; ++i)
            tickets.push_back(into->ReadMove(*this));
    }
    ChannelOwner* into;
    std::vector<int> tickets;
};

} // namespace

TEST(UnitActionTickets, AMoveIsSavedWithWhetherTheMapHeldItAndWhetherItWasReached)
{
    PlanWorld world;
    Object* restored = new Object(1, nullptr);
    world.object->AddMove(3);
    world.object->AddMove(4);
    world.object->MarkMoveReached(4);
    restored->AddMove(5);
    plansave::RegisterNames({});
    qlr::MemoryBuffer buffer;
    {
        qlr::CMemoryOutputStream stream(&buffer);
        qlr::SerializeOutputAdapter out(plansave::kSaveType, 1, 0, &stream);
        out.BeginObject(AIPlan::TAG_OBJECT, nullptr, world.object);
        for (int ticket : {3, 4, 5})
            world.object->WriteMove(ticket, out);
        out.EndObject();
        ASSERT_TRUE(out.Close());
    }
    buffer.Seek(0);
    qlr::CMemoryInputStream input(&buffer);
    std::unique_ptr<qlr::StaticBuffer> pool(qlr::CreateStaticBuffer(1 << 16, 0));
    MoveReader reader(&input, pool.get(), restored);
    ASSERT_TRUE(reader.IsValid() && reader.CreateAllObjects());
    reader.RestoreAllObjects();
    EXPECT_EQ(reader.tickets, (std::vector<int>{3, 4, 5}));
    EXPECT_FALSE(restored->IsMoveReached(3));
    EXPECT_TRUE(restored->IsMoveReached(4));
    // 5 was not in the saved map: reading it leaves the restored entry.
    EXPECT_FALSE(restored->IsMoveReached(5));
    restored->MarkMoveReached(3);
    EXPECT_TRUE(restored->IsMoveReached(3)) << "3 was entered by the read";
    restored->ReleaseReference();
}

namespace {

class PlanSaveTest : public ::testing::Test {
protected:
    void SetUp() override { plansave::RegisterNames({"LoggedAction"}); }

    // The plan: a default action that is not current, A current and
    // running, B queued, hold clear.
    void Fill(AIPlan& plan)
    {
        plan.SetDefaultAction(world.Make("idle", UnitAction::KIND_GENERAL));
        auto a = world.Make("A", UnitAction::KIND_ATTACK);
        a->value = 11;
        plan.Append(std::move(a));
        auto b = world.Make("B", UnitAction::KIND_REPLENISH);
        b->value = 22;
        plan.Append(std::move(b));
        plan.SelectCurrent();
        world.Take();
    }

    PlanWorld world;
    LoggedActionMaker maker{&world.log};
};

LoggedAction& Logged(UnitAction* action)
{
    return *static_cast<LoggedAction*>(action);
}

} // namespace

TEST_F(PlanSaveTest, APlanComesBackWithItsActionsTheirBitsAndWhatWasCurrent)
{
    AIPlan plan(world.object);
    Fill(plan);
    const std::vector<unsigned char> bytes = plansave::Save({&plan}, {world.object});

    plansave::SaveBytes save(bytes);
    Object* restored = new Object(1, nullptr);
    {
        plansave::PlanSaveReader reader(save.stream.get(), save.pool.get(), maker, {restored});
        ASSERT_TRUE(reader.Load());
        std::vector<AIPlan*> plans = reader.blocks.GetPlans();
        ASSERT_EQ(plans.size(), 1u);
        std::unique_ptr<AIPlan> read = reader.blocks.TakePlan(plans[0]);
        ASSERT_NE(read, nullptr);
        ASSERT_NE(read->GetObject(), nullptr);
        EXPECT_EQ(read->GetObject()->GetSerial(), restored->GetSerial());
        EXPECT_FALSE(read->IsHeld());
        ASSERT_EQ(read->GetActionCount(), 2u);
        ASSERT_NE(read->GetDefaultAction(), nullptr);
        EXPECT_EQ(LoggedName(read->GetCurrent()), "A");

        struct Row {
            UnitAction* action;
            const char* name;
            int value;
            bool queued, running;
        };
        for (const Row& row : {Row{read->GetDefaultAction(), "idle", 0, true, false},
                               Row{read->GetAction(0), "A", 11, true, true},
                               Row{read->GetAction(1), "B", 22, true, false}}) {
            SCOPED_TRACE(row.name);
            EXPECT_EQ(Logged(row.action).name, row.name);
            EXPECT_EQ(Logged(row.action).value, row.value);
            EXPECT_EQ(row.action->IsQueued(), row.queued);
            EXPECT_EQ(row.action->IsRunning(), row.running);
            const auto* owner = dynamic_cast<const AIPlan*>(row.action->GetPlan());
            ASSERT_NE(owner, nullptr) << "the record's plan reference comes back";
            EXPECT_EQ(owner->GetObject()->GetSerial(), restored->GetSerial());
            EXPECT_EQ(owner->GetActionCount(), 2u);
        }
        // The kind is not saved: the default constructor gives it.
        EXPECT_EQ(read->GetAction(0)->GetKind(), UnitAction::KIND_MOVEMENT);

        world.Take();
        read->PostLoad();
        EXPECT_EQ(world.Take(), (Log{"postload idle", "postload A", "postload B"}));

        // Written again, the same bytes.
        EXPECT_EQ(plansave::Save({read.get()}, {restored}), plansave::Save({&plan}, {world.object}));

        // The restored plan runs on: A stays current, then B takes over.
        Logged(read->GetAction(0)).done = true;
        read->SelectCurrent();
        Log heard = world.Take();
        EXPECT_EQ(heard.back(), "start B");
        read.reset();
    }
    restored->ReleaseReference();
}

TEST_F(PlanSaveTest, AHeldPlanWithItsDefaultCurrentComesBackSo)
{
    AIPlan plan(world.object);
    Fill(plan);
    plan.SetHold(true);
    plan.SelectCurrent();
    ASSERT_EQ(LoggedName(plan.GetCurrent()), "idle");
    plansave::SaveBytes save(plansave::Save({&plan}, {world.object}));
    plansave::PlanSaveReader reader(save.stream.get(), save.pool.get(), maker, {world.object});
    ASSERT_TRUE(reader.Load());
    AIPlan* read = reader.blocks.GetPlans().at(0);
    EXPECT_TRUE(read->IsHeld());
    EXPECT_EQ(LoggedName(read->GetCurrent()), "idle");
    EXPECT_EQ(LoggedName(read->GetDefaultAction()), "idle");
    EXPECT_TRUE(read->GetDefaultAction()->IsRunning());
    EXPECT_FALSE(read->GetAction(0)->IsRunning());
}

namespace {

// A save with one plan record written by hand: the object, the current
// and default references, the queue as given, the hold flag. The actions
// named are written as blocks of their own after the plan.
struct HandPlan {
    const void* current = nullptr;
    const void* fallback = nullptr;
    std::vector<const void*> queue;
    qlr::uint count = 0;
    bool countGiven = false;
    std::vector<std::pair<const UnitAction*, const char*>> actions;
};

std::vector<unsigned char> SaveHand(const HandPlan& hand, Object* object, const void* planKey)
{
    std::unique_ptr<qlr::StaticBuffer> strings(qlr::CreateStaticBuffer(1 << 16, 0));
    qlr::StaticBuffer* saved = qlr::g_pStatic;
    qlr::g_pStatic = strings.get();
    qlr::MemoryBuffer buffer;
    {
        qlr::CMemoryOutputStream stream(&buffer);
        qlr::SerializeOutputAdapter out(plansave::kSaveType, 1, 0, &stream);
        out.BeginObject(AIPlan::TAG_OBJECT, nullptr, object);
        out.EndObject();
        out.BeginObject(AIGoal::TAG_PLAN, nullptr, planKey);
        out.WriteReference(AIPlan::TAG_OBJECT, object);
        out.WriteReference(AIGoal::TAG_GOAL, hand.current);
        out.WriteReference(AIGoal::TAG_GOAL, hand.fallback);
        out.WriteUInt32(hand.countGiven ? hand.count : static_cast<qlr::uint>(hand.queue.size()));
        for (const void* action : hand.queue)
            out.WriteReference(AIGoal::TAG_GOAL, action);
        out.WriteBool(false);
        out.EndObject();
        for (const auto& [action, name] : hand.actions) {
            out.BeginObject(AIGoal::TAG_GOAL, name, action);
            action->Write(out);
            out.EndObject();
        }
        out.Close();
    }
    qlr::g_pStatic = saved;
    return std::vector<unsigned char>(buffer.GetData(), buffer.GetData() + buffer.GetSize());
}

} // namespace

TEST_F(PlanSaveTest, ABrokenPlanRecordFailsTheLoadWithAMessageAndTakesNothing)
{
    plansave::RegisterNames({"NoSuchAction"});
    Log log;
    LoggedAction a(&log, "A");
    LoggedAction b(&log, "B");
    LoggedAction stranger(&log, "X");
    const int planKey = 0;
    struct Row {
        const char* what;
        HandPlan hand;
        const char* message;
    };
    const std::vector<Row> rows = {
        {"an action of a type no one knows",
         {nullptr, nullptr, {&a}, 0, false, {{&a, "NoSuchAction"}}},
         "\"NoSuchAction\" is no unit action"},
        {"a queued reference to nothing in the save",
         {nullptr, nullptr, {&a, &stranger}, 0, false, {{&a, "LoggedAction"}}},
         "a queued action is no action of the save"},
        {"one action queued twice", {nullptr, nullptr, {&a, &a}, 0, false, {{&a, "LoggedAction"}}}, "another plan's"},
        {"a current action that is not the plan's",
         {&b, nullptr, {&a}, 0, false, {{&a, "LoggedAction"}, {&b, "LoggedAction"}}},
         "its current action is none of its own"},
        {"a huge count", {nullptr, nullptr, {&a}, 0x7fffffffu, true, {{&a, "LoggedAction"}}},
         "the number of queued actions cannot be right"},
        // The hold flag read as a reference names nothing.
        {"a count past the record's end", {nullptr, nullptr, {&a}, 3, true, {{&a, "LoggedAction"}}},
         "a queued action is no action of the save"},
        {"a default action that is no action", {nullptr, &stranger, {}, 0, false, {}}, "its default action"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        plansave::SaveBytes save(SaveHand(row.hand, world.object, &planKey));
        LogCapture capture;
        plansave::PlanSaveReader reader(save.stream.get(), save.pool.get(), maker, {world.object});
        EXPECT_FALSE(reader.Load());
        const bool said = std::any_of(capture.lines.begin(), capture.lines.end(), [&](const std::string& line) {
            return line.find(row.message) != std::string::npos;
        });
        EXPECT_TRUE(said) << "no message with \"" << row.message << "\" in " << ::testing::PrintToString(capture.lines);
        for (AIPlan* plan : reader.blocks.GetPlans()) {
            EXPECT_FALSE(plan->HasActions()) << "a failed record leaves its plan empty";
            EXPECT_EQ(plan->GetDefaultAction(), nullptr);
            EXPECT_EQ(plan->GetObject(), nullptr);
        }
    }
}
