// The side's waypoints on the HUD, its slot queries, the group that follows
// its current object and the orders the group and the followers take.
#include <algorithm>

#include "ZeveDed/Core/ScriptEvent.h"
#include "ZeveDed/Entities/Buildings/CommandCenter.h"
#include "ZeveDed/Entities/Interactive/InteractiveEntity.h"
#include "ZeveDed/Entities/Interactive/Units/Aircraft.h"
#include "ZeveDed/Entities/Interactive/Units/Naval/Carrier.h"
#include "ZeveDed/Entities/Records/EntityBasic.h"
#include "ZeveDed/Shell/Framework.h"
#include "ZeveDed/Shell/GameSession.h"
#include "ZeveDed/Shell/SessionFrame.h"
#include "ZeveDed/Shell/SessionMenus.h"
#include "ZeveDed/Strategy/PlayerSelectionSession.h"
#include "ZeveDed/Strategy/PlayerWaypointMarkers.h"
#include "ZeveDed/Strategy/UnitOrders.h"
#include "ZeveDed/Strategy/VHPlayer.h"
#include "ZeveDed/Strategy/VHTeleControl.h"
#include "ZeveDed/World/IslandDirectory.h"
#include "ZeveDed/World/RadioProtocol.h"
#include "core/qlr_logseam.h"
#include "world/qlr_baseworld.h"
#include "world/qlr_entity.h"

namespace {

using game::EntityBasic;

bool Docked(const EntityBasic* record)
{
    return record->IsDummy();
}

bool TakesOrders(const EntityBasic* record)
{
    return record->IsRizirOrRoridu();
}

qlr::Vector3 PositionOf(const qlr::Entity* entity)
{
    return entity ? entity->IGetTranslation() : qlr::Vector3(0.0f, 0.0f, 0.0f);
}

} // namespace

qlr::Entity* VHPlayer::GetNextWaypoint() const
{
    return IsControlled() ? PlayerWaypointMarkers::Get().GetCustomWaypoint(m_id) : nullptr;
}

void VHPlayer::SetTargetWaypoint(const char* name, qlr::Entity* entity)
{
    if (IsControlled())
        PlayerWaypointMarkers::Get().SetTargetWaypoint(m_id, name ? name : "", entity);
}

void VHPlayer::ClearTarget()
{
    if (IsControlled())
        PlayerWaypointMarkers::Get().ClearTargetWaypoint(m_id);
}

void VHPlayer::ApplyWaypoint()
{
    if (m_waypointEntity.empty())
        return;
    const SessionFrame* frame = GameAs<SessionFrame>();
    const qlr::BaseWorld* world = frame ? frame->GetGameWorld() : nullptr;
    qlr::Entity* entity = world ? world->FindNamedEntity(qlr::CStr(m_waypointEntity.c_str())) : nullptr;
    if (entity) {
        if (IsControlled())
            PlayerWaypointMarkers::Get().SetCustomWaypoint(m_id, m_waypointName.c_str(), entity);
    } else {
        qlr::LogSeamF(3, "!!! Cannot find entity \"%s\" for waypoint", m_waypointEntity.c_str());
    }
    m_waypointEntity.clear();
}

int VHPlayer::FirstFreeRoriduSlot() const
{
    for (unsigned slot = 1; slot <= 4; ++slot)
        if (const EntityBasic* record = GetAssembly(slot); record && !record->IsActive() && !record->IsDestroyed())
            return int(slot);
    return -1;
}

int VHPlayer::FirstFreeRizirSlot() const
{
    for (unsigned slot = 5; slot <= 8; ++slot)
        if (const EntityBasic* record = GetAssembly(slot); record && !record->IsActive() && !record->IsDestroyed())
            return int(slot);
    return -1;
}

bool VHPlayer::AreUnitsDocked() const
{
    for (const auto& record : m_assemblies)
        if (TakesOrders(record.get()) && record->GetEntity() && !Docked(record.get()) && record->GetHealth() > 0.0f)
            return false;
    return true;
}

