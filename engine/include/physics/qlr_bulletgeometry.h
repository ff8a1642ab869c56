// The collision geometry of a model over Bullet: its elements (primitive
// shapes, convex hulls, triangle meshes), each with a placement, flags and a
// material, read from a model's "COLL" chunk and shared by reference among
// the bodies built from the model.
#pragma once
#include "common/qlr_containers.h"
#include "physics/qlr_bulletmaterials.h"

#include <BulletCollision/CollisionShapes/btBvhTriangleMeshShape.h>
#include <BulletCollision/CollisionShapes/btTriangleIndexVertexArray.h>
#include <LinearMath/btAlignedObjectArray.h>

class btCollisionShape;

namespace qlr {

class BulletManager;

// A box of these half extents (physics units) and a cylinder along an axis
// (0 X, 1 Y, 2 Z), with the collision margin 0.04, or the smallest half
// extent when that is less.
QLR_API btCollisionShape* MakeBoxShape(const btVector3& halfExtents);
QLR_API btCollisionShape* MakeCylinderShape(int axis, const btVector3& halfExtents);

enum BulletElementKind : int {
    BEK_CONVEXHULL = 1,
    BEK_BOX = 2,
    BEK_SPHERE = 3,
    BEK_CAPSULE = 4,
    BEK_TRIANGLEMESH = 5,
    BEK_CYLINDER = 6,
};

// A triangle mesh that owns its vertices (physics units) and 16-bit indices
// and is its own bounding-volume-tree shape. A mesh may carry a material
// table: entry i covers the triangles up to its value.
class QLR_API BulletMeshShape : public btTriangleIndexVertexArray, public btBvhTriangleMeshShape {
public:
    BT_DECLARE_ALIGNED_ALLOCATOR();

    struct MaterialEntry {
        BulletMaterialRecord* record;
        ushort last;
    };

    // The arrays are taken over; the box is the vertices' bounds.
    BulletMeshShape(btAlignedObjectArray<float>& vertices, btAlignedObjectArray<ushort>& indices,
                    const btVector3& boxMin, const btVector3& boxMax);
    ~BulletMeshShape() override;

    btAlignedObjectArray<MaterialEntry>& GetMaterialTable() { return m_Materials; }
    // The record of a triangle: the first entry that covers it, else the
    // record the shape itself carries (own).
    BulletMaterialRecord* GetTriangleRecord(int triangle, BulletMaterialRecord* own) const;
    int GetNumTriangles() const { return m_Indices.size() / 3; }

private:
    btAlignedObjectArray<float> m_Vertices;
    btAlignedObjectArray<ushort> m_Indices;
    btAlignedObjectArray<MaterialEntry> m_Materials;
};

struct BulletGeomElement {
    using QlrRelocatable = void;

    int kind;
    CStr name;
    Matrix43 transform;
    uint flags;
    BulletPhysicsMaterial* material;
    btCollisionShape* shape;
};

class QLR_API BulletObjectGeometry : public ObjectGeometry {
    QLR_TYPE_INFO(BulletObjectGeometry, ObjectGeometry, TYPEID_BULLETOBJECTGEOMETRY)
public:
    explicit BulletObjectGeometry(BulletManager* manager);
    ~BulletObjectGeometry() override;

    void FillGeomDefs(PhysicsGeomDef* out, uint count) override;
    uint GetNumElements() override { return m_Elements.Count(); }
    const BulletGeomElement& GetElement(uint index) const { return m_Elements[index]; }
    Array<BulletGeomElement>& GetElements() { return m_Elements; }

    // Reads the elements of a "COLL" body. Every count, index and size is
    // checked against the data and the name table (names entries, the last
    // followed by a null entry); false on damaged data, with the shapes read
    // so far deleted.
    bool Read(const uchar* data, uint size, const char* const* names, uint nameCount);

private:
    void DeleteShapes();

    BulletManager* m_pManager;
    Array<BulletGeomElement> m_Elements;
};

} // namespace qlr
