// What part tests need beside the entity benches: a physics world that makes
// bodies which only keep what they are told (dynamic or static, their
// layer, mass, wake state, velocities, damping and the impulses and torques
// they took) and records what it was asked; a test world takes it with
// SetPhysics. And the engine's clock, set by the test.
#pragma once

#include <string>
#include <vector>

#include "core/qlr_services.h"
#include "physicsapi/qlr_physics.h"
#include "world/qlr_entity.h"

namespace part_test {

// A body of the recording world.
class RecordedBody : public qlr::PhysicsController {
public:
    RecordedBody(qlr::PhysicsBodyOwner* owner, bool dynamic, qlr::uint layer, float mass = 0.0f)
        : owner(owner), dynamic(dynamic), layer(layer), mass(mass)
    {
    }
    float GetMass() override { return mass; }
    void ApplyImpulse(const qlr::Vector3& v) override
    {
        impulses.push_back(v);
    }
    void ApplyImpulseAt(const qlr::Vector3& point, const qlr::Vector3& v) override
    {
        impulsesAt.push_back(v);
        impulsePoints.push_back(point);
    }
    void ApplyTorque(const qlr::Vector3& v) override { torques.push_back(v); }
    void SetDamping(float l, float a) override
    {
        linearDamping = l;
        angularDamping = a;
    }
    qlr::AAB GetBoundBox() override { return bounds; }
    qlr::uint GetInteractionLayer(int) override { return layer; }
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
    float mass;
    float linearDamping = 0.0f;
    float angularDamping = 0.0f;
    qlr::AAB bounds = qlr::AAB(-16.0f, -16.0f, -16.0f, 16.0f, 16.0f, 16.0f);
    std::vector<qlr::Vector3> impulses;
    std::vector<qlr::Vector3> impulsesAt;
    std::vector<qlr::Vector3> impulsePoints;
    std::vector<qlr::Vector3> torques;
};

// Makes a body for any entity (no geometry is needed) and hands it to the
// entity; "dynamic <layer>", "static <layer>" and "destroy" are recorded.
// With modelGeometry false a body from the model is refused (a model
// without physics geometry): only bodies of given elements are made, and
// recorded as "dynamic box <layer>" / "static box <layer>"; the boxes asked
// for are kept (their full size).
class RecordingPhysics : public qlr::PhysicsWorld {
public:
    void Serialize(qlr::SerializeOutputAdapter&) override {}
    void Serialize(qlr::SerializeInputAdapter&) override {}
    void Destroy() override {}
    qlr::PhysicsManager* GetManager() override { return nullptr; }
    qlr::PhysicsController* CreateStaticBody(qlr::PhysicsBodyOwner* owner, qlr::PhysicsGeomDef* defs, qlr::uint count,
                                             qlr::uint layers) override
    {
        if (count == 1 && defs)
            boxCentres.push_back(defs[0].transform.m[3]);
        return Make(owner, false, layers, 0.0f, modelGeometry ? "" : "box ");
    }
    qlr::PhysicsController* CreateStaticBody(qlr::PhysicsBodyOwner* owner, qlr::uint layers) override
    {
        return modelGeometry ? Make(owner, false, layers, 0.0f, "") : nullptr;
    }
    qlr::PhysicsController* CreateDynamicBody(qlr::PhysicsBodyOwner* owner, const qlr::Vector3& centre,
                                              qlr::PhysicsGeomDef* defs, qlr::uint count, float mass,
                                              qlr::uint layers) override
    {
        lastCentreOfMass = centre;
        if (count == 1 && defs)
            boxCentres.push_back(defs[0].transform.m[3]);
        return Make(owner, true, layers, mass, modelGeometry ? "" : "box ");
    }
    qlr::PhysicsController* CreateDynamicBody(qlr::PhysicsBodyOwner* owner, const qlr::Vector3& centre, float mass,
                                              qlr::uint layers) override
    {
        lastCentreOfMass = centre;
        return modelGeometry ? Make(owner, true, layers, mass, "") : nullptr;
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
    qlr::PhysicsGeometry* CreateBoxGeom(qlr::Vector3 size) override
    {
        boxes.push_back(size);
        return reinterpret_cast<qlr::PhysicsGeometry*>(&boxes);
    }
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
    bool modelGeometry = true;
    std::vector<qlr::Vector3> boxes;
    std::vector<qlr::Vector3> boxCentres;
    qlr::Vector3 lastCentreOfMass = qlr::Vector3(0.0f, 0.0f, 0.0f);

private:
    qlr::PhysicsController* Make(qlr::PhysicsBodyOwner* owner, bool dynamic, qlr::uint layer, float mass,
                                 const char* kind)
    {
        qlr::Entity* entity = qlr::Entity::From(owner);
        if (!entity)
            return nullptr;
        calls.push_back(std::string(dynamic ? "dynamic " : "static ") + kind + std::to_string(layer));
        auto* body = new RecordedBody(owner, dynamic, layer, mass);
        entity->SetPhysicsController(body);
        return body;
    }
};

// The engine's clock in milliseconds, as the test sets it, for as long as
// it lives.
class PartClock final : public qlr::EngineService {
public:
    PartClock()
    {
        m_previous = qlr::GetEngineService();
        qlr::SetEngineService(this);
    }
    ~PartClock() { qlr::SetEngineService(m_previous); }
    PartClock(const PartClock&) = delete;
    PartClock& operator=(const PartClock&) = delete;

    double GetTimeSlice() const override { return 0.0; }
    double GetTime() const override { return milliseconds; }
    qlr::uint GetSignedUsers() override { return 1; }
    qlr::SettingsElement* GetSettingsElement(qlr::CStr) override { return nullptr; }
    void BeforeReset() override {}
    void AfterReset() override {}
    qlr::CThreadManager* GetThreadManager(qlr::uint) const override { return nullptr; }

    double milliseconds = 0.0;

private:
    qlr::EngineService* m_previous = nullptr;
};

} // namespace part_test
