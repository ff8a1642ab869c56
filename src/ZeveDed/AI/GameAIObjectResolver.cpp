#include "ZeveDed/AI/GameAIObjectResolver.h"

#include "ZeveDed/Entities/StandIns/EntityAI.h"

namespace game {

Object* GameAIObjectResolver::Resolve(qlr::Instance* instance)
{
    const EntityAI* ai = dynamic_cast<EntityAI*>(instance);
    return ai ? ai->GetAgentObject() : nullptr;
}

} // namespace game
