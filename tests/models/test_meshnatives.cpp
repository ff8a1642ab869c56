// The run-time mesh natives through scripts: a model made from counts and
// material names joins the resource manager so that the object natives
// take it and its last release frees it; positions, texture coordinates
// and indices written from script arrays, with normals, tangents and
// bounds brought up to date; and the refusals: arrays shorter than what is
// read, counts out of range, a mesh index equal to the count, a null or
// deleted entity, handles that name no live model.
#include <cmath>
#include <cstdint>
#include <limits>

#include "models/qlr_meshobject.h"
#include "world/qlr_entity.h"
#include "xob6_fixture.h"

using namespace qlr;
using namespace qlr_test;

namespace {

const char* kDecls =
    "class _entity\n{\n}\n"
    "class Crate extends _entity\n{\n}\n"
    "proto vobject CreateXOB(int surfaces, int vertices[], int indices[], string materials[]);\n"
    "proto void UpdateVertsEx(_entity e, int surface, vector positions[], float coordinates[]);\n"
    "proto void UpdateIndices(vobject mesh, int surface, int indices[]);\n"
    "proto native int SelectObject(_entity e, vobject object);\n"
    "proto native void ReleaseObject(vobject object, int flag);\n"
    "_entity e; _entity bare; vobject xob; vobject other; int n;\n"
    "int verts[3]; int idx[3]; string mats[3]; int verts1[1]; string mats2[2];\n"
    "int bigv[800]; int bigi[800]; string bigm[800];\n"
    "vector pos[3]; vector pos2[2]; float uv[6]; float uv5[5];\n"
    "int tri[3]; int tri2[2];\n";

class MeshNativesTest : public Xob6Test {
protected:
    void SetUp() override
    {
        Xob6Test::SetUp();
        Manager();
    }
    void TearDown() override
    {
        for (Entity* entity : {e, bare}) {
            if (entity) {
                entity->ClearFlags(TFL_DELETED, false);
                entity->SetObject(nullptr, nullptr);
            }
        }
        for (const char* name : {"xob", "other"}) {
            if (VObjectResource* held = Held(name))
                held->Release(true);
        }
        Xob6Test::TearDown();
    }
    bool LoadFunctions(const std::string& functions)
    {
        errors.reports.clear();
        if (!ScriptAPITest::Load(std::string(kDecls) + functions))
            return false;
        e = static_cast<Entity*>(context->New("Crate", true, nullptr));
        bare = static_cast<Entity*>(context->New("Crate", true, nullptr));
        if (!e || !bare)
            return false;
        Global("e")->value.SetPtr(static_cast<Instance*>(e));
        Global("bare")->value.SetPtr(static_cast<Instance*>(bare));
        return true;
    }
    bool Call(const char* function)
    {
        errors.reports.clear();
        return Run(function);
    }
    int* Ints(const char* name) { return static_cast<int*>(Global(name)->value.p); }
    float* Floats(const char* name) { return static_cast<float*>(Global(name)->value.p); }
    void SetText(const char* array, uint index, const char* text)
    {
        scriptlib::StoreText(&static_cast<IVariable*>(Global(array)->value.p)[index], text);
    }
    // The model a handle global names when the manager holds it.
    VObjectResource* Held(const char* name)
    {
        const Variable* v = Global(name);
        return v && g_pResources ? g_pResources->FindHeldVObject(v->value.p) : nullptr;
    }
    MeshObject* Model(const char* name) { return MeshObject::SafeCast(Held(name)); }