void VHPlayer::ClearGroup()
{
    while (!m_group.empty())
        RemoveFromGroup(m_group.back());
}

void VHPlayer::RestoreGroupMarks()
{
    if (!IsControlled())
        return;
    for (const auto& record : m_assemblies)
        if (!record->IsMirror() && (record->GetFlags() & RecordInGroup) && record->GetEntity())
            AddToGroup(record->GetEntity());
    for (game::InteractiveEntity* member : m_group) {
        const EntityBasic* record = member->GetOwner();
        if (record && Docked(record))
            continue;
        if (auto* marker = dynamic_cast<game::GameEntity*>(member->GetMarker()))
            marker->SetEventFlags(GroupMarkerEvent);
    }
}

void VHPlayer::ToggleGroupByKind(bool add)
{
    if (!m_currentAssembly)
        return;
    // From the carrier (or any unit that takes no orders) the next unit
    // that does is taken first.
    if (!TakesOrders(m_currentAssembly))
        SelectNextUnit(m_current.Get());
    const EntityBasic* current = m_currentAssembly;
    if (!current || !TakesOrders(current))
        return;
    const int kind = current->GetKind();
    bool addAllOthers = false;
    if (add) {
        int ofKind = 0, ofKindGrouped = 0, units = 0, unitsGrouped = 0;
        for (const auto& record : m_assemblies) {
            if (record.get() == current || record->IsMirror() || !TakesOrders(record.get()))
                continue;
            const bool grouped = IsInGroup(record->GetEntity());
            ++units;
            unitsGrouped += grouped ? 1 : 0;
            if (record->GetKind() == kind) {
                ++ofKind;
                ofKindGrouped += grouped ? 1 : 0;
            }
        }
        if (ofKindGrouped == ofKind)
            add = false;
        addAllOthers = !add && unitsGrouped < units;
    }
    for (const auto& record : m_assemblies) {
        game::InteractiveEntity* unit = record->GetEntity();
        if (!unit || record.get() == current || record->IsMirror())
            continue;
        if ((addAllOthers && TakesOrders(record.get())) || (add && record->GetKind() == kind))
            AddToGroup(unit);
        else
            RemoveFromGroup(unit);
    }
}

bool VHPlayer::CanFollowersDock() const
{
    return std::any_of(m_assemblies.begin(), m_assemblies.end(), [](const auto& record) {
        return TakesOrders(record.get()) && !(record->GetFlags() & RecordExcluded) && record->IsActive();
    });
}

bool VHPlayer::CanFollowersUndock() const
{
    return std::any_of(m_assemblies.begin(), m_assemblies.end(), [](const auto& record) {
        return TakesOrders(record.get()) && !(record->GetFlags() & RecordExcluded) && Docked(record.get());
    });
}

bool VHPlayer::AreFollowersHolding() const
{
    const UnitOrders* orders = UnitOrders::Get();
    if (!orders)
        return false;
    int withOrder = 0, holding = 0;
    for (const auto& record : m_assemblies) {
        game::InteractiveEntity* unit = record->GetEntity();
        if (record->IsMirror() || !unit || Docked(record.get()) || !orders->HasOrder(unit))
            continue;
        ++withOrder;
        holding += orders->IsHolding(unit) ? 1 : 0;
    }
    return withOrder > 0 && holding == withOrder;
}

void VHPlayer::ReleaseFollowers()
{
    for (const auto& record : m_assemblies)
        record->ClearFlags(RecordFollower);
}

bool VHPlayer::CanOrder(EntityBasic* record)
{
    if (!GetCarrier() || !AllowsCarrierUnits() || !record || record->IsDestroyed())
        return false;
    if (!Docked(record))
        return true;
    auto* carrier = dynamic_cast<game::Carrier*>(GetCarrier());
    if (!carrier || !carrier->CanDeployUnits()) {
        IslandDirectory* directory = IslandDirectory::OfGame();
        if (carrier && IsControlled())
            if (RadioProtocol* radio = directory ? directory->GetRadio() : nullptr)
                radio->QueueMessage(RadioProtocol::CannotLaunch);
        return false;
    }
    if (record->IsDeployable())
        carrier->AssemblyDeploy(int(record->GetSlot()));
    return true;
}

