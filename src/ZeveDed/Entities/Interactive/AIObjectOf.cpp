#include "ZeveDed/Entities/Interactive/AIObjectOf.h"

#include "ZeveDed/Entities/Interactive/InteractiveEntity.h"
#include "ZeveDed/Entities/StandIns/EntityAI.h"

namespace game {

Object* AIObjectOf(const InteractiveEntity* entity)
{
    const EntityAI* ai = entity ? entity->GetAI() : nullptr;
    return ai ? ai->GetAgentObject() : nullptr;
}

} // namespace game
