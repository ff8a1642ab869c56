// Steering: the movement state's Apply (heading wrapped into [0, 2 pi),
// limited turns, the speed cut to the plain maximum), the angle helpers,
// the limited turn of a direction, and the cruise, face and seek
// behaviours on small cases, and the AI object steered through its movement
// component.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>

#include "AILib/CruiseBehaviour.h"
#include "AILib/FaceBehaviour.h"
#include "AILib/MovementState.h"
#include "AILib/Pathfinding/AITuningRecord.h"
#include "AILib/Pathfinding/NavUtilities.h"
#include "AILib/SeekBehaviour.h"
#include "AILib/SteeredObject.h"
#include "AILib/SteeringOutput.h"
#include "index_fixture.h"
#include "world/qlr_world.h"

namespace {

constexpr float kPi = 3.14159265358979f;
constexpr float kTurn = 2.0f * kPi;

// An object to steer: a movement state (or none), an origin, a profile and
// the world's time slice.
class SteeringSubject : public SteeredObject {
public:
    MovementState state;
    bool hasState = true;
    qlr::Vector3 origin = qlr::Vector3(0.0f, 0.0f, 0.0f);
    AITuningRecord profile;
    bool hasProfile = false;
    float slice = 0.1f;

    MovementState* GetMovementState() override { return hasState ? &state : nullptr; }
    void GetSteeringOrigin(qlr::Vector3& out) const override { out = origin; }
    const AITuningRecord* GetNavigationProfile() const override { return hasProfile ? &profile : nullptr; }
    float GetTimeSlice() const override { return slice; }
};

SteeringOutput TurnBy(float angular)
{
    SteeringOutput out;
    out.Clear(SteeringOutput::kLinear);
    out.Clear(SteeringOutput::kPitch);
    out.angular = angular;
    return out;
}

void ExpectVector(const qlr::Vector3& got, const qlr::Vector3& expected, const char* what, float tolerance = 1e-5f)
{
    EXPECT_NEAR(got.x, expected.x, tolerance) << what;
    EXPECT_NEAR(got.y, expected.y, tolerance) << what;
    EXPECT_NEAR(got.z, expected.z, tolerance) << what;
}

TEST(MovementStateApply, HeadingsTurnWithinTheLimitAndWrapIntoOneTurn)
{
    struct Case {
        const char* what;
        float heading;
        float angular;
        bool free;
        float maxTurnRate;
        float turnFactor;
        float dt;
        float expected;
    };
    const Case cases[] = {
        {"past 2 pi wraps down", 6.0f, 0.5f, true, 0.0f, 1.0f, 1.0f, 6.5f - kTurn},
        {"below 0 wraps up", 0.1f, -0.2f, true, 0.0f, 1.0f, 1.0f, kTurn - 0.1f},
        {"exactly 2 pi is 0", kTurn, 0.0f, true, 0.0f, 1.0f, 1.0f, 0.0f},
        {"0 stays", 0.0f, 0.0f, false, 0.5f, 1.0f, 1.0f, 0.0f},
        {"a negative heading wraps up", -0.1f, 0.0f, false, 0.5f, 1.0f, 1.0f, kTurn - 0.1f},
        {"turn cut to the rate", 1.0f, 1.0f, false, 0.5f, 1.0f, 1.0f, 1.5f},
        {"negative turn cut to the rate", 1.0f, -1.0f, false, 0.5f, 1.0f, 1.0f, 0.5f},
        {"cut turn below 0 wraps", 0.2f, -1.0f, false, 0.5f, 1.0f, 1.0f, kTurn - 0.3f},
        {"free turning is not cut", 1.0f, 1.0f, true, 0.5f, 1.0f, 1.0f, 2.0f},
        {"the turn factor and dt scale the limit", 1.0f, 2.0f, false, 1.0f, 0.25f, 2.0f, 1.5f},
        {"a turn within the limit is whole", 1.0f, 0.3f, false, 0.5f, 1.0f, 1.0f, 1.3f},
        {"many turns off at once", 1000.0f * kTurn + 1.0f, 0.0f, true, 0.0f, 1.0f, 1.0f, 1.0f},
    };
    for (const Case& c : cases) {
        MovementState state;
        state.heading = c.heading;
        state.freeTurning = c.free;
        state.maxTurnRate = c.maxTurnRate;
        state.turnFactor = c.turnFactor;
        state.Apply(TurnBy(c.angular), c.dt);
        EXPECT_GE(state.heading, 0.0f) << c.what;
        EXPECT_LT(state.heading, kTurn) << c.what;
        EXPECT_NEAR(state.heading, c.expected, 2e-3f) << c.what;
    }

    // A cleared angular flag leaves the heading; an endless heading does not
    // hang the wrap.
    MovementState state;
    state.heading = 1.0f;
    state.freeTurning = true;
    SteeringOutput none = TurnBy(1.0f);
    none.Clear(SteeringOutput::kAngular);
    state.Apply(none, 1.0f);
    EXPECT_FLOAT_EQ(state.heading, 1.0f);
    state.Apply(TurnBy(std::numeric_limits<float>::infinity()), 1.0f);
    EXPECT_FALSE(state.heading >= kTurn);
}

TEST(MovementStateApply, VelocityAboveTheEffectiveMaximumIsCutToThePlainMaximum)
{
    struct Case {
        const char* what;
        float speedFactor;
        float length;
        float expected;
    };
    const Case cases[] = {
        {"within the effective maximum", 1.1f, 10.5f, 10.5f},
        {"above it: the plain maximum", 1.1f, 11.5f, 10.0f},
        {"a slowed state is cut to the plain maximum too", 0.5f, 6.0f, 10.0f},
        {"at the effective maximum stays", 1.0f, 10.0f, 10.0f},
    };
    for (const Case& c : cases) {
        MovementState state;
        state.maxSpeed = 10.0f;
        state.speedFactor = c.speedFactor;
        SteeringOutput out;
        out.linear = qlr::Vector3(0.6f, 0.0f, 0.8f) * c.length;
        out.angular = 0.0f;
        out.pitch = 0.0f;
        state.Apply(out, 0.1f);
        EXPECT_NEAR(state.velocity.Length(), c.expected, 1e-4f) << c.what;
        ExpectVector(state.velocity.Normalized(), qlr::Vector3(0.6f, 0.0f, 0.8f), c.what);
    }

    // Pitch changes add up; velocity and pitch flags cleared keep the state.
    MovementState state;
    state.maxSpeed = 10.0f;
    state.velocity = qlr::Vector3(1.0f, 2.0f, 0.0f);
    SteeringOutput pitchOnly;
    pitchOnly.Clear(SteeringOutput::kLinear);
    pitchOnly.pitch = 0.25f;
    state.Apply(pitchOnly, 0.1f);
    state.Apply(pitchOnly, 0.1f);
    EXPECT_FLOAT_EQ(state.pitch, 0.5f);
    ExpectVector(state.velocity, qlr::Vector3(1.0f, 2.0f, 0.0f), "kept velocity");
    pitchOnly.Clear(SteeringOutput::kPitch);
    state.Apply(pitchOnly, 0.1f);
    EXPECT_FLOAT_EQ(state.pitch, 0.5f);

    // The frame keeps what the state was.
    state.heading = 2.0f;
    state.BeginFrame();
    state.heading = 3.0f;
    state.velocity = qlr::Vector3(0.0f, 0.0f, 0.0f);
    EXPECT_FLOAT_EQ(state.previousHeading, 2.0f);
    ExpectVector(state.previousVelocity, qlr::Vector3(1.0f, 2.0f, 0.0f), "previous velocity");
}

TEST(SteeringAngles, SafeAtan2TakesXFirstAndTurnsTheShorterWay)
{
    // SafeAtan2(x, y) is atan2(y, x).
    const struct {
        float x, y, expected;
    } atan2Cases[] = {
        {0.0f, 0.0f, 0.0f}, {1.0f, 0.0f, 0.0f}, {0.0f, 1.0f, kPi / 2.0f}, {-1.0f, 0.0f, kPi}, {0.0f, -1.0f, -kPi / 2.0f},
        {1.0f, 1.0f, kPi / 4.0f},
    };
    for (const auto& c : atan2Cases)
        EXPECT_NEAR(SafeAtan2(c.x, c.y), c.expected, 1e-6f) << c.x << ", " << c.y;

    const struct {
        float a, b, expected;
    } turnCases[] = {
        {0.0f, 1.0f, 1.0f},
        {1.0f, 0.0f, -1.0f},
        {0.1f, 6.2f, -(kTurn - 6.1f)}, // across 0, backwards
        {6.2f, 0.1f, kTurn - 6.1f},    // across 0, forwards
        {0.0f, kPi - 0.1f, kPi - 0.1f},
        {0.0f, kPi + 0.1f, -(kPi - 0.1f)},
        {2.0f, 2.0f, 0.0f},
    };
    for (const auto& c : turnCases)
        EXPECT_NEAR(SteeringBehaviour::ShortestTurn(c.a, c.b), c.expected, 1e-5f) << c.a << " to " << c.b;

    // From 350 degrees to 10 degrees the half-way heading is 0, not 180.
    const float deg = kPi / 180.0f;
    qlr::Vector3 out;
    SteeringBehaviour::ArcInterpolate(out, qlr::Vector3(std::cos(350.0f * deg), std::sin(350.0f * deg), 2.0f),
                                      qlr::Vector3(std::cos(10.0f * deg), std::sin(10.0f * deg), 4.0f), 0.5f);
    ExpectVector(out, qlr::Vector3(1.0f, 0.0f, 3.0f), "350 to 10 degrees");
}

TEST(SteeringTurnTowards, TurnsOneStepOfTheTurnPeriod)
{
    SeekBehaviour behaviour;
    SteeringSubject subject;
    subject.state.maxTurnRate = kPi / 2.0f; // a full turn in 4 s
    subject.slice = 0.5f;                   // a step of pi / 4 without arcs
    qlr::Vector3 out;

    // The same direction: desired as it is, length and all.
    behaviour.TurnTowards(out, subject, qlr::Vector3(2.0f, 0.0f, 0.0f), qlr::Vector3(5.0f, 0.0f, 0.0f), false);
    ExpectVector(out, qlr::Vector3(5.0f, 0.0f, 0.0f), "same direction");
    EXPECT_FLOAT_EQ(behaviour.GetTurnPeriod(), 4.0f);

    // Half of the quarter turn: straight between the unit directions.
    behaviour.TurnTowards(out, subject, qlr::Vector3(3.0f, 0.0f, 0.0f), qlr::Vector3(0.0f, 7.0f, 0.0f), false);
    ExpectVector(out, qlr::Vector3(0.5f, 0.5f, 0.0f), "straight share");
    // Along the arc, 1.3 times slower: the heading of one step.
    const float arcStep = kTurn / (4.0f * 1.3f) * 0.5f;
    behaviour.TurnTowards(out, subject, qlr::Vector3(3.0f, 0.0f, 0.0f), qlr::Vector3(0.0f, 7.0f, 0.0f), true);
    ExpectVector(out, qlr::Vector3(std::cos(arcStep), std::sin(arcStep), 0.0f), "arc step");
    // A step beyond the angle lands on desired.
    subject.slice = 2.0f;
    behaviour.TurnTowards(out, subject, qlr::Vector3(3.0f, 0.0f, 0.0f), qlr::Vector3(0.0f, 7.0f, 0.0f), false);
    ExpectVector(out, qlr::Vector3(0.0f, 7.0f, 0.0f), "reached");

    // Without a positive turn rate the period stays; the factor stretches it.
    subject.state.maxTurnRate = 0.0f;
    subject.slice = 0.5f;
    behaviour.SetTurnPeriodFactor(2.0f);
    const float slowStep = kTurn / (4.0f * 1.3f * 2.0f) * 0.5f;
    behaviour.TurnTowards(out, subject, qlr::Vector3(1.0f, 0.0f, 0.0f), qlr::Vector3(0.0f, 1.0f, 0.0f), true);
    ExpectVector(out, qlr::Vector3(std::cos(slowStep), std::sin(slowStep), 0.0f), "stretched period");
    EXPECT_FLOAT_EQ(behaviour.GetTurnPeriod(), 4.0f);

    // At 170 degrees the desired direction is first turned back by one
    // step, so the arc covers the angle less that step.
    behaviour.SetTurnPeriodFactor(1.0f);
    subject.state.maxTurnRate = 1.0f; // period 2 pi
    subject.slice = 0.1f;
    const float angle = 170.0f * kPi / 180.0f;
    const float step = kTurn / (kTurn * 1.3f) * 0.1f;
    behaviour.TurnTowards(out, subject, qlr::Vector3(1.0f, 0.0f, 0.0f),
                          qlr::Vector3(std::cos(angle), std::sin(angle), 0.0f), true);
    const float yaw = step / angle * (angle - step);
    ExpectVector(out, qlr::Vector3(std::cos(yaw), std::sin(yaw), 0.0f), "170 degrees");
}

TEST(SteeringBehaviours, CruiseKeepsTheDirectionAtTheTargetSpeed)
{
    struct Case {
        const char* what;
        bool hasState;
        qlr::Vector3 velocity;
        float target;
        bool linear;
        qlr::Vector3 expected;
    };
    const Case cases[] = {
        {"slower than the target", true, qlr::Vector3(3.0f, 4.0f, 0.0f), 6.0f, true, qlr::Vector3(3.6f, 4.8f, 0.0f)},
        {"the target above the effective maximum", true, qlr::Vector3(3.0f, 4.0f, 0.0f), 20.0f, true,
         qlr::Vector3(4.8f, 6.4f, 0.0f)},
        {"faster than the target", true, qlr::Vector3(0.0f, 0.0f, -9.0f), 2.0f, true, qlr::Vector3(0.0f, 0.0f, -2.0f)},
        {"on the target", true, qlr::Vector3(3.0f, 4.0f, 0.0f), 5.005f, false, qlr::Vector3(0.0f, 0.0f, 0.0f)},
        {"standing still", true, qlr::Vector3(0.0005f, -0.0005f, 0.0f), 6.0f, false, qlr::Vector3(0.0f, 0.0f, 0.0f)},
        {"no movement component", false, qlr::Vector3(3.0f, 4.0f, 0.0f), 6.0f, false, qlr::Vector3(0.0f, 0.0f, 0.0f)},
    };
    for (const Case& c : cases) {
        SteeringSubject subject;
        subject.hasState = c.hasState;
        subject.state.maxSpeed = 10.0f;
        subject.state.speedFactor = 0.8f; // effective maximum 8
        subject.state.velocity = c.velocity;
        CruiseBehaviour cruise;
        cruise.SetTargetSpeed(c.target);
        SteeringOutput out;
        cruise.Compute(out, subject);
        EXPECT_EQ(out.Has(SteeringOutput::kLinear), c.linear) << c.what;
        EXPECT_FALSE(out.Has(SteeringOutput::kAngular)) << c.what;
        EXPECT_FALSE(out.Has(SteeringOutput::kPitch)) << c.what;
        if (c.linear)
            ExpectVector(out.linear, c.expected, c.what);
    }
}

TEST(SteeringBehaviours, FaceTurnsHeadingAndPitchTheShorterWay)
{
    struct Case {
        const char* what;
        float heading;
        float pitch;
        qlr::Vector3 point;
        float angular;
        float pitchTurn;
    };
    const float diagonal = std::sqrt(0.5f);
    const Case cases[] = {
        {"a quarter turn left", 0.0f, 0.0f, qlr::Vector3(1.0f, 12.0f, 2.0f), kPi / 2.0f, 0.0f},
        {"across 0 the short way", 6.2f, 0.0f, qlr::Vector3(1.0f + 10.0f * std::cos(0.1f), 2.0f + 10.0f * std::sin(0.1f), 2.0f),
         kTurn - 6.1f, 0.0f},
        {"already facing", kPi, 0.0f, qlr::Vector3(-9.0f, 2.0f, 2.0f), 0.0f, 0.0f},
        // Down and ahead: the pitch is atan2 of -z over the ground distance.
        {"below and ahead", 0.0f, 0.0f, qlr::Vector3(11.0f, 2.0f, -8.0f), 0.0f, kPi / 4.0f},
        {"above, pitched down already", 0.0f, 0.5f, qlr::Vector3(1.0f + 10.0f * diagonal, 2.0f, 2.0f + 10.0f * diagonal),
         0.0f, -kPi / 4.0f - 0.5f},
    };
    for (const Case& c : cases) {
        SteeringSubject subject;
        subject.origin = qlr::Vector3(1.0f, 2.0f, 2.0f);
        subject.state.heading = c.heading;
        subject.state.pitch = c.pitch;
        FaceBehaviour face;
        face.SetPoint(c.point);
        SteeringOutput out;
        face.Compute(out, subject);
        EXPECT_FALSE(out.Has(SteeringOutput::kLinear)) << c.what;
        EXPECT_TRUE(out.Has(SteeringOutput::kAngular)) << c.what;
        EXPECT_TRUE(out.Has(SteeringOutput::kPitch)) << c.what;
        EXPECT_NEAR(out.angular, c.angular, 1e-5f) << c.what;
        EXPECT_NEAR(out.pitch, c.pitchTurn, 1e-5f) << c.what;
    }
}

TEST(SteeringBehaviours, SeekHeadsForThePointAtTheEffectiveMaximum)
{
    SteeringSubject subject;
    subject.origin = qlr::Vector3(1.0f, 1.0f, 0.0f);
    subject.state.maxSpeed = 10.0f;
    subject.state.speedFactor = 0.5f;
    subject.state.maxTurnRate = 1.0f; // period 2 pi
    subject.state.velocity = qlr::Vector3(0.0f, 5.0f, 0.0f);
    subject.slice = 0.2f;
    SeekBehaviour seek;
    seek.SetReferencePoint(qlr::Vector3(11.0f, 1.0f, 0.0f));
    SteeringOutput out;

    // Without a profile (or one that does not turn on arcs): straight there.
    seek.Compute(out, subject);
    EXPECT_TRUE(out.Has(SteeringOutput::kLinear));
    EXPECT_FALSE(out.Has(SteeringOutput::kAngular));
    EXPECT_FALSE(out.Has(SteeringOutput::kPitch));
    ExpectVector(out.linear, qlr::Vector3(5.0f, 0.0f, 0.0f), "no profile");
    subject.hasProfile = true;
    subject.profile.SetFlag(AITuningRecord::kTurnsOnArcs, false);
    seek.Compute(out, subject);
    ExpectVector(out.linear, qlr::Vector3(5.0f, 0.0f, 0.0f), "no arcs");

    // Turning on arcs from heading north: one arc step towards east.
    subject.profile.SetFlag(AITuningRecord::kTurnsOnArcs, true);
    seek.Compute(out, subject);
    const float step = kTurn / (kTurn * 1.3f) * 0.2f;
    ExpectVector(out.linear, qlr::Vector3(std::sin(step), std::cos(step), 0.0f), "arc step");
    ExpectVector(seek.GetCurrentVelocity(), qlr::Vector3(0.0f, 5.0f, 0.0f), "velocity read");
    // Already heading there: the full velocity.
    subject.state.velocity = qlr::Vector3(3.0f, 0.0f, 0.0f);
    seek.Compute(out, subject);
    ExpectVector(out.linear, qlr::Vector3(5.0f, 0.0f, 0.0f), "heading there");

    // Without a movement component there is no speed to seek with.
    subject.hasState = false;
    seek.Compute(out, subject);
    ExpectVector(out.linear, qlr::Vector3(0.0f, 0.0f, 0.0f), "no component");
}

TEST(SteeringBehaviours, AnAIObjectIsSteeredFromItsOriginWithItsComponentProfileAndWorld)
{
    indexfixture::BoxObject object(qlr::Vector3(100.0f, 100.0f, 0.0f), qlr::Vector3(1.0f, 1.0f, 1.0f));
    // The transform's first axis is the way the object faces; the steering
    // origin is a point of its own, apart from the position.
    qlr::Vector3 direction;
    object.GetDirectionLocked(direction);
    ExpectVector(direction, qlr::Vector3(1.0f, 0.0f, 0.0f), "untransformed");
    object.SetTransformLocked(qlr::Matrix33::FromRows(qlr::Vector3(0.0f, 1.0f, 0.0f), qlr::Vector3(-1.0f, 0.0f, 0.0f),
                                                      qlr::Vector3(0.0f, 0.0f, 1.0f)),
                              qlr::Vector3(5.0f, 6.0f, 0.0f));
    object.GetDirectionLocked(direction);
    ExpectVector(direction, qlr::Vector3(0.0f, 1.0f, 0.0f), "transformed");
    qlr::Vector3 position;
    object.GetPositionLocked(position);
    ExpectVector(position, qlr::Vector3(5.0f, 6.0f, 0.0f), "position");
    object.SetSteeringOriginLocked(qlr::Vector3(1.0f, 1.0f, 0.0f));

    SeekBehaviour seek;
    seek.SetReferencePoint(qlr::Vector3(11.0f, 1.0f, 0.0f));
    SteeringOutput out;
    // Without its movement component there is no speed to seek with.
    EXPECT_EQ(object.GetMovementState(), nullptr);
    seek.Compute(out, object);
    ExpectVector(out.linear, qlr::Vector3(0.0f, 0.0f, 0.0f), "no component");

    auto state = std::make_unique<MovementState>();
    state->maxSpeed = 10.0f;
    state->speedFactor = 0.5f;
    state->maxTurnRate = 1.0f; // period 2 pi
    state->velocity = qlr::Vector3(0.0f, 5.0f, 0.0f);
    object.SetMovementState(std::move(state));
    // Straight east from the steering origin (from the position the point
    // would lie south-east).
    seek.Compute(out, object);
    ExpectVector(out.linear, qlr::Vector3(5.0f, 0.0f, 0.0f), "from the origin");

    // Its profile turns it on arcs, by steps of its world's time slice: no
    // step without a world.
    AITuningRecord profile;
    profile.SetFlag(AITuningRecord::kTurnsOnArcs, true);
    object.SetNavigationProfile(&profile);
    EXPECT_FLOAT_EQ(object.GetTimeSlice(), 0.0f);
    seek.Compute(out, object);
    ExpectVector(out.linear, qlr::Vector3(0.0f, 1.0f, 0.0f), "no world");
    auto* world = new qlr::World();
    world->UpdateTimer(0.05, 0.0);
    object.SetWorld(world);
    EXPECT_FLOAT_EQ(object.GetTimeSlice(), 0.05f);
    seek.Compute(out, object);
    const float step = kTurn / (kTurn * 1.3f) * 0.05f;
    ExpectVector(out.linear, qlr::Vector3(std::sin(step), std::cos(step), 0.0f), "arc step");

    // Facing a point north of the origin from heading 0: a quarter turn,
    // which the component takes within its turn rate.
    FaceBehaviour face;
    face.SetPoint(qlr::Vector3(1.0f, 11.0f, 0.0f));
    face.Compute(out, object);
    EXPECT_TRUE(out.Has(SteeringOutput::kAngular));
    EXPECT_NEAR(out.angular, kPi / 2.0f, 1e-5f);
    object.GetMovementState()->Apply(out, 1.0f);
    EXPECT_NEAR(object.GetMovementState()->heading, 1.0f, 1e-5f);
    object.SetWorld(nullptr);
    world->Release();
}

} // namespace
