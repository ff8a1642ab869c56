// The character pilots. Facing: the four directions relative to travel,
// kept within their bands (forward down to 0.42, regained only above 0.5),
// the mode forgotten without a goal. Animation: the table's names and
// quirks, the animation picked from goal, facing and behaviour bits, the
// combat set while aiming, the idle played where the set lacks a name, the
// blend and frame-rate defaults, the stumble's length and its one variant,
// the switch-off transitions, the unrendered idle, the animation modes, the
// root-motion speed and the aiming attribute (one that does not read as an
// integer does not aim).
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "AILib/CharacterAnimationPilot.h"
#include "AILib/CharacterFacingPilot.h"
#include "AILib/CharacterPilotFace.h"
#include "AILib/Pathfinding/GameRandom.h"
#include "AILib/UnitAI/AimOutput.h"
#include "AILib/UnitAI/AimTarget.h"
#include "flight_pilot_fixture.h"
#include "models/qlr_animhooks.h"
#include "support/ai_event_test_queue.h"

namespace {

using flight_test::ExpectFlightNear;
using flight_test::PoseEntity;
using qlr::Vector3;

constexpr float kDegree = 3.1415927f / 180.0f;

Vector3 Bearing(float degrees)
{
    return Vector3(std::cos(degrees * kDegree), std::sin(degrees * kDegree), 0.0f);
}

// The character's side of the animation pilot: an animation set of the
// table's names (one variant each, three of the stumble's), its locomotion
// slot as a record of what was played on it, and the animation updates.
struct AnimatedCharacter : CharacterPilotFace {
    struct Played {
        std::string name;
        int variant;
        float blendIn, blendOut, fps;
        std::uint32_t flags;
    };
    struct Advance {
        float timeSlice;
        Movement mode;
    };

    AnimatedCharacter()
    {
        for (int i = 1; i < CharacterAnimationPilot::kAnimCount; ++i) {
            const std::string name = CharacterAnimationPilot::GetAnimName(i);
            const int variants = name.rfind("stumble", 0) == 0 ? 3 : 1;
            set[name].resize(variants);
            for (qlr::AnimInfo& info : set[name]) {
                info.SetFPS(25.0f);
                info.SetBlendIn(0.2f);
                info.SetBlendOut(0.3f);
            }
        }
    }

    int GetPilotAnimMode() const override { return animMode; }
    bool IsActionSlotPlaying() const override { return actionPlaying; }
    int CountAnimations(const char* name) const override
    {
        const auto it = set.find(name);
        return it == set.end() ? 0 : int(it->second.size());
    }
    const qlr::AnimInfo* GetAnimationInfo(const char* name, int variant) const override
    {
        const auto it = set.find(name);
        return it == set.end() || variant < 0 || variant >= int(it->second.size()) ? nullptr : &it->second[variant];
    }
    int GetAnimAttributeIndex(const char* name) const override
    {
        return std::string(name) == "ASF_AIMING" ? aimingAttribute : -1;
    }
    bool IsLocomotionFinished() const override { return finished; }
    void PlayLocomotion(const char* name, int variant, float blendIn, float blendOut, float fps,
                        std::uint32_t flags) override
    {
        played.push_back({name, variant, blendIn, blendOut, fps, flags});
        finished = false;
    }
    int AdvanceAnimation(float timeSlice, Movement mode, Vector3& movement) override
    {
        advanced.push_back({timeSlice, mode});
        if (mode == Movement::kReceive)
            movement = rootMotion;
        return 7;
    }
    unsigned GetFramesSinceRendered() const override { return unseenFrames; }
    void SetPartsAiming(bool aiming) override { partsAiming = aiming; }

    std::string Last() const { return played.empty() ? "" : played.back().name; }

