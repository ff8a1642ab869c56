// The natives of the scripts' "Object" that set how the collision monitor
// checks it: whether its record is checked at all, and the objects it is
// not checked against (kept by serial). Nothing without a collision record
// or, for the others, without another AI object. Linked through
// ObjectSightNatives::Link.
#pragma once

class Object;

namespace qlr {
class Instance;
}

namespace tideai {

class ObjectCollisionNatives {
public:
    static void EnableCollisionChecking(Object& self, bool on);
    static void DisableCollisions(Object& self, qlr::Instance* other);
    static void ReenableCollisions(Object& self, qlr::Instance* other);
};

} // namespace tideai
