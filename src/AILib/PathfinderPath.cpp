#include "AILib/PathfinderPath.h"

#include <algorithm>
#include <cmath>

#include "AILib/NavPathGeometry.h"
#include "AILib/NavPathScratch.h"
#include "AILib/Object.h"
#include "AILib/RouteObstacleShape.h"
#include "AILib/Pathfinding/AITuningRecord.h"
#include "AILib/Pathfinding/NavGraph.h"

using navpathgeo::Distance2D;
using navpathgeo::Horizontal;

namespace {

const qlr::Vector3 kZero(0.0f, 0.0f, 0.0f);

// A follower strays from its path beyond this many arrival radii when the
// way ahead can be walked straight, else beyond kNearLimit radii.
constexpr float kFarLimit = 10.0f;
constexpr float kNearLimit = 2.0f;
// A fresh path whose first point lies more than this many arrival radii
// from the follower is repaired from where the follower stands.
constexpr float kFarStart = 2.0f;
// The look-ahead covers this many seconds of the follower's speed.
constexpr float kLookAheadSeconds = 5.0f;

} // namespace

void PathfinderPath::Refresh(PathCursor& cursor) const
{
    const std::vector<PathPoint>& points = m_levels[0];
    const int count = static_cast<int>(points.size());
    const int index = cursor.index;
    cursor.pointCount = count;
    if (index < 0 || index + 1 >= count) {
        cursor.afterNext = kZero;
        return;
    }
    cursor.next = points[static_cast<std::size_t>(index) + 1].position;
    cursor.afterNext =
        index + 2 < count ? points[static_cast<std::size_t>(index) + 2].position : kZero;
    cursor.direction = Horizontal(cursor.next - points[static_cast<std::size_t>(index)].position);
}

bool PathfinderPath::IsPassed(const qlr::Vector3& follower, const qlr::Vector3& point, const PathCursor& cursor,
                              float radius, bool inSpace) const
{
    const float distance = inSpace ? qlr::Vector3::Distance(follower, point) : Distance2D(follower, point);
    if (distance <= radius)
        return true;
    const qlr::Vector3 toPoint = Horizontal(point - follower);
    return cursor.direction != kZero && qlr::Vector3::Dot(toPoint, cursor.direction) < 0.0f;
}

void PathfinderPath::PrepareRepair(Repair& repair, const qlr::Vector3& follower, int from)
{
    const std::vector<PathPoint>& points = m_levels[0];
    const int last = static_cast<int>(points.size()) - 1;
    int reached = from;
    const qlr::Vector3 rejoin = PointAtDistanceLocked(follower, from, kRepairReach, reached);
    repair.wanted = true;
    repair.from = std::clamp(from, 0, last);
    repair.to = std::clamp(reached, repair.from, last);
    m_legStart = follower;
    m_legEnd = rejoin;
}