bool VHPlayer::OrderRecordToCarrier(EntityBasic* record, bool flag)
{
    if (!GetCarrier() || !AllowsCarrierUnits() || !record || record->IsDestroyed())
        return false;
    if (Docked(record)) {
        auto* carrier = dynamic_cast<game::Carrier*>(GetCarrier());
        if (!carrier || !carrier->CanDeployUnits()) {
            IslandDirectory* directory = IslandDirectory::OfGame();
            if (carrier && IsControlled())
                if (RadioProtocol* radio = directory ? directory->GetRadio() : nullptr)
                    radio->QueueMessage(RadioProtocol::CannotLaunch);
            return false;
        }
    }
    if (record->IsActive() && !(record->GetFlags() & RecordDockMark))
        if (UnitOrders* orders = UnitOrders::Get(); orders && record->GetEntity())
            orders->SendToCarrier(record->GetEntity(), flag);
    return true;
}

bool VHPlayer::OrderApplies(EntityBasic* record)
{
    if (!record)
        return false;
    if (Docked(record)) {
        auto* carrier = dynamic_cast<game::Carrier*>(GetCarrier());
        if (!carrier || !carrier->MayDeploy(int(record->GetSlot())) || !record->IsDeployable())
            return false;
    }
    return CanOrder(record);
}

std::vector<EntityBasic*> VHPlayer::Followers() const
{
    std::vector<EntityBasic*> followers;
    for (const auto& record : m_assemblies)
        if (!record->IsMirror() && TakesOrders(record.get()) && (record->GetFlags() & RecordFollower) &&
            record->GetEntity())
            followers.push_back(record.get());
    return followers;
}

void VHPlayer::OrderDefensive()
{
    if (!m_currentAssembly || !GetCarrier())
        return;
    for (game::InteractiveEntity* member : std::vector<game::InteractiveEntity*>(m_group))
        if (member->IsUnit() && OrderApplies(member->GetOwner()))
            member->SetStance(1);
}

void VHPlayer::OrderOffensive()
{
    if (!m_currentAssembly || !GetCarrier())
        return;
    for (game::InteractiveEntity* member : std::vector<game::InteractiveEntity*>(m_group))
        if (member->IsUnit() && OrderApplies(member->GetOwner()))
            member->SetStance(0);
}

void VHPlayer::OrderMove(const qlr::Vector3& point)
{
    UnitOrders* orders = UnitOrders::Get();
    if (!orders || !m_currentAssembly || !GetCarrier())
        return;
    for (EntityBasic* record : Followers()) {
        game::InteractiveEntity* unit = record->GetEntity();
        const bool docked = Docked(record);
        if (!orders->HasAI(unit) || !OrderApplies(record))
            continue;
        orders->Dispatch(unit, UnitOrders::Move, nullptr, true, true, point, int(record->GetSlot()));
        if (unit == m_current.Get())
            docked ? orders->Hold(unit) : orders->Continue(unit);
    }
}

void VHPlayer::OrderAttack(qlr::Entity* target)
{
    UnitOrders* orders = UnitOrders::Get();
    if (!orders || !target || !m_currentAssembly || !GetCarrier())
        return;
    for (EntityBasic* record : Followers()) {
        game::InteractiveEntity* unit = record->GetEntity();
        const bool docked = Docked(record);
        if (!orders->HasAI(unit) || !OrderApplies(record))
            continue;
        orders->Dispatch(unit, UnitOrders::Attack, target, true, true, PositionOf(target), int(record->GetSlot()));
        if (unit == m_current.Get())
            docked ? orders->Hold(unit) : orders->Continue(unit);
    }
}

