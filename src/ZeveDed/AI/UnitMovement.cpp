#include "ZeveDed/AI/UnitMovement.h"

#include "ZeveDed/Entities/Interactive/InteractiveEntity.h"
#include "ZeveDed/Entities/StandIns/EntityAI.h"

namespace game {

void UnitMovement::StopMovement(InteractiveEntity& unit)
{
    unit.OnUnitStop();
    if (EntityAI* ai = unit.GetAI())
        ai->m_follow.ResetTarget();
}

} // namespace game
