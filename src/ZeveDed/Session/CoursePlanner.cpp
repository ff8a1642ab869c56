#include "ZeveDed/Session/CoursePlanner.h"

#include <algorithm>
#include <cmath>

#include "ZeveDed/Core/CurrentWorldScope.h"
#include "ZeveDed/Entities/Interactive/Units/NavalWaypoints.h"
#include "ZeveDed/Entities/StandIns/StrategyObject.h"
#include "ZeveDed/World/IslandModel.h"
#include "core/qlr_logseam.h"
#include "world/qlr_shapes.h"

namespace {

using qlr::Vector2;

constexpr unsigned kSegmentColor = 0xFFFFFF00u;
constexpr unsigned kSideColor = 0xFF0000FFu;
constexpr unsigned kDetourColor = 0xFFFF0000u;
constexpr unsigned kRimColor = 0xFF00FF00u;
// Debug shapes: no depth test, no depth write.
constexpr unsigned kLineFlags = 3;

Vector2 Centre(const IslandModel& island)
{
    return Vector2(island.GetPosition().x, island.GetPosition().y);
}

float Length(const Vector2& v)
{
    return std::sqrt(v.x * v.x + v.y * v.y);
}

Vector2 Direction(const Vector2& from, const Vector2& to)
{
    Vector2 d = to - from;
    d.Normalize();
    return d;
}

// Where the segment from a to b crosses the circle: up to two points of
// the line that lie within the segment's bounding box, in line order.
size_t CircleCrossings(const Vector2& a, const Vector2& b, const Vector2& c, float r, Vector2 out[2])
{
    const Vector2 v = b - a;
    const Vector2 f = a - c;
    const float qa = Vector2::Dot(v, v);
    if (!(qa > 0.0f))
        return 0;
    const float qb = Vector2::Dot(f, v);
    const float disc = qb * qb - qa * (Vector2::Dot(f, f) - r * r);
    if (disc < 0.0f)
        return 0;
    const float root = std::sqrt(disc);
    const float ts[2] = {(-qb - root) / qa, (-qb + root) / qa};
    size_t count = 0;
    for (size_t i = 0; i < (disc > 0.0f ? 2u : 1u); ++i) {
        const Vector2 p = a + v * ts[i];
        if (p.x >= std::min(a.x, b.x) && p.x <= std::max(a.x, b.x) && p.y >= std::min(a.y, b.y) &&
            p.y <= std::max(a.y, b.y))
            out[count++] = p;
    }
    return count;
}

void AddWaypoint(NavalWaypoints& vehicle, const Vector2& point, int kind, bool routed)
{
    vehicle.AddWaypoint(qlr::Vector3(point.x, point.y, 0.0f), kind, routed);
}

} // namespace

struct CoursePlanner::Rim {
    Vector2 a, j, k, l, dock, s, qPlus, qMinus;
    // The outer point lies on the inner point's side of the island.
    bool innerSide = false;
    // The long way round the shifted ring is worth its L point.
    bool withL = false;
    // The outer point lies nearer to the side point than to the centre.
    bool nearSide = false;
};

