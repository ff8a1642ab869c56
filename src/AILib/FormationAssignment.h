// A group's units placed in the slots of one formation: the slots in the
// formation's order, the leader's slot among them, the box around the
// formation and the squared distance within which the members keep
// together.
#pragma once

#include <memory>
#include <vector>

#include "AILib/FormationSlot.h"
#include "math/qlr_vector.h"

class Formation;
class FormationMember;

class FormationAssignment {
public:
    FormationAssignment() = default;
    virtual ~FormationAssignment();
    FormationAssignment(const FormationAssignment&) = delete;
    FormationAssignment& operator=(const FormationAssignment&) = delete;

    // A slot per slot of the formation (the formation's leader slot marked
    // as the leader); the box reaches as far as the farthest offset on the
    // ground; the coherence becomes (coherence x 32) squared.
    virtual void Init(const Formation& formation);
    virtual bool CanTake(size_t units) const { return GetFreeSlotCount() >= units; }
    // The units in order into the free slots; false when they do not all
    // fit (those that fit stay placed).
    virtual bool Assign(const std::vector<FormationMember*>& units);
    virtual size_t GetSlotCount() const { return m_slots.size(); }
    virtual size_t GetFreeSlotCount() const;
    virtual void GetBounds(qlr::AAB& out) const { out = m_bounds; }
    // The leader's unit's position, (0, 0, 0) without one.
    virtual void GetLeaderPosition(qlr::Vector3& out) const;
    // The leader's unit's forward axis, (1, 0, 0) without one.
    virtual void GetLeaderDirection(qlr::Vector3& out) const;

    const std::vector<std::unique_ptr<FormationSlot>>& GetSlots() const { return m_slots; }
    int GetLeaderIndex() const { return m_leader; }
    FormationSlot* GetLeaderSlot() const;
    float GetCoherenceDistanceSquared() const { return m_coherenceSquared; }

private:
    std::vector<std::unique_ptr<FormationSlot>> m_slots;
    qlr::AAB m_bounds{0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f};
    int m_leader = 0;
    float m_coherenceSquared = 64.0f;
};
