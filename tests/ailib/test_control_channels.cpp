// Control channels: the order in which a channel runs its request,
// processor and answer; the requests' and answers' reset values, their
// emptiness and their writers; the waypoints' growth; the finished motion
// answer.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "AILib/UnitAI/AimOutput.h"
#include "AILib/UnitAI/AimTarget.h"
#include "AILib/UnitAI/ChannelOwner.h"
#include "AILib/UnitAI/ControlChannel.h"
#include "AILib/UnitAI/MotionOutput.h"
#include "AILib/UnitAI/MoveTarget.h"

namespace {

struct CountedOwner : ChannelOwner {
    int id = 0;
    int references = 0;
    void AddReference() override { ++references; }
    void ReleaseReference() override { --references; }
    ControlChannel* GetChannel(int) const override { return nullptr; }
    void GetNavPoint(qlr::Vector3& out) const override { out = qlr::Vector3(0.0f, 0.0f, 0.0f); }
    const AITuningRecord* GetNavigationProfile() const override { return nullptr; }
    void MarkMoveReached(int) override {}
    void AddMove(int) override {}
    bool IsMoveReached(int) const override { return false; }
    void RemoveMove(int) override {}
    void WriteMove(int, qlr::SerializeOutputAdapter&) const override {}
    int ReadMove(qlr::SerializeInputAdapter&) override { return -1; }
};

using Log = std::vector<std::string>;

struct LoggedInput : ControlInput {
    Log* log;
    explicit LoggedInput(Log* l) : log(l) {}
    ~LoggedInput() override { log->push_back("input gone"); }
    void Reset() override
    {
        ControlInput::Reset();
        log->push_back("input reset");
    }
};

struct LoggedOutput : ControlOutput {
    Log* log;
    explicit LoggedOutput(Log* l) : log(l) {}
    ~LoggedOutput() override { log->push_back("output gone"); }
    void Reset() override { log->push_back("output reset"); }
    void PreStep() override { log->push_back("output prestep"); }
};

struct LoggedProcessor : ControlProcessor {
    Log* log;
    int seenObjectId = -1;
    bool seenLoggedInput = false;
    bool seenLoggedOutput = false;
    float seenSlice = 0.0f;
    bool inputFreshWhenSeen = true;
    explicit LoggedProcessor(Log* l) : log(l) {}
    ~LoggedProcessor() override { log->push_back("processor gone"); }
    void Process(ChannelOwner& object, ControlInput& input, ControlOutput& output, float timeSlice) override
    {
        log->push_back("process");
        seenObjectId = static_cast<CountedOwner&>(object).id;
        seenLoggedInput = dynamic_cast<LoggedInput*>(&input) != nullptr;
        seenLoggedOutput = dynamic_cast<LoggedOutput*>(&output) != nullptr;
        seenSlice = timeSlice;
        inputFreshWhenSeen = input.IsFresh();
    }
};

// Copies the request's behaviour bits and point into the answer, as a
// motion processor does with what it plans.
struct CopyingProcessor : ControlProcessor {
    void Process(ChannelOwner&, ControlInput& input, ControlOutput& output, float) override
    {
        auto& request = static_cast<MoveTarget&>(input);
        auto& answer = static_cast<MotionOutput&>(output);
        answer.SetBehaviour(request.GetBehaviour());
        if (!request.IsEmpty())
            answer.GetState().velocity = request.GetPoint();
    }
};

bool Same(const qlr::Vector3& a, const qlr::Vector3& b)
{
    return a.x == b.x && a.y == b.y && a.z == b.z;
}

const qlr::Vector3 kZero(0.0f, 0.0f, 0.0f);

} // namespace

