#include "ZeveDed/Entities/WorldEntityByName.h"

#include <cstring>

#include "world/qlr_baseworld.h"

qlr::Entity* FindWorldEntityByName(qlr::BaseWorld* world, const char* name)
{
    if (!world || !name || !*name)
        return nullptr;
    if (qlr::Entity* named = world->FindNamedEntity(qlr::CStr(name)))
        return named;
    for (qlr::Entity* entity = world->GetNextEntity(nullptr, nullptr); entity;
         entity = world->GetNextEntity(entity, nullptr)) {
        const char* own = entity->GetName();
        if (own && std::strcmp(own, name) == 0)
            return entity;
    }
    return nullptr;
}
