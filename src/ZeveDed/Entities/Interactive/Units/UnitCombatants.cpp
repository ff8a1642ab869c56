#include "ZeveDed/Entities/Interactive/Units/UnitCombatants.h"

#include "AILib/Object.h"
#include "AILib/TargetingComponent.h"
#include "ZeveDed/Entities/FightTally.h"
#include "ZeveDed/Entities/Interactive/InteractiveEntity.h"
#include "ZeveDed/Entities/Interactive/Units/Unit.h"
#include "ZeveDed/Entities/StandIns/EntityAI.h"
#include "ZeveDed/Entities/Records/EntityBasic.h"
#include "ZeveDed/Entities/UnitOwner.h"

namespace game {

void UnitCombatants::Collect(std::vector<Combatant>& out) const
{
    for (EntityAI* ai : EntityAI::All()) {
        InteractiveEntity* entity = ai->GetEntity();
        if (!entity || !ai->GetSerial())
            continue;
        Combatant combatant;
        combatant.id = ai->GetSerial();
        combatant.position = entity->GetOrigin();
        const bool standing = entity->IsAlive() && !entity->IsDead() && !(entity->m_wreckTime > 0.0f) &&
                              !ai->IsDead();
        combatant.attackable = standing && ai->m_attackable;
        combatant.agent = ai->GetAgentObject();
        if (auto* unit = dynamic_cast<Unit*>(entity); unit && standing && unit->IsAIDriven()) {
            combatant.orderable = true;
            combatant.busy = ai->HasActions();
            combatant.reach = unit->GetWeaponReach();
        }
        out.push_back(combatant);
    }
}

InteractiveEntity* UnitCombatants::Find(unsigned id)
{
    for (EntityAI* ai : EntityAI::All())
        if (ai->GetSerial() == id)
            return ai->GetEntity();
    return nullptr;
}

bool UnitCombatants::AreEnemies(unsigned a, unsigned b) const
{
    InteractiveEntity* first = Find(a);
    InteractiveEntity* second = Find(b);
    const EntityBasic* ra = first ? first->GetOwner() : nullptr;
    const EntityBasic* rb = second ? second->GetOwner() : nullptr;
    const UnitOwner* oa = ra ? ra->GetPlayer() : nullptr;
    const UnitOwner* ob = rb ? rb->GetPlayer() : nullptr;
    return oa && ob && oa->IsEnemyOf(ob);
}

void UnitCombatants::OrderAttack(unsigned attacker, unsigned target)
{
    auto* unit = dynamic_cast<Unit*>(Find(attacker));
    InteractiveEntity* other = Find(target);
    if (!unit || !other)
        return;
    // The unit's AI object selects its target among the enemies it knows,
    // within its weapons' reach; the target ordered when it selects none.
    if (EntityAI* ai = unit->GetAI())
        if (Object* selected =
                ai->GetAgentObject()->GetTargeting().FindBestTarget(false, false, unit->GetWeaponReach(), -1)) {
            FightTally::Current().CountSelection();
            if (auto* chosen = dynamic_cast<InteractiveEntity*>(selected->GetEntity()); chosen && chosen->GetAI())
                other = chosen;
        }
    unit->Attack(other, 0);
}

} // namespace game
