#include "AILib/NavPath.h"

#include <algorithm>
#include <cmath>

#include "AILib/AIManager.h"
#include "AILib/NavPathGeometry.h"
#include "AILib/NavPathScratch.h"
#include "AILib/Object.h"
#include "AILib/ObstacleShape.h"
#include "AILib/Pathfinder.h"
#include "AILib/RouteObstacleShape.h"
#include "AILib/Pathfinding/NavGraph.h"
#include "core/qlr_timer.h"

using navpathgeo::Distance2D;
using navpathgeo::Flat;

namespace {

// Coarse legs are joined without a search when their ends lie at most this
// far apart (x-y) on terrain whose heights differ by less than half that.
constexpr float kDirectCoarseLeg = 2000.0f;
// A repair's search looks for its end node under the end only when the end
// lies more than this from the path's last point.
constexpr float kRepairEndSlack = 64.0f;
// A full build's time is set this much early, so that the first look-ahead
// check runs at once.
constexpr float kFullBuildAge = 400.0f;
// Thinning drops a point whose turn has a cosine above this and which lies
// closer than kThinDistance to the segment that would replace it.
constexpr float kThinCosine = 0.85f;
constexpr float kThinDistance = 16.0f;

const qlr::Vector3 kZero(0.0f, 0.0f, 0.0f);

bool InsideArea(const NavGraph* graph, const qlr::Vector3& p)
{
    if (!graph)
        return false;
    const qlr::AAB& box = graph->GetBounds();
    return p.x >= box.min.x && p.x <= box.max.x && p.y >= box.min.y && p.y <= box.max.y;
}

} // namespace

NavPath::NavPath(NavGraph* graph, float estimatedCost, const MoveRequest& request)
    : m_graph(graph), m_levelCount(LevelsFor(request)), m_currentLevel(m_levelCount - 1), m_request(request),
      m_estimatedCost(estimatedCost)
{
    m_levels.resize(2);
}

NavPath::~NavPath()
{
    m_dataLock.Lock();
    m_routeShape.reset();
    m_dataLock.Unlock();
}

int NavPath::LevelsFor(const MoveRequest& request)
{
    return request.Has(MoveRequest::kSearchKind2) ? 2 : 1;
}

float NavPath::Now()
{
    if (const tideai::AIManager* manager = tideai::AIManager::GetInstance())
        return manager->GetWorldTime();
    return static_cast<float>(qlr::Timer::GetTime(1000));
}

void NavPath::SetRequest(const MoveRequest& request)
{
    m_dataLock.Lock();
    m_request = request;
    m_levelCount = LevelsFor(request);
    m_dataLock.Unlock();
}

Pathfinder* NavPath::GetPathfinder() const
{
    if (m_pathfinder)
        return m_pathfinder;
    const tideai::AIManager* manager = tideai::AIManager::GetInstance();
    return manager ? dynamic_cast<Pathfinder*>(manager->GetPathfinder()) : nullptr;
}

// ---- points

std::vector<PathPoint>& NavPath::Level(int level)
{
    const int index = level < 0 || level >= m_levelCount ? m_levelCount - 1 : level;
    return m_levels[static_cast<std::size_t>(index)];
}

const std::vector<PathPoint>& NavPath::Level(int level) const
{
    const int index = level < 0 || level >= m_levelCount ? m_levelCount - 1 : level;
    return m_levels[static_cast<std::size_t>(index)];
}

void NavPath::AddPointLocked(const PathPoint& point, int level, bool keep)
{
    std::vector<PathPoint>& points = Level(level);
    if (&points == &m_levels[0])
        ++m_version;
    if (!keep && !points.empty() && Distance2D(points.back().position, point.position) < kMinPointSpacing) {
        if (point.IsAnchor())
            points.back() = point;
        return;
    }
    points.push_back(point);
}

void NavPath::AddPoint(const qlr::Vector3& point, int level, std::int32_t kind, const NodeRef& link)
{
    m_dataLock.Lock();
    AddPointLocked(PathPoint(point, kind, link), level);
    m_dataLock.Unlock();
}

void NavPath::AddPoints(const PathPoint* points, int count, int level)
{
    m_dataLock.Lock();
    for (int i = 0; i < count; ++i)
        AddPointLocked(points[i], level);
    m_dataLock.Unlock();
}

int NavPath::GetPointCount() const
{
    return static_cast<int>(m_levels[0].size());
}

