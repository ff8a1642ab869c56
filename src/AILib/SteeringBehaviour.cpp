#include "AILib/SteeringBehaviour.h"

#include <algorithm>
#include <cmath>

#include "AILib/MovementState.h"
#include "AILib/Pathfinding/NavUtilities.h"
#include "AILib/SteeredObject.h"

namespace {

constexpr float kSteerFullTurn = 6.28318530717958647692f;
// Directions that differ by less than this in every component are one.
constexpr float kSteerSameDirection = 0.001f;
// Beyond this angle (radians) the desired direction is first turned by one
// step, so that a turn of nearly half a turn picks a side.
constexpr float kSteerNearlyOpposite = 2.8f;
// Turns along arcs take this much longer.
constexpr float kSteerArcSlowdown = 1.3f;

} // namespace

float SteeringBehaviour::ShortestTurn(float a, float b)
{
    if (b > a) {
        const float d1 = b - a;
        const float d2 = kSteerFullTurn - b + a;
        return d2 > d1 ? d1 : -d2;
    }
    const float d1 = a - b;
    const float d2 = kSteerFullTurn - a + b;
    return d2 > d1 ? -d1 : d2;
}

void SteeringBehaviour::ArcInterpolate(qlr::Vector3& out, const qlr::Vector3& p, const qlr::Vector3& q, float t)
{
    const float from = SafeAtan2(p.x, p.y);
    const float to = SafeAtan2(q.x, q.y);
    const float yaw = from + t * ShortestTurn(from, to);
    out = qlr::Vector3(std::cos(yaw), std::sin(yaw), p.z + t * (q.z - p.z));
}

void SteeringBehaviour::TurnTowards(qlr::Vector3& out, SteeredObject& object, const qlr::Vector3& current,
                                    const qlr::Vector3& desired, bool arc)
{
    const MovementState* state = object.GetMovementState();
    const float rate = state ? state->maxTurnRate : 0.0f;
    if (rate > 0.0f)
        m_TurnPeriod = kSteerFullTurn / rate;

    const qlr::Vector3 p = current.Normalized();
    qlr::Vector3 q = desired.Normalized();
    if (std::fabs(p.x - q.x) < kSteerSameDirection && std::fabs(p.y - q.y) < kSteerSameDirection &&
        std::fabs(p.z - q.z) < kSteerSameDirection) {
        out = desired;
        return;
    }

    // Unit vectors may give a dot product a rounding beyond 1.
    const float angle = std::acos(std::clamp(qlr::Vector3::Dot(p, q), -1.0f, 1.0f));
    const float period = arc ? m_TurnPeriod * kSteerArcSlowdown : m_TurnPeriod;
    const float step = kSteerFullTurn / (period * m_TurnPeriodFactor) * object.GetTimeSlice();
    if (step > angle) {
        out = desired;
        return;
    }
    if (angle > kSteerNearlyOpposite) {
        const float c = std::cos(step);
        const float s = std::sin(step);
        q = qlr::Vector3(q.x * c + q.y * s, q.y * c - q.x * s, q.z);
    }
    if (arc)
        ArcInterpolate(out, p, q, step / angle);
    else
        out = p + (q - p) * (step / angle);
}