void VHPlayer::OrderEmergency(const qlr::Vector3& point, bool filter)
{
    UnitOrders* orders = UnitOrders::Get();
    if (!orders || !m_currentAssembly || !GetCarrier())
        return;
    const game::InteractiveEntity* currentUnit = m_currentAssembly->GetEntity();
    for (EntityBasic* record : Followers()) {
        game::InteractiveEntity* unit = record->GetEntity();
        if (unit == currentUnit || (filter && !orders->IsReady(unit)) || !OrderApplies(record))
            continue;
        orders->Dispatch(unit, UnitOrders::Move, nullptr, false, true, point, int(record->GetSlot()));
    }
}

void VHPlayer::OrderContinue()
{
    UnitOrders* orders = UnitOrders::Get();
    if (!orders || !m_currentAssembly || !GetCarrier())
        return;
    for (EntityBasic* record : Followers()) {
        game::InteractiveEntity* unit = record->GetEntity();
        if (!Docked(record) && orders->HasOrder(unit) && orders->IsHolding(unit))
            orders->Continue(unit);
    }
}

void VHPlayer::OrderHold()
{
    UnitOrders* orders = UnitOrders::Get();
    if (!orders || !m_currentAssembly || !GetCarrier())
        return;
    for (EntityBasic* record : Followers()) {
        game::InteractiveEntity* unit = record->GetEntity();
        if (!Docked(record) && orders->HasOrder(unit) && !orders->IsHolding(unit))
            orders->Hold(unit);
    }
}

void VHPlayer::OrderUndockAll()
{
    auto* carrier = dynamic_cast<game::Carrier*>(GetCarrier());
    if (!carrier || !AllowsCarrierUnits())
        return;
    const qlr::Entity* current = m_current.Get();
    for (const auto& record : m_assemblies) {
        if (record->IsMirror() || !TakesOrders(record.get()) || !record->IsDeployable())
            continue;
        const bool controlled = current && record->GetEntity() == current;
        if ((record->GetFlags() & RecordFollower) || controlled)
            carrier->AssemblyDeploy(int(record->GetSlot()));
    }
}

void VHPlayer::OrderDockAll()
{
    auto* carrier = dynamic_cast<game::Carrier*>(GetCarrier());
    UnitOrders* orders = UnitOrders::Get();
    if (!carrier || !AllowsCarrierUnits() || !carrier->CanDeployUnits())
        return;
    for (const auto& record : m_assemblies) {
        game::InteractiveEntity* unit = record->GetEntity();
        if (record->IsMirror() || !TakesOrders(record.get()) || !record->IsActive() || !unit)
            continue;
        if (!(record->GetFlags() & RecordFollower) && unit != m_current.Get())
            continue;
        record->SetFlags(RecordReturning);
        if (!orders)
            continue;
        orders->SendToCarrier(unit, false);
        if (orders->IsHolding(unit))
            orders->Continue(unit);
    }
}

void VHPlayer::OrderGroupToCarrier(const game::InteractiveEntity* except, bool flag)
{
    UnitOrders* orders = UnitOrders::Get();
    const EntityBasic* carrier = GetAssembly(0);
    if (!orders || (carrier && carrier->IsBusy()))
        return;
    for (game::InteractiveEntity* member : std::vector<game::InteractiveEntity*>(m_group)) {
        const EntityBasic* record = member->GetOwner();
        if (member == except || !member->IsCarrierUnit() || !record || Docked(record) || !record->IsActive() ||
            (record->GetFlags() & RecordDockMark))
            continue;
        orders->SendToCarrier(member, flag);
    }
}

void VHPlayer::OrderGroupToPoint(const OrderRequest& request)
{
    UnitOrders* orders = UnitOrders::Get();
    if (!orders || !m_currentAssembly || !GetCarrier())
        return;
    for (game::InteractiveEntity* member : std::vector<game::InteractiveEntity*>(m_group)) {
        if (!OrderApplies(member->GetOwner()))
            continue;
        qlr::Vector3 point = request.point;
        if (dynamic_cast<game::Aircraft*>(member))
            point.z = orders->GroundHeight(point) + AircraftOrderHeight;
        orders->Dispatch(member, request.kind, request.target, request.queue, request.report, point, -1);
    }
}

