// The player's current object and the selections built on it: slots,
// records, the carrier, the next unit when one is lost, the unit cycle, the
// group's first member, the number keys' assemblies, boarding and leaving
// vehicles.
#include "ZeveDed/Strategy/VHPlayer.h"

#include <algorithm>
#include <limits>

#include "ZeveDed/Entities/Interactive/InteractiveEntity.h"
#include "ZeveDed/Entities/Interactive/Units/Characters/Character.h"
#include "ZeveDed/Entities/Interactive/Units/Naval/Carrier.h"
#include "ZeveDed/Entities/Interactive/Units/Unit.h"
#include "ZeveDed/Entities/Records/EntityBasic.h"
#include "ZeveDed/Strategy/PlayerSelectionSession.h"
#include "core/qlr_logseam.h"
#include "math/qlr_vector.h"
#include "world/qlr_entity.h"

namespace {

// Every answer of a game without the face: nothing shown, nothing done.
PlayerSelectionSession& SelectionSession()
{
    static PlayerSelectionSession none;
    PlayerSelectionSession* session = PlayerSelectionSession::Get();
    return session ? *session : none;
}

bool IsWreckEntity(const qlr::Entity* entity)
{
    const auto* interactive = dynamic_cast<const game::InteractiveEntity*>(entity);
    return interactive && (interactive->GetTraits() & game::InteractiveEntity::Wreck) != 0;
}

// The record's unit stands in its slot: it exists, lives and is neither
// destroyed nor kept back.
bool IsAvailable(const game::EntityBasic* record)
{
    return record && !record->IsDestroyed() && !(record->GetFlags() & game::EntityBasic::Kept);
}

int SlotOf(const qlr::Entity* entity)
{
    const auto* interactive = dynamic_cast<const game::InteractiveEntity*>(entity);
    const game::EntityBasic* record = interactive ? interactive->GetOwner() : nullptr;
    return record && record->GetSlot() != game::EntityBasic::NoSlot ? int(record->GetSlot()) : -1;
}

float DistanceSquared(const qlr::Entity* a, const qlr::Entity* b)
{
    const qlr::Vector3 d = a->GetOrigin() - b->GetOrigin();
    return d.x * d.x + d.y * d.y + d.z * d.z;
}

} // namespace

qlr::Entity* VHPlayer::SetCurrentObject(qlr::Entity* object, bool force, bool keepLiveFeed, bool clearGroup)
{
    if (object && object == m_current.Get())
        return object;
    m_hover = nullptr;
    if (object && !force && IsWreckEntity(object) && !dynamic_cast<game::Character*>(object))
        return nullptr;
    PlayerSelectionSession& session = SelectionSession();
    m_readout.RequestRefresh();
    const bool mapShown = session.IsSelectionMapShown();
    if (clearGroup)
        m_group.clear();
    m_previous = m_current;
    m_current = qlr::EntityRef();
    if (IsControlled())
        session.ResetLiveFeed();
    if (IsControlled())
        if (auto* left = dynamic_cast<game::Unit*>(m_previous.Get())) {
            left->OnControlReleased();
            left->LeaveControl();
        }

    if (!object) {
        if (session.IsSelectionNetworkClient())
            session.SendUnitSwitch(2, nullptr, GetScriptID());
        if (!mapShown)
            if (qlr::Entity* direct = session.GetDirectEntity())
                session.GiveDirectControl(direct);
        SetUnitsLit(false);
        m_readout.Reset();
        m_currentAssembly = nullptr;
        if (IsControlled())
            session.DetachDirectEntity();
        return nullptr;
    }

    m_current = qlr::EntityRef(object);
    auto* interactive = dynamic_cast<game::InteractiveEntity*>(object);
    if (!m_currentAssembly || !interactive || m_currentAssembly->GetEntity() != interactive)
        m_currentAssembly = interactive ? interactive->GetOwner() : nullptr;
    if (IsControlled())
        if (auto* taken = dynamic_cast<game::Unit*>(object)) {
            taken->EnterControl();
            taken->OnControlTaken();
        }
    if (session.IsSelectionNetworkClient())
        session.SendUnitSwitch(1, object, -1);
    const bool carrierUnit = interactive && interactive->IsCarrierUnit();
    if (carrierUnit && m_currentAssembly)
        SetUnitsLit((m_currentAssembly->GetFlags() & game::EntityBasic::InBay) != 0);
    // The action view follows the controlled player's selection only: a
    // peer's or the AI's selection leaves the local view where it is.
    if (session.IsSelectionActionShown() && IsControlled())
        session.GiveDirectControl(object);
    if (IsControlled()) {
        session.DetachDirectEntity();
        if (!keepLiveFeed)
            session.StartLiveFeedBurst();
        if (mapShown)
            session.ClearMapHighlights();
    }
    if (carrierUnit)
        session.RaiseCarrierUnitEvent(object, "select");
    const int slot = SlotOf(object);
    if (slot >= 0)
        session.MarkSlotButton(std::clamp(slot, 0, 9));
    if (IsControlled())
        qlr::LogSeamF(0, "Player \"%s\": current object %s (slot %d)", m_name.c_str(),
                      object->GetName() ? object->GetName() : "", slot);
    return object;
}

