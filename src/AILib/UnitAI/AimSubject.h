// An AI object as aim solving sees it, both as the unit that aims and as
// the target aimed at: its position and velocity (each read under the
// object's lock), whether it is alive, its hit zones (the one nearest a
// point, a zone's position), the allies that hear of the target it
// engages, its weapons in list order, and the time slice of its world.
#pragma once

#include "math/qlr_vector.h"

class AimWeapon;

class AimSubject {
public:
    virtual void GetAimPosition(qlr::Vector3& out) const = 0;
    virtual void GetAimVelocity(qlr::Vector3& out) const = 0;
    virtual bool IsAimAlive() const = 0;
    // The hit zone nearest the point (-1: none).
    virtual int PickAimZone(const qlr::Vector3& point) const = 0;
    // A zone the object does not have gives the object's position.
    virtual void GetAimZonePosition(int zone, qlr::Vector3& out) const = 0;
    // Every ally of this object records that it engages the target now.
    virtual void RecordEngagementByAllies(AimSubject& target) = 0;
    virtual int GetAimWeaponCount() const = 0;
    // Null outside the list.
    virtual AimWeapon* GetAimWeapon(int index) const = 0;
    // Seconds.
    virtual float GetAimTimeSlice() const = 0;

protected:
    ~AimSubject() = default;
};
