// Collision geometry of models: the "COLL" reader and the triangle mesh.
#include "physics/qlr_bulletgeometry.h"

#include <cmath>
#include <cstring>

#include "core/qlr_logseam.h"
#include "physics/qlr_bulletmanager.h"

#include <BulletCollision/CollisionShapes/btBoxShape.h>
#include <BulletCollision/CollisionShapes/btCapsuleShape.h>
#include <BulletCollision/CollisionShapes/btConvexHullShape.h>
#include <BulletCollision/CollisionShapes/btCylinderShape.h>
#include <BulletCollision/CollisionShapes/btSphereShape.h>

namespace qlr {

namespace {

constexpr float TO_PHYSICS = 0.03125f;
constexpr float MARGIN = 0.04f;
constexpr uint HEADER_SIZE = 60;

// A bounded little-endian reader over the chunk's bytes.
class ByteReader {
public:
    ByteReader(const uchar* data, uint size) : m_pData(data), m_iSize(size) {}
    bool Has(uint n) const { return n <= m_iSize - m_iPos; }
    bool AtEnd() const { return m_iPos == m_iSize; }
    uint Position() const { return m_iPos; }
    bool U8(uint& v)
    {
        if (!Has(1))
            return false;
        v = m_pData[m_iPos++];
        return true;
    }
    bool U16(uint& v)
    {
        if (!Has(2))
            return false;
        v = uint(m_pData[m_iPos]) | (uint(m_pData[m_iPos + 1]) << 8);
        m_iPos += 2;
        return true;
    }
    bool F32(float& v)
    {
        if (!Has(4))
            return false;
        std::memcpy(&v, m_pData + m_iPos, 4); // little-endian host
        m_iPos += 4;
        return true;
    }
    // A length: finite and not negative.
    bool Size(float& v) { return F32(v) && std::isfinite(v) && v >= 0.0f; }
    bool Skip(uint n)
    {
        if (!Has(n))
            return false;
        m_iPos += n;
        return true;
    }

private:
    const uchar* m_pData;
    uint m_iSize;
    uint m_iPos = 0;
};

// Box and cylinder shapes keep the engine's margin; a half extent below it
// takes its place, so the inner extents never go negative.
void SetSafeMargin(btConvexInternalShape* shape, const btVector3& halfExtents)
{
    const float smallest = halfExtents.x() < halfExtents.y() ? (halfExtents.x() < halfExtents.z() ? halfExtents.x()
                                                                                                     : halfExtents.z())
                                                             : (halfExtents.y() < halfExtents.z() ? halfExtents.y()
                                                                                                     : halfExtents.z());
    shape->setMargin(smallest < MARGIN ? smallest : MARGIN);
}

} // namespace

btCollisionShape* MakeBoxShape(const btVector3& halfExtents)
{
    auto* box = new btBoxShape(halfExtents);
    SetSafeMargin(box, halfExtents);
    return box;
}

btCollisionShape* MakeCylinderShape(int axis, const btVector3& halfExtents)
{
    btCylinderShape* cylinder = nullptr;
    if (axis == 0)
        cylinder = new btCylinderShapeX(halfExtents);
    else if (axis == 1)
        cylinder = new btCylinderShape(halfExtents);
    else
        cylinder = new btCylinderShapeZ(halfExtents);
    SetSafeMargin(cylinder, halfExtents);
    return cylinder;
}

// ---------------------------------------------------------------------------
// Triangle mesh

BulletMeshShape::BulletMeshShape(btAlignedObjectArray<float>& vertices, btAlignedObjectArray<ushort>& indices,
                                 const btVector3& boxMin, const btVector3& boxMax)
    : btTriangleIndexVertexArray(),
      btBvhTriangleMeshShape(static_cast<btStridingMeshInterface*>(this), true, boxMin, boxMax, false)
{
    m_Vertices.copyFromArray(vertices);
    m_Indices.copyFromArray(indices);
    btIndexedMesh mesh;
    mesh.m_numTriangles = m_Indices.size() / 3;
    mesh.m_triangleIndexBase = reinterpret_cast<const unsigned char*>(&m_Indices[0]);
    mesh.m_triangleIndexStride = 6;
    mesh.m_numVertices = m_Vertices.size() / 3;
    mesh.m_vertexBase = reinterpret_cast<const unsigned char*>(&m_Vertices[0]);
    mesh.m_vertexStride = 12;
    mesh.m_indexType = PHY_SHORT;
    mesh.m_vertexType = PHY_FLOAT;
    addIndexedMesh(mesh, PHY_SHORT);
    setPremadeAabb(boxMin, boxMax);
    // The base measured its box before the mesh was added: without the
    // vertices' bounds the shape's box is a point and nothing meets it.
    m_localAabbMin = boxMin;
    m_localAabbMax = boxMax;
    buildOptimizedBvh();
}

BulletMeshShape::~BulletMeshShape() = default;

BulletMaterialRecord* BulletMeshShape::GetTriangleRecord(int triangle, BulletMaterialRecord* own) const
{
    for (int i = 0; i < m_Materials.size(); ++i)
        if (int(m_Materials[i].last) >= triangle)
            return m_Materials[i].record;
    return own;
}

// ---------------------------------------------------------------------------
// Object geometry

BulletObjectGeometry::BulletObjectGeometry(BulletManager* manager) : m_pManager(manager) {}

BulletObjectGeometry::~BulletObjectGeometry()
{
    if (m_pManager) {
        m_pManager->GetSection().Lock();
        for (BulletGeomElement& e : m_Elements)
            m_pManager->RemoveCached(e.shape);
        m_pManager->GetSection().Unlock();
    }
    DeleteShapes();
    if (m_pManager)
        m_pManager->UnregisterGeometry(this);
}

void BulletObjectGeometry::DeleteShapes()
{
    for (BulletGeomElement& e : m_Elements)
        delete e.shape;
    m_Elements.Clear();
}

void BulletObjectGeometry::FillGeomDefs(PhysicsGeomDef* out, uint count)
{
    for (uint i = 0; i < count && i < m_Elements.Count(); ++i) {
        const BulletGeomElement& e = m_Elements[i];
        out[i].name = e.name;
        out[i].geometry = reinterpret_cast<PhysicsGeometry*>(e.shape);
        out[i].transform = e.transform;
        out[i].flags = e.flags;
        out[i].material = e.material;
        out[i].layerBits = -1;
        out[i].childIndex = -1;
    }
}

bool BulletObjectGeometry::Read(const uchar* data, uint size, const char* const* names, uint nameCount)
{
    static const int s_Kinds[8] = {0, BEK_SPHERE, BEK_CAPSULE, BEK_BOX, BEK_CONVEXHULL, BEK_TRIANGLEMESH,
                                   BEK_TRIANGLEMESH, BEK_CYLINDER};
    ByteReader in(data, data ? size : 0);
    const char* model = GetName().cstr() ? GetName().cstr() : "";
    auto lookup = [&](uint index, const char*& out) {
        if (index >= nameCount)
            return false;
        out = names[index];
        return true;
    };
    auto material = [&](const char* name, const char* element) -> BulletPhysicsMaterial* {
        BulletPhysicsMaterial* m = m_pManager ? m_pManager->FindMaterial(name) : nullptr;
        if (!m)
            LogSeamF(4, "PhysicsGeometry '%s' has undefined material '%s' on geometry '%s'", model, name, element);
        return m;
    };
    auto fail = [&](btCollisionShape* pending) {
        delete pending;
        DeleteShapes();
        return false;
    };

    while (!in.AtEnd()) {
        uint type = 0, flags = 0, nameIndex = 0, materialIndex = 0;
        float m[12] = {};
        if (!in.Has(HEADER_SIZE))
            return fail(nullptr);
        in.U8(type);
        in.U8(flags);
        in.Skip(2);
        for (float& f : m)
            in.F32(f);
        in.Skip(4);
        in.U16(nameIndex);
        in.U16(materialIndex);
        if (flags == 0xFF)
            flags = 0;
        for (float f : m)
            if (!std::isfinite(f))
                return fail(nullptr);
        if (type < 1 || type > 7)
            continue; // an unknown element: only its header is read
        const char* elementName = nullptr;
        const char* materialName = nullptr;
        if (!lookup(nameIndex, elementName) || !lookup(materialIndex, materialName) || !elementName ||
            !materialName)
            return fail(nullptr);
        CStr interned = CStr(elementName).Static();

        btCollisionShape* shape = nullptr;
        switch (type) {
        case 1: {
            float r;
            if (!in.Size(r))
                return fail(nullptr);
            shape = new btSphereShape(r * TO_PHYSICS);
            break;
        }
        case 2:
        case 7: {
            float r, hh;
            if (!in.Size(r) || !in.Size(hh))
                return fail(nullptr);
            if (type == 2)
                shape = new btCapsuleShapeZ(r * TO_PHYSICS, 2.0f * hh * TO_PHYSICS);
            else
                shape = MakeCylinderShape(2, btVector3(r, r, hh) * TO_PHYSICS);
            break;
        }
        case 3: {
            float x, y, z;
            if (!in.Size(x) || !in.Size(y) || !in.Size(z))
                return fail(nullptr);
            shape = MakeBoxShape(btVector3(x, y, z) * TO_PHYSICS);
            break;
        }
        case 4: {
            uint count, a, b, c;
            if (!in.U16(count) || !in.U16(a) || !in.U16(b) || !in.U16(c) || count == 0 || !in.Has(count * 12))
                return fail(nullptr);
            auto* hull = new btConvexHullShape();
            for (uint i = 0; i < count; ++i) {
                float v[3] = {};
                in.F32(v[0]);
                in.F32(v[1]);
                in.F32(v[2]);
                if (!std::isfinite(v[0]) || !std::isfinite(v[1]) || !std::isfinite(v[2]))
                    return fail(hull);
                hull->addPoint(btVector3(v[0], v[1], v[2]) * TO_PHYSICS, false);
            }
            hull->recalcLocalAabb();
            if (!in.Skip(b * 8) || !in.Skip(c * 2) || !in.Skip(a * 4))
                return fail(hull);
            shape = hull;
            break;
        }
        case 5:
        case 6: {
            uint numVerts, numTris, numEntries = 0, unused;
            if (!in.U16(numVerts) || !in.U16(numTris))
                return fail(nullptr);
            btAlignedObjectArray<BulletMeshShape::MaterialEntry> table;
            if (type == 6) {
                if (!in.U16(numEntries) || !in.U16(unused) || !in.Has(numEntries * 4))
                    return fail(nullptr);
                for (uint i = 0; i < numEntries; ++i) {
                    uint nameAt = 0, last = 0;
                    in.U16(nameAt);
                    in.U16(last);
                    const char* entryName = nullptr;
                    if (!lookup(nameAt, entryName) || !entryName)
                        return fail(nullptr);
                    BulletPhysicsMaterial* m = material(entryName, elementName);
                    table.push_back(BulletMeshShape::MaterialEntry{m ? m->GetRecord() : nullptr,
                                                                   static_cast<ushort>(last)});
                }
            }
            if (numVerts == 0 || numTris == 0 || !in.Has(numVerts * 12 + numTris * 6))
                return fail(nullptr);
            btAlignedObjectArray<float> vertices;
            btAlignedObjectArray<ushort> indices;
            vertices.resize(int(numVerts * 3));
            indices.resize(int(numTris * 3));
            btVector3 lo(BT_LARGE_FLOAT, BT_LARGE_FLOAT, BT_LARGE_FLOAT), hi(-lo);
            for (uint i = 0; i < numVerts * 3; ++i) {
                float f = 0.0f;
                in.F32(f);
                if (!std::isfinite(f))
                    return fail(nullptr);
                vertices[int(i)] = f * TO_PHYSICS;
            }
            for (uint i = 0; i < numVerts; ++i) {
                btVector3 p(vertices[int(3 * i)], vertices[int(3 * i + 1)], vertices[int(3 * i + 2)]);
                lo.setMin(p);
                hi.setMax(p);
            }
            for (uint i = 0; i < numTris * 3; ++i) {
                uint index = 0;
                in.U16(index);
                if (index >= numVerts)
                    return fail(nullptr);
                indices[int(i)] = static_cast<ushort>(index);
            }
            auto* mesh = new BulletMeshShape(vertices, indices, lo, hi);
            mesh->GetMaterialTable().copyFromArray(table);
            shape = mesh;
            break;
        }
        default: break;
        }

        BulletGeomElement element;
        element.kind = s_Kinds[type];
        element.name = interned;
        element.transform = Matrix43(m[0], m[1], m[2], m[3], m[4], m[5], m[6], m[7], m[8], m[9], m[10], m[11]);
        element.flags = flags;
        element.material = material(materialName, elementName);
        element.shape = shape;
        shape->setUserPointer(const_cast<char*>(interned.cstr()));
        if (m_Elements.Insert(element) < 0)
            return fail(shape);
    }
    return true;
}

} // namespace qlr
