// The natives of the scripts' "Object" that read where the object faces and
// how it moves: the forward, up and right axes of its last snapshot, the
// velocity, direction, speed and speed scale its motion channel planned
// (zero without a motion channel) and the velocity it really has (its
// body's, else the planned one); and those that write its motion request:
// the destination, the facing, the look-at point, the speed factor, the
// behaviour bits (replacing the old ones) and path finding (nothing
// without a motion channel), and whether it stands in the request's action
// area. Linked through ObjectSightNatives::Link.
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

    static void SetMotionTarget(Object& self, const qlr::Vector3& point);
    static void SetMotionOrientation(Object& self, const qlr::Vector3& orientation);
    static void SetMotionAimTarget(Object& self, const qlr::Vector3& point);
    static void SetMotionSpeed(Object& self, float speed);
    static void SetMotionBehavior(Object& self, int bits);
    static void UsePath(Object& self, bool use);
    // The point is not read: true without a motion channel or an action
    // area (its centre exactly the origin), else whether the object's
    // position lies within the area's radius on x and y.
    static bool PointInActionRadius(Object& self, const qlr::Vector3& point);
};

} // namespace tideai
