// The world's objects as the physics interface names them: the owner of a
// body, the world a physics world is made for, a terrain given collision
// and a trace a body moves along. Each is implemented by one class of the
// world (world/qlr_entity.h, world/qlr_baseworld.h, terrain/qlr_terrain.h,
// world/qlr_brush.h), whose From gives it back to the physics code.
#pragma once
#include "qlr_api.h"

namespace qlr {

// The entity a body belongs to (Entity).
class QLR_API PhysicsBodyOwner {
protected:
    PhysicsBodyOwner() = default;
    PhysicsBodyOwner(const PhysicsBodyOwner&) = default;
    PhysicsBodyOwner& operator=(const PhysicsBodyOwner&) = default;
    ~PhysicsBodyOwner() = default;
};

// The engine world a physics world is made for (BaseWorld).
class QLR_API PhysicsWorldOwner {
protected:
    PhysicsWorldOwner() = default;
    PhysicsWorldOwner(const PhysicsWorldOwner&) = default;
    PhysicsWorldOwner& operator=(const PhysicsWorldOwner&) = default;
    ~PhysicsWorldOwner() = default;
};

// A terrain whose heights the physics world collides with (Terrain).
class QLR_API PhysicsTerrain {
protected:
    PhysicsTerrain() = default;
    PhysicsTerrain(const PhysicsTerrain&) = default;
    PhysicsTerrain& operator=(const PhysicsTerrain&) = default;
    ~PhysicsTerrain() = default;
};

// A trace a body is moved along (BaseTrace).
class QLR_API PhysicsTrace {
protected:
    PhysicsTrace() = default;
    PhysicsTrace(const PhysicsTrace&) = default;
    PhysicsTrace& operator=(const PhysicsTrace&) = default;
    ~PhysicsTrace() = default;
};

} // namespace qlr
