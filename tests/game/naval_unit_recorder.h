// A test naval unit that records what the orders give it: its
// waypoints with their kinds and routed flags, the starts, its path
// changes, destination island and dock position; it follows a path of two
// or more points.
#pragma once

#include <vector>

#include "ZeveDed/Entities/Interactive/Units/NavalUnit.h"
#include "ZeveDed/Entities/StandIns/StrategyObject.h"

namespace game {

class NavalUnitRecorder : public NavalUnit {
public:
    struct Waypoint {
        qlr::Vector3 position;
        int kind = 0;
        bool routed = false;
    };
    void ClearWaypoints() override
    {
        m_waypoints.clear();
        ++m_clears;
    }
    void AddWaypoint(const qlr::Vector3& position, int kind, bool routed) override
    {
        m_waypoints.push_back({position, kind, routed});
    }
    void StartWaypoints() override { ++m_starts; }
    bool FollowPath() override
    {
        ++m_follows;
        return m_path.GetPointCount() >= 2;
    }
    qlr::Vector2 GetMapCentre() const override { return m_centre; }
    int GetIslandNumber() const override { return m_island; }
    StrategyObject& GetStrategyObject() override { return m_path; }
    UnitOwner* GetOwnerPlayer() const override { return m_player; }
    bool IsFlying() const override { return m_flying; }
    void SetDestinationIsland(int island) override { m_destination = island; }
    void SetDockPosition(const qlr::Vector3& position) override { m_dockPosition = position; }
    void OnPathChanged() override { ++m_pathChanges; }
    bool HasOrderState() const override { return m_orderState; }
    void ReleaseOrderState() override { m_orderState = false; }

    qlr::Vector2 m_centre{0.0f, 0.0f};
    int m_island = -1;
    UnitOwner* m_player = nullptr;
    bool m_flying = false;
    bool m_orderState = true;
    StrategyObject m_path;
    std::vector<Waypoint> m_waypoints;
    unsigned m_clears = 0, m_starts = 0, m_follows = 0, m_pathChanges = 0;
    int m_destination = -1;
    qlr::Vector3 m_dockPosition{0.0f, 0.0f, 0.0f};
};

} // namespace game
