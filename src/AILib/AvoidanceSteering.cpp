#include "AILib/AvoidanceSteering.h"

#include <cmath>
#include <limits>

#include "AILib/AIManager.h"
#include "AILib/AvoidanceState.h"
#include "AILib/CollisionRecord.h"
#include "AILib/Object.h"
#include "AILib/Pathfinder.h"
#include "AILib/Pathfinding/AITuningRecord.h"
#include "AILib/Pathfinding/NavGraph.h"
#include "AILib/Pathfinding/NavGraphRegistry.h"
#include "AILib/UnitAI/AIEventQueue.h"

namespace {

using qlr::Vector3;

bool IsSmall(const Vector3& v)
{
    return MotionGoal::IsSmallVector(v);
}

bool IsExactlyZero(const Vector3& v)
{
    return v.x == 0.0f && v.y == 0.0f && v.z == 0.0f;
}

Vector3 Flat(const Vector3& v)
{
    return Vector3(v.x, v.y, 0.0f).Normalized();
}

const AITuningRecord* InfoOf(const Object& object)
{
    return object.GetNavigationProfile();
}

int MovementClassOf(const Object& object)
{
    const AITuningRecord* info = InfoOf(object);
    return info ? info->movementKind : 0;
}

float RadiusOf(const Object& object)
{
    const AITuningRecord* info = InfoOf(object);
    return info ? info->radius : 0.0f;
}

// The steering flag the unit's collision record gives for the other's type;
// a unit without a record avoids nothing by type.
bool SteersAround(const Object& object, const Object& other, std::uint8_t bit)
{
    const tideai::CollisionRecord* record = object.GetCollisionRecord();
    return record && record->GetSteering(other.GetType()).Has(bit);
}

} // namespace

// What a manoeuvre measures, fresh on every call.
struct AvoidanceSteering::Situation {
    Vector3 P{0.0f, 0.0f, 0.0f};
    Vector3 Q{0.0f, 0.0f, 0.0f};
    float dist = 0.0f;
    Vector3 D{0.0f, 0.0f, 0.0f};
    float R = 0.0f;
    float ratio = 0.0f;
    Vector3 Vo{0.0f, 0.0f, 0.0f};
    float vs = 0.0f;
    float vo = 0.0f;
    Vector3 u{0.0f, 0.0f, 0.0f};
    float k = 0.0f;
    Vector3 A{0.0f, 0.0f, 0.0f};
};

namespace {

AvoidanceSteering::Situation Measure(const Object& object, const Object& other, const MotionGoal& goal)
{
    AvoidanceSteering::Situation s;
    object.GetPositionLocked(s.P);
    other.GetPositionLocked(s.Q);
    const Vector3 toOther = s.Q - s.P;
    s.dist = toOther.Length();
    s.D = toOther.Normalized();
    s.R = RadiusOf(object) + RadiusOf(other);
    // Radii of 0: an object anywhere but on top of the unit is far off.
    if (s.R > 0.0f)
        s.ratio = s.dist / s.R;
    else
        s.ratio = s.dist > 0.0f ? std::numeric_limits<float>::infinity() : 0.0f;
    Vector3 Vs;
    object.GetVelocityLocked(Vs);
    other.GetVelocityLocked(s.Vo);
    s.vs = Vs.Length();
    s.vo = s.Vo.Length();
    s.u = s.Vo.Normalized();
    const float relative = (Vs - s.Vo).Length();
    // A unit standing still is always slower than what comes at it.
    if (s.vs > 0.0f)
        s.k = relative / s.vs;
    else
        s.k = relative > 0.0f ? std::numeric_limits<float>::infinity() : 0.0f;
    if (!goal.IsEmpty()) {
        const Vector3& toward = IsSmall(goal.nextPoint) ? goal.point : goal.nextPoint;
        s.A = (toward - s.P).Normalized();
    }
    return s;
}

} // namespace

AvoidanceSteering::AvoidanceSteering(Object& object, Pathfinder* pathfinder)
    : m_object(&object), m_pathfinder(pathfinder)
{
}

bool AvoidanceSteering::CanWalkStraight(const Object& object, const Vector3& from, const Vector3& to) const
{
    const Pathfinder* pathfinder = m_pathfinder;
    if (!pathfinder) {
        const tideai::AIManager* manager = tideai::AIManager::GetInstance();
        pathfinder = manager ? dynamic_cast<const Pathfinder*>(manager->GetPathfinder()) : nullptr;
    }
    const NavGraphRegistry* registry = pathfinder ? pathfinder->GetRegistry(Pathfinder::kGroundClass) : nullptr;
    const NavGraph* graph = registry ? registry->GetGraph(0, 0) : nullptr;
    return !graph || graph->IsStraightPathClear(from, to, false, &object);
}

float AvoidanceSteering::Now()
{
    const AIEventQueue* queue = AIEventQueue::Get();
    return queue ? queue->GetWorldTime() : 0.0f;
}

void AvoidanceSteering::Release()
{
    m_avoiding = 0;
    m_other.Reset();
}

void AvoidanceSteering::Apply(ChannelOwner&, MotionGoal& goal, MotionFacing&, qlr::Vector3&, float)
{
    Object& object = *m_object;
    const tideai::CollisionRecord* record = object.GetCollisionRecord();
    if (record && !record->enabled)
        return;
    const CollisionWarning warning = object.GetAvoidanceState().GetMostUrgent(Now());
    if (IsExactlyZero(warning.direction)) {
        if (!m_other)
            return;
        if (!m_other->IsAlive()) {
            m_other.Reset();
            return;
        }
        AvoidObject(object, goal, m_warning);
        return;
    }
    if (!warning.other || !warning.other->IsAlive()) {
        m_other.Reset();
        AvoidContact(object, goal, warning);
        return;
    }
    m_other = warning.other;
    m_warning = warning;
    AvoidObject(object, goal, m_warning);
}

