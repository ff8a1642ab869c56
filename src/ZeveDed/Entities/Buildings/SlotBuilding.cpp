#include "ZeveDed/Entities/Buildings/SlotBuilding.h"

#include <algorithm>
#include <cmath>

#include "ZeveDed/Core/ScriptEvent.h"
#include "ZeveDed/Entities/DeployedUnitHandOver.h"
#include "ZeveDed/Entities/IslandBuildingGame.h"
#include "ZeveDed/Entities/InteractiveSession.h"
#include "ZeveDed/Entities/Interactive/Units/BayServices.h"
#include "ZeveDed/Entities/Interactive/Units/HangarBay.h"
#include "ZeveDed/Entities/Interactive/Units/HangarBays.h"
#include "ZeveDed/Entities/Interactive/Units/Unit.h"
#include "ZeveDed/Entities/Parts/Hangar.h"
#include "ZeveDed/Entities/Records/UnitRandomizerInstance.h"
#include "ZeveDed/Shell/BuildingServices.h"
#include "core/qlr_logseam.h"
#include "core/qlr_serialize.h"
#include "math/qlr_random.h"
#include "physicsapi/qlr_physics.h"
#include "resources/qlr_vobject.h"
#include "script/qlr_scriptcontext.h"
#include "world/qlr_baseworld.h"

