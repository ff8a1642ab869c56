// The AI object's component that serves one weapon mount of a ship: the
// mount's place in the ship's frame, the horizontal direction it faces,
// half of its horizontal arc and its vertical limits (radians), the
// weapons it serves (by the serial of their entities), the AI weapon record
// its weapon hands it, whether it is linked to the ship's fire control, and
// the target the AI chose for it: an index (-1: none), the target's item
// (the AI object the weapons hold as their target) and its aim point.
#pragma once

#include <vector>

#include "AILib/AIWeaponComponent.h"
#include "math/qlr_vector.h"

namespace qlr {
class Instance;
}

class AIMountComponent : public AIWeaponComponent {
public:
    AIMountComponent(int id, const qlr::Vector3& position, const qlr::Vector3& direction, float halfArc,
                     float verticalMin, float verticalMax);
    virtual ~AIMountComponent() = default;

    int GetId() const { return m_id; }
    const qlr::Vector3& GetPosition() const { return m_position; }
    const qlr::Vector3& GetDirection() const { return m_direction; }
    float GetHalfArc() const { return m_halfArc; }
    float GetVerticalMin() const { return m_verticalMin; }
    float GetVerticalMax() const { return m_verticalMax; }

    // The record of the weapon it serves (not owned).
    void SetWeapon(AIWeapon* weapon) override { m_weapon = weapon; }
    AIWeapon* GetWeapon() const { return m_weapon; }

    // The weapons served, each once.
    void AddServed(unsigned serial);
    const std::vector<unsigned>& GetServed() const { return m_served; }

    void LinkFireControl(bool on) { m_fireControlLinked = on; }
    bool IsLinkedToFireControl() const { return m_fireControlLinked; }

    // Back to no target.
    void Reset() { ClearTarget(); }
    void SetTarget(int index, qlr::Instance* item, const qlr::Vector3& aimPoint);
    void ClearTarget();
    int GetTargetIndex() const { return m_targetIndex; }
    qlr::Instance* GetTargetItem() const { return m_targetItem; }
    const qlr::Vector3& GetAimPoint() const { return m_aimPoint; }

    // Whether a direction in the ship's frame, seen from the mount, lies
    // within its horizontal arc (a vertical direction lies in every arc).
    bool Covers(const qlr::Vector3& localDirection) const;

private:
    int m_id;
    qlr::Vector3 m_position;
    qlr::Vector3 m_direction;
    float m_halfArc;
    float m_verticalMin;
    float m_verticalMax;
    AIWeapon* m_weapon = nullptr;
    std::vector<unsigned> m_served;
    bool m_fireControlLinked = false;
    int m_targetIndex = -1;
    qlr::Instance* m_targetItem = nullptr;
    qlr::Vector3 m_aimPoint = qlr::Vector3(0.0f, 0.0f, 0.0f);
};
