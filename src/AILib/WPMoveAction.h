// Moves the unit to a destination, passing its waypoints in order on the
// way. The move's ticket (drawn when a plan takes the action) rides on the
// motion request, and the action is done once the motion processor marked
// the ticket reached. A move whose destination is the origin is done at
// once. Two moves of the same class in a row merge into the second, which
// then passes the first's waypoints and destination first. When the last
// order of the plan completes, the unit hears that its movement order is
// complete through the game's deferred calls.
#pragma once

#include <vector>

#include "AILib/UnitAI/UnitAction.h"

class WPMoveAction : public UnitAction {
public:
    static constexpr int kKind = 1;
    // A waypoint nearer than this to the unit's navigation point counts as
    // passed (squared: 160 units).
    static constexpr float kPassedSquared = 25600.0f;
    // The unit is near its goal within 640 units (squared).
    static constexpr float kNearSquared = 409600.0f;

    WPMoveAction() : WPMoveAction(qlr::Vector3(0.0f, 0.0f, 0.0f)) {}
    explicit WPMoveAction(const qlr::Vector3& destination) : UnitAction(kKind), m_destination(destination) {}

    void OnAdded() override;
    bool IsDone() override;
    bool IsActive() override { return true; }
    void Update(float timeSlice) override;
    AIGoal* Merge(AIGoal* next) override;
    std::unique_ptr<UnitAction> Clone() const override;
    void Read(qlr::SerializeInputAdapter& in) override;
    void Write(qlr::SerializeOutputAdapter& out) const override;
    const char* GetTypeName() const override { return "WPMoveAction"; }
    bool GetWaypoints(std::vector<qlr::Vector3>& out) override;
    qlr::Vector3 GetDestination() override;
    bool IsNearGoal() override;
    bool AdvanceWaypoint() override;

    const qlr::Vector3& GetEndPoint() const { return m_destination; }
    const std::vector<qlr::Vector3>& GetPendingWaypoints() const { return m_waypoints; }
    void AddWaypoint(const qlr::Vector3& point) { m_waypoints.push_back(point); }
    int GetTicket() const { return m_ticket; }

private:
    std::vector<qlr::Vector3> m_waypoints;
    qlr::Vector3 m_destination;
    int m_ticket = -1;
};