TEST(ControlChannelTest, UpdateAndIdleRunTheirPartsInOrder)
{
    Log log;
    CountedOwner object;
    object.id = 7;
    {
        ControlChannel channel(ControlChannel::kAim);
        EXPECT_EQ(channel.GetKind(), 2);
        EXPECT_EQ(channel.GetInput(), nullptr);
        auto processor = std::make_unique<LoggedProcessor>(&log);
        LoggedProcessor* seen = processor.get();
        channel.SetInput(std::make_unique<LoggedInput>(&log));
        channel.SetOutput(std::make_unique<LoggedOutput>(&log));
        channel.SetProcessor(std::move(processor));
        EXPECT_EQ(log, (Log{"input reset", "output reset"})) << "each record is reset as it is attached";

        log.clear();
        channel.GetInput()->MarkWritten(true);
        channel.Update(object, 0.25f);
        EXPECT_EQ(log, (Log{"output prestep", "process", "input reset"}));
        EXPECT_EQ(seen->seenObjectId, object.id);
        EXPECT_TRUE(seen->seenLoggedInput) << "the processor is handed the channel's own request";
        EXPECT_TRUE(seen->seenLoggedOutput) << "and its own answer";
        EXPECT_EQ(seen->seenSlice, 0.25f);
        EXPECT_FALSE(seen->inputFreshWhenSeen) << "the processor sees the request as it was written";
        EXPECT_TRUE(channel.GetInput()->IsFresh()) << "and it is fresh again afterwards";

        log.clear();
        channel.Idle();
        EXPECT_EQ(log, (Log{"output reset", "input reset"}));
        log.clear();
    }
    EXPECT_EQ(log, (Log{"processor gone", "output gone", "input gone"})) << "the channel owns its parts";
}

TEST(ControlChannelTest, ARequestLivesForOneUpdateWhileTheMotionAnswerCarriesOver)
{
    CountedOwner object, target;
    ControlChannel motion(ControlChannel::kMotion);
    motion.SetInput(std::make_unique<MoveTarget>());
    motion.SetOutput(std::make_unique<MotionOutput>());
    motion.SetProcessor(std::make_unique<CopyingProcessor>());
    auto& request = static_cast<MoveTarget&>(*motion.GetInput());
    auto& answer = static_cast<MotionOutput&>(*motion.GetOutput());

    request.SetPoint(qlr::Vector3(3.0f, 4.0f, 0.0f));
    request.AddBehaviour(0x5u);
    request.SetTargetObject(&target);
    motion.Update(object, 0.1f);
    EXPECT_EQ(answer.GetBehaviour(), 0x5u);
    EXPECT_TRUE(request.IsEmpty()) << "the request was reset after it was processed";
    EXPECT_EQ(target.references, 0) << "and let its object go";

    // Nobody wrote again: the behaviour bits go, the planned motion stays.
    motion.Update(object, 0.1f);
    EXPECT_EQ(answer.GetBehaviour(), 0u);
    EXPECT_TRUE(Same(answer.GetState().velocity, qlr::Vector3(3.0f, 4.0f, 0.0f)));
    motion.Idle();
    EXPECT_TRUE(Same(answer.GetState().velocity, kZero)) << "an idle object's answer is cleared";

    // The aim answer is cleared before every update.
    Log ignored;
    ControlChannel aim(ControlChannel::kAim);
    aim.SetInput(std::make_unique<AimTarget>());
    aim.SetOutput(std::make_unique<AimOutput>());
    aim.SetProcessor(std::make_unique<LoggedProcessor>(&ignored));
    auto& aimAnswer = static_cast<AimOutput&>(*aim.GetOutput());
    aimAnswer.SetTargetObject(&target);
    aimAnswer.SetHitZone(2);
    aimAnswer.SetPoint(qlr::Vector3(1.0f, 1.0f, 1.0f));
    aim.Update(object, 0.1f);
    EXPECT_EQ(aimAnswer.GetTargetObject(), nullptr);
    EXPECT_EQ(aimAnswer.GetHitZone(), -1);
    EXPECT_TRUE(Same(aimAnswer.GetPoint(), kZero));
    EXPECT_EQ(target.references, 0);
}

