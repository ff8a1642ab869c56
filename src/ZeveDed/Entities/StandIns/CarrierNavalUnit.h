// Stand-in: the carrier as a naval unit of the running game until the naval
// vehicle sails for itself. It stands for a side's carrier record and the
// carrier entity that record holds: its centre on the strategic map is the
// entity's origin as the session converts it (z dropped), its island is the
// island whose world the session has loaded, its side is the record's. It
// keeps its own course, destination island, dock position and order state,
// and records the waypoints the orders give it with their kinds; starting
// them logs one line:
//   Carrier waypoints started: N (kinds K1 K2 ...) to island NAME
// (NAME "none" without a destination). It reads the entity through the
// record on every call, so it never holds an entity that has gone.
#pragma once

#include <vector>

#include "ZeveDed/Entities/Interactive/Units/NavalUnit.h"
#include "ZeveDed/Entities/StandIns/StrategyObject.h"

namespace game {

class EntityBasic;

class CarrierNavalUnit : public NavalUnit {
public:
    struct Waypoint {
        qlr::Vector3 position;
        int kind = 0;
        bool routed = false;
    };

    explicit CarrierNavalUnit(EntityBasic& record) : m_record(record) {}
    CarrierNavalUnit(const CarrierNavalUnit&) = delete;
    CarrierNavalUnit& operator=(const CarrierNavalUnit&) = delete;

    void ClearWaypoints() override
    {
        m_waypoints.clear();
        m_started = false;
    }
    void AddWaypoint(const qlr::Vector3& position, int kind, bool routed) override;
    void StartWaypoints() override;
    // Sails the course: false (and not sailing) below two points.
    bool FollowPath() override;

    // The carrier entity's origin on the map; without an entity or a
    // session, the record's centre.
    qlr::Vector2 GetMapCentre() const override;
    // The loaded island while the carrier entity is in its world; else the
    // record's island.
    int GetIslandNumber() const override;
    StrategyObject& GetStrategyObject() override { return m_course; }
    UnitOwner* GetOwnerPlayer() const override;
    void SetDestinationIsland(int island) override;
    void SetDockPosition(const qlr::Vector3& position) override { m_dockPosition = position; }
    // A course with points shows its order; an empty one none.
    void OnPathChanged() override { m_orderState = !m_course.IsEmpty(); }
    bool HasOrderState() const override { return m_orderState; }
    void ReleaseOrderState() override { m_orderState = false; }

    EntityBasic& GetRecord() const { return m_record; }
    const std::vector<Waypoint>& GetWaypoints() const { return m_waypoints; }
    bool IsStarted() const { return m_started; }
    bool IsFollowingPath() const { return m_following; }
    int GetDestinationIsland() const { return m_destination; }
    const qlr::Vector3& GetDockPosition() const { return m_dockPosition; }

private:
    EntityBasic& m_record;
    StrategyObject m_course;
    std::vector<Waypoint> m_waypoints;
    bool m_started = false;
    bool m_following = false;
    bool m_orderState = false;
    int m_destination = -1;
    qlr::Vector3 m_dockPosition{0.0f, 0.0f, 0.0f};
};

} // namespace game
