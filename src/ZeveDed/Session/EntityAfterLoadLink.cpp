#include "ZeveDed/Session/EntityAfterLoadLink.h"

#include "ZeveDed/Entities/GameEntity.h"

EntityAfterLoadLink::EntityAfterLoadLink(game::GameEntity* entity) : m_entity(static_cast<qlr::Instance*>(entity)) {}

void EntityAfterLoadLink::PostLoad()
{
    if (auto* entity = dynamic_cast<game::GameEntity*>(m_entity.Get()); entity && !entity->IsDeleted())
        entity->AfterLoadLink();
}
