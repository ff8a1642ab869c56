#include "AILib/CharacterAnimationPilot.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>

#include "AILib/AvoidanceSteering.h"
#include "AILib/CharacterPilotFace.h"
#include "AILib/Object.h"
#include "AILib/Pathfinding/GameRandom.h"
#include "AILib/UnitAI/AimOutput.h"
#include "AILib/UnitAI/ControlChannel.h"
#include "AILib/UnitAI/MotionOutput.h"
#include "AILib/UnitAI/MoveTarget.h"
#include "AILib/UnitAI/WaypointSteering.h"
#include "models/qlr_animhooks.h"

namespace {

using qlr::Vector3;

// Rows 1 to 23 the relaxed set, 24 to 46 the combat set; row 0 is never
// played. The relaxed back walk plays the back run, and the relaxed set's
// row 12 the combat half-turn.
constexpr const char* kAnimNames[CharacterAnimationPilot::kAnimCount] = {
    "relax_idle",      "relax_idle",          "relax_fwalk",         "relax_brun",         "relax_strafe_l",
    "relax_strafe_r",  "relax_frun",          "relax_brun",          "relax_run_strafe_l", "relax_run_strafe_r",
    "relax_turn_l",    "relax_turn_r",        "combat_turn_180",     "relax_kneel_in",     "relax_kneel_out",
    "relax_kneel",     "relax_lean_l",        "relax_lean_r",        "stumble_idle",       "stumble_in",
    "stumble_out",     "deactivate_idle",     "deactivate_in",       "deactivate_out",     "combat_idle",
    "combat_fwalk",    "combat_bwalk",        "combat_strafe_l",     "combat_strafe_r",    "combat_frun",
    "combat_brun",     "combat_run_strafe_l", "combat_run_strafe_r", "combat_turn_l",      "combat_turn_r",
    "combat_turn_180", "combat_kneel_in",     "combat_kneel_out",    "combat_kneel",       "relax_lean_l",
    "relax_lean_r",    "stumble_idle",        "stumble_in",          "stumble_out",        "deactivate_idle",
    "deactivate_in",   "deactivate_out",
};

// The entering, held and leaving rows of each transition.
constexpr int kEnteringAnim[3] = {CharacterAnimationPilot::kSwitchOffIn, CharacterAnimationPilot::kStumbleIn,
                                  CharacterAnimationPilot::kKneelIn};
constexpr int kLeavingAnim[3] = {CharacterAnimationPilot::kSwitchOffOut, CharacterAnimationPilot::kStumbleOut,
                                 CharacterAnimationPilot::kKneelOut};

// cos 5 degrees: a direction this close to the nose needs no turn.
constexpr float kTurnlessCosine = 0.9961947f;
constexpr float kRootTurnRate = 6.2831855f;
constexpr const char* kAimingAttribute = "ASF_AIMING";

float g_stumbleThreshold = 0.25f;
float g_stumbleChance = 0.3f;

bool IsZeroAim(const Vector3& v)
{
    return v.x == 0.0f && v.y == 0.0f && v.z == 0.0f;
}

bool IsTransitionRunning(std::int32_t state)
{
    return state == CharacterAnimationPilot::kEntering || state == CharacterAnimationPilot::kHeld;
}

} // namespace

CharacterAnimationPilot::CharacterAnimationPilot(Object& object, CharacterPilotFace& character)
    : m_object(&object), m_character(&character)
{
}

const char* CharacterAnimationPilot::GetAnimName(int index)
{
    return index >= 0 && index < kAnimCount ? kAnimNames[index] : nullptr;
}

void CharacterAnimationPilot::SetStumbleTuning(float healthThreshold, float chance)
{
    g_stumbleThreshold = healthThreshold;
    g_stumbleChance = chance;
}

float CharacterAnimationPilot::GetStumbleThreshold()
{
    return g_stumbleThreshold;
}

float CharacterAnimationPilot::GetStumbleChance()
{
    return g_stumbleChance;
}

int CharacterAnimationPilot::ReadIntegerAttribute(const char* text, int fallback)
{
    if (!text || !*text)
        return fallback;
    char* end = nullptr;
    errno = 0;
    const long value = std::strtol(text, &end, 10);
    while (end && (*end == ' ' || *end == '\t'))
        ++end;
    if (end == text || !end || *end != '\0' || errno == ERANGE || value < INT_MIN || value > INT_MAX)
        return fallback;
    return static_cast<int>(value);
}