    Entity* e = nullptr;
    Entity* bare = nullptr;
};

TEST_F(MeshNativesTest, CreateXOBMakesAModelTheObjectNativesTakeAndReleaseFrees)
{
    ASSERT_TRUE(LoadFunctions("void main()\n{\n"
                              " verts[0] = 4; verts[1] = 3; verts[2] = 5;\n"
                              " idx[0] = 6; idx[1] = 3; idx[2] = 7;\n"
                              " mats[0] = \"wood\"; mats[1] = \"wood\"; mats[2] = \"metal\";\n"
                              " xob = CreateXOB(3, verts, idx, mats);\n"
                              " n = SelectObject(e, xob);\n"
                              " ReleaseObject(xob, 0);\n"
                              "}\n"
                              "void Again()\n{\n n = SelectObject(e, xob);\n}\n"))
        << LogText();
    ASSERT_TRUE(Call("main")) << LogText();
    EXPECT_TRUE(errors.reports.empty()) << errors.First();
    MeshObject* model = Model("xob");
    ASSERT_NE(model, nullptr);
    const uint serial = model->GetHandleSerial();
    ASSERT_NE(e->GetVObject(), nullptr);
    EXPECT_EQ(e->GetVObject()->GetHandleSerial(), serial);
    EXPECT_EQ(model->RefCount(), 1); // the entity's instance holds the last reference
    ASSERT_EQ(model->GetNumLODs(), 1u);
    const MeshLOD* lod = model->GetLOD(0);
    ASSERT_EQ(lod->GetNumMeshes(), 3u);
    EXPECT_EQ(lod->GetMeshNumVertexes(0), 4u);
    EXPECT_EQ(lod->GetMeshNumFaces(0), 2u);
    EXPECT_EQ(lod->GetMeshNumVertexes(2), 5u);
    EXPECT_EQ(lod->GetMeshNumFaces(2), 2u); // seven indices make two triangles
    // Meshes of one material share its slot.
    ASSERT_EQ(model->GetDefaultSkin()->GetNumMaterials(), 2u);
    EXPECT_STREQ(model->GetDefaultSkin()->GetMaterialName(lod->GetMeshMaterialIndex(0)), "wood");
    EXPECT_STREQ(model->GetDefaultSkin()->GetMaterialName(lod->GetMeshMaterialIndex(1)), "wood");
    EXPECT_STREQ(model->GetDefaultSkin()->GetMaterialName(lod->GetMeshMaterialIndex(2)), "metal");

    // Shown again while its old instance holds its last reference, the
    // model stays.
    ASSERT_TRUE(Call("Again"));
    ASSERT_NE(e->GetVObject(), nullptr);
    EXPECT_EQ(e->GetVObject()->GetHandleSerial(), serial);
    EXPECT_EQ(model->RefCount(), 1);
    ASSERT_NE(Model("xob"), nullptr);
    EXPECT_EQ(Model("xob")->GetHandleSerial(), serial);

    // The entity letting go frees the model and the manager forgets it.
    const void* handle = Global("xob")->value.p;
    e->SetObject(nullptr, nullptr);
    EXPECT_EQ(g_pResources->FindHeldVObject(handle), nullptr);
    Global("xob")->value.SetPtr(nullptr);
}

TEST_F(MeshNativesTest, CreateXOBRefusesShortArraysAndCountsOutOfRange)
{
    ASSERT_TRUE(LoadFunctions("void Make()\n{\n xob = CreateXOB(n, verts, idx, mats);\n}\n"
                              "void ShortVertices()\n{\n xob = CreateXOB(2, verts1, idx, mats);\n}\n"
                              "void ShortIndices()\n{\n xob = CreateXOB(2, verts, verts1, mats);\n}\n"
                              "void ShortNames()\n{\n xob = CreateXOB(3, verts, idx, mats2);\n}\n"
                              "void Big()\n{\n xob = CreateXOB(800, bigv, bigi, bigm);\n}\n"))
        << LogText();
    const uint before = g_pResources->GetNumObjects();
    struct Case {
        const char* what;
        const char* function;
        int surfaces;
        int vertices;
        int indices;
        const char* material;
    };
    const Case cases[] = {
        {"vertex counts shorter than the surfaces", "ShortVertices", 0, 3, 3, "wood"},
        {"index counts shorter than the surfaces", "ShortIndices", 0, 3, 3, "wood"},
        {"names shorter than the surfaces", "ShortNames", 0, 3, 3, "wood"},
        {"negative surfaces", "Make", -1, 3, 3, "wood"},
        {"surfaces past the arrays", "Make", 4, 3, 3, "wood"},
        {"negative vertex count", "Make", 3, -1, 3, "wood"},
        {"more vertices than 16 bits count", "Make", 3, 65536, 3, "wood"},
        {"negative index count", "Make", 3, 3, -3, "wood"},
        {"more triangles than a mesh holds", "Make", 3, 3, 3 * 65535 + 3, "wood"},
        {"a missing material", "Make", 3, 3, 3, "plastic"},
        {"a model past what memory counts", "Big", 0, 65535, 3 * 65535, "wood"},
    };
    for (const Case& c : cases) {
        for (uint i = 0; i < 3; ++i) {
            Ints("verts")[i] = c.vertices;
            Ints("idx")[i] = c.indices;
            SetText("mats", i, c.material);
            SetText("mats2", i < 2 ? i : 1, c.material);
        }
        Ints("verts1")[0] = c.vertices;
        for (uint i = 0; i < 800; ++i) {
            Ints("bigv")[i] = c.vertices;
            Ints("bigi")[i] = c.indices;
            SetText("bigm", i, c.material);
        }
        Global("n")->value.i = c.surfaces;
        Global("xob")->value.SetPtr(reinterpret_cast<void*>(static_cast<uintptr_t>(1)));
        ASSERT_TRUE(Call(c.function)) << c.what;
        EXPECT_EQ(Global("xob")->value.p, nullptr) << c.what;
        EXPECT_EQ(g_pResources->GetNumObjects(), before) << c.what;
    }
    EXPECT_TRUE(errors.reports.empty()) << errors.First();

    // The same arrays with counts in range do make a model.
    Ints("verts")[0] = Ints("verts")[1] = Ints("verts")[2] = 3;
    Ints("idx")[0] = Ints("idx")[1] = Ints("idx")[2] = 3;
    Global("n")->value.i = 3;
    ASSERT_TRUE(Call("Make"));
    EXPECT_NE(Model("xob"), nullptr);
}

// One triangle of "wood" on entity e, its indices 0 1 2.
class MeshWritesTest : public MeshNativesTest {
protected:
    bool Build(const std::string& functions)
    {
        if (!LoadFunctions("void Make()\n{\n"
                           " verts1[0] = 3; tri[0] = 0; tri[1] = 1; tri[2] = 2; mats[0] = \"wood\";\n"
                           " xob = CreateXOB(1, verts1, verts1, mats);\n"
                           " UpdateIndices(xob, 0, tri);\n"
                           " SelectObject(e, xob);\n"
                           "}\n" +
                           functions) ||
            !Call("Make"))
            return false;
        model = Model("xob");
        return model && e->GetVObject() == model;
    }
    const XMesh& Mesh() { return model->GetLOD(0)->GetMesh(0); }
    void FillArrays()
    {
        auto* p = reinterpret_cast<Vector3*>(Floats("pos"));
        p[0] = Vector3(0, 0, 1);
        p[1] = Vector3(4, 0, 1);
        p[2] = Vector3(0, 2, 1);
        const float nan = std::numeric_limits<float>::quiet_NaN();
        const float uv[6] = {0.5f, 1.0f, -0.25f, nan, 65.0f, 0.0f};
        std::copy(uv, uv + 6, Floats("uv"));
    }

