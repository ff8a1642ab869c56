// A ship record as the naval unit the carrier orders drive on the strategic
// map: its centre there is its entity's origin as the session converts it
// (z dropped), its island the island whose world the session has loaded
// while its entity is there (else the record's island), its side the
// record's. It keeps its own course, destination island, dock position
// and order state, and the list of the waypoints the orders give it with
// their kinds. The waypoints are the record's route: each one given is
// added to the route (refined on the navigation graph when routed),
// starting them logs one line:
//   Carrier waypoints started: N (kinds K1 K2 ...) to island NAME
// (NAME "none" without a destination), processes the route and logs what
// came of it:
//   Carrier route processed: path P points, route R entries, STATE
// (STATE "searching" while legs wait for a search, "sailing" once the
// follower sails, else "idle") and, with a path line on the map, what
// that line draws:
//   Carrier path line: D of the path's P points, then R route entries
// (D the path's points left once its corners are cut), and following the
// path hands it to the record's path follower. It reads the entity through the record on
// every call, so it never holds an entity that has gone.
#pragma once

#include <vector>

#include "ZeveDed/Entities/Interactive/Units/NavalUnit.h"
#include "ZeveDed/Entities/StandIns/StrategyObject.h"

namespace game {

class NavalBasic;

class NavalRecordUnit : public NavalUnit {
public:
    struct Waypoint {
        qlr::Vector3 position;
        int kind = 0;
        bool routed = false;
    };

    explicit NavalRecordUnit(NavalBasic& record) : m_record(record) {}
    NavalRecordUnit(const NavalRecordUnit&) = delete;
    NavalRecordUnit& operator=(const NavalRecordUnit&) = delete;

    // The list and the record's route are emptied.
    void ClearWaypoints() override;
    void AddWaypoint(const qlr::Vector3& position, int kind, bool routed) override;
    // The record's route processed: its legs searched or sailed straight.
    void StartWaypoints() override;
    // The record's path handed to its follower: false (and not sailing)
    // below two points of path and route.
    bool FollowPath() override;

    qlr::Vector2 GetMapCentre() const override;
    int GetIslandNumber() const override;
    StrategyObject& GetStrategyObject() override { return m_course; }
    UnitOwner* GetOwnerPlayer() const override;
    void SetDestinationIsland(int island) override;
    void SetDockPosition(const qlr::Vector3& position) override { m_dockPosition = position; }
    // A course with points shows its order; an empty one none.
    void OnPathChanged() override { m_orderState = !m_course.IsEmpty(); }
    bool HasOrderState() const override { return m_orderState; }
    void ReleaseOrderState() override { m_orderState = false; }

    NavalBasic& GetRecord() const { return m_record; }
    const std::vector<Waypoint>& GetWaypoints() const { return m_waypoints; }
    // Whether the last start processed a route, and the last following
    // set the follower off.
    bool IsStarted() const { return m_started; }
    bool IsFollowingPath() const { return m_following; }
    int GetDestinationIsland() const { return m_destination; }
    const qlr::Vector3& GetDockPosition() const { return m_dockPosition; }

private:
    NavalBasic& m_record;
    StrategyObject m_course;
    std::vector<Waypoint> m_waypoints;
    bool m_started = false;
    bool m_following = false;
    bool m_orderState = false;
    int m_destination = -1;
    qlr::Vector3 m_dockPosition{0.0f, 0.0f, 0.0f};
};

} // namespace game
