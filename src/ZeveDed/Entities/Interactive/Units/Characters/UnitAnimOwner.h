// What an animation controller asks of the unit it animates: the entity that
// shows the animated mesh, the world's time, the weapon the unit aims with,
// the AI movement the animation paces, and whether the local player drives
// the unit. The character implements it; tests implement it over a bare
// entity.
#pragma once

#include "math/qlr_vector.h"

namespace qlr {
class Entity;
} // namespace qlr

namespace game {

class UnitAnimOwner {
public:
    virtual ~UnitAnimOwner() = default;

    // The entity whose visual instance the controller animates (never null
    // while the controller lives).
    virtual qlr::Entity* GetAnimEntity() const = 0;
    // The world's time slice of this frame, in seconds.
    virtual float GetAnimTimeSlice() const = 0;
    // The world clock, in milliseconds.
    virtual float GetAnimWorldClock() const = 0;
    // The firing position of the item part the unit fires through and the
    // rear and front points that give its direction; false without one.
    virtual bool GetAimPart(qlr::Vector3& muzzle, qlr::Vector3& rear, qlr::Vector3& front) const = 0;
    // The entity of the current item's weapon (its own mesh plays the reload
    // animation), or null.
    virtual qlr::Entity* GetWeaponEntity() const = 0;
    // The speed the animation gives the AI's first movement component; while
    // kneeling the component is held (its second value set to 0).
    virtual void SetAnimMoveSpeed(float speed, bool kneeling) = 0;
    // True when the local player drives this unit himself.
    virtual bool IsLocalPlayerUnit() const = 0;
};

} // namespace game
