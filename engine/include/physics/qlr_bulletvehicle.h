// The physics of a wheeled vehicle: one dynamic chassis about its centre of
// mass carrying a raycast vehicle. Each wheel casts a ray down from its hard
// point; a hit on the ground or on the water surface (with its waves) gives a
// spring-and-damper force and tyre friction from the wheel's and the
// ground's materials. The vehicle step is our own over Bullet's wheel data.
#pragma once
#include "physics/qlr_bulletworld.h"

#include <BulletDynamics/Vehicle/btRaycastVehicle.h>

namespace qlr {

struct QLR_API VehicleWheelParams {
    float suspensionStiffness = 20.0f;
    float suspensionCompression = 4.4f; // damping while the spring compresses
    float suspensionDamping = 2.3f;     // damping while it relaxes
    float maxSuspensionTravel = 32.0f;  // engine units
    float rollInfluence = 0.1f;
};

// What a wheel touches.
struct QLR_API WheelContactInfo {
    enum { NONE = 0, GROUND = 1, WATER = 2 };

    uint type = NONE;
    Vector3 point = Vector3(0.0f, 0.0f, 0.0f); // engine units
    float suspensionLength = 0.0f;             // engine units
    float fraction = 1.0f;                     // of the wheel's ray
    Vector3 normal = Vector3(0.0f, 0.0f, 0.0f);
    PhysicsMaterial* material = nullptr;
    Entity* entity = nullptr;
};

// The result of one wheel ray: the library's fields and the material record
// of the part hit.
struct VehicleRayResult : btVehicleRaycaster::btVehicleRaycasterResult {
    BulletMaterialRecord* material = nullptr;
};

// The wheels' ray caster: Prepare collects the collision objects near the
// wheels once per step, CastRay tests each wheel's ray against them under
// the chassis's interaction layers, never reporting the chassis itself.
class QLR_API VehicleRaycaster : public btVehicleRaycaster {
public:
    VehicleRaycaster(BulletWorld* world, btRigidBody* chassis);
    ~VehicleRaycaster() override = default;
    VehicleRaycaster(const VehicleRaycaster&) = delete;
    VehicleRaycaster& operator=(const VehicleRaycaster&) = delete;

    // The wave height at a point (physics units) under the world's phase.
    virtual float GetWaveHeight(float x, float y) const;
    // Takes the chassis's layer word and the objects whose bounds meet the
    // box (physics units).
    virtual void Prepare(const btRigidBody* chassis, const btVector3& boundsMin, const btVector3& boundsMax);
    // The closest hit of the ray among the prepared objects, or null.
    virtual const btCollisionObject* CastRay(const btRigidBody* chassis, const btVector3& from, const btVector3& to,
                                             VehicleRayResult& result);

    // The library's form of CastRay.
    void* castRay(const btVector3& from, const btVector3& to, btVehicleRaycasterResult& result) override;

    uint GetNumCandidates() const { return m_Candidates.Count(); }

private:
    BulletWorld* m_pWorld;
    Array<const btCollisionObject*> m_Candidates;
    uint m_iLayers = 0xFFFFFFFFu;
    btRigidBody* m_pChassis;
};

class BulletRaycastVehicle;

class QLR_API BulletVehicleController : public BulletDynamicControllerNC {
    QLR_TYPE_INFO_MEMBERS(BulletVehicleController, BulletDynamicControllerNC, TYPEID_BULLETVEHICLECONTROLLER)
    QLR_SMALLBLOCK_OPERATORS
public:
    ~BulletVehicleController() override;
    BulletVehicleController(const BulletVehicleController&) = delete;
    BulletVehicleController& operator=(const BulletVehicleController&) = delete;

    btRaycastVehicle* GetVehicle() const;
    VehicleRaycaster* GetRaycaster() const { return m_pRaycaster; }

    // The connection point is relative to the centre of mass; the
    // direction's length is the suspension's rest length (engine units).
    void AddWheel(const Vector3& connectionPoint, const Vector3& direction, const Vector3& axle, float radius,
                  const VehicleWheelParams& params, const PhysicsMaterial* material);

    // A wheel index at or past GetNumWheels is ignored by the setters and
    // answers zero, null or false.
    void ApplyEngineForce(uint index, float force);
    void SetBrake(uint index, float brake);
    void SetSteering(uint index, float angle);
    float GetSteering(uint index) const;
    uint GetNumWheels() const;
    // Kilometres per hour of physics units; negative when moving backwards.
    float GetSpeed() const;
    // Both answer the wheel's accumulated rotation angle.
    float GetWheelAngle(uint index) const;
    float GetWheelAngularVelocity(uint index) const;
    // Physics units.
    float GetWheelSuspensionLength(uint index) const;
    // The owner of the body the wheel touches, or null.
    Entity* HasWheelContact(uint index) const;
    // Always writes the point, suspension length and type 0; false without
    // a contact on an owned body.
    bool GetWheelContact(uint index, WheelContactInfo& info) const;
    // The lowest point the wheel can reach (engine units).
    Vector3 GetWheelEndPosition(uint index) const;
    // A null material removes the water; otherwise water is a Bullet body's
    // controller and level is in engine units.
    void SetWaterLevel(float level, const PhysicsMaterial* material, PhysicsController* water);

protected:
    friend class BulletWorld;
    BulletVehicleController(btRigidBody* body, const Vector3& centerOfMass)
        : BulletDynamicControllerNC(body, centerOfMass)
    {
    }

    VehicleRaycaster* m_pRaycaster = nullptr;
    BulletRaycastVehicle* m_pVehicle = nullptr;
};

} // namespace qlr
