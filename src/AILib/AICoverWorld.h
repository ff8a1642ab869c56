// The cover world of an AI manager: its world time, script module,
// templates and ground height; the ground path registry of its
// path-finding worker (the first graph of level 0); its world's entity
// queries (static and dynamic entities); its players' entities
// (AIManager::QueryPlayerEntitiesInSphere); and the waypoints of its object
// index. The manager outlives it (it owns the cover search).
#pragma once

#include "AILib/CoverWorld.h"
#include "AILib/SphereQueryCells.h"

namespace tideai {
class AIManager;
}

class AICoverWorld : public CoverWorld {
public:
    explicit AICoverWorld(tideai::AIManager& manager) : m_manager(manager) {}

    float GetCoverTime() const override;
    qlr::ScriptModule* GetCoverModule() const override;
    const NavUnit* FindCoverTemplate(int objectType) const override;
    const NavGraph* GetCoverGraph() const override;
    bool GetCoverGroundHeight(float x, float y, float& z) const override;
    bool QueryCoverEntities(const qlr::AAB& box, qlr::EntityIterator& iterator) override;
    void QueryPlayerEntitiesInSphere(const qlr::Vector3& centre, float radius,
                                     std::vector<std::pair<float, qlr::Entity*>>& out) override;
    bool CollectCoverWaypoints(const qlr::AAB& box, std::vector<WPInst*>& out) override;

private:
    tideai::AIManager& m_manager;
    SphereQueryCells m_cells;
};
