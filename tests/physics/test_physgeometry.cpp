// Collision geometry of models: the "COLL" reader, its element kinds and
// shapes, material lookups, the mesh's material table, registration by name
// and the checks that refuse damaged data.
#include "coll_writer.h"
#include "common/qlr_staticbuffer.h"
#include "common/qlr_stream.h"
#include "files/qlr_iff.h"
#include "physics_fixture.h"

#include <BulletCollision/CollisionShapes/btBoxShape.h>
#include <BulletCollision/CollisionShapes/btCapsuleShape.h>
#include <BulletCollision/CollisionShapes/btConvexHullShape.h>
#include <BulletCollision/CollisionShapes/btCylinderShape.h>
#include <BulletCollision/CollisionShapes/btSphereShape.h>

namespace qlr_test {
namespace {

class GeometryTest : public PhysicsManagerTest {
protected:
    void SetUp() override
    {
        PhysicsManagerTest::SetUp();
        SetTypeConstants({{"MATERIAL_METAL", 3}});
        ASSERT_TRUE(Materials("<meq>\n<rbmaterial name=\"metal\" type=\"metal\" />\n"
                              "<rbmaterial name=\"wood\" type=\"metal\" />\n</meq>\n"));
    }
    // Name table: 0 "hull", 1 "metal", 2 "wood", 3 "ghost", 4 "part".
    BulletObjectGeometry* Load(const CollWriter& w, const char* model = "models/crate.xob")
    {
        static const char* const names[] = {"hull", "metal", "wood", "ghost", "part", nullptr};
        return static_cast<BulletObjectGeometry*>(
            manager->LoadGeometryData(CStr(model), w.bytes.data(), static_cast<uint>(w.bytes.size()), names,
                                      Vector3(0, 0, 0)));
    }
    int Count(const std::string& text)
    {
        int n = 0;
        for (const std::string& line : Logged(4))
            n += line.find(text) != std::string::npos;
        return n;
    }
};

TEST_F(GeometryTest, ElementKindsAndShapes)
{
    CollWriter w;
    w.Box(0, 1, 32, 64, 16, 0xFF);
    w.Sphere(4, 2, 16);
    w.Header(2, 4, 1).Floats({8, 16});  // capsule
    w.Header(7, 4, 1).Floats({8, 16});  // cylinder
    w.Header(4, 4, 1);                  // convex hull, a = 1, b = 2, c = 3
    w.U16(4), w.U16(1), w.U16(2), w.U16(3);
    w.Floats({0, 0, 0, 32, 0, 0, 0, 32, 0, 0, 0, 32});
    w.bytes.insert(w.bytes.end(), 2 * 8 + 3 * 2 + 1 * 4, 0);
    w.Header(9, 0, 1);                  // unknown: its header only
    w.Mesh(4, 1, 2);
    w.Header(4, 4, 1, 3, 0, 0, 64);     // hull without trailing records
    w.U16(3), w.U16(0), w.U16(0), w.U16(0);
    w.Floats({0, 0, 0, 32, 0, 0, 0, 32, 0});
    BulletObjectGeometry* g = Load(w);
    ASSERT_NE(g, nullptr) << LogText();
    ASSERT_EQ(g->GetNumElements(), 7u);
    const int kinds[] = {BEK_BOX, BEK_SPHERE, BEK_CAPSULE, BEK_CYLINDER, BEK_CONVEXHULL, BEK_TRIANGLEMESH,
                         BEK_CONVEXHULL};
    for (uint i = 0; i < 7; ++i)
        EXPECT_EQ(g->GetElement(i).kind, kinds[i]) << i;

    const BulletGeomElement& box = g->GetElement(0);
    EXPECT_EQ(box.flags, 0u); // 0xFF reads as 0
    const btVector3 half = static_cast<btBoxShape*>(box.shape)->getHalfExtentsWithMargin();
    EXPECT_FLOAT_EQ(half.x(), 1.0f);
    EXPECT_FLOAT_EQ(half.y(), 2.0f);
    EXPECT_FLOAT_EQ(half.z(), 0.5f);
    EXPECT_FLOAT_EQ(box.shape->getMargin(), 0.04f);
    EXPECT_EQ(MaterialNumber(box.material), MaterialNumber(manager->FindMaterial("metal")));
    EXPECT_STREQ(box.name.cstr(), "hull");
    // The name and the shape's note of it are the pooled text: the pool
    // holds them, and pooling the text again adds nothing.
    ASSERT_NE(g_pStatic, nullptr);
    EXPECT_STREQ(static_cast<const char*>(box.shape->getUserPointer()), "hull");
    EXPECT_TRUE(g_pStatic->IsAllocated(box.shape->getUserPointer()));
    EXPECT_TRUE(g_pStatic->IsAllocated(box.name.cstr()));
    const uint pooled = g_pStatic->Allocated();
    EXPECT_STREQ(CStr("hull").Static().cstr(), "hull");
    EXPECT_EQ(g_pStatic->Allocated(), pooled);

    EXPECT_FLOAT_EQ(static_cast<btSphereShape*>(g->GetElement(1).shape)->getRadius(), 0.5f);
    EXPECT_EQ(MaterialNumber(g->GetElement(1).material), MaterialNumber(manager->FindMaterial("wood")));
    auto* capsule = static_cast<btCapsuleShape*>(g->GetElement(2).shape);
    EXPECT_EQ(capsule->getUpAxis(), 2);
    EXPECT_FLOAT_EQ(capsule->getRadius(), 0.25f);
    EXPECT_FLOAT_EQ(capsule->getHalfHeight(), 0.5f);
    auto* cylinder = static_cast<btCylinderShape*>(g->GetElement(3).shape);
    EXPECT_EQ(cylinder->getUpAxis(), 2);
    EXPECT_FLOAT_EQ(cylinder->getHalfExtentsWithMargin().z(), 0.5f);
    EXPECT_EQ(static_cast<btConvexHullShape*>(g->GetElement(4).shape)->getNumPoints(), 4);
    EXPECT_EQ(static_cast<BulletMeshShape*>(g->GetElement(5).shape)->GetNumTriangles(), 2);
    EXPECT_EQ(g->GetElement(6).flags, 3u);
    EXPECT_FLOAT_EQ(g->GetElement(6).transform.m[3].z, 64.0f);

    PhysicsGeomDef defs[7];
    g->FillGeomDefs(defs, 7);
    // The definition hands out the element's own shape: a mark on one shows
    // on the other.
    ASSERT_NE(defs[3].geometry, nullptr);
    g->GetElement(3).shape->setUserIndex2(0x33);
    EXPECT_EQ(reinterpret_cast<btCollisionShape*>(defs[3].geometry)->getUserIndex2(), 0x33);
    EXPECT_EQ(defs[6].flags, 3u);
    EXPECT_EQ(defs[6].layerBits, -1);
    EXPECT_EQ(defs[6].childIndex, -1);
    EXPECT_TRUE(g->HasType(2001) && g->HasType(2000) && g->HasType(0));
    g->Release();
}

TEST_F(GeometryTest, UndefinedMaterialsAreReportedAndLeftNull)
{
    CollWriter w;
    w.Box(4, 3, 8, 8, 8);
    BulletObjectGeometry* g = Load(w);
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(Count("PhysicsGeometry 'models/crate.xob' has undefined material 'ghost' on geometry 'part'"), 1)
        << LogText();
    PhysicsGeomDef def;
    g->FillGeomDefs(&def, 1);
    EXPECT_EQ(def.material, nullptr);
    g->Release();
}

TEST_F(GeometryTest, MeshMaterialTableCoversTrianglesUpToEachValue)
{
    CollWriter w;
    w.Mesh(4, 1, 24, {{1, 9}, {2, 19}}, true);
    BulletObjectGeometry* g = Load(w);
    ASSERT_NE(g, nullptr) << LogText();
    auto* mesh = static_cast<BulletMeshShape*>(g->GetElement(0).shape);
    BulletMaterialRecord own;
    own.number = 999; // a number the manager never gave
    BulletMaterialRecord* metal = manager->FindMaterial("metal")->GetRecord();
    BulletMaterialRecord* wood = manager->FindMaterial("wood")->GetRecord();
    ASSERT_GT(MaterialNumber(metal), 0);
    ASSERT_GT(MaterialNumber(wood), 0);
    for (int t : {0, 9})
        EXPECT_EQ(MaterialNumber(mesh->GetTriangleRecord(t, &own)), MaterialNumber(metal)) << t;
    for (int t : {10, 19})
        EXPECT_EQ(MaterialNumber(mesh->GetTriangleRecord(t, &own)), MaterialNumber(wood)) << t;
    EXPECT_EQ(MaterialNumber(mesh->GetTriangleRecord(20, &own)), 999);
    g->Release();
}

// The mesh's bounds are its vertices' (a point box would let every body
// pass through it).
TEST_F(GeometryTest, AMeshIsBoundedByItsVertices)
{
    CollWriter w;
    w.Mesh(4, 1, 4); // vertices over x 0..32, y 0..64 (engine units)
    BulletObjectGeometry* g = Load(w);
    ASSERT_NE(g, nullptr) << LogText();
    btTransform identity;
    identity.setIdentity();
    btVector3 lo, hi;
    g->GetElement(0).shape->getAabb(identity, lo, hi);
    EXPECT_LE(lo.x(), 0.0f);
    EXPECT_LE(lo.y(), 0.0f);
    EXPECT_GE(hi.x(), 1.0f);
    EXPECT_GE(hi.y(), 2.0f);
    g->Release();
}

TEST_F(GeometryTest, RegisteredByNameAndReadFromTheChunk)
{
    CollWriter w;
    w.Box(0, 1, 8, 8, 8);
    // Through the chunk reader: FORM, then the "COLL" hunk.
    std::vector<unsigned char> file = {'F', 'O', 'R', 'M', 0, 0, 0, 0, 'X', 'O', 'B', '6', 'C', 'O', 'L', 'L'};
    const uint n = static_cast<uint>(w.bytes.size());
    for (int s = 24; s >= 0; s -= 8)
        file.push_back(static_cast<unsigned char>(n >> s));
    file.insert(file.end(), w.bytes.begin(), w.bytes.end());
    const uint form = static_cast<uint>(file.size()) - 8;
    for (int i = 0; i < 4; ++i)
        file[4 + i] = static_cast<unsigned char>(form >> (24 - 8 * i));
    CBufferInputStream stream(file.data(), static_cast<int>(file.size()));
    HunkID formType, id;
    IFFInput in;
    ASSERT_TRUE(in.Open(&stream, formType));
    ASSERT_EQ(in.BeginHunk(id), static_cast<int>(n));
    static const char* const names[] = {"hull", "metal", nullptr};
    ObjectGeometry* g = manager->LoadGeometry(CStr("Models/Crate.xob"), &in, names, Vector3(1, 2, 3));
    ASSERT_NE(g, nullptr) << LogText();
    EXPECT_EQ(g->GetReferencePoint(), Vector3(1, 2, 3));
    EXPECT_EQ(manager->GetNumGeometries(), 1u);
    const int refs = g->RefCount();
    ObjectGeometry* found = manager->GetGeometry(CStr("models/crate.XOB"), nullptr);
    // The one it has, with one more reference.
    ASSERT_NE(found, nullptr);
    EXPECT_STREQ(found->GetName().cstr(), g->GetName().cstr());
    EXPECT_EQ(g->RefCount(), refs + 1);
    found->Release();
    EXPECT_EQ(manager->GetGeometry(CStr("models/other.xob"), nullptr), nullptr);

    // The last reference removes the cached debug shapes of its shapes.
    const btCollisionShape* shape = static_cast<BulletObjectGeometry*>(g)->GetElement(0).shape;
    manager->InsertCached(shape, new Shape());
    EXPECT_NE(manager->GetCached(shape), nullptr);
    g->Release();
    EXPECT_EQ(manager->GetCached(shape), nullptr);
    EXPECT_EQ(manager->GetNumGeometries(), 0u);
    EXPECT_EQ(manager->GetGeometry(CStr("models/crate.xob"), nullptr), nullptr);
}

TEST_F(GeometryTest, DamagedDataFailsTheChunkWithNothingRegistered)
{
    struct Case {
        const char* what;
        CollWriter data;
    };
    std::vector<Case> cases;
    auto add = [&](const char* what, auto build) {
        CollWriter w;
        w.Box(0, 1, 8, 8, 8); // a good element first: it must not stay
        build(w);
        cases.push_back({what, w});
    };
    add("name index past the table", [](CollWriter& w) { w.Box(9, 1, 8, 8, 8); });
    add("material index past the table", [](CollWriter& w) { w.Box(0, 5, 8, 8, 8); });
    add("negative size", [](CollWriter& w) { w.Box(0, 1, 8, -1, 8); });
    add("non-finite size", [](CollWriter& w) { w.Sphere(0, 1, std::nanf("")); });
    add("non-finite transform", [](CollWriter& w) {
        w.Header(1, 0, 1, 0, INFINITY, 0, 0);
        w.F32(4);
    });
    add("short header", [](CollWriter& w) { w.bytes.insert(w.bytes.end(), 30, 0); });
    add("data past the end", [](CollWriter& w) { w.Header(3, 0, 1).Floats({8, 8}); });
    add("empty hull", [](CollWriter& w) {
        w.Header(4, 0, 1);
        w.U16(0), w.U16(0), w.U16(0), w.U16(0);
    });
    add("hull records past the end", [](CollWriter& w) {
        w.Header(4, 0, 1);
        w.U16(1), w.U16(0), w.U16(5), w.U16(0);
        w.Floats({0, 0, 0});
    });
    add("empty mesh", [](CollWriter& w) {
        w.Header(5, 0, 1);
        w.U16(0), w.U16(0);
    });
    add("triangle index past the vertices", [](CollWriter& w) {
        w.Mesh(0, 1, 1);
        w.bytes[w.bytes.size() - 2] = 7;
    });
    add("mesh table name past the table", [](CollWriter& w) { w.Mesh(0, 1, 2, {{8, 1}}, true); });
    for (Case& c : cases) {
        log.lines.clear();
        EXPECT_EQ(Load(c.data, "models/bad.xob"), nullptr) << c.what;
        EXPECT_EQ(Count("PhysicsGeometry 'models/bad.xob' has damaged collision data"), 1) << c.what;
        EXPECT_EQ(manager->GetNumGeometries(), 0u) << c.what;
    }
    // An empty chunk is an empty geometry.
    BulletObjectGeometry* empty = Load(CollWriter());
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->GetNumElements(), 0u);
    empty->Release();
}

} // namespace
} // namespace qlr_test
