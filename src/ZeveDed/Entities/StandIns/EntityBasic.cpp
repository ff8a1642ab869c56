#include "ZeveDed/Entities/StandIns/EntityBasic.h"

#include "ZeveDed/Entities/StandIns/InteractiveEntity.h"

namespace game {

void EntityBasic::Adopt(InteractiveEntity* entity)
{
    m_entity = entity;
    if (entity)
        entity->SetOwner(this);
}

} // namespace game
