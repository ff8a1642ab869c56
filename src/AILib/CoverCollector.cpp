#include "AILib/CoverCollector.h"

#include <algorithm>

#include "AILib/CoverWorld.h"
#include "world/qlr_entity.h"

void CoverCollector::SetUp(const qlr::Vector3& centre, float minSizeSq, float minHeight, int limit)
{
    m_centre = centre;
    m_filter.SetThresholds(minSizeSq, minHeight);
    m_limit = limit;
    m_count = 0;
    m_kind = NavObstacleFilter::kOtherKind;
    m_boxList.clear();
    m_pointList.clear();
}

int CoverCollector::ClassKind(const qlr::Entity* entity) const
{
    return NavObstacleFilter::ClassKind(entity->GetClass());
}

bool CoverCollector::FilterEntity(const qlr::Entity* entity)
{
    m_kind = NavObstacleFilter::kOtherKind;
    if (!entity)
        return false;
    NavObstacleFilter::Candidate candidate;
    candidate.visual = entity->GetVObject() != nullptr;
    candidate.physics = entity->GetPhysics() != nullptr;
    candidate.flags = entity->GetFlags();
    candidate.classKind = ClassKind(entity);
    candidate.box = entity->GetBBox();
    float ground = 0.0f;
    const qlr::Vector3 centre = candidate.box.GetCenter();
    const bool answered = candidate.classKind == NavObstacleFilter::kSolidKind &&
                          m_world.GetCoverGroundHeight(centre.x, centre.y, ground);
    const bool accepted = m_filter.Accept(candidate, answered ? &ground : nullptr);
    m_kind = m_filter.GetLastKind();
    return accepted;
}

bool CoverCollector::OnEntity(qlr::Entity* entity) { return Collect(entity, m_kind); }

bool CoverCollector::Collect(qlr::Entity* entity, int kind)
{
    if (!entity || !entity->GetVObject())
        return false;
    const Entry entry(DistanceSqToBox(m_centre, entity->GetBBox()), entity);
    if (kind == kPointKind) {
        if (++m_count > m_limit)
            return true;
        Insert(m_pointList, entry);
    } else {
        Insert(m_boxList, entry);
    }
    return true;
}

float CoverCollector::DistanceSqToBox(const qlr::Vector3& point, const qlr::AAB& box)
{
    float sq = 0.0f;
    for (int i = 0; i < 3; ++i) {
        const float d = point[i] < box.min[i] ? box.min[i] - point[i] : point[i] > box.max[i] ? point[i] - box.max[i] : 0.0f;
        sq += d * d;
    }
    return sq;
}

void CoverCollector::Insert(std::vector<Entry>& list, const Entry& entry)
{
    const auto at = std::upper_bound(list.begin(), list.end(), entry.first,
                                     [](float key, const Entry& e) { return key < e.first; });
    list.insert(at, entry);
}
