#include "AILib/RoriduDrivePilot.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "AILib/AIConstantsProvider.h"
#include "AILib/AIEventSink.h"
#include "AILib/AIManager.h"
#include "AILib/AvoidanceSteering.h"
#include "AILib/CollisionRecord.h"
#include "AILib/Object.h"
#include "AILib/Pathfinder.h"
#include "AILib/Pathfinding/AITuningRecord.h"
#include "AILib/Pathfinding/MoveRequest.h"
#include "AILib/Pathfinding/NavGraph.h"
#include "AILib/Pathfinding/NavGraphRegistry.h"
#include "AILib/RoriduDriveBody.h"
#include "AILib/UnitAI/ControlChannel.h"
#include "AILib/UnitAI/MemberFunctionCallback.h"
#include "AILib/UnitAI/MoveTarget.h"

using qlr::Vector3;

namespace {

const float kCos5 = std::cos(5.0f * 3.14159265f / 180.0f);
const float kCos10 = std::cos(10.0f * 3.14159265f / 180.0f);
const float kCos80 = std::cos(80.0f * 3.14159265f / 180.0f);
const float kCos45 = std::cos(45.0f * 3.14159265f / 180.0f);

// The stuck time in seconds is the AI parameters' integer 6.
constexpr int kStuckTimeParameter = 6;

// Ahead: from the navigation point to the front point, past it to the
// probes, and the probes' box and rays.
constexpr float kFrontOffset = 32.0f;
constexpr float kBackOffset = 172.0f;
constexpr float kRearWalk = 160.0f;
constexpr float kMinReach = 72.0f;
constexpr float kReachPerSpeed = 1.4f;
constexpr float kProbeStep = 128.0f;
constexpr float kProbeStart = 100.0f;
constexpr float kBoxWidth = 108.0f;
constexpr float kBoxHeight = 320.0f;
constexpr float kLateralOffset = 64.0f;
constexpr float kRearLateralOffset = 54.0f;
// An obstacle this far beyond the stopping distance does not stop a fast
// vehicle yet.
constexpr float kStopDistance = 320.0f;
constexpr float kFastSpeed = 64.0f;
constexpr float kEscapeTime = 700.0f;
constexpr float kTurnTime = 700.0f;
constexpr float kReverseTime = 1000.0f;
constexpr float kStuckHold = 1000.0f;

Vector3 Flat(const Vector3& v)
{
    return Vector3(v.x, v.y, 0.0f).Normalized();
}

float FlatDistanceSq(const Vector3& a, const Vector3& b)
{
    const float dx = a.x - b.x;
    const float dy = a.y - b.y;
    return dx * dx + dy * dy;
}

bool IsExactlyZero(const Vector3& v)
{
    return v.x == 0.0f && v.y == 0.0f && v.z == 0.0f;
}

float Lerp(float a, float b, float t)
{
    return a + (b - a) * t;
}

// Ground at most 45 degrees steep can be driven over.
bool IsDrivableSlope(const Vector3& normal)
{
    return Vector3::Dot(normal, Vector3(0.0f, 0.0f, 1.0f)) >= kCos45;
}

// The AI manager's main ground graph; null without one.
const NavGraph* MainGraph()
{
    const tideai::AIManager* manager = tideai::AIManager::GetInstance();
    const Pathfinder* pathfinder = manager ? dynamic_cast<const Pathfinder*>(manager->GetPathfinder()) : nullptr;
    const NavGraphRegistry* registry = pathfinder ? pathfinder->GetRegistry(Pathfinder::kGroundClass) : nullptr;
    return registry ? registry->GetGraph(0, 0) : nullptr;
}

} // namespace

RoriduDrivePilot::RoriduDrivePilot(Object& owner, std::unique_ptr<RoriduDriveBody> body)
    : m_owner(&owner), m_body(std::move(body)),
      m_frontProbe(std::make_unique<AIEventThrottle>(
          std::make_unique<MemberFunctionCallback<RoriduDrivePilot>>(this, &RoriduDrivePilot::ProbeFront),
          kFrontPeriod)),
      m_rearProbe(std::make_unique<AIEventThrottle>(
          std::make_unique<MemberFunctionCallback<RoriduDrivePilot>>(this, &RoriduDrivePilot::ProbeRear),
          kRearPeriod))
{
}