qlr::Vector3 NavPath::GetPoint(int index) const
{
    const std::vector<PathPoint>& points = m_levels[0];
    return index >= 0 && index < static_cast<int>(points.size()) ? points[static_cast<std::size_t>(index)].position
                                                                   : kZero;
}

void NavPath::CopyPoints(int level, std::vector<PathPoint>& out) const
{
    out.clear();
    m_dataLock.Lock();
    if (!IsBusy())
        out = Level(level);
    m_dataLock.Unlock();
}

void NavPath::CopyRequestPoints(std::vector<qlr::Vector3>& out) const
{
    out.clear();
    m_dataLock.Lock();
    if (!IsBusy())
        out = m_requestPoints;
    m_dataLock.Unlock();
}

// ---- the follower

const AITuningRecord* NavPath::ProfileOf(const Object* object)
{
    return object ? object->GetNavigationProfile() : nullptr;
}

float NavPath::ArrivalRadius(const Object* follower) const
{
    const AITuningRecord* profile = ProfileOf(follower);
    return profile ? profile->arrivalScale : AITuningRecord().arrivalScale;
}

qlr::Vector3 NavPath::NavPointOf(const Object* follower) const
{
    qlr::Vector3 point = kZero;
    if (follower)
        follower->GetNavPoint(point);
    return point;
}

int NavPath::MovementClass(const Object* object) const
{
    const AITuningRecord* profile = ProfileOf(object);
    if (profile)
        return profile->movementKind;
    return m_request.Has(MoveRequest::kSearchKind2) ? AITuningRecord::kGround : 0;
}

bool NavPath::CanWalk(const qlr::Vector3& from, const qlr::Vector3& to) const
{
    return !m_graph || m_graph->IsStraightPathClear(from, to, false, m_object);
}

bool NavPath::IsSegmentClear(const qlr::Vector3& from, const qlr::Vector3& to) const
{
    return Pathfinder::IsSegmentClear(from, to, m_object, nullptr, 0.0f);
}

bool NavPath::IsOrdinaryNode(const PathPoint& point) const
{
    return m_graph && point.link.graph == m_graph && point.link.nodeId >= 0 &&
           point.link.nodeId < m_graph->GetFirstExtraNode();
}

bool NavPath::IsOnOtherGraph(const PathPoint& point) const
{
    return point.link.graph != m_graph || point.link.nodeId < 0 ||
           (m_graph && point.link.nodeId >= m_graph->GetFirstExtraNode());
}

// ---- queries

float NavPath::LengthLocked(int fromIndex, int toIndex) const
{
    const std::vector<PathPoint>& points = m_levels[0];
    const int last = static_cast<int>(points.size()) - 1;
    fromIndex = std::max(fromIndex, 0);
    toIndex = std::min(toIndex, last);
    float length = 0.0f;
    for (int i = fromIndex; i < toIndex; ++i)
        length += Distance2D(points[static_cast<std::size_t>(i)].position,
                             points[static_cast<std::size_t>(i) + 1].position);
    return length;
}

float NavPath::Length(int fromIndex, int toIndex) const
{
    m_dataLock.Lock();
    const float length = IsBusy() ? 0.0f : LengthLocked(fromIndex, toIndex);
    m_dataLock.Unlock();
    return length;
}

qlr::Vector3 NavPath::PointAtDistanceLocked(const qlr::Vector3& from, int index, float distance, int& indexOut) const
{
    const std::vector<PathPoint>& points = m_levels[0];
    const int count = static_cast<int>(points.size());
    if (count == 0) {
        indexOut = -1;
        return kZero;
    }
    int i = std::max(index, 0);
    qlr::Vector3 current = from;
    float left = distance;
    while (i + 1 < count) {
        const PathPoint& next = points[static_cast<std::size_t>(i) + 1];
        const float length = Distance2D(current, next.position);
        if (length >= left) {
            indexOut = i;
            return length > 0.0f ? current + (next.position - current) * (left / length) : next.position;
        }
        left -= length;
        current = next.position;
        if (next.IsAnchor() || i + 2 == count) {
            indexOut = i;
            return next.position;
        }
        ++i;
    }
    indexOut = count - 1;
    return points[static_cast<std::size_t>(count) - 1].position;
}

qlr::Vector3 NavPath::PointAtDistance(const qlr::Vector3& from, int index, float distance, int& indexOut) const
{
    m_dataLock.Lock();
    qlr::Vector3 point = kZero;
    indexOut = -1;
    if (!IsBusy())
        point = PointAtDistanceLocked(from, index, distance, indexOut);
    m_dataLock.Unlock();
    return point;
}