qlr::Entity* VHPlayer::SelectRecord(game::EntityBasic* record, bool force, bool clearGroup)
{
    if (!record)
        return nullptr;
    game::InteractiveEntity* unit = record->GetEntity();
    if (!force && (record->IsDestroyed() || IsWreckEntity(unit)))
        return nullptr;
    game::EntityBasic* old = m_currentAssembly;
    m_currentAssembly = record;
    qlr::Entity* chosen = SetCurrentObject(unit, force, false, clearGroup);
    if (m_currentAssembly && m_currentAssembly != old && unit && IsControlled())
        if (auto* taken = dynamic_cast<game::Unit*>(unit))
            taken->OnControlTaken();
    return chosen;
}

void VHPlayer::SelectSlot(int slot, bool force, bool clearGroup)
{
    if (slot < 0)
        return;
    SelectRecord(GetAssembly(unsigned(slot)), force, clearGroup);
}

qlr::Entity* VHPlayer::SelectCarrier()
{
    SelectSlot(0, false, true);
    return GetCarrier();
}

bool VHPlayer::IsSlotSelectable(int slot) const
{
    if (slot == -1)
        return true;
    PlayerSelectionSession& session = SelectionSession();
    if (session.IsSelectionForbidden())
        return false;
    const game::EntityBasic* record = slot < 0 ? nullptr : GetAssembly(unsigned(slot));
    if (!record)
        return true;
    const unsigned mode = session.GetControlModeBits();
    if (record->GetKind() == game::EntityBasic::KindRoridu && !(mode & 0x4))
        return false;
    if (record->GetKind() == game::EntityBasic::KindRizir && !(mode & 0x2))
        return false;
    return true;
}

int VHPlayer::FindNextUnit(qlr::Entity* unit) const
{
    const int lostSlot = SlotOf(unit);
    const auto* lost = dynamic_cast<const game::InteractiveEntity*>(unit);
    const game::EntityBasic* lostRecord = lost ? lost->GetOwner() : nullptr;
    const bool roridu = lostRecord && lostRecord->IsRoridu();

    // The nearest group member of the same kind in another slot.
    int best = -1;
    float bestDistance = std::numeric_limits<float>::max();
    for (const game::InteractiveEntity* member : m_group) {
        const game::EntityBasic* record = member->GetOwner();
        const int slot = SlotOf(member);
        if (!record || IsWreckEntity(member) || record->IsRoridu() != roridu || slot == lostSlot || slot < 0)
            continue;
        const float d = unit ? DistanceSquared(member, unit) : 0.0f;
        if (d < bestDistance)
            bestDistance = d, best = slot;
    }
    if (best >= 0)
        return best;

    // The records of slot 1 on whose units can take over (the mirror
    // stands for the carrier, which comes last).
    const auto candidate = [&](unsigned slot) {
        const game::EntityBasic* record = GetAssembly(slot);
        return record && !record->IsMirror() && record->GetEntity() && !IsWreckEntity(record->GetEntity()) && record->IsActive() &&
               IsAvailable(record) && int(slot) != lostSlot && IsSlotSelectable(int(slot));
    };
    for (unsigned slot = 1; slot < GetAssemblyCount(); ++slot) {
        if (!candidate(slot))
            continue;
        const float d = unit ? DistanceSquared(GetAssembly(slot)->GetEntity(), unit) : 0.0f;
        if (d < bestDistance)
            bestDistance = d, best = int(slot);
    }
    if (best >= 0)
        return best;
    for (unsigned slot = 1; slot < GetAssemblyCount(); ++slot)
        if (candidate(slot) && GetAssembly(slot)->IsRoridu() == roridu)
            return int(slot);
    for (unsigned slot = 1; slot < GetAssemblyCount(); ++slot)
        if (IsAvailable(GetAssembly(slot)) && !GetAssembly(slot)->IsMirror() && GetAssembly(slot)->GetEntity() &&
            int(slot) != lostSlot)
            return int(slot);
    return GetCarrier() ? 0 : -1;
}

