#include "AILib/CoverCache.h"

#include <algorithm>
#include <cmath>

#include "AILib/CoverWorld.h"
#include "AILib/Object.h"
#include "AILib/WaypointCover.h"
#include "world/qlr_entity.h"

namespace {

// Whether the cover goes at an expiry at the time (a locked one is stamped).
bool Expires(Cover& cover, float now)
{
    if (cover.IsAnySlotLocked()) {
        cover.SetLastUsed(now);
        return false;
    }
    return !cover.IsEnabled() || now - cover.GetLastUsed() > CoverCache::kExpiry;
}

qlr::Vector3 Flat(const qlr::Vector3& v) { return qlr::Vector3(v.x, v.y, 0.0f); }

} // namespace

void CoverCache::Expire()
{
    const float now = m_world.GetCoverTime();
    for (auto it = m_entityCovers.begin(); it != m_entityCovers.end();)
        it = Expires(*it->second, now) ? m_entityCovers.erase(it) : std::next(it);
    std::erase_if(m_indexCovers, [now](const std::unique_ptr<Cover>& cover) { return Expires(*cover, now); });
}

void CoverCache::Add(const qlr::Entity* entity, std::unique_ptr<Cover> cover)
{
    if (!cover)
        return;
    cover->SetLastUsed(m_world.GetCoverTime());
    if (entity)
        m_entityCovers[entity->GetSerial()] = std::move(cover);
    else
        m_indexCovers.push_back(std::move(cover));
}

void CoverCache::MarkNoCover(const qlr::Entity* entity)
{
    if (entity)
        m_noCover.insert(entity->GetSerial());
}

bool CoverCache::IsNewEntity(const qlr::Entity* entity) const
{
    if (!entity)
        return false;
    return !m_noCover.count(entity->GetSerial()) && !m_entityCovers.count(entity->GetSerial());
}

Cover* CoverCache::GetEntityCover(const qlr::Entity* entity) const
{
    const auto it = entity ? m_entityCovers.find(entity->GetSerial()) : m_entityCovers.end();
    return it == m_entityCovers.end() ? nullptr : it->second.get();
}

int CoverCache::RemoveEntity(const qlr::Entity* entity)
{
    const auto it = entity ? m_entityCovers.find(entity->GetSerial()) : m_entityCovers.end();
    if (it == m_entityCovers.end())
        return -1;
    if (it->second->IsAnySlotLocked()) {
        it->second->Disable();
        return 1;
    }
    m_entityCovers.erase(it);
    return 0;
}

bool CoverCache::HasWaypointCover(const WPInst& waypoint) const
{
    return std::any_of(m_indexCovers.begin(), m_indexCovers.end(), [&waypoint](const std::unique_ptr<Cover>& cover) {
        const auto* at = dynamic_cast<const WaypointCover*>(cover.get());
        return at && &at->GetWaypoint() == &waypoint;
    });
}

Cover* CoverCache::FindBest(const qlr::Vector3& point, const Object& agent, const qlr::Vector3& threat,
                            float radius, const Cover* previous, int* outSlot)
{
    const float limitSq = radius * radius;
    const float now = m_world.GetCoverTime();
    std::vector<Cover::Candidate> candidates;
    const auto evaluate = [&](Cover& cover) {
        Cover::Candidate candidate;
        if (cover.Evaluate(point, limitSq, agent, threat, now, previous, candidate))
            candidates.push_back(candidate);
    };
    for (const std::unique_ptr<Cover>& cover : m_indexCovers)
        evaluate(*cover);
    for (const auto& [serial, cover] : m_entityCovers)
        evaluate(*cover);
    if (candidates.empty())
        return nullptr;
    std::stable_sort(candidates.begin(), candidates.end(),
                     [](const Cover::Candidate& a, const Cover::Candidate& b) { return a.score < b.score; });
    qlr::Vector3 reference = point;
    if (agent.GetEntity())
        agent.GetPositionLocked(reference);
    const qlr::Vector3 u = Flat(threat - reference).Normalized();
    const Cover::Candidate* chosen = &candidates.front();
    for (const Cover::Candidate& candidate : candidates)
        if (qlr::Vector3::Dot(Flat(candidate.position - threat).Normalized(), u) < kBeyondThreat) {
            chosen = &candidate;
            break;
        }
    if (outSlot)
        *outSlot = chosen->slot;
    return chosen->cover;
}
