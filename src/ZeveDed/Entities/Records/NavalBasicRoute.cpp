// The ship record's route: its entries, the pending legs they become, the
// searches between the legs on the navigation worker, the path the follower
// sails and the path line on the map.
#include <cstddef>
#include <utility>
#include <vector>

#include "AILib/Pathfinding/MoveRequest.h"
#include "AILib/Pathfinding/PathRequestManager.h"
#include "ZeveDed/Entities/Interactive/Units/Unit.h"
#include "ZeveDed/Entities/Records/NavalBasic.h"
#include "ZeveDed/Entities/Records/NavalRouteServices.h"
#include "ZeveDed/Entities/Records/NavalSearchAgent.h"
#include "core/qlr_logseam.h"

namespace game {

namespace {

bool SamePoint(const qlr::Vector3& a, const qlr::Vector3& b)
{
    return a.x == b.x && a.y == b.y && a.z == b.z;
}

qlr::Vector3 MapToAction(const qlr::Vector3& map)
{
    const NavalRouteServices* services = NavalRouteServices::Get();
    return services ? services->MapToAction(map) : map;
}

qlr::Vector3 ActionToMap(const qlr::Vector3& action)
{
    const NavalRouteServices* services = NavalRouteServices::Get();
    return services ? services->ActionToMap(action) : action;
}

float HeightLimit()
{
    const NavalRouteServices* services = NavalRouteServices::Get();
    return services ? services->GetNavalHeightLimit() : NavalSearchAgent::DefaultHeightLimit;
}

// The move request of every leg search: the defaults without bit 0x10.
MoveRequest LegRequest()
{
    MoveRequest request;
    request.SetFlag(MoveRequest::kSearchKind2, false);
    return request;
}

} // namespace

void NavalBasic::AddPathPoint(const qlr::Vector3& point)
{
    if (m_path.empty() || !SamePoint(m_path.back(), point))
        m_path.push_back(point);
}

void NavalBasic::AddPendingLeg(const qlr::Vector3& point)
{
    if (m_pendingLegs.empty() || !SamePoint(m_pendingLegs.back(), point))
        m_pendingLegs.push_back(point);
}

void NavalBasic::InsertPathPointFront(const qlr::Vector3& point)
{
    if (m_path.empty() || !SamePoint(m_path.front(), point))
        m_path.insert(m_path.begin(), point);
}

void NavalBasic::AddWaypoint(const qlr::Vector3& point, std::int32_t kind, bool search)
{
    // A kind outside the table could never be handled by ProcessRoute.
    if (kind < RouteSearch || kind > MaxRouteKind)
        return;
    const qlr::Vector3 start = m_route.empty() ? GetCenter() : m_route.back().position;
    PathRequestManager* manager = PathRequestManager::Get();
    if (search && manager && !SamePoint(start, point)) {
        const NavUnit* agent = GetNavigationAgent();
        if (!agent)
            agent = &NavalSearchAgent::GetTemplateAgent(HeightLimit());
        const std::vector<qlr::Vector3> refined = manager->RefineSegment(MapToAction(start), MapToAction(point), agent);
        // A refinement of one point holds no point past the start: the
        // order's point would be lost, so it goes in as it was given.
        if (refined.size() >= 2) {
            for (std::size_t i = 1; i < refined.size(); ++i)
                m_route.push_back({ActionToMap(refined[i]), kind});
            return;
        }
    }
    m_route.push_back({point, kind});
}

void NavalBasic::CancelPathSearch()
{
    if (m_pathRequest == NoPathRequest)
        return;
    if (PathRequestManager* manager = PathRequestManager::Get())
        manager->Cancel(m_pathRequest);
    m_pathRequest = NoPathRequest;
}

bool NavalBasic::ProcessRoute()
{
    if (m_route.empty())
        return false;
    // A ship whose entity took its record in the world (rather than being
    // spawned from it) has no map object yet: the strategic step moves
    // nothing without one, so the order would never be sailed. It gets one
    // where its entity is.
    if (m_entity && !GetMapObject() && EnsureMapObject())
        FollowEntity();
    m_path.clear();
    m_pathState = PathIdle;
    m_pendingLegs.clear();
    CancelPathSearch();

    // The map point of the last entry handled (the last pending leg's).
    qlr::Vector3 lastPoint = m_route.front().position;
    while (!m_route.empty()) {
        RouteEntry& entry = m_route.front();
        AddPendingLeg(MapToAction(entry.position));
        lastPoint = entry.position;
        bool next = true;
        switch (entry.kind) {
        case RouteSearch:
            m_pathState = PathSearch;
            break;
        case RouteStraight:
            m_pathState = PathStraight;
            break;
        case RouteSearchThenStraight:
            m_pathState = PathSearch;
            entry.kind = RouteStraight;
            next = false;
            break;
        case RouteStraightThenSearch:
            m_pathState = PathStraight;
            entry.kind = RouteSearch;
            next = false;
            break;
        default:
            // RouteSearchKept; no other kind enters a route (AddWaypoint and
            // the save block refuse them).
            m_pathState = PathSearch;
            entry.kind = RouteSearch;
            next = false;
            break;
        }
        if (!next)
            break;
        m_route.erase(m_route.begin());
    }
    if (m_pendingLegs.empty())
        return true;

    const qlr::Vector3 here = MapToAction(GetCenter());
    if (m_pathState == PathSearch) {
        const PathRequestManager* manager = PathRequestManager::Get();
        if (!manager || !manager->IsInsideGraph(here))
            m_pathState = PathStraight;
        // The ship ends where it was sent.
        if (m_route.empty())
            m_route.push_back({lastPoint, RouteSearch});
    }
    const NavalRouteServices* services = NavalRouteServices::Get();
    const float now = services ? services->GetWorldTime() : 0.0f;
    m_timeStamps[0] = m_timeStamps[1] = now;

    if (m_pathState == PathSearch) {
        InsertPathPointFront(here);
        m_pathState = PathIdle;
        if (PathFollower* follower = EnsurePathFollower())
            follower->Reset();
        UpdatePathSearch();
        return true;
    }
    m_path.clear();
    for (const qlr::Vector3& point : m_pendingLegs)
        AddPathPoint(point);
    m_pendingLegs.clear();
    StartFollowing();
    return true;
}

void NavalBasic::UpdatePathSearch()
{
    if (m_pendingLegs.empty())
        return;
    PathRequestManager* manager = PathRequestManager::Get();
    if (m_pathRequest != NoPathRequest) {
        if (manager && !manager->IsDone(m_pathRequest))
            return;
        std::vector<qlr::Vector3> found;
        if (manager) {
            found = manager->GetPathPoints(m_pathRequest);
            manager->Release(m_pathRequest);
        }
        m_pathRequest = NoPathRequest;
        // A search that ended without a path is no way between the legs:
        // sailing on would cross the gap in a straight line.
        if (found.empty()) {
            NoPathFound();
            return;
        }
        for (const qlr::Vector3& point : found)
            AddPathPoint(point);
        qlr::LogSeamF(0, "Naval route: %s leg searched, %zu points, the path %zu", IsCarrier() ? "carrier" : "barque",
                      found.size(), m_path.size());
    }
    if (m_pendingLegs.size() <= 1) {
        m_pathState = PathSearch;
        m_pendingLegs.clear();
        StartFollowing();
        return;
    }
    const qlr::Vector3 a = m_pendingLegs[0];
    const qlr::Vector3 b = m_pendingLegs[1];
    m_pendingLegs.erase(m_pendingLegs.begin());
    NavUnit* agent = GetNavigationAgent();
    if (!agent)
        agent = &NavalSearchAgent::GetSharedAgent(HeightLimit());
    // Without a request manager there is no graph to search: the leg is
    // sailed straight.
    const int answer = manager ? manager->RequestPath(a, b, agent, LegRequest()) : PathRequestManager::kStraightLineFree;
    if (answer == PathRequestManager::kStraightLineFree) {
        AddPathPoint(b);
    } else if (answer == PathRequestManager::kNoPath) {
        NoPathFound();
    } else {
        m_pathRequest = answer;
    }
}

void NavalBasic::NoPathFound()
{
    if (NavalRouteServices* services = NavalRouteServices::Get())
        services->RaiseGameEvent("aipathnotfound");
    m_path.clear();
    m_pendingLegs.clear();
}

bool NavalBasic::WaitsAtRouteFront() const
{
    return m_route.size() >= 2 && m_route.front().kind == RouteSearch && !m_path.empty() &&
           SamePoint(m_path.back(), MapToAction(m_route.front().position));
}

bool NavalBasic::ContinueRouteFromFront()
{
    if (m_pathState == PathIdle || m_route.size() < 2 || m_route.front().kind != RouteSearch)
        return false;
    // A route that goes on no further than here (within a hundredth of a
    // map unit) has nothing to search.
    const qlr::Vector3 here = GetCenter();
    bool further = false;
    for (std::size_t i = 1; i < m_route.size(); ++i)
        further = further || (m_route[i].position - here).LengthSquared() > 1.0e-4f;
    if (!further)
        return false;
    m_path.clear();
    m_route.front().position = here;
    ProcessRoute();
    return true;
}

bool NavalBasic::StartFollowing()
{
    if (PathLine* line = GetPathLine())
        line->points.clear();
    if (m_path.size() + m_route.size() < 2)
        return false;
    PathFollower* follower = EnsurePathFollower();
    if (!follower)
        return false;
    const qlr::Vector3 centre = GetCenter();
    follower->Reserve(m_path.size() + m_route.size() + 1);
    follower->SetStart(centre);
    for (const qlr::Vector3& point : m_path) {
        const qlr::Vector3 map = ActionToMap(point);
        if (!SamePoint(map, centre))
            follower->AddPoint(map);
    }
    // A route whose front waits for the search of what follows it is
    // sailed to its front only: the rest is searched from there.
    const std::size_t followed = WaitsAtRouteFront() ? 1 : m_route.size();
    for (std::size_t i = 1; i < followed; ++i)
        follower->AddPoint(m_route[i].position);
    BuildRoutePath();
    PathLine* line = GetPathLine();
    if (line && line->points.size() > 1) {
        RefreshPathLine();
        follower->Start();
        return true;
    }
    if (line)
        line->points.clear();
    follower->Reset();
    m_path.clear();
    return false;
}

void NavalBasic::BuildRoutePath()
{
    PathLine& line = MakePathLine();
    line.points.clear();
    // The path's points cut at their corners as a vehicle's map line is
    // (a ship has no obstacle points to keep); the route entries are the
    // player's own and stay as they are.
    std::vector<qlr::Vector3> points;
    points.reserve(m_path.size());
    for (const qlr::Vector3& point : m_path) {
        const qlr::Vector3 map = ActionToMap(point);
        points.emplace_back(map.x, map.y, 0.0f);
    }
    Unit::SimplifyMapPath(points, PathLineScale, {});
    line.points = std::move(points);
    for (const RouteEntry& entry : m_route)
        line.points.emplace_back(entry.position.x, entry.position.y, 0.0f);
    RefreshPathLine();
}

} // namespace game