    std::map<std::string, std::vector<qlr::AnimInfo>> set;
    int animMode = 0;
    bool actionPlaying = false;
    bool finished = false;
    int aimingAttribute = 0;
    Vector3 rootMotion{0.0f, 0.0f, 0.0f};
    unsigned unseenFrames = 0;
    bool partsAiming = false;
    std::vector<Played> played;
    std::vector<Advance> advanced;
};

// A soldier's AI object at the origin facing +x, with motion and aim
// channels.
struct Soldier {
    Soldier()
    {
        info.movementKind = 1;
        object = new Object(6, &entity);
        object->SetNavigationProfile(&info);
        auto* motion = new ControlChannel(ControlChannel::kMotion);
        motion->SetInput(std::make_unique<MoveTarget>());
        motion->SetOutput(std::make_unique<MotionOutput>());
        object->AddChannel(motion);
        auto* aim = new ControlChannel(ControlChannel::kAim);
        aim->SetInput(std::make_unique<AimTarget>());
        aim->SetOutput(std::make_unique<AimOutput>());
        object->AddChannel(aim);
        object->SetHealth(1.0f);
        object->RefreshSnapshot();
    }
    ~Soldier()
    {
        object->Detach();
        object->ReleaseReference();
    }
    Soldier(const Soldier&) = delete;
    Soldier& operator=(const Soldier&) = delete;

    MoveTarget& Request() const
    {
        return static_cast<MoveTarget&>(*object->GetChannel(ControlChannel::kMotion)->GetInput());
    }
    MotionState& State() const
    {
        return static_cast<MotionOutput&>(*object->GetChannel(ControlChannel::kMotion)->GetOutput()).GetState();
    }
    AimOutput& Aim() const
    {
        return static_cast<AimOutput&>(*object->GetChannel(ControlChannel::kAim)->GetOutput());
    }

    PoseEntity entity;
    AITuningRecord info;
    Object* object = nullptr;
};

MotionGoal GoalAt(const Vector3& point)
{
    MotionGoal goal;
    goal.point = goal.nextPoint = point;
    return goal;
}

class CharacterPilotTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        AIEventQueue::Choose(&queue);
        SeedRandom(1);
        CharacterAnimationPilot::SetStumbleTuning(0.25f, 0.3f);
    }
    void TearDown() override { AIEventQueue::Choose(nullptr); }

    // One update of the animation pilot (the request reset after it, as the
    // channel does); answers the goal it leaves.
    MotionGoal Animate(CharacterAnimationPilot& pilot, MotionGoal goal, Vector3 orientation = {0, 0, 0},
                       float timeSlice = 0.1f)
    {
        MotionFacing facing;
        pilot.Apply(*soldier.object, goal, facing, orientation, timeSlice);
        lastOrientation = orientation;
        return goal;
    }

    ai_test::TestEventQueue queue;
    Soldier soldier;
    AnimatedCharacter character;
    Vector3 lastOrientation{0, 0, 0};
};

// ---------------------------------------------------------------------------
// Facing

TEST_F(CharacterPilotTest, TheFacingSnapsToFourDirectionsAndHoldsItsModeWithinItsBand)
{
    // Travel along +x (d); s = (0, -1, 0). Each step faces the bearing
    // given and continues from the mode the one before left.
    struct Step {
        const char* name;
        float bearing;
        int mode;
        Vector3 facing;
    };
    const Step steps[] = {
        {"30 degrees off: forward", 30, CharacterFacingPilot::kForward, {1, 0, 0}},
        {"63 degrees (e 0.45): forward is kept down to 0.42", 63, CharacterFacingPilot::kForward, {1, 0, 0}},
        {"70 degrees: strafes, facing -s", 70, CharacterFacingPilot::kSideNegative, {0, 1, 0}},
        {"56 degrees (e 0.56): the side is kept up to 0.58", 56, CharacterFacingPilot::kSideNegative, {0, 1, 0}},
        {"45 degrees: forward again", 45, CharacterFacingPilot::kForward, {1, 0, 0}},
        {"the other side: facing s", -80, CharacterFacingPilot::kSidePositive, {0, -1, 0}},
        {"behind: backward, facing -d", 170, CharacterFacingPilot::kBackward, {-1, 0, 0}},
        {"out of backward at e 0.45: a side, forward needs above 0.5",
         63,
         CharacterFacingPilot::kSideNegative,
         {0, 1, 0}},
    };
    CharacterFacingPilot pilot(*soldier.object);
    for (const Step& s : steps) {
        SCOPED_TRACE(s.name);
        MotionGoal goal = GoalAt({1000, 0, 0});
        MotionFacing facing;
        Vector3 orientation = Bearing(s.bearing);
        pilot.Apply(*soldier.object, goal, facing, orientation, 0.1f);
        EXPECT_EQ(pilot.GetMode(), s.mode);
        ExpectFlightNear(orientation, s.facing, 1e-5f);
    }

    // Without a goal the mode returns to forward; a facing the character
    // already has is dropped, another is kept.
    MotionGoal none;
    MotionFacing facing;
    Vector3 ahead(1, 0, 0);
    pilot.Apply(*soldier.object, none, facing, ahead, 0.1f);
    EXPECT_EQ(pilot.GetMode(), CharacterFacingPilot::kForward);
    ExpectFlightNear(ahead, {0, 0, 0});
    Vector3 aside(0, 1, 0);
    pilot.Apply(*soldier.object, none, facing, aside, 0.1f);
    ExpectFlightNear(aside, {0, 1, 0});
}