void VHPlayer::OrderGroupAtEntity(qlr::Entity* target, int kind)
{
    if (!target)
        return;
    OrderRequest request;
    request.target = target;
    request.kind = kind;
    request.point = PositionOf(target);
    OrderGroupToPoint(request);
}

void VHPlayer::OrderGroupAttack(qlr::Entity* target)
{
    OrderGroupAtEntity(target, UnitOrders::Attack);
}

void VHPlayer::OrderGroupOnEntity(qlr::Entity* target)
{
    OrderGroupAtEntity(target, UnitOrders::MapPick);
}

void VHPlayer::SetDockedUnitsLit(bool on)
{
    for (const auto& record : m_assemblies) {
        game::InteractiveEntity* unit = record->GetEntity();
        if (record->IsMirror() || !unit || !Docked(record.get()))
            continue;
        unit->SetLights(on);
        unit->SetVisible(on || (record->GetFlags() & (RecordDeployMark | RecordDockMark)) != 0);
    }
    SetUnitsLit(on);
}

bool VHPlayer::CanFollowersTakeOrders() const
{
    const qlr::Entity* object = m_current.Get();
    const auto* current = dynamic_cast<const game::InteractiveEntity*>(object);
    if (!current || object == GetCarrier() || (current->GetTraits() & game::InteractiveEntity::Wreck))
        return false;
    static PlayerSelectionSession none;
    PlayerSelectionSession* session = PlayerSelectionSession::Get();
    const unsigned mode = (session ? session : &none)->GetControlModeBits();
    return (mode & 0x2) && (mode & 0x4);
}

void VHPlayer::SelectInRectangle(const qlr::Vector3& a, const qlr::Vector3& b)
{
    const float minX = std::min(a.x, b.x), maxX = std::max(a.x, b.x);
    const float minY = std::min(a.y, b.y), maxY = std::max(a.y, b.y);
    std::vector<game::InteractiveEntity*> units;
    bool carrierInside = false;
    for (const auto& record : m_assemblies) {
        game::InteractiveEntity* unit = record->GetEntity();
        if (record->IsMirror() || !unit)
            continue;
        // Where the map shows the unit: its map marker (the unit's, else
        // the record's own), else the point its record keeps for it.
        const auto* marker = dynamic_cast<const game::GameEntity*>(unit->GetMarker());
        if (!marker)
            marker = record->GetMarker();
        if (!marker && !record->m_hasMarker)
            continue;
        const qlr::Vector3 at = marker ? marker->GetOrigin() : record->m_markerPosition;
        if (at.x < minX || at.x > maxX || at.y < minY || at.y > maxY)
            continue;
        if (TakesOrders(record.get()))
            units.push_back(unit);
        else if (record->GetKind() == EntityBasic::KindCarrier)
            carrierInside = true;
    }
    if (!units.empty()) {
        ClearGroup();
        SetCurrentObject(nullptr);
        SetCurrentObject(units.front(), false, false, false);
        for (auto it = units.begin() + 1; it != units.end(); ++it)
            AddToGroup(*it);
    } else if (carrierInside) {
        SelectCarrier();
    }
}

void VHPlayer::OrderAssist()
{
    UnitOrders* orders = UnitOrders::Get();
    auto* leader = dynamic_cast<game::InteractiveEntity*>(m_current.Get());
    if (!orders || !leader || !m_currentAssembly || !GetCarrier())
        return;
    const int leaderSlot = m_currentAssembly->GetSlotIndex();
    for (EntityBasic* record : Followers()) {
        game::InteractiveEntity* unit = record->GetEntity();
        const bool docked = Docked(record);
        if (unit == leader || !unit->IsUnit() || !OrderApplies(record))
            continue;
        // A member without an AI keeps the assist on its record until its
        // unit can take it.
        if (!orders->HasAI(unit)) {
            record->AssistSlot(leaderSlot);
            continue;
        }
        if (!orders->HasAI(leader))
            continue;
        orders->Assist(unit, leader);
        docked ? orders->Hold(unit) : orders->Continue(unit);
    }
}

