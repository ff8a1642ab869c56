#include "AILib/FormationAssignment.h"

#include <algorithm>
#include <cmath>

#include "AILib/Formation.h"
#include "AILib/FormationMember.h"

FormationAssignment::~FormationAssignment() = default;

void FormationAssignment::Init(const Formation& formation)
{
    m_slots.clear();
    float reach = 0.0f;
    for (const FormationSlotDef& def : formation.GetSlots()) {
        m_slots.push_back(std::make_unique<FormationSlot>(def.index, def.offset));
        FormationSlot& slot = *m_slots.back();
        slot.SetFlags(FormationSlot::kSetUp);
        if (def.index == formation.GetLeaderSlot()) {
            slot.SetFlags(FormationSlot::kLeader);
            m_leader = static_cast<int>(m_slots.size()) - 1;
        }
        reach = std::max(reach, def.offset.Length());
    }
    m_bounds = qlr::AAB(-reach, -reach, 0.0f, reach, reach, 0.0f);
    const float coherence = formation.GetCoherence() * 32.0f;
    m_coherenceSquared = coherence * coherence;
}

bool FormationAssignment::Assign(const std::vector<FormationMember*>& units)
{
    FormationSlot* leader = GetLeaderSlot();
    size_t next = 0;
    for (const auto& slot : m_slots) {
        if (next == units.size())
            break;
        if (slot->IsTaken())
            continue;
        slot->Take(units[next++], slot.get() == leader ? nullptr : leader);
    }
    return next == units.size();
}

size_t FormationAssignment::GetFreeSlotCount() const
{
    return static_cast<size_t>(std::count_if(m_slots.begin(), m_slots.end(),
                                             [](const std::unique_ptr<FormationSlot>& slot) { return !slot->IsTaken(); }));
}

FormationSlot* FormationAssignment::GetLeaderSlot() const
{
    return m_leader >= 0 && static_cast<size_t>(m_leader) < m_slots.size() ? m_slots[m_leader].get() : nullptr;
}

void FormationAssignment::GetLeaderPosition(qlr::Vector3& out) const
{
    const FormationSlot* leader = GetLeaderSlot();
    if (leader && leader->GetUnit())
        leader->GetUnit()->GetPositionLocked(out);
    else
        out = qlr::Vector3(0.0f, 0.0f, 0.0f);
}

void FormationAssignment::GetLeaderDirection(qlr::Vector3& out) const
{
    const FormationSlot* leader = GetLeaderSlot();
    if (leader && leader->GetUnit())
        leader->GetUnit()->GetDirectionLocked(out);
    else
        out = qlr::Vector3(1.0f, 0.0f, 0.0f);
}
