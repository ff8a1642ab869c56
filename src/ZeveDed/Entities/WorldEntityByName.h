// An entity of a world by its name: the world's named-entity table first,
// then every entity of the world by the name it carries.
#pragma once

namespace qlr {
class BaseWorld;
class Entity;
} // namespace qlr

// Null without a world, without a name or when no entity has it.
qlr::Entity* FindWorldEntityByName(qlr::BaseWorld* world, const char* name);
