// Single-body ray tests: the ray queries of box and static-plane shapes
// (exact, against the extents the shape was made with), compounds walked
// element by element under the caller's interaction layers, and every other
// shape through Bullet's own single-object ray test.
#pragma once
#include "physics/qlr_bulletlayers.h"

namespace qlr {

struct BulletRayHit {
    // In: the closest fraction so far; out: that of the hit.
    float fraction = 1.0f;
    // World axes.
    btVector3 normal = btVector3(0, 0, 0);
    // The material record number of what was hit (0: none).
    int record = 0;
    bool hit = false;
};

// The ray query of one shape of an object (physics units, world frame of
// the shape): the fraction, or -1 for no hit and -2 for a shape without a
// query of its own; the normal in the shape's axes and its record number.
// The terrain's query needs the object (it answers -2 without an owner).
QLR_API float RayQueryShape(const btCollisionShape* shape, const btTransform& transform, const btVector3& from,
                            const btVector3& to, btVector3& normal, int& record,
                            const btCollisionObject* object = nullptr);

// Tests a ray against one object with its shape and transform; compound
// elements whose layers do not meet the mask under the cache's table are
// skipped (no cache: no layer test).
QLR_API void RayTestObject(const BulletPairCache* cache, const btCollisionObject* object, const btVector3& from,
                           const btVector3& to, uint layers, BulletRayHit& result);

} // namespace qlr