float NavPath::RemainingLength(const PathCursor& cursor) const
{
    const qlr::Vector3 follower = NavPointOf(cursor.follower ? cursor.follower : m_object.load());
    m_dataLock.Lock();
    float length = 0.0f;
    const std::vector<PathPoint>& points = m_levels[0];
    const int count = static_cast<int>(points.size());
    if (!IsBusy() && count > 0) {
        const int last = count - 1;
        const int index = cursor.index;
        if (index < 0) {
            length = Distance2D(follower, points[0].position) + LengthLocked(0, last);
        } else if (index >= last - 1) {
            length = Distance2D(follower, points[static_cast<std::size_t>(last)].position);
        } else {
            const qlr::Vector3& a = points[static_cast<std::size_t>(index)].position;
            const qlr::Vector3& b = points[static_cast<std::size_t>(index) + 1].position;
            const qlr::Vector3 closest = navpathgeo::ClosestOnSegment2D(follower, a, b);
            length = Distance2D(follower, closest) + Distance2D(closest, b) + LengthLocked(index + 1, last);
        }
    }
    m_dataLock.Unlock();
    return length;
}

qlr::Vector3 NavPath::ClosestPointAhead(const qlr::Vector3& target, float& distance, int fromIndex,
                                        float maxLength) const
{
    m_dataLock.Lock();
    const std::vector<PathPoint>& points = m_levels[0];
    qlr::Vector3 best = kZero;
    if (IsBusy() || !m_object || points.empty()) {
        m_dataLock.Unlock();
        return best;
    }
    if (points.size() == 1) {
        best = points[0].position;
        m_dataLock.Unlock();
        return best;
    }
    const qlr::Vector3 goal = Flat(target);
    qlr::Vector3 current = Flat(NavPointOf(m_object));
    best = current;
    float bestSq = (current - goal).LengthSquared();
    float covered = 0.0f;
    for (std::size_t i = static_cast<std::size_t>(std::max(fromIndex + 1, 0)); i < points.size(); ++i) {
        if (covered > maxLength - 4.0f)
            break;
        qlr::Vector3 next = Flat(points[i].position);
        const float length = (next - current).Length();
        if (covered + length > maxLength && length > 0.0f)
            next = current + (next - current) * ((maxLength - covered) / length);
        const qlr::Vector3 nearest = navpathgeo::ClosestOnSegment2D(goal, current, next);
        if (const float sq = (nearest - goal).LengthSquared(); sq < bestSq) {
            bestSq = sq;
            best = nearest;
        }
        covered += (next - current).Length();
        current = next;
    }
    distance = std::sqrt(bestSq);
    m_dataLock.Unlock();
    return best;
}

bool NavPath::IsBlockedBy(const ObstacleShape& shape) const
{
    if (IsBusy() || !StraighteningDone())
        return false;
    // The points are copied so that the shape's test (which may take other
    // paths' locks) runs without this path's lock.
    static const int aheadKey = NavPathScratch::NewKey();
    NavPathScratch::Lease ahead(aheadKey);
    m_dataLock.Lock();
    const std::vector<PathPoint>& points = m_levels[0];
    const std::size_t first = static_cast<std::size_t>(std::max(m_followerIndex + 1, 1));
    for (std::size_t i = first - 1; i < points.size(); ++i)
        ahead->push_back(points[i]);
    m_dataLock.Unlock();
    for (std::size_t i = 1; i < ahead->size(); ++i) {
        qlr::Vector3 first_hit = kZero, second_hit = kZero;
        if (!shape.IsSegmentFree((*ahead)[i - 1].position, (*ahead)[i].position, first_hit, second_hit, m_object))
            return true;
    }
    return false;
}

// ---- searches

void NavPath::CancelSearchLocked()
{
    if (m_searchId >= 0) {
        if (Pathfinder* pathfinder = GetPathfinder())
            pathfinder->CancelSearch(m_searchId);
    }
    m_searchId = -1;
}

void NavPath::SetRouteShapeBlocking(bool blocking)
{
    if (m_routeShape)
        m_routeShape->SetBlocking(blocking);
}

RouteObstacleShape* NavPath::GetRouteShape() const
{
    m_dataLock.Lock();
    RouteObstacleShape* shape = m_routeShape.get();
    m_dataLock.Unlock();
    return shape;
}

void NavPath::Release()
{
    m_dataLock.Lock();
    CancelSearchLocked();
    m_stopped = 1;
    m_dataLock.Unlock();
}

