// What part tests need beside the entity benches: a physics world that makes
// bodies which only keep what they are told (dynamic or static, their
// layer, their wake state and velocities) and records what it was asked;
// a test world takes it with SetPhysics.
#pragma once

#include <string>
#include <vector>

#include "physicsapi/qlr_physics.h"
#include "world/qlr_entity.h"

namespace part_test {

// A body of the recording world.
class RecordedBody : public qlr::PhysicsController {
public:
    RecordedBody(qlr::PhysicsBodyOwner* owner, bool dynamic, qlr::uint layer)
        : owner(owner), dynamic(dynamic), layer(layer)
    {
    }
    qlr::PhysicsBodyOwner* GetOwner() override { return owner; }
    qlr::Matrix43 GetWorldTransform() override { return qlr::Matrix43(true); }
    qlr::Vector3 GetVelocity() override { return velocity; }
    void SetVelocity(const qlr::Vector3& v) override { velocity = v; }
    qlr::Vector3 GetAngularVelocity() override { return spin; }
    void SetAngularVelocity(const qlr::Vector3& v) override { spin = v; }
    bool IsActive() override { return active; }
    bool IsDynamic() override { return dynamic; }
    bool SetActive(int state) override
    {
        active = state != qlr::AS_DEACTIVATE;
        return true;
    }

    qlr::PhysicsBodyOwner* owner;
    bool dynamic;
    qlr::uint layer;
    bool active = false;
    qlr::Vector3 velocity = qlr::Vector3(0.0f, 0.0f, 0.0f);
    qlr::Vector3 spin = qlr::Vector3(0.0f, 0.0f, 0.0f);
};

// Makes a body for any entity (no geometry is needed) and hands it to the
// entity; "dynamic <layer>", "static <layer>" and "destroy" are recorded.
class RecordingPhysics : public qlr::PhysicsWorld {
public:
    void Serialize(qlr::SerializeOutputAdapter&) override {}
    void Serialize(qlr::SerializeInputAdapter&) override {}
    void Destroy() override {}
    qlr::PhysicsManager* GetManager() override { return nullptr; }
    qlr::PhysicsController* CreateStaticBody(qlr::PhysicsBodyOwner* owner, qlr::PhysicsGeomDef*, qlr::uint,
                                             qlr::uint layers) override
    {
        return Make(owner, false, layers);
    }
    qlr::PhysicsController* CreateStaticBody(qlr::PhysicsBodyOwner* owner, qlr::uint layers) override
    {
        return Make(owner, false, layers);
    }
    qlr::PhysicsController* CreateDynamicBody(qlr::PhysicsBodyOwner* owner, const qlr::Vector3&, qlr::PhysicsGeomDef*,
                                              qlr::uint, float, qlr::uint layers) override
    {
        return Make(owner, true, layers);
    }
    qlr::PhysicsController* CreateDynamicBody(qlr::PhysicsBodyOwner* owner, const qlr::Vector3&, float,
                                              qlr::uint layers) override
    {
        return Make(owner, true, layers);
    }
    qlr::uint GetNumDynamicBodies() override { return 0; }
    qlr::PhysicsController* GetDynamicBody(qlr::uint) override { return nullptr; }
    void DestroyBody(qlr::PhysicsBodyOwner* owner) override
    {
        calls.push_back("destroy");
        if (qlr::Entity* entity = qlr::Entity::From(owner))
            entity->SetPhysicsController(nullptr);
    }
    void DestroyJoint(qlr::PhysicsJoint) override {}
    void DestroyGeom(qlr::PhysicsGeometry*) override {}
    qlr::PhysicsGeometry* CreateSphereGeom(float) override { return nullptr; }
    qlr::PhysicsGeometry* CreateBoxGeom(qlr::Vector3) override { return nullptr; }
    qlr::PhysicsGeometry* CreatePlaneGeom(qlr::Vector3, float) override { return nullptr; }
    qlr::PhysicsGeometry* CreateCapsuleGeom(float, qlr::Vector3) override { return nullptr; }
    qlr::PhysicsGeometry* CreateCylinderGeom(float, qlr::Vector3) override { return nullptr; }
    void Advance(float) override {}
    void RenderEntity(qlr::PhysicsController*, qlr::uint, const char*) override {}
    bool InitWorld(qlr::PhysicsWorldOwner*, bool, const qlr::AAB&) override { return true; }
    bool InitTerrain(qlr::PhysicsTerrain*) override { return true; }
    void ReleaseTerrain(qlr::PhysicsTerrain*) override {}
    void WarmUp(float) override {}
    void SetGravity(const qlr::Vector3&) override {}
    qlr::Vector3 GetGravity() override { return qlr::Vector3(0.0f, 0.0f, 0.0f); }
    void SetInteractionLayer(qlr::uint, qlr::uint, bool) override {}

    std::vector<std::string> calls;

private:
    qlr::PhysicsController* Make(qlr::PhysicsBodyOwner* owner, bool dynamic, qlr::uint layer)
    {
        qlr::Entity* entity = qlr::Entity::From(owner);
        if (!entity)
            return nullptr;
        calls.push_back(std::string(dynamic ? "dynamic " : "static ") + std::to_string(layer));
        auto* body = new RecordedBody(owner, dynamic, layer);
        entity->SetPhysicsController(body);
        return body;
    }
};

} // namespace part_test
