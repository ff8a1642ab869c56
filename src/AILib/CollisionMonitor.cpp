#include "AILib/CollisionMonitor.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "AILib/AIManager.h"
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
    if (record && record->object) {
        m_members.Add(record);
        m_snapshotValid = false;
    }
}

void CollisionMonitor::RemoveRecord(CollisionRecord* record)
{
    if (!record)
        return;
    // A record before the resume index leaves: the next pass still starts
    // at the record it was to start at.
    m_snapshotValid = false;
    const int index = m_members.Remove(record);
    if (index >= 0 && index < m_resume)
        --m_resume;
}

std::uint64_t CollisionMonitor::CellKey(const qlr::Vector3& p)
{
    // 21 bits a component, offset so that negative cells sort too, and
    // kept one cell inside either end so that a neighbour's key stays in
    // its own bits.
    const auto cell = [](float v) {
        double c = std::floor(double(v) / double(kCellSize));
        if (!std::isfinite(c))
            c = 0.0;
        const double clamped = std::clamp(c, -1048574.0, 1048574.0);
        return static_cast<std::uint64_t>(static_cast<std::int64_t>(clamped) + 1048576);
    };
    return (cell(p.x) << 42) | (cell(p.y) << 21) | cell(p.z);
}

void CollisionMonitor::Refresh()
{
    const std::size_t count = m_members.Count();
    bool refile = !m_snapshotValid || m_snapshot.size() != count;
    m_snapshot.resize(count);
    for (std::size_t i = 0; i < count; ++i) {
        CollisionRecord* record = m_members.At(i);
        Member& m = m_snapshot[i];
        m.hasVelocity = false;
        Object* object = record->object;
        const bool filed = object && record->enabled;
        const void* profile = object ? object->GetNavigationProfile() : nullptr;
        const std::uint32_t version = object ? object->GetPositionVersion() : 0;
        if (m_snapshotValid && m.record == record && m.object == object && m.profile == profile &&
            m.version == version && m.filed == filed)
            continue;
        m.record = record;
        m.object = object;
        m.profile = profile;
        m.version = version;
        m.filed = filed;
        m.movementClass = object ? MovementClassOf(*object) : 0;
        if (object)
            object->GetPositionLocked(m.position);
        refile = true;
    }
    m_snapshotValid = true;
    if (!refile)
        return;
    // Only a member that may be warned about is filed.
    m_cells.clear();
    for (std::size_t i = 0; i < count; ++i)
        if (m_snapshot[i].filed)
            m_cells.push_back({CellKey(m_snapshot[i].position), static_cast<int>(i)});
    std::sort(m_cells.begin(), m_cells.end());
}

const qlr::Vector3& CollisionMonitor::VelocityOf(Member& m)
{
    if (!m.hasVelocity) {
        m.object->GetVelocityLocked(m.velocity);
        m.hasVelocity = true;
    }
    return m.velocity;
}

void CollisionMonitor::Run()
{
    if (!m_members.IsDirty())
        return;
    const int start = m_resume;
    const float now = Now();
    ++m_counts.passes;
    Refresh();
    bool finished = true;
    while (static_cast<std::size_t>(m_resume) < m_snapshot.size()) {
        Member& r = m_snapshot[static_cast<std::size_t>(m_resume)];
        if (r.record->enabled && r.record->moved && r.object) {
            Handle(static_cast<std::size_t>(m_resume), now);
            ++m_counts.handled;
        }
        r.record->moved = false;
        ++m_resume;
        if (m_resume - start > kRecordsPerPass - 1) {
            finished = false;
            break;
        }
    }
    if (finished) {
        m_members.SetDirty(false);
        m_resume = 0;
    }
    // The references the stored warnings let go of go last; a member that
    // goes with them leaves the set (and the resume index follows).
    std::vector<ObjectRef> released;
    released.swap(m_released);
    released.clear();
    if (m_released.empty())
        m_released.swap(released);
}