void NavPath::Start(const qlr::Vector3& from, const qlr::Vector3& to, const std::vector<qlr::Vector3>* waypoints,
                    Object* object)
{
    m_busy.store(1);
    m_buildLock.Lock();
    m_dataLock.Lock();
    m_straightening.store(0);
    m_dataLock.Unlock();
    SetRouteShapeBlocking(false);
    m_dataLock.Lock();
    m_repairing.store(0);
    CancelSearchLocked();
    m_pendingLevel = -1;
    m_repairFrom = m_repairTo = -1;
    m_object = object;
    m_stopped = 0;
    m_usedStraightLine = 0;
    m_restartCursor = 0;
    m_cost = 0.0f;
    for (std::vector<PathPoint>& level : m_levels)
        level.clear();
    ++m_version;
    m_legPoints.clear();
    m_legPoints.push_back(from);
    if (waypoints)
        m_legPoints.insert(m_legPoints.end(), waypoints->begin(), waypoints->end());
    m_legPoints.push_back(to);
    m_requestPoints = m_legPoints;
    m_legIndex = 0;
    m_currentLevel = m_request.Has(MoveRequest::kSearchKind2) ? m_levelCount - 1 : 0;
    m_dataLock.Unlock();
    PlanLegs();
    m_buildLock.Unlock();
}

void NavPath::AddStraightLeg(const qlr::Vector3& a, const qlr::Vector3& b, const NodeRef& aNode, const NodeRef& bNode,
                             int level, std::int32_t endKind)
{
    if (level > 0) {
        m_dataLock.Lock();
        AddPointLocked(PathPoint(a, PathPoint::kOrdinary, aNode), level);
        AddPointLocked(PathPoint(b, endKind, bNode), level);
        m_dataLock.Unlock();
        return;
    }
    static const int legKey = NavPathScratch::NewKey();
    NavPathScratch::Lease leg(legKey);
    std::vector<qlr::Vector3> points = {a, b};
    Pathfinder::FixPath(points, m_object);
    const MoveRequest plain;
    leg->reserve(points.size());
    for (const qlr::Vector3& p : points) {
        const int node = m_graph ? m_graph->FindNode(p, -1.0f, -1.0f, m_object, false, false, plain) : -1;
        leg->push_back(PathPoint(p, PathPoint::kOrdinary, node >= 0 ? NodeRef(m_graph, node) : NodeRef()));
    }
    m_dataLock.Lock();
    for (const PathPoint& p : *leg)
        AddPointLocked(p, 0);
    m_usedStraightLine = 1;
    m_dataLock.Unlock();
}