TEST(ControlChannelTest, RequestsResetEveryFieldAndReleaseTheirObject)
{
    CountedOwner target;
    MoveTarget move;
    // As made.
    EXPECT_EQ(move.GetFlags(), MoveTarget::kFlagUsePath);
    EXPECT_EQ(move.GetMoveId(), -1);
    EXPECT_EQ(move.GetSpeed(), 1.0f);
    EXPECT_EQ(move.GetRangeHint(), -1.0f);

    move.SetTargetObject(&target);
    move.SetPoint(qlr::Vector3(1.0f, 2.0f, 3.0f));
    move.SetTargetObject(&target);
    qlr::Array<qlr::Vector3> points;
    points.Insert(qlr::Vector3(5.0f, 5.0f, 0.0f));
    move.AppendWaypoints(points);
    move.SetOrientation(qlr::Vector3(0.0f, 1.0f, 0.0f));
    move.SetSpeed(0.5f);
    move.SetActionArea(qlr::Vector3(9.0f, 9.0f, 0.0f), 40.0f);
    move.SetUsePath(false);
    move.SetDamaged(true);
    move.RequestNewPath();
    move.SetMoveId(7);
    move.AddBehaviour(0x30u);
    move.SetRangeHint(120.0f);
    move.MarkWritten(true);
    EXPECT_EQ(target.references, 1);
    EXPECT_EQ(move.GetFlags(), MoveTarget::kFlagDamaged | MoveTarget::kFlagNewPath);

    move.Reset();
    EXPECT_TRUE(move.IsFresh());
    EXPECT_EQ(move.GetMode(), MoveTarget::kModeNone);
    EXPECT_EQ(move.GetTargetObject(), nullptr);
    EXPECT_EQ(target.references, 0);
    EXPECT_TRUE(Same(move.GetPoint(), kZero));
    EXPECT_EQ(move.GetWaypoints().Count(), 0u);
    EXPECT_TRUE(Same(move.GetOrientation(), kZero));
    EXPECT_TRUE(Same(move.GetLookAtPoint(), kZero));
    EXPECT_EQ(move.GetSpeed(), 1.0f);
    EXPECT_TRUE(Same(move.GetActionCentre(), kZero));
    EXPECT_EQ(move.GetActionRadius(), 0.0f);
    EXPECT_EQ(move.GetFlags(), MoveTarget::kFlagUsePath) << "only bit 1";
    EXPECT_EQ(move.GetMoveId(), -1);
    EXPECT_EQ(move.GetBehaviour(), 0u);
    EXPECT_EQ(move.GetRangeHint(), -1.0f);

    AimTarget aim;
    aim.SetObjectHitZone(&target, 3);
    aim.SetCombatBehaviour(4);
    aim.MarkWritten(true);
    EXPECT_EQ(target.references, 1);
    aim.Reset();
    EXPECT_TRUE(aim.IsFresh());
    EXPECT_EQ(aim.GetMode(), AimTarget::kModeObject);
    EXPECT_EQ(aim.GetTargetObject(), nullptr);
    EXPECT_EQ(target.references, 0);
    EXPECT_EQ(aim.GetHitZone(), -1);
    EXPECT_TRUE(Same(aim.GetPoint(), kZero));
    EXPECT_EQ(aim.GetCombatBehaviour(), -1);

    // A request that goes lets its object go too.
    {
        AimTarget held;
        held.SetObject(&target);
        EXPECT_EQ(target.references, 1);
    }
    EXPECT_EQ(target.references, 0);
}

TEST(ControlChannelTest, RequestsAreEmptyBelowTheirThresholds)
{
    CountedOwner target;
    const struct {
        const char* name;
        int mode;
        bool object;
        qlr::Vector3 point;
        bool empty;
    } moves[] = {
        {"no point, no object", 0, false, kZero, true},
        {"no point, an object", 0, true, kZero, false},
        {"the origin", 1, false, kZero, true},
        {"just below 0.0001", 1, false, qlr::Vector3(0.00009f, -0.00009f, 0.00009f), true},
        {"0.0001 in x", 1, false, qlr::Vector3(0.0001f, 0.0f, 0.0f), false},
        {"0.0002 below in z", 1, false, qlr::Vector3(0.0f, 0.0f, -0.0002f), false},
    };
    for (const auto& c : moves) {
        SCOPED_TRACE(c.name);
        MoveTarget move;
        if (c.mode == 1)
            move.SetPoint(c.point);
        if (c.object)
            move.SetTargetObject(&target);
        EXPECT_EQ(move.IsEmpty(), c.empty);
    }

    const struct {
        const char* name;
        int mode;
        bool object;
        int zone;
        qlr::Vector3 point;
        bool empty;
    } aims[] = {
        {"no object", AimTarget::kModeObject, false, -1, kZero, true},
        {"an object", AimTarget::kModeObject, true, -1, kZero, false},
        {"an object without a hit zone", AimTarget::kModeHitZone, true, -1, kZero, true},
        {"an object's hit zone 0", AimTarget::kModeHitZone, true, 0, kZero, false},
        {"a point below 0.001", AimTarget::kModePoint, false, -1, qlr::Vector3(0.0009f, 0.0009f, -0.0009f), true},
        {"a point at 0.001", AimTarget::kModePoint, false, -1, qlr::Vector3(0.0f, 0.001f, 0.0f), false},
        {"0.0001 is no point to aim at", AimTarget::kModePoint, false, -1, qlr::Vector3(0.0001f, 0.0f, 0.0f), true},
    };
    for (const auto& c : aims) {
        SCOPED_TRACE(c.name);
        AimTarget aim;
        if (c.mode == AimTarget::kModeObject)
            aim.SetObject(c.object ? &target : nullptr);
        else if (c.mode == AimTarget::kModeHitZone)
            aim.SetObjectHitZone(&target, c.zone);
        else
            aim.SetPoint(c.point);
        EXPECT_EQ(aim.GetMode(), c.mode);
        EXPECT_EQ(aim.IsEmpty(), c.empty);
    }
    EXPECT_EQ(target.references, 0);
}