// inner: the point within the circle (the dock point or the carrier);
// outer: the point the run comes from or goes to.
CoursePlanner::Rim CoursePlanner::MakeRim(const IslandModel& island, const Vector2& inner, const Vector2& outer)
{
    Rim rim;
    const Vector2 c = Centre(island);
    const float r = island.GetRadius();
    const Vector2 u = Direction(c, inner);
    const Vector2 w = Direction(c, outer);
    const float m = Length(inner - c);
    const float k = r - m;
    const float ring = m + 1.1f * k;
    rim.dock = inner;
    rim.a = c + u * (m + 0.6f * k);
    const Vector2 p1 = c + u * (m + k);
    const Vector2 p2 = c + u * ring;
    const Vector2 p3 = c + u * (m + 1.2f * k);
    const Vector2 n(u.y, -u.x);
    const Vector2 sideA = c + n * ring;
    const Vector2 sideB = c - n * ring;
    // On equal distances the second side.
    const Vector2 d = Vector2::DistanceSq(outer, sideA) < Vector2::DistanceSq(outer, sideB) ? n : n * -1.0f;
    rim.s = c + d * ring;
    float h = 0.0f;
    if (ring > 0.0f)
        h = std::clamp(Length(c + w * ring - p2), 0.0f, ring) / ring;
    rim.j = p1 + d * (0.2f * k * h);
    rim.k = p2 + d * (0.4f * k * h);
    rim.l = p3 + d * (1.0f * k * h);
    rim.innerSide = Vector2::DistanceSq(outer, rim.s + u) < Vector2::DistanceSq(outer, rim.s - u);
    const float around = Vector2::DistanceSq(rim.a, rim.j) + Vector2::DistanceSq(rim.j, rim.k) +
                         Vector2::DistanceSq(rim.k, rim.l) + Vector2::DistanceSq(rim.l, outer);
    rim.withL = around >= 1.1f * Vector2::DistanceSq(rim.a, outer);
    rim.qPlus = rim.s + u * (0.65f * ring);
    rim.qMinus = rim.s - u * (0.65f * ring);
    rim.nearSide = Vector2::DistanceSq(outer, rim.s) < Vector2::DistanceSq(outer, c);
    return rim;
}

IslandModel* CoursePlanner::NearestEnabled(const std::vector<IslandModel*>& islands, float x, float y)
{
    IslandModel* best = nullptr;
    float bestDistance = 0.0f;
    for (IslandModel* island : islands) {
        if (!island->IsEnabledInGame())
            continue;
        const float distance = Vector2::DistanceSq(Centre(*island), Vector2(x, y));
        if (!best || distance < bestDistance) {
            best = island;
            bestDistance = distance;
        }
    }
    return best;
}

int CoursePlanner::FindNearestIsland2D(const Vector2& point)
{
    if (m_islands.empty() || !(point.x >= 0.0f && point.x <= MapSize && point.y >= 0.0f && point.y <= MapSize))
        return -1;
    if (m_hint < 0 || size_t(m_hint) >= m_islands.size())
        m_hint = 0;
    int best = m_hint;
    float bestDistance = Vector2::DistanceSq(Centre(*m_islands[size_t(best)]), point);
    for (size_t i = 0; i < m_islands.size(); ++i) {
        const float distance = Vector2::DistanceSq(Centre(*m_islands[i]), point);
        if (distance < bestDistance) {
            best = int(i);
            bestDistance = distance;
        }
    }
    m_hint = best;
    return best;
}

void CoursePlanner::Line(const Vector2& a, const Vector2& b, unsigned color) const
{
    if (m_debugLines)
        qlr::Shape::CreateLine(qlr::Vector3(a.x, a.y, 0.0f), qlr::Vector3(b.x, b.y, 0.0f), color, kLineFlags);
}

void CoursePlanner::Lines(const std::vector<Vector2>& points, size_t from, const Vector2& start) const
{
    Vector2 previous = start;
    for (size_t i = from; i < points.size(); ++i) {
        Line(previous, points[i], kRimColor);
        previous = points[i];
    }
}

