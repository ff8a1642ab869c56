// A waypoint that gives cover: two slots, each serving one object type
// whose template agent finds a navigation node at the waypoint. A slot is
// taken only while the waypoint gives cover from the threat; an agent in
// it stands at the waypoint.
#pragma once

#include "AILib/Cover.h"
#include "AILib/PointSlot.h"

class WPInst;

class WaypointCover : public Cover {
public:
    static constexpr int kSlots = 2;

    // The waypoint outlives the cover: the cache holds index covers only
    // while the world's waypoints last.
    WaypointCover(CoverWorld& world, const WPInst& waypoint);

    int GetSlotCount() const override { return kSlots; }
    bool IsFull() const override { return GetLockedSlots() > 1; }
    int FindSlot(const Object& agent, const qlr::Vector3& threat, qlr::Vector3& out, int hint) override;
    void GetSlotPosition(qlr::Vector3& out, int slot, const qlr::Vector3& threat) const override;
    void GetPosition(qlr::Vector3& out, const qlr::Vector3& reference) const override;
    bool Prepare(const AgentSizes& sizes) override;
    std::uint32_t GetLocker(int slot) const override { return m_slots[slot].locker; }
    void SetLocker(int slot, std::uint32_t locker) override { m_slots[slot].locker = locker; }

    int GetSlotType(int slot) const { return IsValidSlot(slot) ? m_slots[slot].objectType : -1; }
    const WPInst& GetWaypoint() const { return m_waypoint; }

private:
    const WPInst& m_waypoint;
    PointSlot m_slots[kSlots];
};
