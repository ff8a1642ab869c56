// The physics debug view: the library's drawing calls as debug shapes, and
// one controller's bodies drawn on request.
#include "physics/qlr_bulletdebugdraw.h"

#include <algorithm>
#include <cmath>

#include <BulletCollision/CollisionShapes/btShapeHull.h>

#include "physics/qlr_bulletworld.h"
#include "physics/qlr_bulletgeometry.h"
#include "world/qlr_entity.h"
#include "world/qlr_shapes.h"

namespace qlr {

namespace {

constexpr float TO_ENGINE = BulletWorld::TO_ENGINE;
constexpr uint LINE_FLAGS = 32;
constexpr uint BOX_FLAGS = 36;
constexpr uint BODY_FLAGS = 42;
constexpr uint BOX_COLOR = 0x4F5F1F3Fu;
constexpr uint HULL_COLOR = 0x4F5F1F3Fu;
constexpr uint ROUND_COLOR = 0x4F1F5F3Fu;
constexpr uint MESH_COLOR = 0x4F1F3F7Fu;
constexpr uint CACHED_MESH_FLAGS = 0x10008Au;
constexpr uint CACHED_ROUND_FLAGS = 0x10000Au;

Vector3 ToEngine(const btVector3& v)
{
    return BulletWorld::btVector2Point(v);
}

uint Channel(btScalar c)
{
    const float v = c * 255.0f;
    if (!(v > 0.0f))
        return 0;
    return v >= 255.0f ? 255u : static_cast<uint>(v);
}

// The box a shape is culled by, which the shape's own interface only grows.
struct ShapeBox : Shape {
    static void Set(Shape* shape, const AAB& box) { shape->*(&ShapeBox::m_BBox) = box; }
};

} // namespace

uint BulletDebugDraw::PackColor(const btVector3& color)
{
    return 0xFF000000u | Channel(color.x()) << 16 | Channel(color.y()) << 8 | Channel(color.z());
}

void BulletDebugDraw::drawLine(const btVector3& from, const btVector3& to, const btVector3& color)
{
    Shape::CreateLine(ToEngine(from), ToEngine(to), PackColor(color), LINE_FLAGS);
}

void BulletDebugDraw::drawTriangle(const btVector3& a, const btVector3& b, const btVector3& c,
                                   const btVector3& color, btScalar)
{
    Shape* shape = Shape::Create(0x24u);
    if (!shape)
        return;
    const Vector3 points[3] = {ToEngine(a), ToEngine(b), ToEngine(c)};
    shape->AddMesh(points, 1);
    ShapeBox::Set(shape, AAB(-9999999.0f, -9999999.0f, -9999999.0f, 9999999.0f, 9999999.0f, 9999999.0f));
    shape->SetColor(PackColor(color));
}

void BulletDebugDraw::drawContactPoint(const btVector3& point, const btVector3& normal, btScalar, int,
                                       const btVector3& color)
{
    drawLine(point, point + normal * 2.0f, color);
}

void BulletDebugDraw::drawAabb(const btVector3& from, const btVector3& to, const btVector3& color)
{
    drawBox(from, to, color);
}

void BulletDebugDraw::drawTransform(const btTransform& transform, btScalar length)
{
    const Vector3 origin = ToEngine(transform.getOrigin());
    static const uint colors[3] = {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu};
    for (int i = 0; i < 3; ++i)
        Shape::CreateLine(origin, origin + ToEngine(transform.getBasis()[i] * length), colors[i], LINE_FLAGS);
}

void BulletDebugDraw::drawBox(const btVector3& min, const btVector3& max, const btVector3& color)
{
    Shape::CreateBox(ToEngine(min), ToEngine(max), PackColor(color), BOX_FLAGS);
}

void BulletDebugDraw::drawBox(const btVector3& min, const btVector3& max, const btTransform& transform,
                              const btVector3& color)
{
    if (Shape* shape = Shape::CreateBox(ToEngine(min), ToEngine(max), PackColor(color), BOX_FLAGS))
        shape->SetMatrix(BulletWorld::btTransform2Matrix(transform));
}

// ---------------------------------------------------------------------------
// RenderEntity

namespace {

// A cached debug shape of a collision shape, built on first use; null when
// it cannot be built (no renderer for meshes).
Shape* Cached(BulletManager* manager, const btCollisionShape* shape, Shape* (*build)(const btCollisionShape*))
{
    if (!manager)
        return nullptr;
    if (Shape* cached = manager->GetCached(shape))
        return cached;
    Shape* built = build(shape);
    if (built)
        manager->InsertCached(shape, built);
    return built;
}

Shape* BuildHull(const btCollisionShape* shape)
{
    btShapeHull hull(static_cast<const btConvexShape*>(shape));
    if (!hull.buildHull(shape->getMargin()) || hull.numTriangles() <= 0)
        return nullptr;
    std::vector<unsigned short> indices;
    for (int i = 0; i < hull.numIndices(); ++i) {
        if (hull.getIndexPointer()[i] > 0xFFFFu)
            return nullptr;
        indices.push_back(static_cast<unsigned short>(hull.getIndexPointer()[i]));
    }
    return Shape::CreateIndexedMesh(hull.getVertexPointer(), static_cast<uint>(hull.numVertices()),
                                    sizeof(btVector3), indices.data(), static_cast<uint>(hull.numTriangles()),
                                    sizeof(unsigned short), TO_ENGINE, HULL_COLOR, CACHED_MESH_FLAGS);
}

Shape* BuildSphere(const btCollisionShape* shape)
{
    const auto* sphere = static_cast<const btSphereShape*>(shape);
    return Shape::CreateSphere(Vector3(0, 0, 0), sphere->getRadius() * TO_ENGINE, ROUND_COLOR, CACHED_ROUND_FLAGS);
}

Shape* BuildCapsule(const btCollisionShape* shape)
{
    const auto* capsule = static_cast<const btCapsuleShape*>(shape);
    const float r = capsule->getRadius() * TO_ENGINE;
    return Shape::CreateCapsule(Vector3(0, 0, 0), r, capsule->getHalfHeight() * 2.0f * TO_ENGINE + 2.0f * r,
                                ROUND_COLOR, CACHED_ROUND_FLAGS);
}

Shape* BuildCylinder(const btCollisionShape* shape)
{
    const auto* cylinder = static_cast<const btCylinderShape*>(shape);
    const int axis = cylinder->getUpAxis();
    const float height = cylinder->getHalfExtentsWithMargin()[axis] * 2.0f * TO_ENGINE;
    return Shape::CreateCylinder(Vector3(0, 0, 0), cylinder->getRadius() * TO_ENGINE, height, ROUND_COLOR,
                                 CACHED_ROUND_FLAGS);
}

Shape* BuildMesh(const btCollisionShape* shape)
{
    const auto* mesh = static_cast<const btBvhTriangleMeshShape*>(shape);
    const btStridingMeshInterface* source = mesh->getMeshInterface();
    if (!source || source->getNumSubParts() < 1)
        return nullptr;
    const unsigned char* vertices = nullptr;
    int count = 0;
    PHY_ScalarType type = PHY_FLOAT;
    int stride = 0;
    const unsigned char* indexBase = nullptr;
    int indexStride = 0;
    int faces = 0;
    PHY_ScalarType indexType = PHY_INTEGER;
    source->getLockedReadOnlyVertexIndexBase(&vertices, count, type, stride, &indexBase, indexStride, faces,
                                             indexType, 0);
    Shape* shape16 = nullptr;
    if (type == PHY_FLOAT && faces > 0) {
        std::vector<unsigned short> indices;
        bool fits = true;
        for (int f = 0; f < faces && fits; ++f) {
            for (int k = 0; k < 3; ++k) {
                int index = 0;
                const unsigned char* at = indexBase + static_cast<size_t>(f) * static_cast<size_t>(indexStride);
                if (indexType == PHY_SHORT)
                    index = reinterpret_cast<const unsigned short*>(at)[k];
                else if (indexType == PHY_INTEGER)
                    index = reinterpret_cast<const int*>(at)[k];
                else
                    fits = false;
                if (index < 0 || index > 0xFFFF || index >= count)
                    fits = false;
                indices.push_back(static_cast<unsigned short>(index));
            }
        }
        if (fits)
            shape16 = Shape::CreateIndexedMesh(vertices, static_cast<uint>(count), static_cast<uint>(stride),
                                               indices.data(), static_cast<uint>(faces), sizeof(unsigned short),
                                               TO_ENGINE, MESH_COLOR, CACHED_MESH_FLAGS);
    }
    source->unLockReadOnlyVertexBase(0);
    return shape16;
}

void DrawInstance(Shape* cached, const Matrix43& m)
{
    if (!cached)
        return;
    if (Shape* shape = Shape::Create(cached, LINE_FLAGS))
        shape->SetMatrix(m);
}

void DrawShape(BulletManager* manager, const btCollisionShape* shape, const Matrix43& m, uint flags)
{
    switch (shape->getShapeType()) {
    case BOX_SHAPE_PROXYTYPE:
        if (flags & 2) {
            const btVector3 h = static_cast<const btBoxShape*>(shape)->getHalfExtentsWithMargin() * TO_ENGINE;
            if (Shape* box = Shape::CreateBox(Vector3(-h.x(), -h.y(), -h.z()), Vector3(h.x(), h.y(), h.z()),
                                              BOX_COLOR, BODY_FLAGS))
                box->SetMatrix(m);
        }
        break;
    case CONVEX_HULL_SHAPE_PROXYTYPE:
        if (flags & 1)
            DrawInstance(Cached(manager, shape, BuildHull), m);
        break;
    case SPHERE_SHAPE_PROXYTYPE:
        if (flags & 8)
            DrawInstance(Cached(manager, shape, BuildSphere), m);
        break;
    case CAPSULE_SHAPE_PROXYTYPE:
        if (flags & 4)
            DrawInstance(Cached(manager, shape, BuildCapsule), m);
        break;
    case CYLINDER_SHAPE_PROXYTYPE:
        if (flags & 4)
            DrawInstance(Cached(manager, shape, BuildCylinder), m);
        break;
    case TRIANGLE_MESH_SHAPE_PROXYTYPE:
        DrawInstance(Cached(manager, shape, BuildMesh), m);
        break;
    default: break;
    }
}

} // namespace

void BulletWorld::RenderEntity(PhysicsController* controller, uint flags, const char*)
{
    if (!controller || !controller->HasType(TYPEID_BULLETCONTROLLER))
        return;
    auto* bullet = static_cast<BulletController*>(controller);
    const btCollisionObject* object = bullet->GetCollisionObject();
    const btCollisionShape* shape = object ? object->getCollisionShape() : nullptr;
    if (!shape)
        return;
    const btTransform& transform = object->getWorldTransform();
    if ((flags & 0x100) && controller->HasType(TYPEID_BULLETDYNAMICCONTROLLER)) {
        btTransform identity;
        identity.setIdentity();
        btVector3 lo, hi;
        shape->getAabb(identity, lo, hi);
        const float s = std::min((hi - lo).length() * TO_ENGINE * 0.05f, 16.0f);
        if (Shape* marker = Shape::CreateDiamond(Vector3(-s, -s, -s), Vector3(s, s, s), 0xFFFFFFFFu, BODY_FLAGS))
            marker->SetMatrix(btTransform2Matrix(transform));
    }
    if (shape->isCompound()) {
        const auto* compound = static_cast<const btCompoundShape*>(shape);
        for (int i = 0; i < compound->getNumChildShapes(); ++i)
            DrawShape(m_pManager, compound->getChildShape(i),
                      btTransform2Matrix(transform * compound->getChildTransform(i)), flags);
        return;
    }
    DrawShape(m_pManager, shape, btTransform2Matrix(transform, controller->GetCenterOfMass()), flags);
}

} // namespace qlr
