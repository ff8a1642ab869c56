// A formation of the formations file: its slots around the leader, its
// identifier (formations may share one), the leader's slot (0) and how far
// a member may stray (coherence, in units of 32 world units).
#pragma once

#include <vector>

#include "AILib/FormationSlotDef.h"

class Formation {
public:
    static constexpr float kDefaultCoherence = 2.0f;

    Formation(int id, float coherence) : m_id(id), m_coherence(coherence) {}

    // A slot numbered after those before it.
    void AddSlot(const qlr::Vector3& offset)
    {
        m_slots.push_back({static_cast<int>(m_slots.size()), offset});
    }

    const std::vector<FormationSlotDef>& GetSlots() const { return m_slots; }
    int GetSlotCount() const { return static_cast<int>(m_slots.size()); }
    int GetId() const { return m_id; }
    int GetLeaderSlot() const { return m_leaderSlot; }
    float GetCoherence() const { return m_coherence; }

private:
    std::vector<FormationSlotDef> m_slots;
    int m_id;
    int m_leaderSlot = 0;
    float m_coherence = kDefaultCoherence;
};
