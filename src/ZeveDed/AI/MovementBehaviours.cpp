#include "ZeveDed/AI/MovementBehaviours.h"

#include "ZeveDed/AI/AreaBehaviour.h"
#include "ZeveDed/AI/RepairSeekingBehaviour.h"

namespace game {

std::unique_ptr<AIBehaviour> MovementBehaviours::MakeRepairSeeking(EntityAI& ai)
{
    return std::make_unique<RepairSeekingBehaviour>(ai);
}

std::unique_ptr<AIBehaviour> MovementBehaviours::MakeArea(EntityAI& ai)
{
    return std::make_unique<AreaBehaviour>(ai);
}

} // namespace game
