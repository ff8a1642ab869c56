// The character pilot that moves a droid soldier by its animations. It
// picks the locomotion animation from the goal, the direction to face and
// the motion request's behaviour bits (idle, turn on the spot, walk, run,
// back, strafe, kneel, stumble), in the combat set while the character aims,
// plays it on the character's locomotion slot, runs the switch-off, stumble
// and kneel transitions (entering, held, leaving; the character stands
// while one runs), and feeds the root motion's speed back into the motion
// planner. A character damaged by an attacker at low health may stumble
// for 3 to 10 seconds, replaying the one variant chosen when it began. An
// idle character not drawn for more than 5 frames is not animated.
#pragma once

#include <cstdint>

#include "AILib/UnitAI/MotionModifier.h"

class CharacterPilotFace;
class MoveTarget;
class Object;

class CharacterAnimationPilot : public MotionModifier {
public:
    static constexpr int kAnimCount = 47;
    // Rows of the animation table.
    static constexpr int kIdle = 1;
    static constexpr int kTurnLeft = 10;
    static constexpr int kTurnRight = 11;
    static constexpr int kKneelIn = 13;
    static constexpr int kKneelOut = 14;
    static constexpr int kKneel = 15;
    static constexpr int kStumble = 18;
    static constexpr int kStumbleIn = 19;
    static constexpr int kStumbleOut = 20;
    static constexpr int kSwitchedOff = 21;
    static constexpr int kSwitchOffIn = 22;
    static constexpr int kSwitchOffOut = 23;
    static constexpr int kCombatIdle = 24;
    static constexpr int kCombatOffset = 23;

    // Behaviour bits of the motion request.
    static constexpr std::uint32_t kBehaviourKneel = 0x20;
    static constexpr std::uint32_t kBehaviourWalk = 0x40;
    static constexpr std::uint32_t kBehaviourStumble = 0x800;
    static constexpr std::uint32_t kBehaviourAim = 0x1000;

    // Slot flags with and without a blend.
    static constexpr std::uint32_t kBlendFlags = 17;
    static constexpr float kDefaultBlendOut = 5.0f;
    static constexpr float kDefaultFps = 30.0f;
    // Stumble length: at least this, plus up to the spread (AI ms).
    static constexpr float kStumbleMinimum = 3000.0f;
    static constexpr float kStumbleSpread = 7000.0f;
    // An idle not drawn for more frames than this is not advanced.
    static constexpr unsigned kUnrenderedFrames = 5;

    // Transitions and their states.
    enum Transition { kSwitchOff = 0, kStumbling = 1, kKneeling = 2 };
    enum TransitionState : std::int32_t { kNone = 0, kEntering = 1, kHeld = 2, kLeaving = 3 };

    // Both outlive the pilot.
    CharacterAnimationPilot(Object& object, CharacterPilotFace& character);

    void Apply(ChannelOwner& object, MotionGoal& goal, MotionFacing& facing, qlr::Vector3& orientation,
               float timeSlice) override;

    // The character is switched off, or on again.
    void Deactivate() { m_deactivated = 1; }
    void Activate() { m_deactivated = 0; }

    // The name of a row of the animation table (null outside it).
    static const char* GetAnimName(int index);
    // The stumble's health threshold and chance, read once at start from
    // the game's constants; 0.25 and 0.3 until then.
    static void SetStumbleTuning(float healthThreshold, float chance);
    static float GetStumbleThreshold();
    static float GetStumbleChance();
    // An animation attribute's text as an integer; the fallback when it is
    // missing or does not read as one whole.
    static int ReadIntegerAttribute(const char* text, int fallback);

    // ---- state
    bool IsStumbling() const { return m_stumbling != 0; }
    float GetStumbleDuration() const { return m_stumbleDuration; }
    float GetStumbleStart() const { return m_stumbleStart; }
    int GetStumbleVariant() const { return m_stumbleVariant; }
    std::int32_t GetTransition(Transition which) const { return m_transition[which]; }
    int GetCurrentAnim() const { return m_currentAnim; }
    int GetLastUpdate() const { return m_lastUpdate; }
    float GetAnimStart() const { return m_animStart; }
    bool IsAimingAnim() const { return m_aimingAnim != 0; }
    std::uint32_t GetAimingStarted() const { return m_aimingStarted; }
    bool IsDeactivated() const { return m_deactivated != 0; }

private:
    void Select(MoveTarget* request, MotionGoal& goal, qlr::Vector3& orientation, std::uint32_t bits, bool aiming,
                float now, float timeSlice);
    int ChooseIndex(const MotionGoal& goal, const qlr::Vector3& orientation, std::uint32_t bits, bool& moving) const;
    bool StepTransitions(int index);
    void StartAnimation(int index, bool blend, float now);

    Object* m_object;
    CharacterPilotFace* m_character;
    std::uint8_t m_stumbling = 0;
    float m_stumbleDuration = 0.0f;
    float m_stumbleStart = 0.0f;
    std::int32_t m_stumbleVariant = 0;
    std::int32_t m_transition[3] = {kNone, kNone, kNone};
    std::int32_t m_currentAnim = 0;
    std::int32_t m_lastUpdate = 0;
    float m_animStart = 0.0f;
    std::uint8_t m_aimingAnim = 0;
    std::uint32_t m_aimingStarted = 0;
    std::uint8_t m_deactivated = 0;
};