void VHPlayer::OrderGroupAssist(qlr::Entity* entity)
{
    UnitOrders* orders = UnitOrders::Get();
    auto* leader = dynamic_cast<game::InteractiveEntity*>(entity);
    if (!orders || !leader || !leader->IsUnit() || !orders->HasAI(leader) || !m_currentAssembly || !GetCarrier())
        return;
    for (game::InteractiveEntity* member : std::vector<game::InteractiveEntity*>(m_group)) {
        if (member == leader || !member->IsUnit() || !OrderApplies(member->GetOwner()))
            continue;
        orders->Assist(member, leader);
        orders->Continue(member);
    }
}

void VHPlayer::OrderGroupOnTarget(qlr::Entity* target)
{
    UnitOrders* orders = UnitOrders::Get();
    auto* targetEntity = dynamic_cast<game::GameEntity*>(target);
    if (!orders || !targetEntity || !m_currentAssembly || !GetCarrier())
        return;
    auto* centre = dynamic_cast<game::CommandCenter*>(target);
    const qlr::Vector3 point = PositionOf(target);
    bool specialGiven = false;
    for (game::InteractiveEntity* member : std::vector<game::InteractiveEntity*>(m_group)) {
        const EntityBasic* record = member->GetOwner();
        if (!OrderApplies(member->GetOwner()))
            continue;
        const bool takesSpecial = !specialGiven && record && record->IsRoridu() &&
                                  (!centre || centre->CanBeWorkedBy(member));
        if (takesSpecial) {
            specialGiven = true;
            orders->Dispatch(member, UnitOrders::Special, target, false, true, point, -1);
            continue;
        }
        qlr::Vector3 at = point;
        if (dynamic_cast<game::Aircraft*>(member))
            at.z = orders->GroundHeight(at) + AircraftOrderHeight;
        orders->Dispatch(member, UnitOrders::Move, nullptr, false, true, at, -1);
    }
}

void VHPlayer::PlanDockGroup()
{
    static ScriptEvent onPlanDock("OnPlanDock");
    qlr::Instance* tele = GetTeleControl();
    if (!tele)
        return;
    for (game::InteractiveEntity* member : std::vector<game::InteractiveEntity*>(m_group))
        onPlanDock.Raise(tele, static_cast<qlr::Instance*>(member));
}

void VHPlayer::PlanUndockGroup()
{
    static ScriptEvent onPlanUndock("OnPlanUndock");
    qlr::Instance* tele = GetTeleControl();
    if (!tele)
        return;
    for (game::InteractiveEntity* member : std::vector<game::InteractiveEntity*>(m_group))
        onPlanUndock.Raise(tele, static_cast<qlr::Instance*>(member));
}

void VHPlayer::OrderGroupWithTeleCode(int code)
{
    VHTeleControl* tele = VHTeleControl::From(GetTeleControl());
    if (!tele)
        return;
    for (game::InteractiveEntity* member : std::vector<game::InteractiveEntity*>(m_group))
        tele->ProcessUnit(code, member);
}

void VHPlayer::OrderGroup11()
{
    OrderGroupWithTeleCode(VHTeleControl::OrderSuspend);
}

void VHPlayer::OrderGroup12()
{
    OrderGroupWithTeleCode(VHTeleControl::OrderEnable);
}

void VHPlayer::DockedUnitsOff()
{
    for (const auto& record : m_assemblies) {
        game::InteractiveEntity* unit = record->GetEntity();
        if (record->IsMirror() || !unit || !Docked(record.get()))
            continue;
        unit->RemoveFromWorld("Docked unit off");
    }
    SetDockedUnitsLit(false);
}