void NavPath::PlanLegs()
{
    for (;;) {
        m_dataLock.Lock();
        if (m_stopped || m_legIndex + 1 >= static_cast<int>(m_legPoints.size())) {
            const bool stopped = m_stopped != 0;
            m_dataLock.Unlock();
            if (!stopped)
                FinishLevel();
            return;
        }
        m_request.SetFlag(MoveRequest::kWeightHeuristic, false);
        const int level = m_currentLevel;
        NavGraph* graph = level > 0 ? (m_graph ? m_graph->GetSubGraph(level) : nullptr) : m_graph;
        if (level > 0 && !graph) {
            // No coarse graph: the fine level is built straight away.
            m_currentLevel = level - 1;
            m_dataLock.Unlock();
            continue;
        }
        const qlr::Vector3 a = m_legPoints[static_cast<std::size_t>(m_legIndex)];
        const qlr::Vector3 b = m_legPoints[static_cast<std::size_t>(m_legIndex) + 1];
        MoveRequest request = m_request;
        request.SetFlag(MoveRequest::kNodeOption, false);
        int startHint = -1, endHint = -1;
        std::int32_t endKind = PathPoint::kAnchor;
        if (level == 0 && m_levelCount > 1) {
            const std::vector<PathPoint>& coarse = m_levels[1];
            const std::size_t end = static_cast<std::size_t>(m_legIndex) + 1;
            if (end < coarse.size()) {
                endKind = coarse[end].kind;
                if (coarse[end].link.graph == graph)
                    endHint = coarse[end].link.nodeId;
                if (coarse[end - 1].link.graph == graph)
                    startHint = coarse[end - 1].link.nodeId;
            }
        }
        m_legEndKind = endKind;
        Object* object = m_object;
        m_dataLock.Unlock();

        int searchId = Pathfinder::kNoSearch;
        int startFound = -1, endFound = -1;
        const float apart = Distance2D(a, b);
        if (level > 0 &&
            (a == b || (apart <= kDirectCoarseLeg &&
                        std::fabs(graph->GetHeight(a.x, a.y) - graph->GetHeight(b.x, b.y)) < apart * 0.5f))) {
            searchId = Pathfinder::kDirect;
        } else if (Pathfinder* pathfinder = GetPathfinder()) {
            searchId = pathfinder->StartSearch(a, b, graph, this, object, request, startHint, endHint, &startFound,
                                               &endFound);
        }
        const NodeRef aNode = startFound >= 0 ? NodeRef(graph, startFound) : NodeRef();
        const NodeRef bNode = endFound >= 0 ? NodeRef(graph, endFound) : NodeRef();

        if (searchId >= 0) {
            m_dataLock.Lock();
            m_searchId = searchId;
            m_pendingLevel = level;
            m_dataLock.Unlock();
            return;
        }
        if (searchId == Pathfinder::kNoSearch) {
            if (InsideArea(graph, a) && InsideArea(graph, b)) {
                // Both ends lie on the graph and still no search could run:
                // the path cannot be built.
                m_dataLock.Lock();
                m_stopped = 1;
                m_dataLock.Unlock();
                m_busy.store(0);
                return;
            }
            AddStraightLeg(a, b, aNode, bNode, level, endKind);
        } else if (level == 0 && (!InsideArea(m_graph, a) || !InsideArea(m_graph, b))) {
            AddStraightLeg(a, b, aNode, bNode, level, endKind);
        } else {
            m_dataLock.Lock();
            AddPointLocked(PathPoint(a, PathPoint::kOrdinary, aNode), level);
            AddPointLocked(PathPoint(b, endKind, bNode), level);
            m_dataLock.Unlock();
        }
        m_dataLock.Lock();
        m_pendingLevel = -1;
        m_searchId = -1;
        m_checkTime = Now();
        ++m_legIndex;
        m_dataLock.Unlock();
    }
}

void NavPath::FinishLevel()
{
    m_dataLock.Lock();
    if (m_currentLevel > 0) {
        const std::vector<PathPoint>& points = Level(m_currentLevel);
        m_legPoints.clear();
        for (const PathPoint& p : points)
            m_legPoints.push_back(p.position);
        if (m_legPoints.size() < 2) {
            // The coarse route folded into one point: the fine level goes
            // from the start to the end as requested.
            m_legPoints = {m_requestPoints.front(), m_requestPoints.back()};
        }
        m_legIndex = 0;
        --m_currentLevel;
        m_dataLock.Unlock();
        PlanLegs();
        return;
    }
    m_dataLock.Unlock();
    FinishBuild();
}

void NavPath::NodePoints(const std::vector<NodeRef>& nodes, std::vector<PathPoint>& out) const
{
    out.clear();
    for (auto it = nodes.rbegin(); it != nodes.rend(); ++it) {
        qlr::Vector3 position = kZero;
        NavGraph* owner = it->graph ? it->graph : m_graph;
        if (owner)
            owner->GetNodePosition(position, it->nodeId);
        out.push_back(PathPoint(position, PathPoint::kOrdinary, NodeRef(owner, it->nodeId)));
    }
}

void NavPath::SpaceRoutePoints(std::vector<PathPoint>& route) const
{
    if (route.size() < 3)
        return;
    std::size_t kept = 0;
    for (std::size_t i = 1; i + 1 < route.size(); ++i) {
        const qlr::Vector3& last = route[kept].position;
        if (Distance2D(last, route[i].position) >= kMinPointSpacing || !CanWalk(last, route[i + 1].position))
            route[++kept] = route[i];
    }
    route[++kept] = route.back();
    route.resize(kept + 1);
}

void NavPath::FillFromSearchLocked(const std::vector<PathPoint>& route, const qlr::Vector3& from,
                                   const qlr::Vector3& to, float cost)
{
    m_legPoints = {from, to};
    m_requestPoints = m_legPoints;
    m_currentLevel = 0;
    AddPointLocked(PathPoint(from, PathPoint::kOrdinary), 0);
    for (std::size_t i = 0; i < route.size(); ++i)
        AddPointLocked(route[i], 0, i > 0);
    AddPointLocked(PathPoint(to, PathPoint::kAnchor, route.back().link), 0);
    if (cost > 0.0f)
        m_cost += cost;
    m_busy.store(0);
}

