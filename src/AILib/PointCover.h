// A free-standing cover point (a tree's place): two slots, each serving
// one object type, both 128 units behind the point as seen from the
// threat. A type is served when its template agent finds a navigation node
// 128 units from the point in each of six directions 60 degrees apart.
// A locked slot reports the same place as a free one.
#pragma once

#include "AILib/Cover.h"
#include "AILib/PointSlot.h"

class PointCover : public Cover {
public:
    static constexpr int kSlots = 2;
    static constexpr float kBehind = 128.0f;
    static constexpr float kProbeDistance = 128.0f;

    PointCover(CoverWorld& world, const qlr::Vector3& position);

    int GetSlotCount() const override { return kSlots; }
    bool IsFull() const override { return GetLockedSlots() > 1; }
    int FindSlot(const Object& agent, const qlr::Vector3& threat, qlr::Vector3& out, int hint) override;
    void GetSlotPosition(qlr::Vector3& out, int slot, const qlr::Vector3& threat) const override;
    void GetPosition(qlr::Vector3& out, const qlr::Vector3& reference) const override;
    bool Prepare(const AgentSizes& sizes) override;
    std::uint32_t GetLocker(int slot) const override { return m_slots[slot].locker; }
    void SetLocker(int slot, std::uint32_t locker) override { m_slots[slot].locker = locker; }

    // The object type a slot serves (-1: none).
    int GetSlotType(int slot) const { return IsValidSlot(slot) ? m_slots[slot].objectType : -1; }

private:
    qlr::Vector3 m_position;
    PointSlot m_slots[kSlots];
};
