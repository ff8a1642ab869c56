// The covers the cover search built, owned: those of entities (kept by the
// entity's serial), those of the object index's waypoints, and the
// entities found to give no cover (never tried again while the cache
// lasts). A cover nobody looked at for kExpiry ms goes at the next Expire
// unless one of its slots is locked (a locked cover counts as looked at).
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <vector>

#include "AILib/Cover.h"

namespace qlr {
class Entity;
}

class CoverWorld;
class Object;
class WPInst;

class CoverCache {
public:
    static constexpr float kExpiry = 20000.0f;
    // What the best-scored candidate's slot must not lie beyond: the dot
    // product of the direction from the threat to the slot with that from
    // the agent to the threat stays below this.
    static constexpr float kBeyondThreat = 0.1f;

    explicit CoverCache(const CoverWorld& world) : m_world(world) {}

    void Expire();
    // The cover's last used time becomes now; with an entity it is filed
    // under it (a cover there before goes), else with the index covers.
    void Add(const qlr::Entity* entity, std::unique_ptr<Cover> cover);
    void MarkNoCover(const qlr::Entity* entity);
    // Neither marked as giving no cover nor holding a cover.
    bool IsNewEntity(const qlr::Entity* entity) const;
    // -1 when the entity has no cover; 1 when its cover has a locked slot
    // (the cover is disabled and goes at an Expire once no slot is locked);
    // 0 when the cover went.
    int RemoveEntity(const qlr::Entity* entity);
    // Whether an index cover stands for the waypoint.
    bool HasWaypointCover(const WPInst& waypoint) const;
    // The best cover for the agent within the radius (x and y) of the point
    // against the threat, never the previous one: the candidates by score,
    // lowest first; the first whose slot does not lie beyond the threat
    // (kBeyondThreat) as seen from the agent's position (the point for an
    // agent without entity), else the best-scored one. Null without
    // candidates; outSlot (when given) takes the slot.
    Cover* FindBest(const qlr::Vector3& point, const Object& agent, const qlr::Vector3& threat, float radius,
                    const Cover* previous, int* outSlot);

    std::size_t GetEntityCoverCount() const { return m_entityCovers.size(); }
    std::size_t GetIndexCoverCount() const { return m_indexCovers.size(); }
    Cover* GetEntityCover(const qlr::Entity* entity) const;
    const std::vector<std::unique_ptr<Cover>>& GetIndexCovers() const { return m_indexCovers; }

private:
    const CoverWorld& m_world;
    std::set<std::uint32_t> m_noCover;
    std::map<std::uint32_t, std::unique_ptr<Cover>> m_entityCovers;
    std::vector<std::unique_ptr<Cover>> m_indexCovers;
};
