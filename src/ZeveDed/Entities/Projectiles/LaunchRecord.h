// What a shooter hands to a projectile it fires: where the shot leaves the
// muzzle, the point it is aimed at, the launcher's facing, the launcher's
// speed (or, for ballistic rockets, the whole flight direction) and the
// damage value every hit of the projectile carries. The torpedo's running
// speed travels with the record but belongs to the projectile that holds
// it: taking a shooter's record into a projectile (AssignLaunch) leaves it
// as the projectile had it.
#pragma once

#include "math/qlr_vector.h"

namespace game {

struct LaunchRecord {
    qlr::Vector3 Origin = qlr::Vector3(0.0f, 0.0f, 0.0f);
    qlr::Vector3 EndPoint = qlr::Vector3(0.0f, 0.0f, 0.0f);
    qlr::Vector3 Direction = qlr::Vector3(0.0f, 0.0f, 0.0f);
    // x: the launcher's own speed; kind 4 flies along the whole vector.
    qlr::Vector3 Extra = qlr::Vector3(0.0f, 0.0f, 0.0f);
    float DamageValue = 0.0f;
    // The torpedo run's current speed, the holder's own.
    float TorpedoSpeed = 0.0f;

    // Takes the shot's five fields from a shooter's record; TorpedoSpeed
    // stays as it is.
    LaunchRecord& AssignLaunch(const LaunchRecord& shot)
    {
        Origin = shot.Origin;
        EndPoint = shot.EndPoint;
        Direction = shot.Direction;
        Extra = shot.Extra;
        DamageValue = shot.DamageValue;
        return *this;
    }
};

} // namespace game
