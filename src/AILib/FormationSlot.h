// A slot of a formation as a group fills it: the unit in it (held by a
// reference while the slot lives), its offset from the leader, the leader's
// slot, and the working values of the unit AI's movement.
#pragma once

#include <cstdint>

#include "math/qlr_vector.h"

class FormationMember;

class FormationSlot {
public:
    static constexpr std::uint8_t kLeader = 0x01;
    static constexpr std::uint8_t kTaken = 0x02;
    static constexpr std::uint8_t kSetUp = 0x04;

    FormationSlot(int index, const qlr::Vector3& offset) : m_index(index), m_offset(offset) {}
    ~FormationSlot();
    FormationSlot(const FormationSlot&) = delete;
    FormationSlot& operator=(const FormationSlot&) = delete;

    // Puts the unit in the slot (a reference taken), under the leader's slot
    // (null for the leader itself).
    void Take(FormationMember* unit, FormationSlot* leader);

    std::uint8_t GetFlags() const { return m_flags; }
    void SetFlags(std::uint8_t flags) { m_flags |= flags; }
    bool IsLeader() const { return (m_flags & kLeader) != 0; }
    bool IsTaken() const { return (m_flags & kTaken) != 0; }
    int GetIndex() const { return m_index; }
    FormationSlot* GetLeader() const { return m_leader; }
    FormationMember* GetUnit() const { return m_unit; }
    const qlr::Vector3& GetOffset() const { return m_offset; }

    // The unit AI's working values.
    qlr::Vector3 target{0.0f, 0.0f, 0.0f};
    qlr::Vector3 second{0.0f, 0.0f, 0.0f};
    float value = -1.0f;

private:
    std::uint8_t m_flags = 0;
    int m_index;
    FormationSlot* m_leader = nullptr;
    FormationMember* m_unit = nullptr;
    qlr::Vector3 m_offset;
};