void CoursePlanner::PlanCourse(StrategyObject& course, const Vector2& target, const IslandModel* startIsland,
                               const IslandModel* targetIsland, float lastLength) const
{
    CurrentWorldScope scope(m_world);
    const Vector2 from = course.GetLastPoint();
    Vector2 d = target - from;
    const float length = Length(d);
    d.Normalize();
    if (lastLength != 0.0f && length >= lastLength)
        return;
    const Vector2 n(d.y, -d.x);
    const float step = StepFactor * (startIsland ? startIsland->GetRadius() : 0.0f);
    qlr::LogSeamF(0, "length %0.2f step %0.2f", double(length), double(step));
    // Without a step the samples would never move on.
    if (!(step > 0.0f))
        return;
    Line(from, target, kSegmentColor);
    for (unsigned i = 1;; ++i) {
        const float t = step * float(i);
        if (!(t < length))
            break;
        const Vector2 p = from + d * t;
        const IslandModel* obstacle = GetNearestEnabledIsland(p);
        if (!obstacle)
            continue;
        const Vector2 c = Centre(*obstacle);
        const float r = obstacle->GetRadius();
        const Vector2 left = p + n * SideReach;
        const Vector2 right = p - n * SideReach;
        Line(left, right, kSideColor);
        if (!(Vector2::DistanceSq(left, c) < r * r) && !(Vector2::DistanceSq(right, c) < r * r))
            continue;
        const Vector2 rimA = c - n * r;
        const Vector2 rimB = c + n * r;
        const Vector2 beside = Vector2::DistanceSq(rimB, p) < Vector2::DistanceSq(rimA, p) ? rimB : rimA;
        Vector2 entry = beside - d * (r * 0.5f);
        const Vector2 exit = beside + d * (r * 0.5f);
        if (i == 1 && Vector2::DistanceSq(from, beside) < Vector2::DistanceSq(entry, beside))
            entry = beside - d * (0.66f * Length(beside - from));
        course.AppendPoint(entry);
        Line(from, entry, kDetourColor);
        if (obstacle != targetIsland) {
            course.AppendPoint(exit);
            Line(entry, exit, kDetourColor);
        }
        PlanCourse(course, target, obstacle, targetIsland, length);
        return;
    }
}

void CoursePlanner::PlanIslandApproach(StrategyObject& course, const Vector2& start, const Vector2& dockPoint,
                                       const IslandModel& island) const
{
    const Rim rim = MakeRim(island, dockPoint, start);
    const size_t first = course.GetPointCount();
    if (rim.innerSide) {
        if (rim.withL)
            course.AppendPoint(rim.l);
    } else {
        if (!rim.nearSide)
            course.AppendPoint(rim.qMinus);
        course.AppendPoint(rim.qPlus);
        course.AppendPoint(rim.l);
    }
    for (const Vector2& point : {rim.k, rim.j, rim.a, rim.dock})
        course.AppendPoint(point);
    Lines(course.GetPath(), first, start);
}

void CoursePlanner::PlanIslandExit(const IslandModel& island, const Vector2& carrier, StrategyObject& course,
                                   const Vector2& target) const
{
    const float r = island.GetRadius();
    if (Vector2::DistanceSq(target, Centre(island)) < r * r)
        return;
    const Rim rim = MakeRim(island, carrier, target);
    const size_t first = course.GetPointCount();
    for (const Vector2& point : {rim.a, rim.j, rim.k})
        course.AppendPoint(point);
    if (!rim.innerSide || rim.withL)
        course.AppendPoint(rim.l);
    if (!rim.innerSide) {
        course.AppendPoint(rim.qPlus);
        if (!rim.nearSide)
            course.AppendPoint(rim.qMinus);
    }
    Lines(course.GetPath(), first, carrier);
}

int CoursePlanner::FindDockApproach(const Vector2& carrier, const StrategyObject& course, int islandIndex,
                                    Vector2& point, int& dock, bool useLastPoint)
{
    if (islandIndex < 0 || size_t(islandIndex) >= m_islands.size())
        return RouteNone;
    const IslandModel& island = *m_islands[size_t(islandIndex)];
    const Vector2 c = Centre(island);
    if (FindNearestIsland2D(carrier) < 0)
        return RouteNone;
    const qlr::Vector3 near(point.x, point.y, 0.0f);
    if (island.FindNearestDockPoint(near) < 0)
        return RouteNone;
    const float r = island.GetRadius();
    if (Vector2::DistanceSq(point, c) > r * r)
        return RouteOpenSea;
    const int free = island.FindFreeDockPoint(near, -1);
    if (free < 0)
        return RouteOpenSea;
    dock = free;
    const qlr::Vector3& dockPosition = island.GetDockPoints()[size_t(free)];
    const Vector2 from(dockPosition.x, dockPosition.y);
    const Vector2 start = useLastPoint && !course.IsEmpty() ? course.GetLastPoint() : carrier;
    // The crossing of the ray from the dock point towards the start with
    // the approach circle (the dock lies inside it).
    const Vector2 v = Direction(from, start);
    const Vector2 f = from - c;
    const float ring = StepFactor * r;
    const float b = Vector2::Dot(f, v);
    const float disc = b * b - (Vector2::Dot(f, f) - ring * ring);
    const float t = -b + std::sqrt(std::max(disc, 0.0f));
    point = from + v * std::max(t, 0.0f);
    return RouteDock;
}