void VHPlayer::SelectNextUnit(qlr::Entity* lost)
{
    if (SelectionSession().IsSelectionWorldDestroying())
        return;
    const int slot = FindNextUnit(lost);
    if (slot != -1)
        SelectSlot(slot);
}

qlr::Entity* VHPlayer::CycleUnit(int step)
{
    if (!m_current.Get()) {
        SelectionSession().MakeDefaultSelection();
        return nullptr;
    }
    const int current = SlotOf(m_current.Get());
    const int count = int(GetAssemblyCount());
    if (m_current.Get() == m_actor.Get() || current < 0 || count < 2)
        return nullptr;
    step = step < 0 ? -1 : 1;
    int slot = current;
    for (int turn = 0; turn < count; ++turn) {
        slot = (slot + step + count) % count;
        if (slot == 0 || slot == current)
            continue;
        game::EntityBasic* record = GetAssembly(unsigned(slot));
        game::InteractiveEntity* unit = record ? record->GetEntity() : nullptr;
        if (!unit || record->IsMirror() || IsWreckEntity(unit) || !IsSlotSelectable(slot))
            continue;
        return SetCurrentObject(unit);
    }
    return nullptr;
}

void VHPlayer::SelectFirstGroupMember()
{
    if (SelectionSession().IsSelectionWorldDestroying() || m_group.empty()) {
        SelectCarrier();
        return;
    }
    game::InteractiveEntity* first = m_group.front();
    m_current = qlr::EntityRef(first);
    m_currentAssembly = first->GetOwner();
    const int slot = SlotOf(first);
    if (slot >= 0)
        SelectionSession().MarkSlotButton(std::clamp(slot, 0, 9));
}

bool VHPlayer::IsInGroup(const qlr::Entity* unit) const
{
    return std::find(m_group.begin(), m_group.end(), unit) != m_group.end();
}

bool VHPlayer::SelectAssembly(int slot, bool toggleGroup)
{
    if (!IsSlotSelectable(slot))
        return false;
    if (toggleGroup && m_currentAssembly && !IsAvailable(m_currentAssembly))
        return false;
    game::EntityBasic* record = slot < 0 ? nullptr : GetAssembly(unsigned(slot));
    if (toggleGroup) {
        if (!IsAvailable(record))
            return true;
        game::InteractiveEntity* unit = record->GetEntity();
        if (record != m_currentAssembly) {
            if (unit && IsInGroup(unit))
                RemoveFromGroup(unit);
            else if (unit)
                AddToGroup(unit);
        } else if (m_group.size() > 1) {
            RemoveFromGroup(unit);
            SelectFirstGroupMember();
        }
        return true;
    }
    SelectionSession().CloseMenuOnSelect();
    m_group.clear();
    SelectSlot(slot, false, true);
    return true;
}

bool VHPlayer::SelectUnit(qlr::Entity* unit)
{
    const int slot = SlotOf(unit);
    if (slot >= 0)
        return SelectAssembly(slot, SelectionSession().IsMultiselectHeld());
    m_group.clear();
    SetCurrentObject(unit);
    return true;
}

bool VHPlayer::EnterVehicle(qlr::Entity* vehicle)
{
    if (!m_actor.Get() || !vehicle)
        return false;
    SetCurrentObject(vehicle, true);
    m_boarded = qlr::EntityRef(vehicle);
    return true;
}

void VHPlayer::ExitVehicle(const qlr::Vector3& position, qlr::Entity* entity)
{
    qlr::Entity* leaving = entity ? entity : m_actor.Get();
    if (leaving) {
        leaving->SetOrigin(position);
        if (auto* shown = dynamic_cast<game::GameEntity*>(leaving))
            shown->SetVisible(true);
        if (leaving == m_actor.Get())
            SetCurrentObject(leaving, true);
    }
    m_boarded = qlr::EntityRef();
}

const game::EntityBasic* VHPlayer::GetEffectiveUnit() const
{
    if (!m_currentAssembly)
        return nullptr;
    if (m_currentAssembly->IsMirror())
        return m_currentAssembly->GetMirrored();
    return m_currentAssembly;
}
