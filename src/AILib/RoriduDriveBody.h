// What the Roridu's drive pilot asks of the game's vehicle and its world:
// the vehicle's physics body (its mass and a shove), its own translation,
// the carrier of its owning player with that player's telemetry range, the
// positions of its component children, and the probes' queries of the
// world: an oriented box, a segment against the terrains, and a swept ray
// whose hit tells what kind of thing it met. The game's Roridu implements
// it; the pilot keeps only the geometry, the filters' rules and the hit
// classification.
#pragma once

#include <cstdint>

#include "math/qlr_matrix.h"
#include "math/qlr_vector.h"

class RoriduDriveBody {
public:
    // What a swept ray met.
    enum class HitKind : std::uint8_t {
        // The world's terrain.
        Terrain,
        // An interactive entity (a unit, a building, ...).
        Interactive,
        // A static model that stands in nobody's way.
        NoObstacle,
        // Anything else.
        Other,
    };
    struct RayHit {
        // 1 or more: the ray met nothing.
        float fraction = 1.0f;
        qlr::Vector3 point{0.0f, 0.0f, 0.0f};
        qlr::Vector3 normal{0.0f, 0.0f, 0.0f};
        HitKind kind = HitKind::Other;
        // For an interactive entity: the serial of its AI object (0 when it
        // has none) and whether the entity is a unit.
        std::uint32_t aiSerial = 0;
        bool isUnit = false;
    };

    virtual ~RoriduDriveBody() = default;

    // ---- the body
    virtual bool HasPhysics() const = 0;
    virtual float GetMass() const = 0;
    // Adds a linear impulse to the body (nothing without one).
    virtual void ApplyImpulse(const qlr::Vector3& impulse) = 0;
    // The vehicle entity's translation.
    virtual qlr::Vector3 GetTranslation() const = 0;
    // The position of the component child entity of that index; false when
    // the vehicle has no such child.
    virtual bool GetComponentPosition(int index, qlr::Vector3& out) const = 0;

    // ---- its player's carrier
    // False when the vehicle has no owning player or the player no carrier;
    // else the carrier's translation and the player's telemetry range (in
    // hundreds of units).
    virtual bool GetCarrier(qlr::Vector3& translation, float& telemetryRange) const = 0;

    // ---- the probes' queries of the world
    // True when the oriented box (its size along the axes' rows, centred
    // at the point) meets no entity of the world with entity flag 2 that
    // is a static model, a part or an interactive entity and does not
    // belong to this vehicle.
    virtual bool IsBoxFree(const qlr::Vector3& centre, const qlr::Vector3& size, const qlr::Matrix33& axes) = 0;
    // Tests the segment against the world's terrains in order; true on the
    // first one that blocks it, with the hit's point and normal.
    virtual bool TraceTerrains(const qlr::Vector3& from, const qlr::Vector3& to, qlr::Vector3& point,
                               qlr::Vector3& normal) = 0;
    // Sweeps a ray through the world past the entities without flag 2 and
    // this vehicle's own; the front probe's ray starts from the world's
    // first terrain, the rear probe's from the vehicle.
    virtual RayHit TraceRay(const qlr::Vector3& from, const qlr::Vector3& to, bool front) = 0;
};
