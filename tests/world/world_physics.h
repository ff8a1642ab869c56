// Physics doubles for world tests: a physics world over Bullet that records
// what the world hands to it (and may refuse the collision world), the
// manager that makes it, and a body whose segment test answers as the test
// sets.
#pragma once
#include <vector>

#include "physics/qlr_bulletmanager.h"
#include "physics/qlr_bulletworld.h"

namespace qlr_test {

class RecordingPhysicsWorld : public qlr::BulletWorld {
public:
    bool InitWorld(qlr::BaseWorld* world, bool createCollisions, const qlr::AAB& bounds) override
    {
        ++initWorldCount;
        return !refuseWorld && qlr::BulletWorld::InitWorld(world, createCollisions, bounds);
    }
    bool InitTerrain(qlr::Terrain* terrain) override
    {
        terrains.push_back(terrain);
        return true;
    }
    unsigned initWorldCount = 0;
    bool refuseWorld = false;
    std::vector<qlr::Terrain*> terrains;
};

class RecordingPhysicsManager : public qlr::BulletManager {
public:
    qlr::PhysicsWorld* CreatePhysicsWorld(qlr::CStr) override
    {
        auto* made = new RecordingPhysicsWorld();
        made->refuseWorld = refuseWorlds;
        return made;
    }
    bool refuseWorlds = false;
};

class BlockingController : public qlr::PhysicsController {
public:
    qlr::Entity* GetOwner() override { return nullptr; }
    qlr::Matrix43 GetWorldTransform() override { return qlr::Matrix43(); }
    bool Intersects(const qlr::Vector3&, const qlr::Vector3&, qlr::uint) override { return blocks; }
    bool blocks = false;
};

} // namespace qlr_test