int CoursePlanner::BuildCarrierWaypoints(const StrategyObject& path, NavalWaypoints& vehicle, bool routed,
                                         bool hasOrder)
{
    const std::vector<Vector2>& points = path.GetPath();
    if (points.size() < 2)
        return 0;
    vehicle.ClearWaypoints();
    Vector2 previous = points[0];
    const int first = FindNearestIsland2D(previous);
    if (first < 0)
        return -1;
    const float ring = m_approachRadius * m_approachRadius;
    bool previousInside = Vector2::DistanceSq(previous, Centre(*m_islands[size_t(first)])) <= ring;
    AddWaypoint(vehicle, previous, previousInside ? NavalWaypoints::KindInside : NavalWaypoints::KindOpenSea, routed);
    for (size_t i = 1; i < points.size(); ++i) {
        const Vector2 next = points[i];
        const int from = FindNearestIsland2D(previous);
        const int to = FindNearestIsland2D(next);
        if (from < 0 || to < 0)
            continue;
        const bool nextInside = Vector2::DistanceSq(next, Centre(*m_islands[size_t(to)])) <= ring;
        Vector2 crossings[2];
        if (from == to) {
            const size_t count =
                CircleCrossings(previous, next, Centre(*m_islands[size_t(to)]), m_approachRadius, crossings);
            if (count == 1) {
                AddWaypoint(vehicle, crossings[0], nextInside ? NavalWaypoints::KindEnter : NavalWaypoints::KindLeave,
                            routed);
            } else if (count == 2) {
                const bool firstNearer = Vector2::DistanceSq(previous, crossings[0]) <=
                                         Vector2::DistanceSq(previous, crossings[1]);
                AddWaypoint(vehicle, crossings[firstNearer ? 0 : 1], NavalWaypoints::KindEnter, routed);
                AddWaypoint(vehicle, crossings[firstNearer ? 1 : 0], NavalWaypoints::KindLeave, routed);
            }
        } else {
            std::vector<std::pair<float, Vector2>> found;
            for (const IslandModel* island : m_islands) {
                if (!island->IsEnabledInGame())
                    continue;
                const size_t count = CircleCrossings(previous, next, Centre(*island), m_approachRadius, crossings);
                for (size_t k = 0; k < count; ++k)
                    found.emplace_back(Vector2::DistanceSq(previous, crossings[k]), crossings[k]);
            }
            std::stable_sort(found.begin(), found.end(),
                             [](const auto& a, const auto& b) { return a.first < b.first; });
            bool inside = previousInside;
            for (const auto& crossing : found) {
                AddWaypoint(vehicle, crossing.second, inside ? NavalWaypoints::KindLeave : NavalWaypoints::KindEnter,
                            routed);
                inside = !inside;
            }
        }
        AddWaypoint(vehicle, next, nextInside ? NavalWaypoints::KindInside : NavalWaypoints::KindOpenSea, routed);
        previous = next;
        previousInside = nextInside;
    }
    vehicle.StartWaypoints();
    if (!hasOrder)
        return vehicle.FollowPath() ? 1 : 0;
    return 1;
}
