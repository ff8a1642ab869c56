#include "AILib/CoverSearch.h"

#include <cfloat>
#include <cmath>
#include <vector>

#include "AILib/BoxCover.h"
#include "AILib/CoverWorld.h"
#include "AILib/PointCover.h"
#include "AILib/WPInst.h"
#include "AILib/WaypointCover.h"
#include "resources/qlr_vobject.h"
#include "world/qlr_entity.h"

namespace {

// Waypoint flag bits a waypoint cover needs: gives cover, and bit 3.
constexpr std::uint32_t kWaypointCoverFlags = WPInst::kCover | 0x8u;

float DiagonalSq(const qlr::AAB& box) { return (box.max - box.min).LengthSquared(); }

// The up axis of a box cover: which of the entity's local axes (z, x, y in
// that order) lies closest to the vertical; ties keep the earlier.
int UpAxisOf(const qlr::Matrix43& matrix)
{
    const float dots[3] = {std::fabs(matrix.m[2].z), std::fabs(matrix.m[0].z), std::fabs(matrix.m[1].z)};
    int axis = 0;
    for (int i = 1; i < 3; ++i)
        if (dots[i] > dots[axis])
            axis = i;
    return axis;
}

} // namespace

CoverSearch::CoverSearch(std::unique_ptr<CoverWorld> world)
    : m_world(std::move(world)), m_smallestAgent(-FLT_MAX, -FLT_MAX, -FLT_MAX, FLT_MAX, FLT_MAX, FLT_MAX),
      m_cache(*m_world)
{
}

// The collector goes first, then the cache with its covers.
CoverSearch::~CoverSearch() { m_collector.reset(); }

void CoverSearch::RegisterAgentSize(int objectType, const qlr::AAB& box)
{
    m_agentSizes[objectType] = box;
    if (DiagonalSq(box) < DiagonalSq(m_smallestAgent))
        m_smallestAgent = box;
}

Cover::AgentSizes CoverSearch::GetAgentSizes() const
{
    return Cover::AgentSizes(m_agentSizes.begin(), m_agentSizes.end());
}

Cover* CoverSearch::FindCover(const qlr::Vector3& threat, bool, const qlr::Vector3& point, const Object& agent,
                              float radius, const Cover* previous, int* outSlot)
{
    m_cache.Expire();
    if (Cover* found = m_cache.FindBest(point, agent, threat, radius, previous, outSlot))
        return found;
    GatherEntityCovers(point, radius);
    GatherIndexCovers(point, radius);
    return m_cache.FindBest(point, agent, threat, radius, previous, outSlot);
}

void CoverSearch::GatherEntityCovers(const qlr::Vector3& point, float radius)
{
    if (!m_collector)
        return;
    const qlr::Vector3 e = m_smallestAgent.max - m_smallestAgent.min;
    const float size = 1.5f * e.Length();
    m_collector->SetUp(point, size * size, e.z, kPointLimit);
    const qlr::Vector3 half(radius, radius, kGatherHeight);
    if (!m_world->QueryCoverEntities(qlr::AAB(point - half, point + half), *m_collector))
        return;
    const Cover::AgentSizes sizes = GetAgentSizes();
    for (const CoverCollector::Entry& entry : m_collector->GetPointList()) {
        if (!m_cache.IsNewEntity(entry.second))
            continue;
        auto cover = std::make_unique<PointCover>(*m_world, entry.second->IGetTranslation());
        if (cover->Prepare(sizes))
            m_cache.Add(entry.second, std::move(cover));
    }
    std::vector<CoverCollector::Entry> players;
    m_world->QueryPlayerEntitiesInSphere(point, radius, players);
    for (const CoverCollector::Entry& entry : players)
        if (entry.second)
            m_collector->AddBox(entry);
    for (const CoverCollector::Entry& entry : m_collector->GetBoxList()) {
        if (!m_cache.IsNewEntity(entry.second))
            continue;
        auto cover = std::make_unique<BoxCover>(*m_world, UpAxisOf(entry.second->IGetMatrix()), *entry.second);
        if (cover->Prepare(sizes))
            m_cache.Add(entry.second, std::move(cover));
        else
            m_cache.MarkNoCover(entry.second);
    }
}

void CoverSearch::GatherIndexCovers(const qlr::Vector3& point, float radius)
{
    std::vector<WPInst*> waypoints;
    const qlr::Vector3 half(radius, radius, kGatherHeight);
    if (!m_world->CollectCoverWaypoints(qlr::AAB(point - half, point + half), waypoints))
        return;
    const Cover::AgentSizes sizes = GetAgentSizes();
    for (const WPInst* waypoint : waypoints) {
        // A waypoint that has its cover keeps it: a second would only
        // double its slots.
        if (!waypoint || (waypoint->GetFlags() & kWaypointCoverFlags) != kWaypointCoverFlags ||
            m_cache.HasWaypointCover(*waypoint))
            continue;
        auto cover = std::make_unique<WaypointCover>(*m_world, *waypoint);
        if (cover->Prepare(sizes))
            m_cache.Add(nullptr, std::move(cover));
    }
}
