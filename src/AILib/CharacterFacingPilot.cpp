#include "AILib/CharacterFacingPilot.h"

#include "AILib/Object.h"

namespace {

using qlr::Vector3;

bool IsZeroFacing(const Vector3& v)
{
    return v.x == 0.0f && v.y == 0.0f && v.z == 0.0f;
}

Vector3 FlatFacing(const Vector3& v)
{
    return Vector3(v.x, v.y, 0.0f).Normalized();
}

} // namespace

CharacterFacingPilot::CharacterFacingPilot(Object& object) : m_object(&object) {}

void CharacterFacingPilot::Apply(ChannelOwner&, MotionGoal& goal, MotionFacing&, Vector3& orientation, float)
{
    Vector3 forward;
    m_object->GetDirectionLocked(forward);
    if (goal.IsEmpty()) {
        m_mode = kForward;
        if (!MotionGoal::IsSmallVector(orientation) && Vector3::Dot(orientation.Normalized(), forward) > 0.99f)
            orientation = Vector3(0.0f, 0.0f, 0.0f);
        return;
    }
    Vector3 position;
    m_object->GetPositionLocked(position);
    if (IsZeroFacing(orientation) && !IsZeroFacing(goal.nextPoint)) {
        const Vector3 toNext = goal.nextPoint - position;
        const bool far = toNext.x * toNext.x + toNext.y * toNext.y > kFaceGoalDistanceSq;
        if (far || Vector3::Dot((goal.point - position).Normalized(), goal.nextDirection) > kSwitch)
            orientation = FlatFacing(goal.point - position);
        else
            orientation = forward;
    }
    if (IsZeroFacing(orientation))
        return;

    const Vector3 d = FlatFacing(goal.point - position);
    const Vector3 s(d.y, -d.x, 0.0f);
    const Vector3 o = FlatFacing(orientation);
    const float e = Vector3::Dot(d, o);
    const float g = Vector3::Dot(s, o);
    const float low = kSwitch - kBand;
    const float high = kSwitch + kBand;
    const bool sideways = e >= -high && e <= high;
    bool keep = false;
    switch (m_mode) {
    case kForward:
        keep = e >= low;
        break;
    case kBackward:
        keep = e <= -low;
        break;
    case kSideNegative:
        keep = g < 0.0f && sideways;
        break;
    case kSidePositive:
        keep = g >= 0.0f && sideways;
        break;
    default:
        break;
    }
    if (!keep) {
        if (e > kSwitch)
            m_mode = kForward;
        else if (e < -kSwitch)
            m_mode = kBackward;
        else if (g > 0.0f)
            m_mode = kSidePositive;
        else
            m_mode = kSideNegative;
    }
    switch (m_mode) {
    case kForward:
        orientation = d;
        break;
    case kBackward:
        orientation = d * -1.0f;
        break;
    case kSideNegative:
        orientation = s * -1.0f;
        break;
    default:
        orientation = s;
        break;
    }
}
