#include "ZeveDed/World/WorldWater.h"

#include "ZeveDed/Entities/GameEntity.h"
#include "physics/qlr_bulletworld.h"
#include "physicsapi/qlr_physics.h"
#include "world/qlr_baseworld.h"
#include "world/qlr_worldrenderers.h"

namespace {

// The water entity's body is a small box of the liquid, far below any
// ground, so that nothing meets it: the wheeled bodies meet the water on
// their own plane and only name this body as the water they touch.
constexpr float BodyDepth = 5000.0f; // physics units below the origin

} // namespace

WorldWater::WorldWater() = default;

WorldWater::~WorldWater()
{
    Detach();
}

bool WorldWater::Attach(qlr::BaseWorld* world)
{
    Detach();
    if (!world)
        return false;
    auto* physics = dynamic_cast<qlr::BulletWorld*>(world->GetPhysics());
    if (!world->GetWaterSurfaceRenderer() || !physics)
        return false;
    qlr::PhysicsManager* manager = physics->GetManager();
    if (!manager)
        manager = qlr::PhysicsManager::GetEngineManager();
    qlr::PhysicsMaterial* liquid = manager ? manager->FindMaterial(LiquidMaterial) : nullptr;
    if (!liquid)
        return false;
    // The water entity stands in no world's list: its world neither draws,
    // updates nor frees it, and its body goes by Detach, before the world
    // unloads its physics.
    qlr::BaseWorld* current = qlr::BaseWorld::Current();
    qlr::BaseWorld::MakeCurrent(nullptr);
    auto entity = std::make_unique<game::GameEntity>(nullptr, nullptr);
    qlr::BaseWorld::MakeCurrent(current);
    qlr::PhysicsGeomDef box;
    box.geometry = physics->CreateBoxGeom(qlr::Vector3(1.0f, 1.0f, 1.0f));
    box.material = liquid;
    box.transform.m[3] = qlr::Vector3(0.0f, 0.0f, -BodyDepth);
    if (!box.geometry)
        return false;
    if (!physics->CreateStaticBody(entity.get(), &box, 1, 0xFFFFFFFFu)) {
        physics->DestroyGeom(box.geometry);
        return false;
    }
    m_entity = std::move(entity);
    m_world = world;
    return true;
}

void WorldWater::Detach()
{
    if (m_entity && m_world && m_entity->GetPhysics())
        if (qlr::PhysicsWorld* physics = m_world->GetPhysics())
            physics->DestroyBody(m_entity.get());
    m_entity.reset();
    m_world = nullptr;
}

qlr::PhysicsController* WorldWater::GetBody() const
{
    return m_entity ? m_entity->GetPhysics() : nullptr;
}