RoriduDrivePilot::~RoriduDrivePilot()
{
    m_frontProbe.reset();
    m_rearProbe.reset();
}

void RoriduDrivePilot::Apply(ChannelOwner& channelOwner, MotionGoal& goal, MotionFacing& facing, Vector3& orientation,
                             float)
{
    if (goal.IsEmpty())
        return;
    Object* owner = dynamic_cast<Object*>(&channelOwner);
    if (!owner)
        return;
    const float now = AvoidanceSteering::Now();
    Vector3 P;
    owner->GetNavPoint(P);
    const Vector3 F = owner->GetTransform()[0];
    const Vector3 D = goal.point - P;
    const Vector3 D2 = Flat(D);
    const Vector3 F2 = Flat(F);
    Vector3 velocity;
    owner->GetVelocityLocked(velocity);
    const float v = velocity.Length();
    const float next = Vector3::Distance(P, goal.nextPoint);
    const float maxSpeed = owner->GetMaxSpeed();

    // A shove towards the goal while the vehicle is nearly stuck.
    if (HasSense(kPushEnabled) && m_pushCount < kPushLimit && std::fabs(now - m_lastPush) > kPushPeriod) {
        m_lastPush = now;
        ++m_pushCount;
        const AITuningRecord* info = owner->GetNavigationProfile();
        const float arrival = info ? info->arrivalScale : 0.0f;
        const Vector3 direction = Vector3(D.x, D.y, 0.5f * arrival).Normalized();
        m_body->ApplyImpulse(direction * (m_body->GetMass() * kPushScale));
    }

    // The stuck timer.
    if (v < kSlowSpeed) {
        if (m_slowSince <= 0.0f) {
            m_slowSince = now;
        } else if (AIConstantsProvider* parameters = AIConstantsProvider::Get()) {
            const float elapsed = now - m_slowSince;
            const float limit = 1000.0f * static_cast<float>(parameters->GetInt(kStuckTimeParameter));
            if (elapsed > limit) {
                if (tideai::AIManager* manager = tideai::AIManager::GetInstance())
                    manager->GetEventSink().OnStuck(owner, kStuckCode);
                Set(m_state, kStuck, true);
                m_slowSince = -1.0f;
            } else if (elapsed > 0.7f * limit) {
                Set(m_state, kNearlyStuck, true);
            }
        }
    } else {
        // Moving again: the pushes of the next slow period start afresh.
        m_slowSince = -1.0f;
        Set(m_state, kNearlyStuck | kStuck, false);
        Set(m_sense, kPushEnabled, false);
    }

    m_frontProbe->Fire();

    const Vector3 A = P + F2 * kFrontOffset;
    const Vector3 B = P - F2 * kBackOffset;
    const float reach = std::max(kReachPerSpeed * v, kMinReach);
    const NavGraph* graph = MainGraph();
    // Without a ground graph the way behind is free.
    const bool rearFree = !graph || graph->IsStraightPathClear(B, B - F2 * kRearWalk, true, owner);
    Set(m_state, kOutOfRange, false);
    bool inRange = true;

    // The carrier's telemetry range.
    Vector3 carrier;
    float telemetry = 0.0f;
    const bool hasCarrier = m_body->GetCarrier(carrier, telemetry);
    const float range = hasCarrier ? std::max(100.0f * telemetry - kRangeMargin, 0.0f) : 0.0f;
    if (hasCarrier && range * range < FlatDistanceSq(goal.point, carrier)) {
        inRange = false;
        Set(m_state, kOutOfRange, true);
    }

    // Backing up for a goal behind.
    const float c = Vector3::Dot(D2, F2);
    if (!HasState(kReversing) && c < kCos80 && rearFree) {
        Set(m_state, kReversing | kTurnPhase, true);
        m_reverseStart = now;
        if (c < -0.9f)
            Set(m_state, kStraightBack, true);
    } else if ((HasState(kReversing) && c > kCos10 && std::fabs(now - m_reverseStart) > kReverseTime) || !rearFree) {
        Set(m_state, kReversing | kStraightBack, false);
    }

    // The first stuck period of the pilot's life flips the drive direction.
    if (HasState(kStuck)) {
        if (m_stuckSince < 0.0f) {
            m_stuckSince = now;
            if (HasState(kReversing)) {
                Set(m_state, kReversing, false);
                Set(m_state, kForwardEscape, true);
            } else {
                // Stamped like a reverse the goal started, so that the goal
                // ahead does not end the backing before its second is out.
                Set(m_state, kReversing | kStraightBack, true);
                m_reverseStart = now;
            }
        }
        if (m_stuckSince >= 0.0f && now - m_stuckSince > kStuckHold) {
            m_slowSince = -1.0f;
            Set(m_state, kForwardEscape | kStraightBack, false);
        }
    } else if (m_stuckSince > 0.0f && now - m_stuckSince > kStuckHold) {
        Set(m_state, kForwardEscape | kStraightBack, false);
    }

    // Whether the way ahead lets the vehicle go on.
    bool goOn = HasSense(kFrontClear) && inRange;
    if (!goOn) {
        if (c > 0.8f && !HasSense(kBodyIsUnit))
            goOn = true;
        if (HasSense(kFrontClear)) {
            m_frontHitPoint = Vector3(0.0f, 0.0f, 0.0f);
            const Vector3 end = A + F2 * reach;
            const float n = std::min(std::sqrt(FlatDistanceSq(A, end)) / kProbeStep, 1.0f);
            for (int i = 0; static_cast<float>(i) < n; ++i) {
                const Vector3 point = A + F2 * ((static_cast<float>(i) + 0.5f) * kProbeStep);
                if (graph && graph->FindNode(point, -1.0f, -1.0f, owner, false, true, MoveRequest()) < 0) {
                    m_frontHitPoint = point;
                    break;
                }
            }
        }
        if (IsExactlyZero(m_frontHitPoint)) {
            goOn = true;
        } else if (v > kFastSpeed) {
            const float t = std::max((Vector3::Distance(A, m_frontHitPoint) - kStopDistance) / v, 0.0f);
            if (t > 1.0f)
                goOn = true;
        }
    }

    if (goOn) {
        if (HasState(kEscaping)) {
            if (now - m_escapeStart > kEscapeTime || Vector3::Dot(m_escapeDirection, F2) > kCos5) {
                Set(m_state, kEscaping, false);
                m_escapeDirection = Vector3(0.0f, 0.0f, 0.0f);
            }
        }
        if (HasState(kStraightBack) && !HasState(kReversing))
            Set(m_state, kReversing, true);
        else if (HasState(kForwardEscape) && HasState(kReversing))
            Set(m_state, kReversing, false);
        if (HasState(kReversing) && !HasState(kStraightBack)) {
            if (inRange) {
                if (m_turnPhaseTime < 0.0f || std::fabs(m_turnPhaseTime - now) > kTurnTime) {
                    Set(m_state, kReversing, false);
                    Set(m_state, kTurnPhase, true);
                    m_turnPhaseTime = -1.0f;
                }
            } else {
                Set(m_state, kTurnPhase, false);
                m_turnPhaseTime = now;
            }
        }
    } else {
        Set(m_state, kEscaping, true);
        m_escapeStart = now;
        if (IsExactlyZero(m_escapeDirection))
            m_escapeDirection = HasState(kOutOfRange) ? F2 : D2;
        if (HasState(kReversing))
            Set(m_state, kTurnPhase, false);
    }

    if (HasState(kReversing) || HasState(kEscaping) || HasState(kOutOfRange)) {
        m_rearProbe->Fire();
        Vector3 T = HasState(kEscaping) ? P - m_escapeDirection * kRearWalk : P - D2 * kRearWalk;
        if (HasState(kOutOfRange))
            T = P - F2 * kRangeBackOff;
        facing.speed = maxSpeed;
        Set(m_sense, kArriving, false);
        if (!HasSense(kRearClear))
            T = HasState(kReversing) && HasSense(kFrontClear) ? goal.point : Vector3(0.0f, 0.0f, 0.0f);
        if (IsExactlyZero(T)) {
            goal.point = Vector3(0.0f, 0.0f, 0.0f);
        } else {
            // The vehicle backs towards T, its nose away from it.
            orientation = (T - P).Normalized().Negated();
            goal.point = T;
        }
    } else {
        float f = 1.0f;
        const float ratio = v <= 0.01f ? (maxSpeed > 0.0f ? next / maxSpeed : 0.0f) : next / v;
        Set(m_sense, kArriving, ratio <= kArrivalTime && c > 0.5f);
        if (HasSense(kArriving)) {
            bool slopeRule = true;
            if (IsExactlyZero(goal.nextDirection)) {
                f = ratio / kArrivalTime;
                slopeRule = false;
            } else {
                const Vector3 h = Flat(goal.nextDirection);
                const float a = Vector3::Dot(D2, h);
                float g = 1.0f;
                if (a < kCos80)
                    g = kSharpTurnThrottle;
                else if (a < kCos10)
                    g = Lerp(kSharpTurnThrottle, 1.0f, (a - kCos80) / (kCos10 - kCos80));
                f = Lerp(g, 1.0f, ratio / kArrivalTime);
            }
            f = std::min(1.0f, f);
            if (slopeRule) {
                const float s = v < 0.01f || maxSpeed <= 0.0f ? 0.0f : v / maxSpeed;
                const float e = Vector3::Dot(F, D2);
                if (F.z > 0.0f) {
                    const float cut = ai_rorUHMod * e;
                    f = f * (1.0f - cut * cut);
                    if (ai_rorUHFMod * f > s)
                        f = 1.0f;
                } else {
                    const float weight = ai_rorDHMod * e;
                    f = f * weight * weight;
                    if (ai_rorDHFMod * f < s)
                        f = 0.0f;
                }
            }
            facing.speed *= f;
            facing.vector = D2;
        }
    }

    // The vehicle itself beyond the range drops goals that lead further out.
    if (!goal.IsEmpty() && hasCarrier) {
        const Vector3 own = m_body->GetTranslation();
        Vector3 position;
        owner->GetPositionLocked(position);
        if (range * range < FlatDistanceSq(own, carrier) &&
            Vector3::Dot((goal.point - carrier).Normalized(), (goal.point - position).Normalized()) >= 0.0f)
            goal.Clear();
    }

    // The action area of the motion request.
    const ControlChannel* channel = owner->GetChannel(ControlChannel::kMotion);
    const MoveTarget* request = channel ? dynamic_cast<const MoveTarget*>(channel->GetInput()) : nullptr;
    if (request && !IsExactlyZero(request->GetActionCentre()) && !goal.IsEmpty()) {
        const Vector3& centre = request->GetActionCentre();
        const float radius = request->GetActionRadius();
        if (FlatDistanceSq(centre, goal.point) > radius * radius) {
            const Vector3 onCircle = centre + (goal.point - centre).Normalized() * radius;
            goal.point.x = onCircle.x;
            goal.point.y = onCircle.y;
        }
    }

    // The pushes are counted from when they were enabled, so a vehicle that
    // stays nearly stuck gets at most six of them.
    if (HasState(kNearlyStuck) && !HasSense(kPushEnabled) && m_body->HasPhysics()) {
        Set(m_sense, kPushEnabled, true);
        m_pushCount = 0;
    }
}