TEST(ControlChannelTest, TheWritersSetOnlyWhatTheyName)
{
    CountedOwner target;
    MoveTarget move;
    move.SetTargetObject(&target);
    move.SetPoint(qlr::Vector3(1.0f, 0.0f, 0.0f));
    EXPECT_EQ(move.GetTargetObject(), nullptr) << "a point names no object";
    EXPECT_EQ(target.references, 0);

    move.SetOrientation(qlr::Vector3(0.0f, 1.0f, 0.0f));
    move.SetLookAtPoint(qlr::Vector3(5.0f, 5.0f, 0.0f));
    EXPECT_TRUE(Same(move.GetOrientation(), kZero)) << "the look-at point replaces the orientation";
    move.SetOrientation(qlr::Vector3(1.0f, 0.0f, 0.0f));
    EXPECT_TRUE(Same(move.GetLookAtPoint(), kZero)) << "and the other way round";

    AimTarget aim;
    aim.SetObjectHitZone(&target, 2);
    aim.SetPoint(qlr::Vector3(1.0f, 2.0f, 3.0f));
    EXPECT_EQ(aim.GetTargetObject(), nullptr);
    EXPECT_EQ(aim.GetHitZone(), -1);
    aim.SetObject(&target);
    EXPECT_TRUE(Same(aim.GetPoint(), kZero));
    EXPECT_EQ(target.references, 1);
    aim.Reset();

    const struct {
        const char* name;
        qlr::Vector3 centre;
        float radius;
        qlr::Vector3 position;
        bool inside;
    } areas[] = {
        {"no area: everywhere", kZero, 0.0f, qlr::Vector3(1.0e5f, 0.0f, 0.0f), true},
        {"inside", qlr::Vector3(100.0f, 0.0f, 0.0f), 50.0f, qlr::Vector3(130.0f, 30.0f, 0.0f), true},
        {"on the edge", qlr::Vector3(100.0f, 0.0f, 0.0f), 50.0f, qlr::Vector3(130.0f, 40.0f, 0.0f), true},
        {"height does not count", qlr::Vector3(100.0f, 0.0f, 0.0f), 50.0f, qlr::Vector3(100.0f, 0.0f, 900.0f), true},
        {"outside", qlr::Vector3(100.0f, 0.0f, 0.0f), 50.0f, qlr::Vector3(151.0f, 0.0f, 0.0f), false},
        {"a centre off the ground is an area", qlr::Vector3(0.0f, 0.0f, 1.0f), 5.0f, qlr::Vector3(10.0f, 0.0f, 0.0f),
         false},
    };
    for (const auto& c : areas) {
        SCOPED_TRACE(c.name);
        MoveTarget area;
        area.SetActionArea(c.centre, c.radius);
        EXPECT_EQ(area.IsInActionArea(c.position), c.inside);
    }
}