void CharacterAnimationPilot::Apply(ChannelOwner& object, MotionGoal& goal, MotionFacing&, Vector3& orientation,
                                    float timeSlice)
{
    const float now = AvoidanceSteering::Now();
    MoveTarget* request = WaypointSteering::GetMotionRequest(object);
    std::uint32_t bits = 0;
    if (request) {
        if (!m_stumbling) {
            if (request->WasDamaged() && m_object->GetHealth() <= g_stumbleThreshold &&
                RandomFloat(1.0f) <= g_stumbleChance) {
                m_stumbling = 1;
                m_stumbleDuration = kStumbleMinimum + RandomFloat(kStumbleSpread);
                m_stumbleStart = now;
            }
        } else if (m_transition[kStumbling] != kEntering && now - m_stumbleStart >= m_stumbleDuration) {
            m_stumbling = 0;
        }
        if (m_stumbling) {
            goal.Clear();
            orientation = Vector3(0.0f, 0.0f, 0.0f);
            request->ClearBehaviour();
            request->AddBehaviour(kBehaviourStumble);
        }
        bits = request->GetBehaviour();
    }
    bool aiming = (bits & kBehaviourAim) != 0;
    if (const ControlChannel* aim = m_object->GetChannel(ControlChannel::kAim))
        if (const auto* answer = dynamic_cast<const AimOutput*>(aim->GetOutput()))
            aiming = aiming || !IsZeroAim(answer->GetDirection());

    if (!m_character->IsActionSlotPlaying())
        Select(request, goal, orientation, bits, aiming, now, timeSlice);
    if (m_deactivated) {
        goal.Clear();
        orientation = Vector3(0.0f, 0.0f, 0.0f);
    }
}

int CharacterAnimationPilot::ChooseIndex(const MotionGoal& goal, const Vector3& orientation, std::uint32_t bits,
                                         bool& moving) const
{
    moving = false;
    Vector3 forward;
    m_object->GetDirectionLocked(forward);
    Vector3 right;
    m_object->GetRightVectorLocked(right);
    if (goal.IsEmpty()) {
        if (bits & kBehaviourKneel)
            return kKneel;
        if (bits & kBehaviourStumble)
            return kStumble;
        if (MotionGoal::IsSmallVector(orientation))
            return kIdle;
        const Vector3 o = orientation.Normalized();
        if (std::fabs(Vector3::Dot(o, forward)) > kTurnlessCosine)
            return kIdle;
        return Vector3::Dot(o, right) > 0.0f ? kTurnRight : kTurnLeft;
    }
    Vector3 position;
    m_object->GetPositionLocked(position);
    const Vector3 t = (goal.point - position).Normalized();
    const Vector3 o = MotionGoal::IsSmallVector(orientation) ? t : orientation.Normalized();
    const float e = Vector3::Dot(t, o);
    const bool walk = (bits & kBehaviourWalk) != 0;
    moving = true;
    if (e > 0.5f)
        return walk ? 2 : 6;
    if (e < -0.5f)
        return walk ? 3 : 7;
    if (Vector3::Dot(t, right) > 0.0f)
        return walk ? 5 : 9;
    return walk ? 4 : 8;
}

bool CharacterAnimationPilot::StepTransitions(int index)
{
    const bool off = m_deactivated != 0;
    std::int32_t& switchOff = m_transition[kSwitchOff];
    std::int32_t& stumble = m_transition[kStumbling];
    std::int32_t& kneel = m_transition[kKneeling];
    if (switchOff == kNone && off)
        switchOff = kEntering;
    else if (IsTransitionRunning(switchOff) && !off)
        switchOff = kLeaving;
    else if (stumble == kNone && index == kStumble)
        stumble = kEntering;
    else if (IsTransitionRunning(stumble) && index != kStumble)
        stumble = kLeaving;
    else if (kneel == kNone && index == kKneel)
        kneel = kEntering;
    else if (IsTransitionRunning(kneel) && index != kKneel)
        kneel = kLeaving;
    else
        return false;
    return true;
}