void NavPath::OnSearchResult(const std::vector<NodeRef>& nodes, const qlr::Vector3& from, const qlr::Vector3& to,
                             float cost, bool finished)
{
    // The nodes' positions are read before the lock is taken: the graph
    // may take locks of its own.
    static const int routeKey = NavPathScratch::NewKey();
    NavPathScratch::Lease route(routeKey);
    NodePoints(nodes, *route);
    SpaceRoutePoints(*route);
    m_buildLock.Lock();
    m_dataLock.Lock();
    if (m_pendingLevel < 0) {
        // A path made from a slot search that no build asked for (the
        // pathfinder hands such a result over as a new path): the result
        // becomes its final level. Otherwise the result is stale.
        const bool fresh = m_legPoints.empty() && m_levels[0].empty() && !nodes.empty();
        if (fresh)
            FillFromSearchLocked(*route, from, to, cost);
        m_dataLock.Unlock();
        m_buildLock.Unlock();
        return;
    }
    const bool repair = m_repairFrom >= 0 && m_repairTo >= 0;
    if (nodes.empty()) {
        m_pendingLevel = -1;
        m_searchId = -1;
        const bool more = !repair && finished && !m_stopped && m_legIndex + 2 < static_cast<int>(m_legPoints.size());
        // A repair that found no way leaves the path as it was, its route
        // shape blocking again, and lets the follower ask anew.
        const bool reblock = repair && m_object && !m_stopped;
        if (repair)
            m_repairFrom = m_repairTo = -1;
        if (more)
            ++m_legIndex;
        // A search that found no way and leaves the path without a point
        // ends the build with no path at all: stopped, so that its follower
        // is told it failed instead of having arrived.
        if (!repair && !more && m_levels[0].empty())
            m_stopped = 1;
        m_dataLock.Unlock();
        if (reblock)
            SetRouteShapeBlocking(true);
        if (more)
            PlanLegs();
        else
            m_busy.store(0);
        if (repair)
            m_repairing.store(0);
        m_buildLock.Unlock();
        return;
    }
    if (repair && m_pendingLevel == 0) {
        m_dataLock.Unlock();
        ApplyRepair(*route);
        m_buildLock.Unlock();
        return;
    }
    const int level = m_pendingLevel;
    const qlr::Vector3 a = m_legPoints[static_cast<std::size_t>(m_legIndex)];
    const qlr::Vector3 b = m_legPoints[static_cast<std::size_t>(m_legIndex) + 1];
    AddPointLocked(PathPoint(a, PathPoint::kOrdinary), level);
    for (std::size_t i = 0; i < route->size(); ++i)
        AddPointLocked((*route)[i], level, i > 0);
    AddPointLocked(PathPoint(b, m_legEndKind, route->back().link), level);
    if (cost > 0.0f)
        m_cost += cost;
    m_pendingLevel = -1;
    m_searchId = -1;
    ++m_legIndex;
    m_dataLock.Unlock();
    PlanLegs();
    m_buildLock.Unlock();
}

void NavPath::FinishBuild()
{
    m_dataLock.Lock();
    const bool shape = m_levels[0].size() > 2;
    const bool straighten = shape && !m_usedStraightLine;
    m_dataLock.Unlock();
    if (straighten)
        Straighten(false, true);
    if (shape)
        Thin();
    m_busy.store(0);
}

// ---- straightening and thinning

void NavPath::SplitLongSegments(std::vector<PathPoint>& points) const
{
    static const int splitKey = NavPathScratch::NewKey();
    NavPathScratch::Lease split(splitKey);
    for (std::size_t i = 0; i < points.size(); ++i) {
        if (i > 0 && IsOrdinaryNode(points[i - 1]) && IsOrdinaryNode(points[i])) {
            const qlr::Vector3 a = points[i - 1].position;
            const qlr::Vector3 b = points[i].position;
            const float length = Distance2D(a, b);
            if (length > kMaxLegLength) {
                const int pieces = static_cast<int>(std::floor(length / kMaxLegLength)) + 1;
                for (int k = 1; k < pieces; ++k)
                    split->push_back(PathPoint(a + (b - a) * (static_cast<float>(k) / pieces), PathPoint::kOrdinary));
            }
        }
        split->push_back(points[i]);
    }
    points.swap(*split);
}

