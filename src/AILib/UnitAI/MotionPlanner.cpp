#include "AILib/UnitAI/MotionPlanner.h"

#include <algorithm>
#include <cmath>

#include "AILib/Pathfinding/AITuningRecord.h"
#include "AILib/UnitAI/ChannelOwner.h"
#include "AILib/UnitAI/MotionState.h"

namespace {

constexpr float kPlannerPi = 3.14159265f;

// The signed turn from one angle to another, within (-pi, pi]; from 0,
// the angle itself brought into that range.
float TurnBetween(float from, float to)
{
    float turn = std::fmod(to - from, 2.0f * kPlannerPi);
    if (turn > kPlannerPi)
        turn -= 2.0f * kPlannerPi;
    else if (turn <= -kPlannerPi)
        turn += 2.0f * kPlannerPi;
    return turn;
}

float TurnToward(float from, float to, float maxStep)
{
    const float turn = TurnBetween(from, to);
    if (maxStep < 0.0f || std::fabs(turn) <= maxStep)
        return to;
    return TurnBetween(0.0f, from + (turn > 0.0f ? maxStep : -maxStep));
}

} // namespace

MotionPlanner::~MotionPlanner() = default;

void MotionPlanner::AddModifier(std::unique_ptr<MotionModifier> modifier)
{
    if (modifier)
        m_modifiers.push_back(std::move(modifier));
}

bool MotionPlanner::MayMove(const ChannelOwner& object)
{
    const AITuningRecord* info = object.GetNavigationProfile();
    return info && info->movementKind != 0;
}

void MotionPlanner::Update(ChannelOwner& object, const qlr::Vector3& destination, const qlr::Vector3& orientation,
                           float speed, MotionState& state, float timeSlice)
{
    m_goal.Clear();
    m_goal.point = destination;
    m_goal.nextPoint = destination;
    m_orientation = orientation;
    m_speed = speed * state.speedScale;
    m_facing.vector = qlr::Vector3(0.0f, 0.0f, 0.0f);
    m_facing.speed = m_speed;
    if (!MayMove(object)) {
        m_goal.Clear();
        m_facing.Clear();
        m_orientation = qlr::Vector3(0.0f, 0.0f, 0.0f);
    }
    for (const auto& modifier : m_modifiers)
        modifier->Apply(object, m_goal, m_facing, m_orientation, timeSlice);
    Plan(object, state, timeSlice);
}

void MotionPlanner::Plan(const ChannelOwner& object, MotionState& state, float timeSlice) const
{
    qlr::Vector3 velocity(0.0f, 0.0f, 0.0f);
    if (!m_goal.IsEmpty()) {
        const float speed = std::max(m_facing.speed, 0.0f);
        if (!MotionGoal::IsSmallVector(m_facing.vector)) {
            velocity = m_facing.vector.Normalized() * speed;
        } else {
            qlr::Vector3 from;
            object.GetNavPoint(from);
            qlr::Vector3 toGoal = m_goal.point - from;
            // Ground units go where the ground takes them: they plan on it.
            const AITuningRecord* info = object.GetNavigationProfile();
            if (info && info->movementKind == AITuningRecord::kGround)
                toGoal.z = 0.0f;
            const float distance = toGoal.Length();
            if (distance > 0.0f) {
                float step = speed;
                if (timeSlice > 0.0f && step * timeSlice > distance)
                    step = distance / timeSlice;
                velocity = toGoal * (step / distance);
            }
        }
    }
    state.velocity = velocity;

    qlr::Vector3 heading = m_orientation;
    if (MotionGoal::IsSmallVector(heading))
        heading = velocity;
    const float length = heading.Length();
    if (MotionGoal::IsSmallVector(heading) || length <= 0.0f)
        return;
    const float yaw = std::atan2(heading.y, heading.x);
    const float pitch = -std::asin(std::clamp(heading.z / length, -1.0f, 1.0f));
    const float maxStep = (state.value0 > 0.0f && timeSlice > 0.0f) ? state.value0 * timeSlice : -1.0f;
    state.angle1 = TurnToward(state.angle1, yaw, maxStep);
    state.angle2 = TurnToward(state.angle2, pitch, maxStep);
}