void CharacterAnimationPilot::Select(MoveTarget* request, MotionGoal& goal, Vector3& orientation, std::uint32_t bits,
                                     bool aiming, float now, float timeSlice)
{
    Vector3 movement(0.0f, 0.0f, 0.0f);
    const int mode = m_character->GetPilotAnimMode();
    if (mode == 1) {
        m_character->AdvanceAnimation(timeSlice, CharacterPilotFace::Movement::kNone, movement);
        return;
    }
    if (mode != 0) {
        m_character->AdvanceAnimation(timeSlice, CharacterPilotFace::Movement::kZero, movement);
        return;
    }
    bool moving = false;
    int index = ChooseIndex(goal, orientation, bits, moving);
    const bool changed = StepTransitions(index);
    if (m_deactivated)
        index = kSwitchedOff;
    bool blend = false;
    for (int which = kSwitchOff; which <= kKneeling; ++which) {
        std::int32_t& state = m_transition[which];
        if (state == kNone)
            continue;
        if (state == kEntering || state == kLeaving) {
            if (!changed && m_character->IsLocomotionFinished()) {
                state = state == kEntering ? kHeld : kNone;
            } else {
                index = state == kEntering ? kEnteringAnim[which] : kLeavingAnim[which];
                blend = true;
            }
        }
        break;
    }
    if (aiming && index > 0 && index < kCombatIdle)
        index += kCombatOffset;
    if (index == kIdle) {
        blend = true;
        if (m_currentAnim == kIdle && m_character->IsLocomotionFinished())
            m_currentAnim = 0;
    }
    if (m_currentAnim == 0 || m_currentAnim != index)
        StartAnimation(index, blend, now);

    const bool transiting =
        m_transition[kSwitchOff] != kNone || m_transition[kStumbling] != kNone || m_transition[kKneeling] != kNone;
    float slice = timeSlice;
    if (!transiting && moving) {
        Vector3 velocity;
        m_object->GetVelocityLocked(velocity);
        const float speed = m_object->GetMaxSpeed();
        if (speed > 0.0f)
            slice = timeSlice * std::clamp(velocity.Length() / speed, 0.5f, 1.5f);
    }
    const int shown = m_currentAnim;
    const bool unseen = m_character->GetFramesSinceRendered() > kUnrenderedFrames;
    if (shown != 0 && !((shown == kIdle || shown == kCombatIdle) && unseen))
        m_lastUpdate = m_character->AdvanceAnimation(slice, CharacterPilotFace::Movement::kReceive, movement);

    if (m_aimingAnim && request)
        request->AddBehaviour(kBehaviourAim);
    m_character->SetPartsAiming(m_aimingAnim != 0);

    // The planner moves the character at its animation's root-motion speed.
    if (ControlChannel* channel = m_object->GetChannel(ControlChannel::kMotion))
        if (auto* answer = dynamic_cast<MotionOutput*>(channel->GetOutput())) {
            MotionState& state = answer->GetState();
            const float rootSpeed = slice > 0.0f ? movement.Length() / slice : 0.0f;
            state.speedScale = std::max(1.0f, rootSpeed);
            state.value0 = kRootTurnRate;
        }
    // The character stands while it switches off, stumbles or kneels.
    if (transiting) {
        goal.Clear();
        orientation = Vector3(0.0f, 0.0f, 0.0f);
    }
}

void CharacterAnimationPilot::StartAnimation(int index, bool blend, float now)
{
    m_animStart = now;
    int count = m_character->CountAnimations(kAnimNames[index]);
    if (count <= 0) {
        index = kIdle;
        count = 1;
    }
    int variant = NextRandom() % count;
    if (m_transition[kStumbling] == kEntering)
        m_stumbleVariant = variant;
    else if (m_transition[kStumbling] == kHeld || m_transition[kStumbling] == kLeaving)
        variant = m_stumbleVariant;
    const char* name = kAnimNames[index];
    const bool wasAiming = m_aimingAnim != 0;
    m_aimingAnim = 0;
    if (const qlr::AnimInfo* info = m_character->GetAnimationInfo(name, variant)) {
        const float blendIn = std::max(info->GetBlendIn(), 0.0f);
        float blendOut = info->GetBlendOut();
        if (blendOut < 0.0f)
            blendOut = blend ? kDefaultBlendOut : 0.0f;
        float fps = info->GetFPS();
        if (!(fps > 0.0f))
            fps = kDefaultFps;
        const int attribute = m_character->GetAnimAttributeIndex(kAimingAttribute);
        if (attribute >= 0) {
            const char* text = info->GetAttributeValue(static_cast<unsigned>(attribute)).cstr();
            m_aimingAnim = ReadIntegerAttribute(text, 0) == 1 ? 1 : 0;
        }
        m_character->PlayLocomotion(name, variant, blendIn, blendOut, fps, blend ? kBlendFlags : 0u);
    }
    m_aimingStarted = !wasAiming && m_aimingAnim ? 1u : 0u;
    m_currentAnim = index;
}