void NavPath::Straighten(bool repaired, bool fullBuild)
{
    m_straightening.store(1);
    static const int sourceKey = NavPathScratch::NewKey();
    NavPathScratch::Lease source(sourceKey);
    m_dataLock.Lock();
    *source = m_levels[0];
    m_dataLock.Unlock();

    const bool capped = MovementClass(m_object) == AITuningRecord::kGround;
    if (capped)
        SplitLongSegments(*source);
    m_work.clear();
    const std::size_t count = source->size();
    if (count > 0) {
        m_work.push_back((*source)[0]);
        std::size_t anchor = 0;
        for (std::size_t i = 1; i + 1 < count; ++i) {
            const PathPoint& point = (*source)[i];
            const qlr::Vector3& from = (*source)[anchor].position;
            const qlr::Vector3& to = (*source)[i + 1].position;
            // A ground unit's legs stay short: a join may not make one
            // longer than the split pieces.
            const bool skip = !point.IsAnchor() && !IsOnOtherGraph(point) &&
                              (!capped || Distance2D(from, to) < kMaxLegLength) && CanWalk(from, to) &&
                              (!repaired || IsSegmentClear(from, to));
            if (!skip) {
                m_work.push_back(point);
                anchor = i;
            }
        }
        if (count > 1)
            m_work.push_back((*source)[count - 1]);
    }

    m_dataLock.Lock();
    m_levels[0].swap(m_work);
    ++m_version;
    m_checkTime = Now() - (fullBuild ? kFullBuildAge : 0.0f);
    const bool keepShape = m_object && !m_stopped;
    if (!fullBuild)
        m_busy.store(0);
    m_straightening.store(0);
    qlr::AAB box(kZero, kZero);
    if (!m_levels[0].empty()) {
        box = qlr::AAB(m_levels[0][0].position, m_levels[0][0].position);
        for (const PathPoint& p : m_levels[0]) {
            box.min = qlr::Vector3(std::min(box.min.x, p.position.x), std::min(box.min.y, p.position.y),
                                   std::min(box.min.z, p.position.z));
            box.max = qlr::Vector3(std::max(box.max.x, p.position.x), std::max(box.max.y, p.position.y),
                                   std::max(box.max.z, p.position.z));
        }
    }
    const bool created = keepShape && !m_routeShape;
    if (created)
        m_routeShape = std::make_unique<RouteObstacleShape>(this);
    if (m_routeShape && keepShape) {
        m_routeShape->SetBox(box);
        m_routeShape->SetLastPassedPoint(-1);
        m_routeShape->SetOwner(m_object);
    }
    m_dataLock.Unlock();
    if (keepShape && !created)
        SetRouteShapeBlocking(true);
}

void NavPath::Thin()
{
    m_dataLock.Lock();
    std::vector<PathPoint>& points = m_levels[0];
    const bool capped = MovementClass(m_object) == AITuningRecord::kGround;
    if (points.size() > 2) {
        std::size_t kept = 0;
        std::size_t write = 1;
        for (std::size_t i = 1; i + 1 < points.size(); ++i) {
            const PathPoint point = points[i];
            const qlr::Vector3& last = points[kept].position;
            const qlr::Vector3& next = points[i + 1].position;
            const qlr::Vector3 in = (point.position - last).Normalized();
            const qlr::Vector3 out = (next - point.position).Normalized();
            const bool drop = !point.IsAnchor() && qlr::Vector3::Dot(in, out) > kThinCosine &&
                              navpathgeo::DistanceToSegment(point.position, last, next) < kThinDistance &&
                              (!capped || Distance2D(last, next) < kMaxLegLength);
            if (!drop) {
                points[write] = point;
                kept = write++;
            }
        }
        points[write++] = points.back();
        points.resize(write);
        ++m_version;
    }
    m_dataLock.Unlock();
}

// ---- repairs

void NavPath::SetRepairEnds(const qlr::Vector3& start, const qlr::Vector3& end)
{
    m_dataLock.Lock();
    m_legStart = start;
    m_legEnd = end;
    m_dataLock.Unlock();
}

void NavPath::RequestRepair(int from, int to, int level)
{
    if (Pathfinder* pathfinder = GetPathfinder())
        pathfinder->QueueRepair(this, from, to, level);
    m_repairing.store(1);
}