TEST(ControlChannelTest, WaypointsGrowToTwiceTheCombinedCountPlusTwo)
{
    const struct {
        const char* name;
        std::vector<unsigned> appends;
        std::vector<unsigned> capacities;
    } cases[] = {
        {"from none", {3}, {8}},
        {"room left: no growth", {3, 2}, {8, 8}},
        {"exactly full counts as no room", {3, 5}, {8, 18}},
        {"past the room", {3, 2, 4}, {8, 8, 20}},
        {"nothing added to nothing", {0}, {2}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        MoveTarget move;
        unsigned count = 0;
        for (std::size_t i = 0; i < c.appends.size(); ++i) {
            qlr::Array<qlr::Vector3> points;
            for (unsigned p = 0; p < c.appends[i]; ++p)
                points.Insert(qlr::Vector3(float(count + p), 0.0f, 0.0f));
            ASSERT_TRUE(move.AppendWaypoints(points));
            count += c.appends[i];
            EXPECT_EQ(move.GetWaypoints().Capacity(), c.capacities[i]);
            ASSERT_EQ(move.GetWaypoints().Count(), count);
        }
        for (unsigned p = 0; p < count; ++p)
            EXPECT_EQ(move.GetWaypoints()[p].x, float(p)) << "appended in order";
    }
}

TEST(ControlChannelTest, AMotionAnswerIsFinishedFromItsPlannedState)
{
    constexpr float kQuarter = 3.1415927f / 2.0f;
    const struct {
        const char* name;
        qlr::Vector3 velocity;
        float angle1, angle2;
        float speed;
        qlr::Vector3 direction, axis;
    } cases[] = {
        {"standing, no angles", kZero, 0.0f, 0.0f, 0.0f, kZero, kZero},
        {"moving", qlr::Vector3(3.0f, 4.0f, 0.0f), 0.0f, 0.0f, 5.0f, qlr::Vector3(0.6f, 0.8f, 0.0f), kZero},
        {"first angle a quarter turn", kZero, kQuarter, 0.0f, 0.0f, kZero, qlr::Vector3(0.0f, 1.0f, 0.0f)},
        {"second angle a quarter turn", kZero, 0.0f, kQuarter, 0.0f, kZero, qlr::Vector3(0.0f, 0.0f, -1.0f)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        MotionOutput answer;
        answer.GetState().velocity = c.velocity;
        answer.GetState().angle1 = c.angle1;
        answer.GetState().angle2 = c.angle2;
        answer.Finish();
        EXPECT_NEAR(answer.GetSpeed(), c.speed, 1e-5f);
        for (int i = 0; i < 3; ++i) {
            EXPECT_NEAR((&answer.GetDirection().x)[i], (&c.direction.x)[i], 1e-5f) << "direction " << i;
            EXPECT_NEAR((&answer.GetAxis().x)[i], (&c.axis.x)[i], 1e-5f) << "axis " << i;
        }
    }

    // Reset clears the motion but keeps the speed scale and the angles, and
    // holds the first angle.
    MotionOutput answer;
    MotionState& state = answer.GetState();
    EXPECT_EQ(state.speedScale, 0.0f);
    EXPECT_EQ(state.value1, 1.0f);
    EXPECT_EQ(state.value2, 1.0f);
    state.speedScale = 0.7f;
    state.angle1 = 0.4f;
    state.angle2 = 0.2f;
    state.velocity = qlr::Vector3(1.0f, 2.0f, 3.0f);
    state.heldVector = qlr::Vector3(4.0f, 5.0f, 6.0f);
    answer.Finish();
    answer.SetBehaviour(9u);
    answer.SetFlag(1);
    answer.Reset();
    EXPECT_EQ(state.speedScale, 0.7f);
    EXPECT_EQ(state.angle1, 0.4f);
    EXPECT_EQ(state.angle2, 0.2f);
    EXPECT_EQ(state.heldAngle, 0.4f);
    EXPECT_TRUE(Same(state.velocity, kZero));
    EXPECT_TRUE(Same(state.heldVector, kZero));
    EXPECT_EQ(answer.GetSpeed(), 0.0f);
    EXPECT_TRUE(Same(answer.GetDirection(), kZero));
    EXPECT_TRUE(Same(answer.GetAxis(), kZero));
    EXPECT_EQ(answer.GetBehaviour(), 0u);
    EXPECT_EQ(answer.GetFlag(), 0);
}
