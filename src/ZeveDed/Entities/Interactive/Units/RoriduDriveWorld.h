// The Roridu as its drive pilot reaches it: the body's physics, the
// component children its front probe starts two rays at, its owning
// player's carrier and telemetry range, and the probes' queries of the
// vehicle's world. What the probes may meet is told by the script classes
// of the entities ("func_terrain", "InteractiveEntity",
// "StaticModelNoObstacle", "SModel", "CPart"); a class not bound yet
// matches nothing. Entities of the vehicle itself (it, its wheels, its
// equipment) are never met.
#pragma once

#include "AILib/RoriduDriveBody.h"

namespace qlr {
class Entity;
}

namespace game {

class Roridu;

class RoriduDriveWorld : public RoriduDriveBody {
public:
    // The vehicle outlives the pilot that owns this: the pilot lives in the
    // vehicle's AI.
    explicit RoriduDriveWorld(Roridu& vehicle) : m_vehicle(&vehicle) {}

    bool HasPhysics() const override;
    float GetMass() const override;
    void ApplyImpulse(const qlr::Vector3& impulse) override;
    qlr::Vector3 GetTranslation() const override;
    bool GetComponentPosition(int index, qlr::Vector3& out) const override;
    bool GetCarrier(qlr::Vector3& translation, float& telemetryRange) const override;
    bool IsBoxFree(const qlr::Vector3& centre, const qlr::Vector3& size, const qlr::Matrix33& axes) override;
    bool TraceTerrains(const qlr::Vector3& from, const qlr::Vector3& to, qlr::Vector3& point,
                       qlr::Vector3& normal) override;
    RayHit TraceRay(const qlr::Vector3& from, const qlr::Vector3& to, bool front) override;

    // Whether the entity is the vehicle or hangs below it.
    bool BelongsToVehicle(const qlr::Entity* entity) const;

private:
    Roridu* m_vehicle;
};

} // namespace game