TEST_F(CharacterPilotTest, WithNoFacingTheCharacterFacesItsGoalOrKeepsItsNoseNearATurn)
{
    struct Case {
        const char* name;
        Vector3 nextPoint;
        Vector3 nextDirection;
        Vector3 expected;
    };
    const Case cases[] = {
        {"the next point far: faces the goal", {0, 500, 0}, {0, 1, 0}, {0, 1, 0}},
        {"near the next point, turning away: keeps the nose (a side)", {5, 5, 0}, {0, -1, 0}, {1, 0, 0}},
        {"near, the turn leads on toward the goal", {5, 5, 0}, {0, 1, 0}, {0, 1, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CharacterFacingPilot pilot(*soldier.object);
        MotionGoal goal = GoalAt({0, 500, 0});
        goal.nextPoint = c.nextPoint;
        goal.nextDirection = c.nextDirection;
        MotionFacing facing;
        Vector3 orientation(0, 0, 0);
        pilot.Apply(*soldier.object, goal, facing, orientation, 0.1f);
        ExpectFlightNear(orientation, c.expected, 1e-5f);
    }
}

// ---------------------------------------------------------------------------
// Animation

TEST_F(CharacterPilotTest, TheTableKeepsItsQuirks)
{
    EXPECT_STREQ(CharacterAnimationPilot::GetAnimName(0), "relax_idle");
    EXPECT_STREQ(CharacterAnimationPilot::GetAnimName(1), "relax_idle");
    EXPECT_STREQ(CharacterAnimationPilot::GetAnimName(3), "relax_brun");
    EXPECT_STREQ(CharacterAnimationPilot::GetAnimName(7), "relax_brun");
    EXPECT_STREQ(CharacterAnimationPilot::GetAnimName(12), "combat_turn_180");
    EXPECT_STREQ(CharacterAnimationPilot::GetAnimName(26), "combat_bwalk");
    EXPECT_STREQ(CharacterAnimationPilot::GetAnimName(30), "combat_brun");
    EXPECT_STREQ(CharacterAnimationPilot::GetAnimName(39), "relax_lean_l");
    EXPECT_STREQ(CharacterAnimationPilot::GetAnimName(46), "deactivate_out");
    EXPECT_EQ(CharacterAnimationPilot::GetAnimName(47), nullptr);
}

TEST_F(CharacterPilotTest, TheAnimationFollowsGoalFacingAndBehaviour)
{
    struct Case {
        const char* name;
        Vector3 goal; // zero: none
        Vector3 orientation;
        std::uint32_t bits;
        bool aimAnswer;
        const char* expected;
    };
    const Case cases[] = {
        {"no goal, no facing: idle", {0, 0, 0}, {0, 0, 0}, 0, false, "relax_idle"},
        {"no goal, facing the nose: idle", {0, 0, 0}, Bearing(3), 0, false, "relax_idle"},
        {"no goal, facing left (+y): turns left", {0, 0, 0}, Bearing(90), 0, false, "relax_turn_l"},
        {"no goal, facing right (-y): turns right", {0, 0, 0}, Bearing(-90), 0, false, "relax_turn_r"},
        {"ahead, walking", {500, 0, 0}, {1, 0, 0}, 0x40, false, "relax_fwalk"},
        {"ahead, running", {500, 0, 0}, {1, 0, 0}, 0, false, "relax_frun"},
        {"behind, walking: the relaxed back walk plays the back run",
         {-500, 0, 0},
         {1, 0, 0},
         0x40,
         false,
         "relax_brun"},
        {"behind, running", {-500, 0, 0}, {1, 0, 0}, 0, false, "relax_brun"},
        {"aiming, behind, walking", {-500, 0, 0}, {1, 0, 0}, 0x40 | 0x1000, false, "combat_bwalk"},
        {"aiming by the aim answer, behind, running", {-500, 0, 0}, {1, 0, 0}, 0, true, "combat_brun"},
        {"goal to the left (+y), walking", {0, 500, 0}, {1, 0, 0}, 0x40, false, "relax_strafe_l"},
        {"goal to the right (-y), running", {0, -500, 0}, {1, 0, 0}, 0, false, "relax_run_strafe_r"},
        {"aiming, no goal: the combat idle", {0, 0, 0}, {0, 0, 0}, 0x1000, false, "combat_idle"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CharacterAnimationPilot pilot(*soldier.object, character);
        soldier.Request().Reset();
        soldier.Request().AddBehaviour(c.bits);
        soldier.Aim().SetDirection(c.aimAnswer ? Vector3(1, 0, 0) : Vector3(0, 0, 0));
        MotionGoal goal;
        if (!MotionGoal::IsSmallVector(c.goal))
            goal = GoalAt(c.goal);
        Animate(pilot, goal, c.orientation);
        EXPECT_EQ(character.Last(), c.expected);
        EXPECT_STREQ(CharacterAnimationPilot::GetAnimName(pilot.GetCurrentAnim()), c.expected);
    }
}

TEST_F(CharacterPilotTest, ANameTheSetLacksPlaysTheIdleAndBlendsTakeTheirDefaults)
{
    character.set.erase("relax_turn_l");
    character.set["relax_idle"][0].SetBlendOut(-1.0f);
    character.set["relax_idle"][0].SetFPS(0.0f);
    character.set["relax_fwalk"][0].SetBlendOut(-2.0f);
    character.set["relax_fwalk"][0].SetBlendIn(-1.0f);
    character.set["relax_fwalk"][0].SetFPS(-5.0f);
    CharacterAnimationPilot pilot(*soldier.object, character);
    // The idle blends: a negative blend-out becomes 5, no frame rate 30.
    Animate(pilot, MotionGoal());
    ASSERT_EQ(character.played.size(), 1u);
    EXPECT_EQ(character.Last(), "relax_idle");
    EXPECT_FLOAT_EQ(character.played.back().blendOut, 5.0f);
    EXPECT_FLOAT_EQ(character.played.back().fps, 30.0f);
    EXPECT_EQ(character.played.back().flags, 17u);
    // A turn the set lacks plays the idle in its place, unblended.
    Animate(pilot, MotionGoal(), Bearing(90));
    ASSERT_EQ(character.played.size(), 2u);
    EXPECT_EQ(character.Last(), "relax_idle");
    EXPECT_EQ(pilot.GetCurrentAnim(), CharacterAnimationPilot::kIdle);
    EXPECT_FLOAT_EQ(character.played.back().blendOut, 0.0f);
    EXPECT_EQ(character.played.back().flags, 0u);

    // A walk starts without a blend: the blend-out becomes 0, the blend-in
    // is at least 0, and the slot flags are 0.
    soldier.Request().AddBehaviour(0x40);
    Animate(pilot, GoalAt({500, 0, 0}), {1, 0, 0});
    EXPECT_EQ(character.Last(), "relax_fwalk");
    EXPECT_FLOAT_EQ(character.played.back().blendIn, 0.0f);
    EXPECT_FLOAT_EQ(character.played.back().blendOut, 0.0f);
    EXPECT_FLOAT_EQ(character.played.back().fps, 30.0f);
    EXPECT_EQ(character.played.back().flags, 0u);
    // The same walk goes on; a finished idle would restart, a walk does not.
    Animate(pilot, GoalAt({500, 0, 0}), {1, 0, 0});
    EXPECT_EQ(character.played.size(), 3u);
}

TEST_F(CharacterPilotTest, AFinishedIdleRestarts)
{
    CharacterAnimationPilot pilot(*soldier.object, character);
    Animate(pilot, MotionGoal());
    Animate(pilot, MotionGoal());
    EXPECT_EQ(character.played.size(), 1u);
    character.finished = true;
    Animate(pilot, MotionGoal());
    EXPECT_EQ(character.played.size(), 2u);
    EXPECT_EQ(character.Last(), "relax_idle");
}

TEST_F(CharacterPilotTest, AStumbleLastsThreeToTenSecondsOnTheVariantItBeganWith)
{
    CharacterAnimationPilot::SetStumbleTuning(0.25f, 1.0f);
    for (std::uint32_t seed : {1u, 7u, 99u, 12345u}) {
        SCOPED_TRACE(seed);
        SeedRandom(seed);
        character.played.clear();
        character.finished = false;
        queue.now = 1000.0f;
        soldier.object->SetHealth(0.2f);
        CharacterAnimationPilot pilot(*soldier.object, character);
        soldier.Request().Reset();
        soldier.Request().SetDamaged(true);
        MotionGoal goal = Animate(pilot, GoalAt({500, 0, 0}), {1, 0, 0});
        ASSERT_TRUE(pilot.IsStumbling());
        EXPECT_GE(pilot.GetStumbleDuration(), 3000.0f);
        EXPECT_LT(pilot.GetStumbleDuration(), 10000.0f);
        EXPECT_FLOAT_EQ(pilot.GetStumbleStart(), 1000.0f);
        EXPECT_TRUE(goal.IsEmpty()) << "the character stands while it stumbles";
        EXPECT_EQ(character.Last(), "stumble_in");
        const int variant = pilot.GetStumbleVariant();
        EXPECT_EQ(character.played.back().variant, variant);
        EXPECT_EQ(character.played.back().flags, 17u);

        // Updates (the request reset after each) until the stumble ends.
        const float end = 1000.0f + pilot.GetStumbleDuration();
        bool endedInTime = true;
        for (int i = 1;
             i < 200 && pilot.GetTransition(CharacterAnimationPilot::kStumbling) != CharacterAnimationPilot::kNone;
             ++i) {
            queue.now = 1000.0f + 100.0f * float(i);
            soldier.Request().Reset();
            character.finished = true;
            goal = Animate(pilot, GoalAt({500, 0, 0}), {1, 0, 0});
            if (pilot.IsStumbling() != (queue.now < end))
                endedInTime = false;
        }
        EXPECT_TRUE(endedInTime) << "the stumble ends when its duration has passed, not before";
        std::vector<std::string> stumbleNames;
        for (const auto& p : character.played)
            if (p.name.rfind("stumble", 0) == 0) {
                stumbleNames.push_back(p.name);
                EXPECT_EQ(p.variant, variant) << p.name;
            }
        EXPECT_EQ(stumbleNames, (std::vector<std::string>{"stumble_in", "stumble_idle", "stumble_out"}));
        EXPECT_EQ(character.Last(), "relax_frun") << "running on afterwards";
    }
}

TEST_F(CharacterPilotTest, OnlyAnAttackerDamagingALowHealthCharacterStartsAStumble)
{
    CharacterAnimationPilot::SetStumbleTuning(0.25f, 1.0f);
    struct Case {
        const char* name;
        float health;
        bool damaged;
        bool stumbles;
    };
    const Case cases[] = {
        {"at the threshold", 0.25f, true, true},
        {"above it", 0.3f, true, false},
        {"not damaged this update", 0.1f, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        soldier.object->SetHealth(c.health);
        CharacterAnimationPilot pilot(*soldier.object, character);
        soldier.Request().Reset();
        soldier.Request().SetDamaged(c.damaged);
        Animate(pilot, GoalAt({500, 0, 0}), {1, 0, 0});
        EXPECT_EQ(pilot.IsStumbling(), c.stumbles);
    }
    // With no chance at all nothing stumbles.
    CharacterAnimationPilot::SetStumbleTuning(0.25f, -1.0f);
    soldier.object->SetHealth(0.1f);
    CharacterAnimationPilot pilot(*soldier.object, character);
    soldier.Request().SetDamaged(true);
    Animate(pilot, GoalAt({500, 0, 0}), {1, 0, 0});
    EXPECT_FALSE(pilot.IsStumbling());
}

TEST_F(CharacterPilotTest, ASwitchedOffCharacterStandsThroughItsTransitions)
{
    CharacterAnimationPilot pilot(*soldier.object, character);
    Animate(pilot, GoalAt({500, 0, 0}), {1, 0, 0});
    pilot.Deactivate();
    struct Step {
        const char* name;
        bool finished;
        bool activate;
        const char* playing;
        int state;
        bool stands;
    };
    const Step steps[] = {
        {"switched off: enters", false, false, "deactivate_in", CharacterAnimationPilot::kEntering, true},
        {"still entering", false, false, "deactivate_in", CharacterAnimationPilot::kEntering, true},
        {"entered: held", true, false, "deactivate_idle", CharacterAnimationPilot::kHeld, true},
        {"switched on: leaves", false, true, "deactivate_out", CharacterAnimationPilot::kLeaving, true},
        {"left: runs again", true, false, "relax_frun", CharacterAnimationPilot::kNone, false},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.name);
        if (s.activate)
            pilot.Activate();
        character.finished = s.finished;
        const MotionGoal goal = Animate(pilot, GoalAt({500, 0, 0}), {1, 0, 0});
        EXPECT_EQ(character.Last(), s.playing);
        EXPECT_EQ(pilot.GetTransition(CharacterAnimationPilot::kSwitchOff), s.state);
        EXPECT_EQ(goal.IsEmpty(), s.stands);
        EXPECT_EQ(MotionGoal::IsSmallVector(lastOrientation), s.stands);
    }
}

TEST_F(CharacterPilotTest, AnIdleNotDrawnForMoreThanFiveFramesIsNotAnimated)
{
    struct Case {
        const char* name;
        unsigned unseen;
        bool walking;
        std::uint32_t bits;
        bool advanced;
    };
    const Case cases[] = {
        {"idle, drawn 5 frames ago", 5, false, 0, true},
        {"idle, 6 frames unseen", 6, false, 0, false},
        {"combat idle, 6 frames unseen", 6, false, 0x1000, false},
        {"walking, 6 frames unseen", 6, true, 0x40, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        character.unseenFrames = c.unseen;
        character.advanced.clear();
        CharacterAnimationPilot pilot(*soldier.object, character);
        soldier.Request().Reset();
        soldier.Request().AddBehaviour(c.bits);
        Animate(pilot, c.walking ? GoalAt({500, 0, 0}) : MotionGoal(), {0, 0, 0});
        EXPECT_EQ(character.advanced.size(), c.advanced ? 1u : 0u);
        EXPECT_EQ(pilot.GetLastUpdate(), c.advanced ? 7 : 0);
    }
}

TEST_F(CharacterPilotTest, OutsideLocomotionModeTheAnimationIsOnlyAdvanced)
{
    struct Case {
        int mode;
        CharacterPilotFace::Movement movement;
    };
    for (const Case& c :
         {Case{1, CharacterPilotFace::Movement::kNone}, Case{2, CharacterPilotFace::Movement::kZero}}) {
        SCOPED_TRACE(c.mode);
        character.animMode = c.mode;
        character.advanced.clear();
        CharacterAnimationPilot pilot(*soldier.object, character);
        const MotionGoal goal = Animate(pilot, GoalAt({500, 0, 0}), {1, 0, 0});
        EXPECT_TRUE(character.played.empty());
        ASSERT_EQ(character.advanced.size(), 1u);
        EXPECT_EQ(character.advanced[0].mode, c.movement);
        EXPECT_FALSE(goal.IsEmpty());
    }
    // While the action slot plays nothing is selected, but a switched-off
    // character still stands.
    character.animMode = 0;
    character.actionPlaying = true;
    character.advanced.clear();
    CharacterAnimationPilot pilot(*soldier.object, character);
    pilot.Deactivate();
    const MotionGoal goal = Animate(pilot, GoalAt({500, 0, 0}), {1, 0, 0});
    EXPECT_TRUE(character.played.empty());
    EXPECT_TRUE(character.advanced.empty());
    EXPECT_TRUE(goal.IsEmpty());
}

TEST_F(CharacterPilotTest, TheRootMotionSetsThePlannersSpeedAndThePaceTheAnimationsRate)
{
    struct Case {
        const char* name;
        Vector3 velocity;
        Vector3 rootMotion;
        float expectedSlice;
        float expectedScale;
    };
    // Top speed 100 before the update; a slice of 0.1.
    const Case cases[] = {
        {"at top speed", {100, 0, 0}, {10, 0, 0}, 0.1f, 100.0f},
        {"three times too fast: the rate is held to 1.5", {300, 0, 0}, {15, 0, 0}, 0.15f, 100.0f},
        {"standing: the rate is held to 0.5", {0, 0, 0}, {0.01f, 0, 0}, 0.05f, 1.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        soldier.entity.velocity = c.velocity;
        soldier.object->RefreshSnapshot();
        soldier.object->SetMaxSpeed(100.0f);
        character.rootMotion = c.rootMotion;
        character.advanced.clear();
        CharacterAnimationPilot pilot(*soldier.object, character);
        Animate(pilot, GoalAt({500, 0, 0}), {1, 0, 0});
        ASSERT_EQ(character.advanced.size(), 1u);
        EXPECT_NEAR(character.advanced[0].timeSlice, c.expectedSlice, 1e-5f);
        EXPECT_NEAR(soldier.State().speedScale, c.expectedScale, 1e-3f);
        EXPECT_FLOAT_EQ(soldier.State().value0, 6.2831855f);
    }
}

TEST_F(CharacterPilotTest, AnAnimationAimsOnlyWhenItsAimingAttributeReadsAsTheInteger1)
{
    struct Case {
        const char* value; // null: not set
        bool aiming;
    };
    const Case cases[] = {{"1", true},   {" 1", true}, {"0", false},    {"yes", false},
                          {"1x", false}, {"", false},  {nullptr, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value ? c.value : "(not set)");
        character.set["relax_frun"][0].RemoveAttribute(0);
        if (c.value)
            character.set["relax_frun"][0].SetAttributeValue(0, c.value);
        CharacterAnimationPilot pilot(*soldier.object, character);
        soldier.Request().Reset();
        Animate(pilot, GoalAt({500, 0, 0}), {1, 0, 0});
        EXPECT_EQ(pilot.IsAimingAnim(), c.aiming);
        EXPECT_EQ(pilot.GetAimingStarted(), c.aiming ? 1u : 0u);
        EXPECT_EQ((soldier.Request().GetBehaviour() & 0x1000) != 0, c.aiming);
        EXPECT_EQ(character.partsAiming, c.aiming);
    }
    // A set whose definition lacks the attribute never aims.
    character.aimingAttribute = -1;
    CharacterAnimationPilot pilot(*soldier.object, character);
    soldier.Request().Reset();
    Animate(pilot, GoalAt({500, 0, 0}), {1, 0, 0});
    EXPECT_FALSE(pilot.IsAimingAnim());
    EXPECT_EQ(CharacterAnimationPilot::ReadIntegerAttribute("12", -3), 12);
    EXPECT_EQ(CharacterAnimationPilot::ReadIntegerAttribute("99999999999", -3), -3);
}

} // namespace
