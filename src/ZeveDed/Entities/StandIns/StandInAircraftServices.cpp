#include "ZeveDed/Entities/StandIns/StandInAircraftServices.h"

#include <cmath>

#include "AILib/AIManager.h"
#include "AILib/WPMoveAction.h"
#include "ZeveDed/Entities/Actions/AttackAction.h"
#include "ZeveDed/Entities/Actions/RizirGrabAction.h"
#include "ZeveDed/Entities/GameEntity.h"
#include "ZeveDed/Entities/Interactive/InteractiveEntity.h"
#include "ZeveDed/Entities/StandIns/EntityAI.h"

namespace game {

StandInAircraftServices::Pilot& StandInAircraftServices::PilotOf(const EntityAI* ai)
{
    return pilots[ai ? ai->GetSerial() : 0];
}

qlr::Vector3 StandInAircraftServices::GetDesiredVelocity(EntityAI* ai)
{
    const Pilot& pilot = PilotOf(ai);
    const qlr::Vector3 zero(0.0f, 0.0f, 0.0f);
    UnitAction* order = ai ? ai->GetFrontAction() : nullptr;
    if (!(pilot.velocity == zero) || !order || !ai->GetEntity())
        return pilot.velocity;
    const auto* attack = dynamic_cast<const AttackAction*>(order);
    auto* target = attack ? dynamic_cast<GameEntity*>(attack->GetTarget()) : nullptr;
    qlr::Vector3 goal;
    if (order->GetKind() == KindMove && dynamic_cast<WPMoveAction*>(order))
        goal = order->GetDestination();
    else if (order->GetKind() == KindAttack && target)
        goal = target->GetOrigin();
    else
        return zero;
    // A way point is reached within the arrival distance; an attacker
    // closes in on its target.
    const qlr::Vector3 way = goal - ai->GetEntity()->GetOrigin();
    const float distance = way.Length();
    const float arrival = order->GetKind() == KindMove ? EntityAI::ArrivalDistance : 0.0f;
    if (!std::isfinite(distance) || distance <= arrival || distance <= 0.0f)
        return zero;
    return way * (std::fmin(distance, OrderSpeed) / distance);
}

void StandInAircraftServices::AddGrabAction(EntityAI* ai, GameEntity* cargo, bool first, bool second)
{
    if (ai)
        ai->PlanAction(std::make_unique<RizirGrabAction>(dynamic_cast<ReferenceAnchor*>(cargo)), first, second);
}

AircraftServices::Handle StandInAircraftServices::RegisterZone(EntityAI* ai, float inner, float outer)
{
    Object* owner = ai ? ai->GetAgentObject() : nullptr;
    if (!owner)
        return nullptr;
    qlr::Matrix43 transform;
    transform.SetIdentity();
    zones.push_back(std::make_unique<tideai::AIForceField>(transform, owner, inner, outer, true));
    if (tideai::AIManager* manager = tideai::AIManager::GetInstance())
        manager->AddShape(zones.back().get());
    return zones.back().get();
}

void StandInAircraftServices::UnregisterZone(Handle zone)
{
    for (auto it = zones.begin(); it != zones.end(); ++it) {
        if (it->get() != zone)
            continue;
        if (tideai::AIManager* manager = tideai::AIManager::GetInstance())
            manager->RemoveShape(it->get());
        zones.erase(it);
        return;
    }
    ++strayReleases;
}

void StandInAircraftServices::Reset()
{
    while (!zones.empty())
        UnregisterZone(zones.back().get());
    *this = StandInAircraftServices();
}

} // namespace game
