#include "ZeveDed/Entities/Actions/EntityActionAgent.h"

#include <cmath>

#include "ZeveDed/Entities/Buildings/Building.h"
#include "ZeveDed/Entities/Interactive/InteractiveEntity.h"
#include "ZeveDed/Entities/Interactive/Units/Unit.h"
#include "ZeveDed/Entities/StandIns/EntityAI.h"
#include "ZeveDed/Entities/Records/EntityBasic.h"
#include "ZeveDed/Entities/UnitOwner.h"
#include "ZeveDed/Shell/GameSession.h"
#include "core/qlr_callqueue.h"

namespace game {

namespace {

UnitOwner* SideOf(InteractiveEntity* entity)
{
    EntityBasic* record = entity ? entity->GetOwner() : nullptr;
    return record ? record->GetPlayer() : nullptr;
}

GameEntity* CarrierOf(InteractiveEntity* entity)
{
    UnitOwner* side = SideOf(entity);
    return side ? dynamic_cast<GameEntity*>(side->GetCarrierEntity()) : nullptr;
}

// The carrier's taking in of a unit, run from the game's queue under the
// action's key; the unit is held by a tracking reference.
class TakeInCall : public qlr::ActionBase {
public:
    explicit TakeInCall(InteractiveEntity* unit) { m_unit.Set(unit); }
    void Call() override
    {
        InteractiveEntity* unit = m_unit.Get();
        if (UnitOwner* side = SideOf(unit); side && side->GetCarrierEntity())
            side->RequestDock(unit);
    }

private:
    TrackingRef<InteractiveEntity> m_unit;
};

} // namespace

InteractiveEntity* EntityActionAgent::EntityOf(ReferenceAnchor* anchor)
{
    return dynamic_cast<InteractiveEntity*>(anchor);
}

ReferenceAnchor* EntityActionAgent::GetEntity()
{
    return m_entity;
}

qlr::Vector3 EntityActionAgent::GetPosition()
{
    return m_entity ? m_entity->GetOrigin() : qlr::Vector3(0.0f, 0.0f, 0.0f);
}

qlr::Vector3 EntityActionAgent::GetForwardAxis()
{
    return m_entity ? m_entity->IGetMatrix().m[0] : qlr::Vector3(1.0f, 0.0f, 0.0f);
}

int EntityActionAgent::GetAIType()
{
    return m_entity ? m_entity->GetAITypeCode() : 0;
}

bool EntityActionAgent::IsHealer()
{
    return m_entity && m_entity->IsHealer();
}

bool EntityActionAgent::IsStateReady()
{
    return m_ai && m_ai->IsEnabled() && !m_ai->m_blocked;
}

ActionAgent::UnitKind EntityActionAgent::GetUnitKind()
{
    if (m_entity && m_entity->IsOfClass("Rizir"))
        return RizirUnit;
    if (m_entity && m_entity->IsOfClass("Roridu"))
        return RoriduUnit;
    return OtherUnit;
}

bool EntityActionAgent::HasStrategyRecord()
{
    return m_entity && m_entity->GetOwner();
}

void EntityActionAgent::AppendPath(std::vector<qlr::Vector3>& points)
{
    // The movement component heads straight for its destination.
    if (m_ai && m_ai->m_movement.hasDestination)
        points.push_back(m_ai->m_movement.destination);
}

void EntityActionAgent::SuppressMotion(int which, bool on)
{
    if (!m_ai || which < 0 || which > 1)
        return;
    m_ai->m_motionSuppressed[which] = on;
    if (which == 0) {
        if (auto* unit = dynamic_cast<Unit*>(m_entity))
            unit->SuppressMotion(on);
    }
}

void EntityActionAgent::RestartMovement()
{
    if (!m_ai)
        return;
    ++m_ai->m_movement.restarts;
    m_ai->m_movement.enabled = false;
    m_ai->m_movement.hasDestination = false;
    m_ai->m_movement.facingSet = false;
    m_ai->m_movement.speedFactor = 1.0f;
}

void EntityActionAgent::SetDestination(const qlr::Vector3& point, std::uint32_t token)
{
    if (!m_ai)
        return;
    m_ai->m_movement.destination = point;
    m_ai->m_movement.token = token;
    m_ai->m_movement.hasDestination = true;
}

void EntityActionAgent::SetFacing(const qlr::Vector3& direction)
{
    if (!m_ai)
        return;
    m_ai->m_movement.facing = direction;
    m_ai->m_movement.facingSet = true;
}

void EntityActionAgent::SetSpeedFactor(float factor)
{
    if (m_ai)
        m_ai->m_movement.speedFactor = factor;
}

void EntityActionAgent::EnableMovement()
{
    if (!m_ai)
        return;
    m_ai->m_movement.enabled = true;
    // The behaviours' follow component runs with it.
    m_ai->m_follow.enabled = true;
}

void EntityActionAgent::SetAttackTarget(ReferenceAnchor* target, int part)
{
    if (!m_ai)
        return;
    m_ai->m_attack.target.Set(target);
    m_ai->m_attack.part = part;
    m_ai->m_attack.atPoint = false;
    m_ai->m_attack.enabled = target != nullptr;
    InteractiveEntity* entity = EntityOf(target);
    m_ai->m_target.entity = entity;
    m_ai->m_target.part = part;
    if (entity)
        m_ai->m_target.position = entity->GetOrigin();
}

void EntityActionAgent::SetAttackPoint(const qlr::Vector3& point)
{
    if (!m_ai)
        return;
    m_ai->m_attack.target.Reset();
    m_ai->m_attack.part = -1;
    m_ai->m_attack.point = point;
    m_ai->m_attack.atPoint = true;
    m_ai->m_attack.enabled = true;
}

void EntityActionAgent::RegisterToken(std::uint32_t token)
{
    if (m_ai)
        m_ai->RegisterToken(token);
}

bool EntityActionAgent::IsTokenDone(std::uint32_t token)
{
    return m_ai && m_ai->IsTokenDone(token);
}

void EntityActionAgent::RemoveToken(std::uint32_t token)
{
    if (m_ai)
        m_ai->RemoveToken(token);
}

qlr::Vector3 EntityActionAgent::GetTargetPosition(ReferenceAnchor* target)
{
    InteractiveEntity* entity = EntityOf(target);
    return entity ? entity->GetOrigin() : qlr::Vector3(0.0f, 0.0f, 0.0f);
}

bool EntityActionAgent::IsEnemy(ReferenceAnchor* target)
{
    UnitOwner* mine = SideOf(m_entity);
    UnitOwner* theirs = SideOf(EntityOf(target));
    return mine && theirs && mine->IsEnemyOf(theirs);
}

bool EntityActionAgent::IsPartActive(ReferenceAnchor* target, int part)
{
    InteractiveEntity* entity = EntityOf(target);
    EntityAI* ai = entity ? entity->GetAI() : nullptr;
    return ai && ai->IsZoneActive(part) && ai->GetZoneBooked(part) < 1.0f;
}

std::vector<qlr::Vector3> EntityActionAgent::GetHelpPositions(ReferenceAnchor* ally, float range)
{
    std::vector<qlr::Vector3> positions;
    InteractiveEntity* friendly = EntityOf(ally);
    EntityAI* ai = friendly ? friendly->GetAI() : nullptr;
    if (!ai)
        return positions;
    // The places of those that hurt the ally (its targeting's attackers),
    // within the range of it.
    const qlr::Vector3 at = friendly->GetOrigin();
    for (const tideai::TargetingComponent::Sighting& record : ai->GetAgentObject()->GetTargeting().GetAttackers()) {
        const Object* object = record.object.Get();
        auto* attacker = object ? dynamic_cast<InteractiveEntity*>(object->GetEntityInstance()) : nullptr;
        if (!attacker || attacker == m_entity)
            continue;
        const qlr::Vector3 where = attacker->GetOrigin();
        if ((where - at).Length() <= range)
            positions.push_back(where);
    }
    if (positions.empty()) {
        // Else those that called it for help.
        for (const auto& call : ai->m_helpCalls)
            if (call.first && call.first->GetEntity())
                positions.push_back(call.first->GetEntity()->GetOrigin());
    }
    return positions;
}

bool EntityActionAgent::ChooseHelpPosition(const std::vector<qlr::Vector3>& positions, qlr::Vector3& chosen)
{
    // The nearest.
    const qlr::Vector3 at = GetPosition();
    bool found = false;
    float best = 0.0f;
    for (const qlr::Vector3& position : positions) {
        const float distance = (position - at).Length();
        if (!std::isfinite(distance))
            continue;
        if (!found || distance < best) {
            best = distance;
            chosen = position;
            found = true;
        }
    }
    return found;
}

ReferenceAnchor* EntityActionAgent::GetHookedCargo()
{
    return m_ai ? m_ai->m_hookedCargo.Get() : nullptr;
}

void EntityActionAgent::GrabCargoInstant(ReferenceAnchor* cargo)
{
    InteractiveEntity* entity = EntityOf(cargo);
    if (!m_ai || !entity || m_ai->m_hookedCargo.Get() == cargo)
        return;
    m_ai->m_hookedCargo.Set(cargo);
    entity->OnHooked(m_entity);
}

bool EntityActionAgent::HasCarrier()
{
    return CarrierOf(m_entity) != nullptr;
}

bool EntityActionAgent::GetLandingSlot(qlr::Vector3& point, int& slot, qlr::Vector3& axis)
{
    GameEntity* carrier = CarrierOf(m_entity);
    EntityBasic* record = m_entity ? m_entity->GetOwner() : nullptr;
    if (!carrier || !record)
        return false;
    slot = int(record->GetSlot());
    point = carrier->GetBayApproachPoint(slot);
    axis = carrier->IGetMatrix().m[1];
    return true;
}

bool EntityActionAgent::IsDocked()
{
    return m_entity && m_entity->IsDocked();
}

void EntityActionAgent::PostTakeIn(const void* key)
{
    GameSession* game = m_entity ? GetGame() : nullptr;
    qlr::CallQueue* queue = game ? game->GetDeferredCalls() : nullptr;
    if (queue)
        queue->AddCall(new TakeInCall(m_entity), const_cast<void*>(key), false);
}

bool EntityActionAgent::IsUndockFinished()
{
    auto* unit = dynamic_cast<Unit*>(m_entity);
    return !unit || unit->IsDeployed();
}

void EntityActionAgent::DeploySlot()
{
    EntityBasic* record = m_entity ? m_entity->GetOwner() : nullptr;
    if (UnitOwner* side = SideOf(m_entity); side && record)
        side->RequestUndock(m_entity, record->GetSlot());
}

int EntityActionAgent::GetSupplyFlags(ReferenceAnchor*)
{
    // No entity offers a supply interface yet.
    return -1;
}

int EntityActionAgent::GetState(ReferenceAnchor* entity)
{
    auto* building = dynamic_cast<Building*>(EntityOf(entity));
    return building ? int(building->GetState()) : 0;
}

qlr::Vector3 EntityActionAgent::GetApproachPosition(ReferenceAnchor* entity)
{
    return GetTargetPosition(entity);
}

float EntityActionAgent::GetHealth()
{
    return m_entity ? m_entity->GetHealth() : 0.0f;
}

float EntityActionAgent::GetSecondSupplyLevel()
{
    return m_entity ? m_entity->GetFuel() : 0.0f;
}

bool EntityActionAgent::AcceptsBuilder(ReferenceAnchor* target)
{
    auto* building = dynamic_cast<Building*>(EntityOf(target));
    return building && building->IsConstructionSite() && m_entity && m_entity->GetPlayer() &&
           !building->GetPendingOwner();
}

void EntityActionAgent::StartBuildByOwner(ReferenceAnchor* target)
{
    if (auto* building = dynamic_cast<Building*>(EntityOf(target)); building && m_entity)
        building->Build(m_entity->GetPlayer());
}

void EntityActionAgent::StartHack(ReferenceAnchor* target)
{
    if (auto* building = dynamic_cast<Building*>(EntityOf(target)); building && m_entity)
        building->TryCapture(nullptr, m_entity->GetPlayer(), Building::CaptureItem);
}

} // namespace game
