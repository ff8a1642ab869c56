#include "standins/EntityBasic.h"

#include "standins/InteractiveEntity.h"

namespace game {

void EntityBasic::Adopt(InteractiveEntity* entity)
{
    m_entity = entity;
    if (entity)
        entity->SetOwner(this);
}

} // namespace game
