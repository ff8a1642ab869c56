// Single-body ray tests and the ray queries of boxes and planes.
#include "physics/qlr_bullettrace.h"

#include <cmath>

#include "physics/qlr_bulletworld.h"
#include "physics/qlr_bulletmaterials.h"
#include "physics/qlr_bulletterrain.h"
#include "world/qlr_brush.h"
#include "world/qlr_entity.h"

namespace qlr {

namespace {

bool Finite(const btVector3& v)
{
    return std::isfinite(v.x()) && std::isfinite(v.y()) && std::isfinite(v.z());
}

float RayQueryBox(const btBoxShape* box, const btTransform& transform, const btVector3& from, const btVector3& to,
                  btVector3& normal)
{
    const btTransform local = transform.inverse();
    const btVector3 a = local * from;
    const btVector3 b = local * to;
    const btVector3 h = box->getHalfExtentsWithMargin();
    bool inside = true;
    for (int i = 0; i < 3; ++i) {
        if ((a[i] > h[i] && b[i] > h[i]) || (a[i] < -h[i] && b[i] < -h[i]))
            return -1.0f;
        if (a[i] > h[i] || a[i] < -h[i])
            inside = false;
    }
    if (inside) {
        // The face that looks most against the ray; the earlier of equals.
        static const btVector3 faces[6] = {btVector3(0, 0, 1), btVector3(0, 0, -1), btVector3(1, 0, 0),
                                           btVector3(-1, 0, 0), btVector3(0, 1, 0), btVector3(0, -1, 0)};
        const btVector3 d = b - a;
        int best = 0;
        for (int k = 1; k < 6; ++k)
            if (faces[k].dot(d) < faces[best].dot(d))
                best = k;
        normal = faces[best];
        return 0.0f;
    }
    for (int i = 0; i < 3; ++i) {
        if (a[i] <= h[i] && a[i] >= -h[i])
            continue;
        const float face = a[i] > h[i] ? h[i] : -h[i];
        const float f = (face - a[i]) / (b[i] - a[i]);
        const btVector3 p = a + (b - a) * f;
        const int j = (i + 1) % 3;
        const int k = (i + 2) % 3;
        if (p[j] >= -h[j] && p[j] <= h[j] && p[k] >= -h[k] && p[k] <= h[k]) {
            normal = btVector3(0, 0, 0);
            normal[i] = face > 0 ? 1.0f : -1.0f;
            return f;
        }
    }
    return -1.0f;
}

float RayQueryPlane(const btStaticPlaneShape* plane, const btTransform& transform, const btVector3& from,
                    const btVector3& to, btVector3& normal)
{
    const btTransform local = transform.inverse();
    const btVector3& n = plane->getPlaneNormal();
    const float c = plane->getPlaneConstant() + plane->getMargin();
    const float a = n.dot(local * from) - c;
    const float b = n.dot(local * to) - c;
    if (a >= 0.0f && b >= 0.0f)
        return 1.0f;
    // Huge coordinates can leave the distances without a number (infinity
    // minus infinity): no hit.
    if (std::isnan(a) || std::isnan(b))
        return -1.0f;
    normal = n;
    if (a < 0.0f && b < 0.0f)
        return 0.0f;
    const float f = a / (a - b);
    return f >= 0.0f && f <= 1.0f ? f : -1.0f;
}

// The layer word of element i of an object's compound.
uint ElementLayers(const btCollisionObject* object, int element)
{
    const BulletController* controller = BulletController::Of(object);
    return controller ? controller->GetChildLayers(static_cast<uint>(element)) : BulletController::GetLayers(object);
}

void RayTestShape(const BulletPairCache* cache, const btCollisionObject* object, const btCollisionShape* shape,
                  const btTransform& transform, const btVector3& from, const btVector3& to, uint layers,
                  uint shapeLayers, BulletRayHit& result)
{
    if (cache && !cache->LayersInteract(layers, shapeLayers))
        return;
    if (shape->isCompound()) {
        const auto* compound = static_cast<const btCompoundShape*>(shape);
        const bool top = shape == object->getCollisionShape();
        for (int i = 0; i < compound->getNumChildShapes(); ++i) {
            const uint childLayers = top ? ElementLayers(object, i) : shapeLayers;
            RayTestShape(cache, object, compound->getChildShape(i), transform * compound->getChildTransform(i), from,
                         to, layers, childLayers, result);
        }
        return;
    }
    btVector3 normal(0, 0, 0);
    int record = 0;
    const float f = RayQueryShape(shape, transform, from, to, normal, record, object);
    if (f != -2.0f) {
        if (f < 0.0f || !(f < result.fraction))
            return;
        result.fraction = f;
        result.normal = transform.getBasis() * normal;
        result.record = record;
        result.hit = true;
        return;
    }
    btTransform rayFrom;
    btTransform rayTo;
    rayFrom.setIdentity();
    rayTo.setIdentity();
    rayFrom.setOrigin(from);
    rayTo.setOrigin(to);
    btCollisionWorld::ClosestRayResultCallback callback(from, to);
    callback.m_closestHitFraction = result.fraction;
    btCollisionWorld::rayTestSingle(rayFrom, rayTo, const_cast<btCollisionObject*>(object), shape, transform,
                                    callback);
    if (callback.hasHit() && callback.m_closestHitFraction < result.fraction) {
        result.fraction = callback.m_closestHitFraction;
        result.normal = callback.m_hitNormalWorld;
        result.record = RecordNumber(shape);
        result.hit = true;
    }
}

} // namespace

float RayQueryShape(const btCollisionShape* shape, const btTransform& transform, const btVector3& from,
                    const btVector3& to, btVector3& normal, int& record, const btCollisionObject* object)
{
    float f = -2.0f;
    // A ray that is not all finite numbers meets nothing (the box query
    // would take a start that is no number for one inside the box).
    if (!Finite(from) || !Finite(to))
        return -1.0f;
    if (BulletTerrainShape::Is(shape)) {
        int painted = 0;
        f = static_cast<const BulletTerrainShape*>(shape)->RayQuery(object, from, to, normal, painted);
        if (f >= 0.0f)
            record = painted ? painted : RecordNumber(shape);
        return f;
    }
    switch (shape->getShapeType()) {
    case BOX_SHAPE_PROXYTYPE:
        f = RayQueryBox(static_cast<const btBoxShape*>(shape), transform, from, to, normal);
        break;
    case STATIC_PLANE_PROXYTYPE:
        f = RayQueryPlane(static_cast<const btStaticPlaneShape*>(shape), transform, from, to, normal);
        break;
    default: return -2.0f;
    }
    record = RecordNumber(shape);
    return f;
}

void RayTestObject(const BulletPairCache* cache, const btCollisionObject* object, const btVector3& from,
                   const btVector3& to, uint layers, BulletRayHit& result)
{
    const btCollisionShape* shape = object->getCollisionShape();
    if (!shape || !Finite(from) || !Finite(to))
        return;
    RayTestShape(cache, object, shape, object->getWorldTransform(), from, to, layers,
                 BulletController::GetLayers(object), result);
}

// ---------------------------------------------------------------------------
// The controller's tests

bool BulletController::Intersects(const Vector3& from, const Vector3& to, uint layers)
{
    BulletWorld* world = m_pPhysicsWorld;
    const BulletPairCache* cache = world ? world->GetPairCache() : nullptr;
    BulletRayHit hit;
    RayTestObject(cache, m_pObject, BulletWorld::Point2btVector(from), BulletWorld::Point2btVector(to), layers, hit);
    return hit.hit;
}

bool BulletController::TraceMove(BaseTrace* trace)
{
    if (!trace || trace->length == 0.0f)
        return false;
    // The trace's layer mask travels in its value word.
    const uint layers = trace->value;
    BulletWorld* world = m_pPhysicsWorld;
    const BulletPairCache* cache = world ? world->GetPairCache() : nullptr;
    BulletRayHit hit;
    RayTestObject(cache, m_pObject, BulletWorld::Point2btVector(trace->start), BulletWorld::Point2btVector(trace->end),
                  layers, hit);
    if (!hit.hit)
        return false;
    const Vector3 normal = BulletWorld::btVector2Vector(hit.normal);
    trace->plane.normal = normal;
    trace->plane.dist = Vector3::Dot(normal, trace->start + (trace->end - trace->start) * hit.fraction);
    trace->contents = 1;
    uint surface = 0;
    if (BulletManager* manager = world ? world->GetBulletManager() : nullptr)
        if (BulletMaterialRecord* record = manager->GetRecord(hit.record))
            if (record->owner)
                surface = record->owner->GetFlags();
    trace->surfaceFlags = surface;
    trace->hitEntity = GetOwner();
    trace->bone = -1;
    trace->fraction = hit.fraction;
    return true;
}

} // namespace qlr
