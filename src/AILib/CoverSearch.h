// Where near a point an agent can take cover from a threat: the search
// behind the AI scripts' "FindClosestCover". It keeps a cache of covers
// built on demand from the world around the searched point (trees give
// point covers; buildings, static models and the players' entities give
// box covers; the object index's waypoints that give cover, waypoint
// covers), each prepared for the registered agent sizes. A search first
// asks the covers it has; only when none serves does it gather the world
// around the point and ask again.
#pragma once

#include <map>
#include <memory>

#include "AILib/CoverCache.h"
#include "AILib/CoverCollector.h"
#include "math/qlr_vector.h"

class CoverWorld;
class Object;

class CoverSearch {
public:
    // How far above and below the point the world is gathered.
    static constexpr float kGatherHeight = 512.0f;
    // The most trees one gathering takes.
    static constexpr int kPointLimit = 4;

    explicit CoverSearch(std::unique_ptr<CoverWorld> world);
    ~CoverSearch();
    CoverSearch(const CoverSearch&) = delete;
    CoverSearch& operator=(const CoverSearch&) = delete;

    // The footprint of an object type (a box around the agent's origin);
    // the smallest registered (by squared diagonal) sets how large and
    // tall a box cover's entity must be.
    void RegisterAgentSize(int objectType, const qlr::AAB& box);
    // Without a collector, no entity covers are gathered.
    void SetCollector(std::unique_ptr<CoverCollector> collector) { m_collector = std::move(collector); }

    // The cover (and in outSlot, when given, its slot) for the agent near
    // the point against the threat's position; never the previous cover;
    // null when none serves. The flag is not read.
    Cover* FindCover(const qlr::Vector3& threat, bool flag, const qlr::Vector3& point, const Object& agent,
                     float radius, const Cover* previous, int* outSlot);
    // The entity goes: its cover goes too, or is disabled while a slot is
    // locked. -1 when it had none.
    int RemoveEntity(const qlr::Entity* entity) { return m_cache.RemoveEntity(entity); }

    const qlr::AAB& GetSmallestAgent() const { return m_smallestAgent; }
    Cover::AgentSizes GetAgentSizes() const;
    CoverCache& GetCache() { return m_cache; }
    CoverWorld& GetWorld() const { return *m_world; }
    CoverCollector* GetCollector() const { return m_collector.get(); }

private:
    void GatherEntityCovers(const qlr::Vector3& point, float radius);
    void GatherIndexCovers(const qlr::Vector3& point, float radius);

    std::unique_ptr<CoverWorld> m_world;
    std::map<int, qlr::AAB> m_agentSizes;
    qlr::AAB m_smallestAgent;
    CoverCache m_cache;
    std::unique_ptr<CoverCollector> m_collector;
};