bool RoriduDrivePilot::IsPassable(const Vector3& from, const Vector3& to, bool front, Vector3& hitPoint, bool& isUnit)
{
    const RoriduDriveBody::RayHit hit = m_body->TraceRay(from, to, front);
    if (hit.fraction >= 1.0f)
        return true;
    hitPoint = hit.point;
    switch (hit.kind) {
    case RoriduDriveBody::HitKind::Terrain:
        return IsDrivableSlope(hit.normal);
    case RoriduDriveBody::HitKind::NoObstacle:
        return true;
    case RoriduDriveBody::HitKind::Interactive: {
        const tideai::CollisionRecord* record = m_owner->GetCollisionRecord();
        if (hit.aiSerial != 0 && record && record->IsIgnored(hit.aiSerial))
            return true;
        isUnit = hit.isUnit;
        break;
    }
    case RoriduDriveBody::HitKind::Other:
        break;
    }
    // What the ray met is passable where it stands on an attached sub-graph
    // (a deck or a bridge the vehicle drives on).
    const NavGraph* graph = MainGraph();
    const int node = graph ? graph->FindNode(hit.point, -1.0f, -1.0f, m_owner, false, true, MoveRequest()) : -1;
    return node >= 0 && graph->IsSubGraphId(node);
}

void RoriduDrivePilot::ProbeFront()
{
    Vector3 V;
    Vector3 P;
    qlr::Matrix43 transform;
    m_owner->GetVelocityLocked(V);
    m_owner->GetPositionLocked(P);
    m_owner->GetTransformLocked(transform);
    const Vector3 F = transform[0];
    const Vector3 lateral = transform[1];
    float reach = kMinReach;
    const float speed = V.Length();
    if (speed > 0.0f && Vector3::Dot(V.Normalized(), F) > 0.0f)
        reach = std::max(kReachPerSpeed * speed, kMinReach);
    if (m_probePhase == 0) {
        Set(m_sense, kFrontClear, true);
        Set(m_sense, kBodyIsUnit, false);
    }
    const Vector3 centre = P + F * (0.5f * reach + kProbeStart) + Vector3(0.0f, 0.0f, 24.0f);
    if (m_body->IsBoxFree(centre, Vector3(reach, kBoxWidth, kBoxHeight), transform.GetMatrix33())) {
        const Vector3 from = P + F * kProbeStart + Vector3(0.0f, 0.0f, 32.0f);
        Vector3 point;
        Vector3 normal;
        if (m_body->TraceTerrains(from, from + F * reach, point, normal)) {
            const bool drivable = IsDrivableSlope(normal);
            Set(m_sense, kFrontClear, drivable);
            if (!drivable)
                m_frontHitPoint = point;
        }
    } else if (HasSense(kFrontClear)) {
        Vector3 from = P + F * kProbeStart;
        float height = 32.0f;
        float length = reach;
        bool cast = true;
        switch (m_probePhase) {
        case 0:
            break;
        case 1:
            height = 64.0f;
            break;
        case 2:
        case 3:
            cast = m_body->GetComponentPosition(static_cast<int>(m_probePhase) - 2, from);
            height = 16.0f;
            length = 0.6f * reach;
            break;
        case 4:
            from = from + lateral * kLateralOffset;
            height = 48.0f;
            length = 0.8f * reach;
            break;
        default:
            from = from - lateral * kLateralOffset;
            height = 48.0f;
            length = 0.8f * reach;
            break;
        }
        if (cast) {
            from.z += height;
            Vector3 hitPoint;
            bool isUnit = false;
            if (!IsPassable(from, from + F * length, true, hitPoint, isUnit)) {
                Set(m_sense, kFrontClear, false);
                m_frontHitPoint = hitPoint;
                Set(m_sense, kBodyIsUnit, isUnit);
            }
        }
    }
    m_probePhase = (m_probePhase + 1) % 6;
}

