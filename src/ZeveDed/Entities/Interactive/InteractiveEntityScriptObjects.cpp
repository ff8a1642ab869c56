// The objects an interactive entity hands to the scripts besides entities:
// its current item, its unit record and its AI object.
#include "ZeveDed/Entities/Interactive/InteractiveEntity.h"
#include "ZeveDed/Entities/Items/Item.h"
#include "ZeveDed/Entities/StandIns/AIObjectClass.h"
#include "ZeveDed/Entities/StandIns/EntityAI.h"
#include "ZeveDed/Entities/Records/EntityBasic.h"
#include "ZeveDed/Entities/Records/EntityBasicClass.h"

namespace game {

GameEntity* InteractiveEntity::GetCurrentItemScript() const
{
    // The item is the scripts' entity of its class.
    return GetCurrentItem();
}

EntityAI* InteractiveEntity::GetAIScript() const
{
    return AIObjectClass::Hand(m_ai.get());
}

EntityBasic* InteractiveEntity::GetAssemblyScript() const
{
    return EntityBasicClass::Hand(m_owner);
}

} // namespace game
