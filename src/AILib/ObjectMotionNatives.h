// The natives of the scripts' "Object" that read where the object faces and
// how it moves: the forward, up and right axes of its last snapshot, the
// velocity, direction, speed and speed scale its motion channel planned
// (zero without a motion channel) and the velocity it really has (its
// body's, else the planned one). Linked through ObjectSightNatives::Link.
#pragma once

#include "math/qlr_vector.h"

class Object;

namespace tideai {

class ObjectMotionNatives {
public:
    static qlr::Vector3 GetOrientation(Object& self);
    static qlr::Vector3 GetUpVector(Object& self);
    static qlr::Vector3 GetRightVector(Object& self);
    static qlr::Vector3 GetVelocity(Object& self);
    static qlr::Vector3 GetRealVelocity(Object& self);
    static qlr::Vector3 GetMotionDir(Object& self);
    static float GetSpeed(Object& self);
    static float GetMaxSpeed(Object& self);
};

} // namespace tideai