bool PathfinderPath::Follow(PathCursor& cursor)
{
    Object* follower = cursor.follower ? cursor.follower : m_object.load();
    const qlr::Vector3 at = NavPointOf(follower);
    const float radius = ArrivalRadius(follower);
    const bool inSpace = MovementClass(follower) == AITuningRecord::kAir;
    Repair repair;

    m_dataLock.Lock();
    if (m_stopped) {
        m_dataLock.Unlock();
        return false;
    }
    m_followerIndex = cursor.index;
    if (IsBusy()) {
        m_dataLock.Unlock();
        return true;
    }
    const std::vector<PathPoint>& points = m_levels[0];
    const int count = static_cast<int>(points.size());
    const bool searching = m_searchId >= 0;
    if (count == 0) {
        cursor.target = cursor.next = cursor.afterNext = kZero;
        m_dataLock.Unlock();
        if (searching)
            return false;
        cursor.done = 1;
        return true;
    }
    const int last = count - 1;

    bool onPath = false;
    bool passedEnd = false;
    if (m_restartCursor) {
        int reached = 0;
        cursor.target = PointAtDistanceLocked(at, std::max(cursor.index - 1, 0), radius, reached);
        cursor.index = std::clamp(reached, 0, last);
        Refresh(cursor);
        m_restartCursor = 0;
    } else {
        const int approached = cursor.index + 1;
        if (approached > last)
            cursor.done = 1;
        cursor.serial = GetSerial();
        if (!cursor.done &&
            IsPassed(at, points[static_cast<std::size_t>(approached)].position, cursor, radius, inSpace)) {
            if (approached == last) {
                passedEnd = true;
                cursor.target = cursor.next = cursor.afterNext = kZero;
                if (!searching)
                    cursor.done = 1;
            } else {
                cursor.index = approached;
                int reached = 0;
                cursor.target = PointAtDistanceLocked(at, cursor.index, radius, reached);
                Refresh(cursor);
            }
        }
        if (cursor.done) {
            // Nothing more to steer at.
        } else if (cursor.index < 0) {
            if (count == 1) {
                cursor.target = cursor.next = points[0].position;
            } else if (Distance2D(at, points[0].position) > kFarStart * radius && !IsRepairing()) {
                cursor.target = points[0].position;
                PrepareRepair(repair, at, 0);
            } else {
                // The points already behind the follower are skipped.
                int index = 0;
                while (index + 1 < last) {
                    const qlr::Vector3 along = Horizontal(points[static_cast<std::size_t>(index) + 1].position -
                                                          points[static_cast<std::size_t>(index)].position);
                    const qlr::Vector3 ahead = points[static_cast<std::size_t>(index) + 1].position - at;
                    if (ahead.x * along.x + ahead.y * along.y >= 0.0f)
                        break;
                    ++index;
                }
                cursor.index = index;
                int reached = 0;
                cursor.target = PointAtDistanceLocked(at, index, radius, reached);
                Refresh(cursor);
            }
        } else if (cursor.index < last) {
            onPath = true;
        }
    }

    if (onPath) {
        const int index = cursor.index;
        const qlr::Vector3& a = points[static_cast<std::size_t>(index)].position;
        const qlr::Vector3& b = points[static_cast<std::size_t>(index) + 1].position;
        const qlr::Vector3 closest = navpathgeo::ClosestOnSegment2D(at, a, b);
        float deviation = Distance2D(at, closest);
        if (index > 0) {
            const qlr::Vector3& before = points[static_cast<std::size_t>(index) - 1].position;
            deviation = std::min(deviation, Distance2D(at, navpathgeo::ClosestOnSegment2D(at, before, a)));
        }
        int reached = 0;
        const qlr::Vector3 far = PointAtDistanceLocked(at, index, kFarLimit * radius, reached);
        const std::uint32_t version = m_version;
        m_dataLock.Unlock();
        // The graph's test may take other paths' locks: it runs without ours.
        const bool straight = CanWalk(at, far);
        m_dataLock.Lock();
        if (m_stopped || IsBusy() || m_version != version) {
            m_dataLock.Unlock();
            return !m_stopped;
        }
        const float limit = (straight ? kFarLimit : kNearLimit) * radius;
        if (deviation > limit) {
            if (!IsRepairing())
                PrepareRepair(repair, at, index);
        } else {
            const float ahead = std::min(limit - deviation, Distance2D(closest, b));
            int unused = 0;
            cursor.target = ahead > 0.0f ? PointAtDistanceLocked(closest, index, ahead, unused) : a;
        }
    }

    if (passedEnd || cursor.done) {
        // The end was passed: the cursor's points stay cleared.
    } else if (cursor.index >= 0) {
        Refresh(cursor);
    } else {
        cursor.afterNext = count > 2 ? points[2].position : kZero;
    }
    if (m_routeShape)
        m_routeShape->SetLastPassedPoint(cursor.index);

    // The look-ahead for blocks on the way ahead.
    const float now = Now();
    bool lookAhead = false;
    static const int aheadKey = NavPathScratch::NewKey();
    NavPathScratch::Lease lease(aheadKey);
    const int index = cursor.index;
    if (!repair.wanted && m_currentLevel == 0 && index >= 0 && index < count && !cursor.done && !IsRepairing() &&
        now - m_checkTime >= kCheckPeriod) {
        const PathPoint& current = points[static_cast<std::size_t>(index)];
        const bool ownNode = !(current.link.graph && current.link.graph != m_graph) &&
                             (!m_graph || current.link.nodeId < m_graph->GetNodeCount());
        if (ownNode) {
            m_checkTime = now;
            qlr::Vector3 velocity = kZero;
            if (follower)
                follower->GetVelocityLocked(velocity);
            float left = kLookAheadSeconds * velocity.Length();
            qlr::Vector3 from = at;
            lease->push_back(PathPoint(at, PathPoint::kOrdinary));
            for (int i = index + 1; i < count && left > 0.0f; ++i) {
                qlr::Vector3 to = points[static_cast<std::size_t>(i)].position;
                const float length = Distance2D(from, to);
                if (length > left)
                    to = from + (to - from) * (left / length);
                left -= length;
                // The segment's end point index rides in the link's node.
                lease->push_back(PathPoint(to, PathPoint::kOrdinary, NodeRef(nullptr, i)));
                from = to;
            }
            lookAhead = true;
        }
    }
    const std::uint32_t version = m_version;
    m_dataLock.Unlock();

    int blockedEnd = -1;
    if (lookAhead) {
        for (std::size_t i = 1; i < lease->size() && blockedEnd < 0; ++i) {
            const qlr::Vector3& a = (*lease)[i - 1].position;
            const qlr::Vector3& b = (*lease)[i].position;
            if (!CanWalk(a, b) || !IsSegmentClear(a, b))
                blockedEnd = (*lease)[i].link.nodeId;
        }
    }
    if (blockedEnd >= 0) {
        m_dataLock.Lock();
        if (!m_stopped && !IsBusy() && m_version == version && !IsRepairing()) {
            m_blockTime = now;
            repair.wanted = true;
            repair.from = std::min(index, last);
            repair.to = std::max(repair.from, blockedEnd - 1);
            m_legStart = at;
            m_legEnd = m_levels[0][static_cast<std::size_t>(blockedEnd)].position;
        }
        m_dataLock.Unlock();
    }
    if (repair.wanted)
        RequestRepair(repair.from, repair.to, 0);

    if (cursor.target.z < 0.0f)
        cursor.target.z = 0.0f;
    if (cursor.next.z < 0.0f)
        cursor.next.z = 0.0f;
    return true;
}