void CollisionMonitor::Handle(std::size_t index, float now)
{
    Member& r = m_snapshot[index];
    CollisionRecord& record = *r.record;
    Object& self = *r.object;
    // The members in the 27 cells around r's.
    m_candidates.clear();
    const std::uint64_t centre = CellKey(r.position);
    // The three cells of one column (x, y) are next to one another in key
    // order: one range each.
    constexpr std::uint64_t kX = std::uint64_t(1) << 42;
    constexpr std::uint64_t kY = std::uint64_t(1) << 21;
    for (int dx = -1; dx <= 1; ++dx)
        for (int dy = -1; dy <= 1; ++dy) {
            const std::uint64_t column =
                centre + kX * std::uint64_t(std::int64_t(dx)) + kY * std::uint64_t(std::int64_t(dy));
            const std::uint64_t low = column - 1;
            const std::uint64_t high = column + 1;
            auto it = std::lower_bound(m_cells.begin(), m_cells.end(), std::pair<std::uint64_t, int>(low, -1));
            for (; it != m_cells.end() && it->first <= high; ++it)
                m_candidates.push_back(it->second);
        }
    // Each other member gets at most one warning from r's pairs, so only r's
    // own is ordered: of its pairs' warnings the last in the set's order
    // stays, as storing them one by one would leave it.
    int lastPair = -1;
    CollisionWarning forSelf;
    for (const int i : m_candidates) {
        if (static_cast<std::size_t>(i) == index)
            continue;
        Member& q = m_snapshot[static_cast<std::size_t>(i)];
        if (!q.filed || q.movementClass != r.movementClass)
            continue;
        if (qlr::Vector3::DistanceSq(r.position, q.position) > kPairRange * kPairRange)
            continue;
        Object& other = *q.object;
        if (record.IsIgnored(other.GetSerial()))
            continue;
        CollisionWarning forR;
        CollisionWarning forQ;
        if (!Predict(self, r.position, VelocityOf(r), other, q.position, VelocityOf(q), forR, forQ))
            continue;
        if (!q.record->quiet) {
            m_released.push_back(other.GetAvoidanceState().StoreCollision(std::move(forQ), now));
            ++m_counts.collisions;
        }
        if (!record.quiet) {
            ++m_counts.collisions;
            if (i > lastPair) {
                lastPair = i;
                forSelf = std::move(forR);
            }
        }
    }
    if (lastPair >= 0)
        m_released.push_back(self.GetAvoidanceState().StoreCollision(std::move(forSelf), now));
    ObstacleWarning obstacle;
    if (record.probeObstacles && ProbeObstacles(record, obstacle)) {
        self.GetAvoidanceState().StoreObstacle(obstacle, now);
        ++m_counts.obstacles;
    }
    BoundaryWarning boundary;
    if (record.probeBoundary && ProbeBoundary(record, boundary)) {
        self.GetAvoidanceState().StoreBoundary(boundary, now);
        ++m_counts.boundaries;
    }
}

bool CollisionMonitor::PredictPair(const CollisionRecord& a, const CollisionRecord& b, CollisionWarning& forA,
                                   CollisionWarning& forB)
{
    if (!a.object || !b.object)
        return false;
    qlr::Vector3 pA;
    qlr::Vector3 pB;
    a.object->GetPositionLocked(pA);
    b.object->GetPositionLocked(pB);
    qlr::Vector3 vA;
    qlr::Vector3 vB;
    a.object->GetVelocityLocked(vA);
    b.object->GetVelocityLocked(vB);
    return Predict(*a.object, pA, vA, *b.object, pB, vB, forA, forB);
}

bool CollisionMonitor::Predict(Object& objectA, const qlr::Vector3& pA, const qlr::Vector3& vA, Object& objectB,
                               const qlr::Vector3& pB, const qlr::Vector3& vB, CollisionWarning& forA,
                               CollisionWarning& forB)
{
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
    NavShapeRegistry* shapes = m_shapes;
    if (!shapes) {
        const AIManager* manager = AIManager::GetInstance();
        shapes = manager ? manager->GetNavShapes() : nullptr;
    }
    if (!shapes)
        return false;
    const SegmentHit hit = shapes->IntersectSegment(from, to);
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