void AvoidanceSteering::AvoidContact(Object& object, MotionGoal& goal, const CollisionWarning& warning)
{
    if (goal.IsEmpty())
        return;
    Vector3 P;
    object.GetPositionLocked(P);
    Vector3 d = goal.point - P;
    const float length = d.Normalize();
    Vector3 n = warning.direction;
    if (MovementClassOf(object) == AITuningRecord::kGround) {
        d = Flat(d);
        n = Flat(n);
    }
    d = (d + (n - d) * kContactTurn) * length;
    goal.point = P + d;
}

void AvoidanceSteering::AvoidObject(Object& object, MotionGoal& goal, const CollisionWarning&)
{
    if (!m_other)
        return;
    const Vector3 entry = goal.point;
    const float now = Now();
    // An object that has no heading or barely moves is standing.
    const Situation s = Measure(object, *m_other.Get(), goal);
    const bool kept = !IsSmall(s.u) && s.vo > kStandingSpeed ? AvoidMoving(object, goal, now, s)
                                                                : AvoidStanding(object, goal, now, s);
    if (!kept)
        return;
    if (!IsExactlyZero(goal.point) && MovementClassOf(object) == AITuningRecord::kGround &&
        !CanWalkStraight(object, s.P, goal.point))
        goal.point = entry;
}

bool AvoidanceSteering::AvoidMoving(Object& object, MotionGoal& goal, float now, const Situation& s)
{
    const bool graceOver = std::fabs(now - m_avoidStart) > kMemory;
    if (!IsSmall(s.A)) {
        if (Vector3::Dot(s.A, s.D) < -0.3f && s.dist >= s.R && graceOver) {
            Release();
            return false;
        }
    } else {
        if (!SteersAround(object, *m_other.Get(), CollisionSteeringEntry::kAvoidMoving)) {
            Release();
            return false;
        }
        // When the other passes closest, and how close.
        const float t = Vector3::Dot(s.P - s.Q, s.Vo) / (s.vo * s.vo);
        const float c = s.dist - s.vo * t;
        if (c >= s.R || (t > 3.0f && graceOver)) {
            Release();
            return false;
        }
    }
    const float c2 = Vector3::Dot(s.D, s.u);
    if (!IsSmall(goal.point)) {
        const float threshold = 3.0f * s.k;
        if (s.ratio < threshold) {
            m_avoiding = 1;
            m_avoidStart = now;
            Vector3 side;
            if (c2 < -0.75f) {
                // It comes at the unit: step off its line, away from it.
                const Vector3 l1(s.u.y, -s.u.x, 0.0f);
                const Vector3 l2(-s.u.y, s.u.x, 0.0f);
                side = Vector3::Dot(l1, s.D) < Vector3::Dot(l2, s.D) ? l1 : l2;
            } else if (c2 > 0.75f) {
                // It moves away along the line to it: pass it on the side
                // it is not heading for.
                const Vector3 m1(s.D.y, -s.D.x, 0.0f);
                const Vector3 m2(-s.D.y, s.D.x, 0.0f);
                side = Vector3::Dot(m1, s.u) > Vector3::Dot(m2, s.u) ? m1 : m2;
            } else {
                side = s.u * -1.0f;
            }
            if (!IsSmall(side)) {
                // A threshold of infinity weighs the side by nothing.
                const float weight = std::isinf(threshold) ? 0.0f : s.ratio / threshold;
                const Vector3 bent = (s.A + side * weight).Normalized() * kGoalDistance;
                goal.point = s.P + bent;
            }
        } else if (m_avoiding) {
            goal.point = s.P + s.A * kGoalDistance;
        }
    } else if (c2 < -0.75f) {
        // No goal: a sidestep out of its way.
        const Vector3 n1(s.u.y, -s.u.x, 0.0f);
        const Vector3 n2(-s.u.y, s.u.x, 0.0f);
        const Vector3& step = Vector3::Dot(s.D, n2) <= Vector3::Dot(s.D, n1) ? n2 : n1;
        goal.point = s.P + step * kGoalDistance;
    }
    return true;
}

bool AvoidanceSteering::AvoidStanding(Object& object, MotionGoal& goal, float now, Situation s)
{
    if (goal.IsEmpty()) {
        m_other.Reset();
        return true;
    }
    if (!SteersAround(object, *m_other.Get(), CollisionSteeringEntry::kAvoidStanding)) {
        Release();
        return false;
    }
    if (Vector3::Dot(s.A, s.D) < -0.5f && s.dist >= s.R && std::fabs(now - m_avoidStart) > kMemory) {
        Release();
        return false;
    }
    if (MovementClassOf(object) == AITuningRecord::kGround) {
        s.A = Flat(s.A);
        s.D = Flat(s.D);
    }
    if (s.ratio < 3.0f) {
        m_avoiding = 1;
        m_avoidStart = now;
        const float weight = s.ratio / 3.0f;
        if (Vector3::Dot(s.A, s.D) > 0.99f) {
            // Heading straight at it: off to the unit's right.
            Vector3 right;
            object.GetRightVectorLocked(right);
            s.A = s.A + right * weight;
        } else {
            s.A = s.A + s.D * -weight;
        }
        goal.point = s.P + s.A.Normalized() * kGoalDistance;
    } else if (m_avoiding) {
        goal.point = s.P + s.A * kGoalDistance;
    }
    return true;
}