void NavPath::SpliceLocked(int from, int to, int level, const PathPoint* stretch, int count)
{
    std::vector<PathPoint>& points = m_levels[0];
    static const int restKey = NavPathScratch::NewKey();
    NavPathScratch::Lease rest(restKey);
    const std::size_t first = static_cast<std::size_t>(std::max(from, 0));
    const std::size_t end = std::min(static_cast<std::size_t>(to) + 1, points.size());
    rest->assign(points.begin() + static_cast<std::ptrdiff_t>(end), points.end());
    points.erase(points.begin() + static_cast<std::ptrdiff_t>(std::min(first, points.size())), points.end());
    for (int i = 0; i < count; ++i)
        AddPointLocked(stretch[i], level);
    for (const PathPoint& p : *rest)
        AddPointLocked(p, 0);
    ++m_version;
}

void NavPath::StartRepair(int from, int to, int level)
{
    m_buildLock.Lock();
    m_dataLock.Lock();
    if (!m_object) {
        m_dataLock.Unlock();
        m_buildLock.Unlock();
        return;
    }
    if (to >= static_cast<int>(m_levels[0].size())) {
        m_repairing.store(0);
        m_dataLock.Unlock();
        m_buildLock.Unlock();
        return;
    }
    m_busy.store(1);
    CancelSearchLocked();
    m_pendingLevel = level;
    m_request.SetFlag(MoveRequest::kWeightHeuristic, true);
    MoveRequest request = m_request;
    const qlr::Vector3 start = m_legStart, end = m_legEnd;
    const bool farFromEnd =
        m_levels[0].empty() || Distance2D(end, m_levels[0].back().position) > kRepairEndSlack;
    request.SetFlag(Pathfinder::kExactGoal, farFromEnd);
    request.threatWeight = -1.0f;
    Object* object = m_object;
    m_dataLock.Unlock();

    Pathfinder* pathfinder = GetPathfinder();
    const int searchId = pathfinder ? pathfinder->StartSearch(start, end, m_graph, this, object, request, -1, -1,
                                                              nullptr, nullptr)
                                    : Pathfinder::kNoSearch;
    m_dataLock.Lock();
    m_searchId = searchId;
    m_repairFrom = from;
    m_repairTo = to;
    if (searchId == Pathfinder::kNoSearch) {
        EndRepairLocked();
        m_dataLock.Unlock();
        m_buildLock.Unlock();
        return;
    }
    m_dataLock.Unlock();
    SetRouteShapeBlocking(false);
    if (searchId == Pathfinder::kDirect) {
        const PathPoint stretch[2] = {PathPoint(start, PathPoint::kOrdinary), PathPoint(end, PathPoint::kOrdinary)};
        m_dataLock.Lock();
        SpliceLocked(from, to, level, stretch, 2);
        m_restartCursor = 1;
        m_pendingLevel = -1;
        m_searchId = -1;
        m_repairFrom = m_repairTo = -1;
        m_dataLock.Unlock();
        SetRouteShapeBlocking(true);
        m_repairing.store(0);
        m_busy.store(0);
    }
    m_buildLock.Unlock();
}

void NavPath::ApplyRepair(const std::vector<PathPoint>& route)
{
    static const int stretchKey = NavPathScratch::NewKey();
    NavPathScratch::Lease stretch(stretchKey);
    m_dataLock.Lock();
    m_checkTime = Now();
    // The new stretch: from the follower through the nodes (the search's
    // end node left out) to the point it rejoins.
    stretch->push_back(PathPoint(m_legStart, PathPoint::kOrdinary));
    stretch->insert(stretch->end(), route.begin(), route.end() - 1);
    stretch->push_back(PathPoint(m_legEnd, PathPoint::kOrdinary));
    float length = 0.0f;
    for (std::size_t i = 1; i < stretch->size(); ++i)
        length += Distance2D((*stretch)[i - 1].position, (*stretch)[i].position);
    const float old = LengthLocked(m_repairFrom, m_repairTo);
    const bool keep = length < old + kRepairSlack;
    const int from = m_repairFrom, to = m_repairTo;
    m_dataLock.Unlock();

    if (keep) {
        SetRouteShapeBlocking(false);
        m_dataLock.Lock();
        SpliceLocked(from, to, 0, stretch->data(), static_cast<int>(stretch->size()));
        m_restartCursor = 1;
        m_dataLock.Unlock();
        Straighten(true, false);
    } else if (m_object && !m_stopped) {
        // The old stretch stays, and so does its route shape's blocking.
        SetRouteShapeBlocking(true);
    }
    m_dataLock.Lock();
    EndRepairLocked();
    m_dataLock.Unlock();
}

void NavPath::EndRepairLocked()
{
    m_pendingLevel = -1;
    m_searchId = -1;
    m_repairFrom = m_repairTo = -1;
    m_busy.store(0);
    m_repairing.store(0);
}