namespace game {

struct SlotBuilding::Pending {
    TrackingRef<InteractiveEntity> unit;
    std::uint8_t mark = 0;
};

namespace {

IslandBuildingGame& SlotIsland()
{
    return IslandBuildingGame::Get();
}

float HorizontalDistance(const qlr::Vector3& a, const qlr::Vector3& b)
{
    return std::hypot(a.x - b.x, a.y - b.y);
}

bool IsLocallyOwned(InteractiveEntity* unit)
{
    const EntityBasic* record = unit->GetOwner();
    const UnitOwner* owner = record ? record->GetPlayer() : nullptr;
    return owner && owner->IsLocalOwner();
}

} // namespace

SlotBuilding::SlotBuilding(const qlr::Class* cls, const qlr::EntitySource* source) : Building(cls, source) {}

SlotBuilding::~SlotBuilding()
{
    m_routeCandidates.clear();
    m_pendingDeploys.clear();
    for (const auto& link : m_servicedUnits)
        if (InteractiveEntity* unit = link->Get(); unit && unit->m_servicingBuilding.Get() == this)
            unit->m_servicingBuilding.Reset();
    m_servicedUnits.clear();
}

// ---------------------------------------------------------------------------
// The serviced units and the pending deployments

void SlotBuilding::Prune()
{
    m_servicedUnits.erase(std::remove_if(m_servicedUnits.begin(), m_servicedUnits.end(),
                                         [](const auto& link) { return !link->Get(); }),
                          m_servicedUnits.end());
    m_pendingDeploys.erase(std::remove_if(m_pendingDeploys.begin(), m_pendingDeploys.end(),
                                          [](const auto& entry) { return !entry->unit.Get(); }),
                           m_pendingDeploys.end());
}

std::vector<InteractiveEntity*> SlotBuilding::GetServicedUnits() const
{
    std::vector<InteractiveEntity*> units;
    for (const auto& link : m_servicedUnits)
        if (InteractiveEntity* unit = link->Get())
            units.push_back(unit);
    return units;
}

std::vector<InteractiveEntity*> SlotBuilding::GetPendingDeploys() const
{
    std::vector<InteractiveEntity*> units;
    for (const auto& entry : m_pendingDeploys)
        if (InteractiveEntity* unit = entry->unit.Get())
            units.push_back(unit);
    return units;
}

void SlotBuilding::AddServicedUnit(InteractiveEntity* unit)
{
    Prune();
    const bool listed = std::any_of(m_servicedUnits.begin(), m_servicedUnits.end(),
                                    [unit](const auto& link) { return link->Get() == unit; });
    if (!listed) {
        m_servicedUnits.push_back(std::make_unique<TrackingRef<InteractiveEntity>>());
        m_servicedUnits.back()->Set(unit);
    }
    // A unit that another building serviced leaves that one's lists.
    if (InteractiveEntity* former = unit->m_servicingBuilding.Get(); former && former != this)
        unit->ReleaseDockLink();
    unit->m_servicingBuilding.Set(this);
}

bool SlotBuilding::TakeServicedUnit(GameEntity* unit)
{
    Prune();
    const auto it = std::find_if(m_servicedUnits.begin(), m_servicedUnits.end(),
                                 [unit](const auto& link) { return link->Get() == unit; });
    if (it == m_servicedUnits.end())
        return false;
    m_servicedUnits.erase(it);
    return true;
}

bool SlotBuilding::TakePendingDeploy(GameEntity* unit)
{
    Prune();
    const auto it = std::find_if(m_pendingDeploys.begin(), m_pendingDeploys.end(),
                                 [unit](const auto& entry) { return entry->unit.Get() == unit; });
    if (it == m_pendingDeploys.end())
        return false;
    m_pendingDeploys.erase(it);
    return true;
}

void SlotBuilding::RemoveServicedUnit(GameEntity* unit)
{
    auto* interactive = dynamic_cast<InteractiveEntity*>(unit);
    if (!interactive)
        return;
    const bool serviced = TakeServicedUnit(unit);
    const bool pending = TakePendingDeploy(unit);
    if ((serviced || pending) && interactive->m_servicingBuilding.Get() == this)
        interactive->m_servicingBuilding.Reset();
}

// ---------------------------------------------------------------------------
// The hangar

void SlotBuilding::AddHangar(Hangar* hangar)
{
    m_hangar = hangar;
    if (!hangar)
        return;
    hangar->SetPlayer(GetPlayer());
    hangar->SetRootLink(this);
    // The building owns the hangar: it takes the hangar's hurts and hears
    // its bays' unit notices.
    hangar->SetOwner(this);
}

HangarBays* SlotBuilding::GetHangarBays()
{
    return m_hangar ? HangarBays::Of(*m_hangar) : nullptr;
}

void SlotBuilding::Deploy(int bay, int item)
{
    if (m_hangar)
        m_hangar->Deploy(bay, item);
    UpdateActivity(false);
}

void SlotBuilding::PrepareUnit(int unitType)
{
    m_preparedUnit = unitType;
    m_preparedReady = 1;
    Deploy(0, unitType);
}

void SlotBuilding::DeployMarked(int bay, int item, std::uint8_t mark)
{
    if (m_hangar) {
        m_hangar->Deploy(bay, item);
        m_deployMark = mark;
    }
    UpdateActivity(false);
}

void SlotBuilding::Dock(int bay, GameEntity* unit)
{
    if (!unit)
        return;
    if (m_hangar)
        m_hangar->Dock(bay, unit);
    UpdateActivity(false);
}

bool SlotBuilding::IsEnabled(int bay)
{
    HangarBays* bays = GetHangarBays();
    return bays && bays->IsBayEnabled(bay);
}

bool SlotBuilding::IsWorking()
{
    HangarBays* bays = GetHangarBays();
    return bays && bays->IsWorking();
}

bool SlotBuilding::RequestDock(GameEntity* unit)
{
    auto* interactive = dynamic_cast<InteractiveEntity*>(unit);
    if (!interactive || !interactive->GetOwner())
        return false;
    HangarBays* bays = GetHangarBays();
    if (!bays || !bays->IsBayEnabled(0)) {
        if (IsOwnerLocallyPlayed())
            SlotIsland().QueueRadio(RadioDockRefused);
        return false;
    }
    if (IsOnClient()) {
        SlotIsland().SendUnitMessage(DockRequestMessage, unit);
        return true;
    }
    bays->BeginDock(0, interactive);
    return true;
}

bool SlotBuilding::IsOwnerLocallyPlayed()
{
    return IsLocallyOwned(this);
}

// ---------------------------------------------------------------------------
// Deployments and dockings

void SlotBuilding::OnBayUnitDeployed(GameEntity* unit)
{
    auto* interactive = dynamic_cast<InteractiveEntity*>(unit);
    if (!interactive)
        return;
    const std::uint8_t mark = m_deployMark;
    m_deployMark = 0;
    AddServicedUnit(interactive);
    bool sent = false;
    auto* asUnit = dynamic_cast<Unit*>(unit);
    if (m_randomRoute && asUnit) {
        // The candidates are gathered once, around the first unit that
        // needs a route, and serve every later deployment.
        if (m_routeCandidates.empty())
            m_routeCandidates = SlotIsland().FindRoutesNear(unit->IGetMatrix().m[3], RouteReach);
        if (m_routeCandidates.empty()) {
            m_randomRoute = false;
        } else {
            const std::string& route =
                m_routeCandidates[std::size_t(qlr::NextRandom()) % m_routeCandidates.size()];
            asUnit->FollowRoute(route.c_str(), 0, false);
            asUnit->SetStance(3);
            m_pendingDeploys.push_back(std::make_unique<Pending>());
            m_pendingDeploys.back()->unit.Set(interactive);
            m_pendingDeploys.back()->mark = mark;
            sent = true;
        }
    }
    HangarBays* bays = GetHangarBays();
    HangarBay* first = bays ? bays->GetBay(0) : nullptr;
    if (!sent) {
        if (first && first->IsRamp())
            qlr::LogSeamF(3, "WARNING: Garage %s has no route assigned, units will probably stuck inside!",
                          GetName() ? GetName() : "");
        FinishDeploy(unit, mark);
    }
    // A lift closes at once behind the unit.
    if (first && first->IsLift())
        first->Empty(false);
}

void SlotBuilding::FinishDeploy(GameEntity* unit, std::uint8_t mark)
{
    static ScriptEvent onDeploy("OnDeploy");
    if (mark)
        BayServices::Get().CompleteDeployed(this, unit);
    auto* interactive = dynamic_cast<InteractiveEntity*>(unit);
    if (m_preparedReady && interactive) {
        m_preparedReady = 0;
        UnitRandomizerInstance::OnUnitBuilt(this, unit);
    }
    if (dynamic_cast<Unit*>(unit) && m_parent)
        DeployedUnitHandOver::Get().AddSquadMember(m_parent, unit);
    if (interactive)
        interactive->SetStance(IsLocallyOwned(interactive) && !interactive->IsDrone() ? 1 : 0);
    onDeploy.Raise(this, static_cast<qlr::Instance*>(unit));
    UpdateActivity(false);
}

void SlotBuilding::OnBayUnitDocked(GameEntity* unit)
{
    static ScriptEvent onDock("OnDock");
    if (GetHangarBays()) {
        auto* interactive = dynamic_cast<InteractiveEntity*>(unit);
        if (TakeServicedUnit(unit) && interactive && interactive->m_servicingBuilding.Get() == this)
            interactive->m_servicingBuilding.Reset();
        onDock.Raise(this, static_cast<qlr::Instance*>(unit));
    }
    UpdateActivity(false);
}

void SlotBuilding::TickHangar(float slice)
{
    if (m_hangar)
        m_hangar->UpdateBays(slice);
}

void SlotBuilding::FinishEndedDeploys()
{
    Prune();
    for (std::size_t i = 0; i < m_pendingDeploys.size();) {
        InteractiveEntity* unit = m_pendingDeploys[i]->unit.Get();
        if (unit && unit->HasPlan()) {
            ++i;
            continue;
        }
        const std::uint8_t mark = m_pendingDeploys[i]->mark;
        m_pendingDeploys.erase(m_pendingDeploys.begin() + std::ptrdiff_t(i));
        if (unit)
            FinishDeploy(unit, mark);
    }
}

void SlotBuilding::EOnFrame(qlr::Entity* other, int extra)
{
    Building::EOnFrame(other, extra);
    qlr::BaseWorld* world = GetWorld();
    TickHangar(world ? float(world->GetTimeSlice()) : 0.0f);
    FinishEndedDeploys();
}

// ---------------------------------------------------------------------------
// Owner, switches, capture and collapse

void SlotBuilding::SetPlayer(qlr::Instance* player)
{
    InteractiveEntity::SetPlayer(player);
    if (m_hangar)
        m_hangar->SetPlayer(player);
    const int type = GetBuildingType();
    if (type != 2 && type != 3)
        return;
    qlr::BaseWorld* world = GetWorld();
    for (qlr::uint id : GetDependents())
        if (auto* dependent = world ? dynamic_cast<GameEntity*>(world->FindEntityByID(id)) : nullptr)
            dependent->SetPlayer(player);
}

void SlotBuilding::OnComplexEnabled()
{
    InteractiveEntity::OnComplexEnabled();
    SetFlags(qlr::TFL_SOLID);
    UpdateActivity(false);
}

void SlotBuilding::OnComplexDisabled(bool flag)
{
    InteractiveEntity::OnComplexDisabled(flag);
    ClearFlags(qlr::TFL_SOLID);
    UpdateActivity(false);
}

void SlotBuilding::OnHacked(qlr::Instance* player, bool notify)
{
    for (InteractiveEntity* unit : GetServicedUnits())
        if (unit->m_servicingBuilding.Get() == this)
            unit->m_servicingBuilding.Reset();
    m_servicedUnits.clear();
    Building::OnHacked(player, notify);
}

void SlotBuilding::OnBuilt(qlr::Instance* player, bool notify)
{
    Building::OnBuilt(player, notify);
    if (BuildingServices* services = GetBuildingServices())
        services->OnBuilding(GetBuildingType(), NoAction, GetPlayer());
}

bool SlotBuilding::CanBeCapturedBy(GameEntity* unit)
{
    const int type = GetBuildingType();
    auto* other = dynamic_cast<InteractiveEntity*>(unit);
    auto* activator = dynamic_cast<InteractiveEntity*>(GetActivator());
    const InteractiveEntity* target = activator ? activator : this;
    return GetState() == Standing && (type == 2 || type == 3 || type == 4) && target->m_useAngle > 0.0f &&
           target->m_useDistance > 0.0f && other && other->GetPlayer() != GetPlayer() && other->IsOfClass("Roridu");
}

void SlotBuilding::DestroyEntity()
{
    if (HangarBays* bays = GetHangarBays())
        bays->EmptyAll();
    InteractiveSession* session = InteractiveSession::Get();
    const qlr::VObject* object = GetVObject();
    if (!(session && session->IsWorldTearingDown()) && object) {
        // Units still driving out of the building go down with it.
        const float radius = object->GetBoundingSphere();
        const qlr::Vector3 at = IGetMatrix().m[3];
        for (InteractiveEntity* unit : GetPendingDeploys())
            if (HorizontalDistance(unit->IGetMatrix().m[3], at) < radius)
                unit->Destroy();
    }
    Building::DestroyEntity();
}

void SlotBuilding::CauseMayhem()
{
    // A copy: a defecting entity leaves its owner's list during the walk.
    for (GameEntity* entity : SlotIsland().GetIslandOwnerEntities()) {
        auto* interactive = dynamic_cast<InteractiveEntity*>(entity);
        if (!interactive || interactive->IsCarrierUnit())
            continue;
        if (qlr::NextRandomUnit() < 0.5f)
            continue;
        switch (qlr::NextRandom() % 3) {
        case 0:
            if (EntityBasic* record = interactive->GetOwner()) {
                record->SetFlags(RecordDisabled);
                record->ClearFlags(RecordHighlight);
            }
            if (qlr::PhysicsController* body = interactive->GetPhysics())
                body->EnableGravity(true);
            interactive->DisableAI();
            break;
        case 1:
            interactive->SetPlayer(SlotIsland().GetFirstPlayer());
            break;
        default:
            interactive->Damage(1.0f, nullptr);
            break;
        }
    }
}

// ---------------------------------------------------------------------------
// The save record

void SlotBuilding::Serialize(qlr::SerializeOutputAdapter& out)
{
    Building::Serialize(out);
    out.WriteBool(m_deployMark != 0);
    out.WriteBool(m_randomRoute);
    out.WriteReference(INSTANCE_TAG, m_hangar ? static_cast<qlr::Instance*>(m_hangar) : nullptr);
    const std::vector<InteractiveEntity*> units = GetServicedUnits();
    out.WriteUInt32(qlr::uint(units.size()));
    for (InteractiveEntity* unit : units)
        out.WriteReference(INSTANCE_TAG, static_cast<qlr::Instance*>(unit));
}

bool SlotBuilding::ReadRecordTail(qlr::SerializeInputAdapter& in)
{
    if (!Building::ReadRecordTail(in))
        return false;
    SavedSlot saved;
    saved.mark = in.ReadBool();
    saved.randomRoute = in.ReadBool();
    saved.hangar = in.ReadReference(INSTANCE_TAG);
    const qlr::uint count = in.ReadUInt32();
    for (qlr::uint i = 0; i < count && !in.HasReadError(); ++i)
        saved.units.push_back(in.ReadReference(INSTANCE_TAG));
    m_savedSlot = std::move(saved);
    return !in.HasReadError();
}

void SlotBuilding::TakeRecordTail()
{
    Building::TakeRecordTail();
    const SavedSlot saved = std::move(m_savedSlot);
    m_savedSlot = SavedSlot();
    m_deployMark = saved.mark ? 1 : 0;
    m_randomRoute = saved.randomRoute;
    auto* hangar = static_cast<qlr::Instance*>(saved.hangar);
    m_hangar = hangar && qlr::ScriptContext::IsRegisteredInstance(hangar) ? dynamic_cast<Hangar*>(hangar) : nullptr;
    for (void* ref : saved.units) {
        auto* instance = static_cast<qlr::Instance*>(ref);
        auto* unit = instance && qlr::ScriptContext::IsRegisteredInstance(instance)
                         ? dynamic_cast<InteractiveEntity*>(instance)
                         : nullptr;
        if (unit)
            AddServicedUnit(unit);
    }
}

} // namespace game
