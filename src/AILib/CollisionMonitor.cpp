#include "AILib/CollisionMonitor.h"

#include <cmath>

#include "AILib/AvoidanceState.h"
#include "AILib/CollisionRecord.h"
#include "AILib/NavShapeRegistry.h"
#include "AILib/Object.h"
#include "AILib/Pathfinding/AITuningRecord.h"
#include "AILib/UnitAI/AIEventQueue.h"
#include "AILib/UnitAI/ControlChannel.h"
#include "AILib/UnitAI/MotionOutput.h"
#include "world/qlr_baseworld.h"

namespace tideai {

namespace {

const AITuningRecord* InfoOf(const Object& object)
{
    return object.GetNavigationProfile();
}

float RadiusOf(const Object& object)
{
    const AITuningRecord* info = InfoOf(object);
    return info ? info->radius : 0.0f;
}

float HeightOf(const Object& object)
{
    const AITuningRecord* info = InfoOf(object);
    return info ? info->verticalExtent : 0.0f;
}

int MovementClassOf(const Object& object)
{
    const AITuningRecord* info = InfoOf(object);
    return info ? info->movementKind : 0;
}

// The flight box's planes: inward normal and the signed distance of a
// point, in index order.
struct Plane {
    qlr::Vector3 normal;
    float offset; // the distance is dot(normal, p) - offset
};

void FlightBox(const qlr::AAB& world, float ceiling, Plane out[6])
{
    out[0] = {qlr::Vector3(0.0f, 0.0f, 1.0f), 0.0f};
    out[1] = {qlr::Vector3(0.0f, 0.0f, -1.0f), -ceiling};
    out[2] = {qlr::Vector3(0.0f, 1.0f, 0.0f), world.min.y};
    out[3] = {qlr::Vector3(-1.0f, 0.0f, 0.0f), -world.max.x};
    out[4] = {qlr::Vector3(0.0f, -1.0f, 0.0f), -world.max.y};
    out[5] = {qlr::Vector3(1.0f, 0.0f, 0.0f), world.min.x};
}

// Whether the segment crosses the plane; the crossing point when it does.
bool Crosses(const Plane& plane, const qlr::Vector3& from, const qlr::Vector3& to, qlr::Vector3& at)
{
    const float a = qlr::Vector3::Dot(plane.normal, from) - plane.offset;
    const float b = qlr::Vector3::Dot(plane.normal, to) - plane.offset;
    const float m = CollisionMonitor::kCrossingMargin;
    if ((a >= -m && b >= -m) || (a < m && b < m))
        return false;
    at = from + (to - from) * (a / (a - b));
    return true;
}

} // namespace

CollisionMonitor::CollisionMonitor(const qlr::BaseWorld* world) : m_world(world) {}

CollisionMonitor::~CollisionMonitor() = default;

float CollisionMonitor::Now()
{
    const AIEventQueue* queue = AIEventQueue::Get();
    return queue ? queue->GetWorldTime() : 0.0f;
}

void CollisionMonitor::AddRecord(CollisionRecord* record)
{
    if (record && record->object)
        m_members.Add(record);
}

void CollisionMonitor::RemoveRecord(CollisionRecord* record)
{
    if (!record)
        return;
    // A record before the resume index leaves: the next pass still starts
    // at the record it was to start at.
    const int index = m_members.Remove(record);
    if (index >= 0 && index < m_resume)
        --m_resume;
}

void CollisionMonitor::Run()
{
    if (!m_members.IsDirty())
        return;
    const int start = m_resume;
    const float now = Now();
    // Storing a warning lets the reference of the one before go, which may
    // take an object (and its record) with it: the count is read afresh,
    // and the record in hand is kept by a reference on its object.
    while (static_cast<std::size_t>(m_resume) < m_members.Count()) {
        CollisionRecord* r = m_members.At(static_cast<std::size_t>(m_resume));
        const ObjectRef keep(r->object);
        if (r->enabled && r->moved && r->object)
            Handle(*r, now);
        r->moved = false;
        ++m_resume;
        if (m_resume - start > kRecordsPerPass - 1)
            return;
    }
    m_members.SetDirty(false);
    m_resume = 0;
}

void CollisionMonitor::Handle(CollisionRecord& r, float now)
{
    Object& self = *r.object;
    qlr::Vector3 p;
    self.GetPositionLocked(p);
    const int movementClass = MovementClassOf(self);
    for (std::size_t i = 0; i < m_members.Count(); ++i) {
        CollisionRecord* q = m_members.At(i);
        if (q == &r || !q->enabled || !q->object || MovementClassOf(*q->object) != movementClass)
            continue;
        qlr::Vector3 o;
        q->object->GetPositionLocked(o);
        if (qlr::Vector3::DistanceSq(p, o) > kPairRange * kPairRange)
            continue;
        if (r.IsIgnored(q->object->GetSerial()))
            continue;
        CollisionWarning forR;
        CollisionWarning forQ;
        if (!PredictPair(r, *q, forR, forQ))
            continue;
        // The warnings hold both objects while they are stored.
        if (!q->quiet)
            q->object->GetAvoidanceState().StoreCollision(forQ, now);
        if (!r.quiet)
            self.GetAvoidanceState().StoreCollision(forR, now);
    }
    ObstacleWarning obstacle;
    if (r.probeObstacles && ProbeObstacles(r, obstacle))
        self.GetAvoidanceState().StoreObstacle(obstacle, now);
    BoundaryWarning boundary;
    if (r.probeBoundary && ProbeBoundary(r, boundary))
        self.GetAvoidanceState().StoreBoundary(boundary, now);
}

bool CollisionMonitor::PredictPair(const CollisionRecord& a, const CollisionRecord& b, CollisionWarning& forA,
                                   CollisionWarning& forB)
{
    if (!a.object || !b.object)
        return false;
    Object& objectA = *a.object;
    Object& objectB = *b.object;
    qlr::Vector3 pA;
    qlr::Vector3 pB;
    objectA.GetPositionLocked(pA);
    objectB.GetPositionLocked(pB);
    qlr::Vector3 vA;
    qlr::Vector3 vB;
    objectA.GetVelocityLocked(vA);
    objectB.GetVelocityLocked(vB);
    const qlr::Vector3 d = pB - pA;
    const float rA = RadiusOf(objectA);
    const float rB = RadiusOf(objectB);
    const float R = rA + rB;
    const float dist = d.Length();
    const qlr::Vector3 dv = vB - vA;
    // Agents (nearly) on top of one another have no line between them:
    // they part along their relative motion, else along x.
    const bool coincident = dist < kCoincident;
    qlr::Vector3 u = d * (coincident ? 0.0f : 1.0f / dist);
    if (coincident) {
        u = dv.Normalized();
        if (u.LengthSquared() == 0.0f)
            u = qlr::Vector3(1.0f, 0.0f, 0.0f);
    }

    if (R > dist) {
        const qlr::Vector3 mid = coincident ? (pA + pB) * 0.5f : pA + u * (dist * 0.5f);
        forA.other = ObjectRef(&objectB);
        forA.point = mid;
        forA.time = 0.0f;
        forA.direction = coincident ? u * -1.0f : (mid - pB).Normalized();
        forB.other = ObjectRef(&objectA);
        forB.point = mid;
        forB.time = 0.0f;
        forB.direction = coincident ? u : (mid - pA).Normalized();
        return true;
    }

    const qlr::Vector3 surfaceA = pA + u * rA;
    const qlr::Vector3 surfaceB = pB - u * rB;
    const qlr::Vector3 g = surfaceB - surfaceA;
    const float dvSq = dv.LengthSquared();
    if (!(dvSq > 0.0f))
        return false;
    float t = -qlr::Vector3::Dot(g, dv) / dvSq;
    if (t < 0.0f)
        t = 0.0f;
    const qlr::Vector3 w = g + dv * t;
    if (std::fabs(w.z) > HeightOf(objectA) + HeightOf(objectB))
        return false;
    if (w.Length() > R)
        return false;
    forA.other = ObjectRef(&objectB);
    forA.point = pA + vA * t;
    forA.time = t;
    forA.direction = (forA.point - pB).Normalized();
    forB.other = ObjectRef(&objectA);
    forB.point = pB + vB * t;
    forB.time = t;
    forB.direction = (forB.point - pA).Normalized();
    return true;
}

float CollisionMonitor::Angle(float y, float x)
{
    if (y == 0.0f && x == 0.0f)
        return 0.0f;
    return std::atan2(y, x);
}

qlr::Vector3 CollisionMonitor::HeadingRotate(const qlr::Vector3& dir, const qlr::Vector3& local)
{
    const float yaw = Angle(dir.y, dir.x);
    const float pitch = Angle(-dir.z, std::sqrt(dir.x * dir.x + dir.y * dir.y));
    const float cp = std::cos(pitch);
    const float sp = std::sin(pitch);
    const float cy = std::cos(yaw);
    const float sy = std::sin(yaw);
    // Pitch about y (a positive pitch lowers the nose), then yaw about z.
    const float x = local.x * cp + local.z * sp;
    const float z = -local.x * sp + local.z * cp;
    return qlr::Vector3(x * cy - local.y * sy, x * sy + local.y * cy, z);
}

void CollisionMonitor::ObstacleProbeEnds(const qlr::Vector3& p, const qlr::Vector3& v, float s, qlr::Vector3 out[2])
{
    const float ahead = kLookAheadTime * s;
    const float side = kSpread * ahead;
    const qlr::Vector3 dir = v * (1.0f / s);
    out[0] = p + HeadingRotate(dir, qlr::Vector3(ahead, side, -side));
    out[1] = p + HeadingRotate(dir, qlr::Vector3(ahead, -side, -side));
}

bool CollisionMonitor::CastSegment(const qlr::Vector3& from, const qlr::Vector3& to, SegmentHit& out) const
{
    if (!m_shapes)
        return false;
    const SegmentHit hit = m_shapes->IntersectSegment(from, to);
    if (!hit.IsHit())
        return false;
    out.point = hit.point;
    out.normal = hit.normal;
    out.fraction = hit.fraction;
    return true;
}

bool CollisionMonitor::ProbeObstacles(const CollisionRecord& record, ObstacleWarning& out) const
{
    if (!record.object)
        return false;
    qlr::Vector3 p;
    qlr::Vector3 v;
    record.object->GetPositionLocked(p);
    record.object->GetVelocityLocked(v);
    const float s = v.Length();
    if (s < kMinSpeed)
        return false;
    qlr::Vector3 ends[2];
    ObstacleProbeEnds(p, v, s, ends);
    for (const qlr::Vector3& end : ends) {
        SegmentHit hit;
        if (!CastSegment(p, end, hit))
            continue;
        out.point = hit.point;
        out.normal = hit.normal;
        out.time = (hit.point - p).Length() / s;
        return true;
    }
    return false;
}

bool CollisionMonitor::ProbeBoundary(const CollisionRecord& record, BoundaryWarning& out) const
{
    if (!record.object || !m_world)
        return false;
    const Object& object = *record.object;
    const ControlChannel* channel = object.GetChannel(Object::kMotionChannel);
    const MotionOutput* answer = channel ? dynamic_cast<const MotionOutput*>(channel->GetOutput()) : nullptr;
    if (!answer)
        return false;
    const float s = answer->GetSpeed();
    if (!(s > kMinSpeed))
        return false;
    const qlr::Vector3 v = answer->GetState().velocity;
    qlr::Vector3 p;
    object.GetPositionLocked(p);
    const AITuningRecord* info = InfoOf(object);
    Plane planes[6];
    FlightBox(m_world->GetBoundBox(), info ? info->heightLimit : 0.0f, planes);

    const auto found = [&](const qlr::Vector3& at, int plane) {
        out.point = at;
        out.normal = planes[plane].normal;
        out.time = (at - p).Length() / s;
        out.plane = plane;
        return true;
    };
    // Straight ahead the ceiling is left out.
    const qlr::Vector3 end = p + v * kLookAheadTime;
    qlr::Vector3 at;
    for (int plane : {0, 2, 3, 4, 5})
        if (Crosses(planes[plane], p, end, at))
            return found(at, plane);

    const float ahead = kLookAheadTime * s;
    const float side = kSpread * ahead;
    const qlr::Vector3 dir = v * (1.0f / s);
    const qlr::Vector3 probes[4] = {qlr::Vector3(ahead, 0.0f, -side), qlr::Vector3(ahead, side, 0.0f),
                                    qlr::Vector3(ahead, -side, 0.0f), qlr::Vector3(ahead, 0.0f, side)};
    for (const qlr::Vector3& local : probes) {
        const qlr::Vector3 probeEnd = p + HeadingRotate(dir, local);
        for (int plane = 0; plane < 6; ++plane)
            if (Crosses(planes[plane], p, probeEnd, at))
                return found(at, plane);
    }
    return false;
}

} // namespace tideai