    MeshObject* model = nullptr;
};

TEST_F(MeshWritesTest, UpdateVertsExWritesTheMeshAndItsDerivedData)
{
    ASSERT_TRUE(Build("void main()\n{\n UpdateVertsEx(e, 0, pos, uv);\n}\n")) << LogText();
    FillArrays();
    e->ClearFlags(TFL_UPDATE, false);
    ASSERT_TRUE(Call("main"));
    EXPECT_TRUE(errors.reports.empty()) << errors.First();
    const XMesh& m = Mesh();
    EXPECT_EQ(m.positions[1].x, 4.0f);
    EXPECT_EQ(m.positions[2].y, 2.0f);
    // Coordinates in 10 fraction bits; NaN is 0, 65 repeats keep their
    // low 16 bits (one repeat).
    EXPECT_EQ(m.texCoords[0].u, 512);
    EXPECT_EQ(m.texCoords[0].v, 1024);
    EXPECT_EQ(m.texCoords[1].u, -256);
    EXPECT_EQ(m.texCoords[1].v, 0);
    EXPECT_EQ(m.texCoords[2].u, 1024);
    EXPECT_TRUE(m.flags & XMF_VERTICESCHANGED);
    EXPECT_EQ(model->GetLOD(0)->GetLockCount(), 0);
    // The triangle lies in a plane of constant z: its normals are along z.
    for (uint v = 0; v < 3; ++v)
        EXPECT_NEAR(std::fabs(m.normals[v].Unpack().z), 1.0f, 0.01f) << v;
    EXPECT_EQ(model->GetBoundingBox().max, Vector3(4, 2, 1 + 0.03125f));
    EXPECT_TRUE(e->GetFlags() & TFL_UPDATE);

    // Positions that are not finite are kept; their normals pack as zero.
    auto* p = reinterpret_cast<Vector3*>(Floats("pos"));
    p[1] = Vector3(std::numeric_limits<float>::quiet_NaN(), 0, 1);
    p[2] = Vector3(0, std::numeric_limits<float>::infinity(), 1);
    ASSERT_TRUE(Call("main"));
    EXPECT_TRUE(std::isnan(m.positions[1].x));
    EXPECT_EQ(m.normals[0].value, PackedVector3::ZERO);
}

TEST_F(MeshWritesTest, UpdateVertsExRefusals)
{
    ASSERT_TRUE(Build("void Past()\n{\n UpdateVertsEx(e, 1, pos, uv);\n}\n"
                      "void Negative()\n{\n UpdateVertsEx(e, -1, pos, uv);\n}\n"
                      "void ShortPositions()\n{\n UpdateVertsEx(e, 0, pos2, uv);\n}\n"
                      "void ShortCoordinates()\n{\n UpdateVertsEx(e, 0, pos, uv5);\n}\n"
                      "void Null()\n{\n UpdateVertsEx(NULL, 0, pos, uv);\n}\n"
                      "void NoModel()\n{\n UpdateVertsEx(bare, 0, pos, uv);\n}\n"
                      "void Deleted()\n{\n UpdateVertsEx(e, 0, pos, uv);\n}\n"))
        << LogText();
    FillArrays();
    for (const char* function :
         {"Past", "Negative", "ShortPositions", "ShortCoordinates", "Null", "NoModel", "Deleted"}) {
        if (std::string(function) == "Deleted")
            e->SetFlags(TFL_DELETED);
        ASSERT_TRUE(Call(function)) << function;
        EXPECT_TRUE(errors.reports.empty()) << function << ": " << errors.First();
        EXPECT_EQ(Mesh().positions[1].x, 0.0f) << function;
        EXPECT_EQ(Mesh().texCoords[0].u, 0) << function;
        EXPECT_FALSE(Mesh().flags & XMF_VERTICESCHANGED) << function;
        EXPECT_EQ(model->GetLOD(0)->GetLockCount(), 0) << function;
    }
}

TEST_F(MeshWritesTest, UpdateIndicesTakesLowBitsAndOnlyLiveModels)
{
    ASSERT_TRUE(Build("void main()\n{\n UpdateIndices(xob, 0, tri);\n}\n"
                      "void Past()\n{\n UpdateIndices(xob, 1, tri);\n}\n"
                      "void Short()\n{\n UpdateIndices(xob, 0, tri2);\n}\n"
                      "void Other()\n{\n UpdateIndices(other, 0, tri);\n}\n"))
        << LogText();
    EXPECT_TRUE(Mesh().flags & XMF_INDICESCHANGED);
    EXPECT_EQ(Mesh().indices[2], 2);
    Ints("tri")[0] = 0x10002;
    Ints("tri")[1] = -0x10000;
    Ints("tri")[2] = 1;
    ASSERT_TRUE(Call("main"));
    EXPECT_EQ(Mesh().indices[0], 2);
    EXPECT_EQ(Mesh().indices[1], 0);
    EXPECT_EQ(Mesh().indices[2], 1);
    EXPECT_TRUE(errors.reports.empty()) << errors.First();

    // An index past the mesh's three vertices (after its low 16 bits are
    // taken) refuses the whole list with "Wrong parameter value".
    for (int bad : {3, -1, 0x7FFFFFFF, 0x1FFFF}) {
        errors.reports.clear();
        Ints("tri")[0] = 0;
        Ints("tri")[1] = bad;
        Ints("tri")[2] = 2;
        ASSERT_TRUE(Call("main")) << bad;
        EXPECT_EQ(errors.First().rfind("Wrong parameter value", 0), 0u) << errors.First() << " " << bad;
        EXPECT_EQ(Mesh().indices[0], 2) << bad;
        EXPECT_EQ(Mesh().indices[1], 0) << bad;
    }
    errors.reports.clear();

    // Refused: nothing is written.
    Ints("tri")[0] = 7;
    Ints("tri2")[0] = 7;
    const uintptr_t live = reinterpret_cast<uintptr_t>(Global("xob")->value.p);
    for (uintptr_t made : {uintptr_t{0}, uintptr_t{12345}, live + 8})
        for (const char* function : {"Past", "Short", "Other"}) {
            Global("other")->value.SetPtr(reinterpret_cast<void*>(made));
            ASSERT_TRUE(Call(function)) << function;
            EXPECT_EQ(Mesh().indices[0], 2) << function << " " << made;
        }

    // A model released to its end is no longer reached through its handle.
    Global("other")->value.SetPtr(Global("xob")->value.p);
    e->SetObject(nullptr, nullptr);
    model->Release(true);
    model = nullptr;
    Global("xob")->value.SetPtr(nullptr);
    ASSERT_TRUE(Call("Other"));
    EXPECT_TRUE(errors.reports.empty()) << errors.First();
    Global("other")->value.SetPtr(nullptr);
}

} // namespace