void RoriduDrivePilot::ProbeRear()
{
    Set(m_sense, kRearClear, true);
    Vector3 V;
    Vector3 P;
    qlr::Matrix43 transform;
    m_owner->GetVelocityLocked(V);
    m_owner->GetPositionLocked(P);
    m_owner->GetTransformLocked(transform);
    const Vector3 F = transform[0];
    const Vector3 lateral = transform[1];
    float reach = kMinReach;
    const float speed = V.Length();
    if (speed > 0.0f && Vector3::Dot(V.Normalized(), F) < 0.0f)
        reach = std::max(kReachPerSpeed * speed, kMinReach);
    // Every Roridu's rear box keeps the length of the program's first one.
    if (s_rearBoxLength <= 0.0f)
        s_rearBoxLength = reach;
    const Vector3 centre = P - F * (0.5f * reach + kProbeStart) + Vector3(0.0f, 0.0f, 16.0f);
    if (!m_body->IsBoxFree(centre, Vector3(s_rearBoxLength, kBoxWidth, kBoxHeight), transform.GetMatrix33()))
        Set(m_sense, kRearClear, false);
    if (HasSense(kRearClear)) {
        const Vector3 from = P - F * kProbeStart + Vector3(0.0f, 0.0f, 32.0f);
        Vector3 point;
        Vector3 normal;
        if (m_body->TraceTerrains(from, from - F * reach, point, normal))
            Set(m_sense, kRearClear, IsDrivableSlope(normal));
        return;
    }
    const Vector3 S = P - F * kProbeStart + Vector3(0.0f, 0.0f, 16.0f);
    const Vector3 starts[3] = {S, S + lateral * kRearLateralOffset, S - lateral * kRearLateralOffset};
    const float lengths[3] = {reach, 0.6f * reach, 0.6f * reach};
    bool clear = true;
    for (int i = 0; i < 3 && clear; ++i) {
        Vector3 hitPoint;
        bool isUnit = false;
        clear = IsPassable(starts[i], starts[i] - F * lengths[i], false, hitPoint, isUnit);
    }
    Set(m_sense, kRearClear, clear);
}
