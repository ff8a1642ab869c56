// Mesh traces: lines against the triangles of the finest level (only
// crossings between the ends count; one-sided and non-solid materials;
// entities turned, moved and scaled; skinned meshes posed by the
// instance), bone boxes against moving points and boxes, and the share of
// a segment that runs through occlusion volumes.
#include <gtest/gtest.h>

#include <algorithm>

#include "materials/qlr_materialclass.h"
#include "models/mesh_entity_fixture.h"
#include "models/qlr_meshanimatedinstance.h"
#include "models/qlr_meshtrace.h"
#include "support/identity.h"
#include "support/render_fixture.h"
#include "world/qlr_brush.h"
#include "world/qlr_shapes.h"
#include "world/qlr_tracecontact.h"

namespace qlr_test {
namespace {

void ExpectNear(const Vector3& got, const Vector3& want, const std::string& what)
{
    EXPECT_NEAR(got.x, want.x, 1e-4f) << what;
    EXPECT_NEAR(got.y, want.y, 1e-4f) << what;
    EXPECT_NEAR(got.z, want.z, 1e-4f) << what;
}

Matrix43 Translation(float x, float y, float z) { return Matrix43(1, 0, 0, 0, 1, 0, 0, 0, 1, x, y, z); }

using MeshTraceTest = MeshEntityTest;

// The fixture's quad lies on z = 0 over [-1, 1] x [-1, 1], normal +z.
TEST_F(MeshTraceTest, LinesHitTrianglesOnlyBetweenTheirEnds)
{
    ASSERT_TRUE(Load(xob6::Write(Basic()))) << LogText();
    Entity* e = Show();
    ASSERT_NE(e, nullptr);
    Material* wood = materials->GetMaterial("wood");
    wood->ClearFlags(MF_CULLING); // two-sided
    wood->Release();
    const struct {
        const char* name;
        Vector3 from, to;
        bool hit;
        float fraction;
    } cases[] = {
        {"through the quad", Vector3(0.5f, 0.25f, 5), Vector3(0.5f, 0.25f, -5), true, 0.5f},
        {"from below", Vector3(0.5f, 0.25f, -5), Vector3(0.5f, 0.25f, 15), true, 0.25f},
        {"ending on the plane", Vector3(0.5f, 0.25f, 5), Vector3(0.5f, 0.25f, 0), true, 1.0f},
        {"starting on the plane", Vector3(0.5f, 0.25f, 0), Vector3(0.5f, 0.25f, -5), true, 0.0f},
        {"quad behind the start", Vector3(0.5f, 0.25f, -1), Vector3(0.5f, 0.25f, -5), false, 0},
        {"quad beyond the end", Vector3(0.5f, 0.25f, 5), Vector3(0.5f, 0.25f, 1), false, 0},
        {"beside the quad", Vector3(3, 0, 5), Vector3(3, 0, -5), false, 0},
        {"no length", Vector3(0, 0, 0), Vector3(0, 0, 0), false, 0},
    };
    const int locks = object->GetLOD(0)->GetLockCount();
    for (const auto& c : cases) {
        TraceContact contact;
        ASSERT_EQ(object->TraceLine(e, c.from, c.to, &contact), c.hit) << c.name;
        EXPECT_EQ(object->GetLOD(0)->GetLockCount(), locks) << c.name;
        if (!c.hit) {
            EXPECT_EQ(contact.mesh, -1) << c.name; // untouched
            continue;
        }
        EXPECT_NEAR(contact.fraction, c.fraction, 1e-6f) << c.name;
        ExpectNear(contact.position, c.from + (c.to - c.from) * c.fraction, c.name);
        ExpectNear(contact.normal, Vector3(0, 0, 1), c.name);
        EXPECT_NEAR(contact.planeDistance, 0.0f, 1e-6f) << c.name;
        EXPECT_EQ(contact.mesh, 0) << c.name;
        EXPECT_EQ(contact.triangle, 0) << c.name; // (0.5, 0.25) lies in the first triangle
        EXPECT_EQ(contact.content, 0) << c.name;
        ASSERT_NE(contact.materialName, nullptr) << c.name;
        EXPECT_STREQ(contact.materialName, "wood") << c.name;
        EXPECT_STREQ(contact.originalMaterialName, "wood") << c.name;
    }
    // The contact is optional.
    EXPECT_TRUE(object->TraceLine(e, Vector3(0, 0.5f, 1), Vector3(0, 0.5f, -1), nullptr));
    EXPECT_FALSE(object->TraceLine(nullptr, Vector3(0, 0.5f, 1), Vector3(0, 0.5f, -1), nullptr));
}

TEST_F(MeshTraceTest, MaterialsMakeMeshesOneSidedOrLetLinesThrough)
{
    ASSERT_TRUE(Load(xob6::Write(Basic()))) << LogText();
    Entity* e = Show();
    ASSERT_NE(e, nullptr);
    Material* wood = materials->GetMaterial("wood");
    const Vector3 above(0.5f, 0.25f, 5), below(0.5f, 0.25f, -5), on(0.5f, 0.25f, 0);
    const struct {
        const char* name;
        uint flags, surface;
        Vector3 from, to;
        bool hit;
    } cases[] = {
        {"one-sided from the front", MF_CULLING, 0, above, below, true},
        {"one-sided from the back", MF_CULLING, 0, below, above, false},
        {"one-sided, ending on the plane", MF_CULLING, 0, above, on, false},
        {"two-sided from the back", 0, 0, below, above, true},
        {"non-solid", 0, 0x40000, above, below, false},
    };
    for (const auto& c : cases) {
        wood->ClearFlags(MF_CULLING);
        wood->SetFlags(c.flags);
        wood->SetSurfParms(c.surface);
        TraceContact contact;
        EXPECT_EQ(object->TraceLine(e, c.from, c.to, &contact), c.hit) << c.name;
        if (c.hit) {
            EXPECT_EQ(contact.materialFlags & MF_CULLING, c.flags) << c.name;
        }
    }
    wood->ClearFlags(MF_CULLING);
    wood->SetSurfParms(0);
    wood->Release();
}

TEST_F(MeshTraceTest, EntityTransformCarriesTheSegmentAndTheContact)
{
    ASSERT_TRUE(Load(xob6::Write(Basic()))) << LogText();
    // A quarter turn about y, moved to x = 10: the quad stands at x = 10
    // facing +x.
    Entity* turned = Show(Matrix43(0, 0, -1, 0, 1, 0, 1, 0, 0, 10, 0, 0));
    ASSERT_NE(turned, nullptr);
    TraceContact contact;
    ASSERT_TRUE(object->TraceLine(turned, Vector3(15, 0.25f, -0.5f), Vector3(5, 0.25f, -0.5f), &contact));
    EXPECT_NEAR(contact.fraction, 0.5f, 1e-6f);
    ExpectNear(contact.position, Vector3(10, 0.25f, -0.5f), "turned");
    ExpectNear(contact.normal, Vector3(1, 0, 0), "turned");
    EXPECT_NEAR(contact.planeDistance, 10.0f, 1e-5f);

    // Scaled by 2 and raised by 4: carried by the full inverse (a
    // transposed rotation would put x = 1.5 at 3, beside the quad).
    Entity* scaled = Show(Matrix43(2, 0, 0, 0, 2, 0, 0, 0, 2, 0, 0, 4));
    ASSERT_NE(scaled, nullptr);
    ASSERT_TRUE(scaled->IsFlagSet(TFL_SCALED));
    ASSERT_TRUE(object->TraceLine(scaled, Vector3(1.5f, 0, 10), Vector3(1.5f, 0, -10), &contact));
    EXPECT_NEAR(contact.fraction, 0.3f, 1e-6f);
    ExpectNear(contact.position, Vector3(1.5f, 0, 4), "scaled");
}

TEST_F(MeshTraceTest, SkinnedMeshesAreTracedInTheInstancePose)
{
    xob6::Model m = Basic(1, true);
    m.lods[0].bones = {xob6::Bone(0, 0xFFFF)}; // the loader then keeps the inverse bind pose
    ASSERT_TRUE(Load(xob6::Write(m))) << LogText();
    Entity* e = Show();
    ASSERT_NE(e, nullptr);
    auto* instance = MeshObjectAnimatedInstance::SafeCast(e->GetInstance());
    ASSERT_NE(instance, nullptr);
    // Vertices 0, 1 follow node 0, vertices 2, 3 node 1 (bound at z = 2).
    const struct {
        const char* name;
        float node0, node1; // heights of the two nodes
        float x, y;
        bool hit;
        float fraction;
    } cases[] = {
        {"bind pose", 0, 2, 0.5f, 0.25f, true, 0.5f},
        {"both raised by 3", 3, 5, 0.5f, 0.25f, true, 0.35f},
        // The first triangle then rises as z = 2 (y + 1): 2.5 at y = 0.25.
        {"tilted: node 1 raised by 4", 0, 6, 0.5f, 0.25f, true, 0.375f},
    };
    const int locks = object->GetLOD(0)->GetLockCount();
    for (const auto& c : cases) {
        instance->GetNodeTransform(0) = Translation(0, 0, c.node0);
        instance->GetNodeTransform(1) = Translation(0, 0, c.node1);
        TraceContact contact;
        ASSERT_EQ(object->TraceLine(e, Vector3(c.x, c.y, 10), Vector3(c.x, c.y, -10), &contact), c.hit) << c.name;
        EXPECT_NEAR(contact.fraction, c.fraction, 1e-5f) << c.name;
        EXPECT_EQ(object->GetLOD(0)->GetLockCount(), locks) << c.name;
    }
}

TEST_F(MeshTraceTest, AScriptContactClassIsNotWrittenAsANativeRecord)
{
    ASSERT_TRUE(Load(xob6::Write(Basic()))) << LogText();
    // Members of a class declared in script lie where a native record's
    // fields would: the hit is answered, the members stay.
    ASSERT_TRUE(ScriptAPITest::Load("class _entity\n{\n}\nclass Crate extends _entity\n{\n}\n"
                                    "class TraceContact\n{\n float fraction;\n int mesh;\n}\n"
                                    "proto native int TraceLineToEntity(_entity e, vector from, vector to,"
                                    " TraceContact contact);\n"
                                    "_entity e; TraceContact c; int n; float f; int m;\n"
                                    "void main()\n{\n c = new TraceContact;\n c.fraction = 7;\n c.mesh = 9;\n"
                                    " n = TraceLineToEntity(e, \"0.5 0.25 5\", \"0.5 0.25 -5\", c);\n"
                                    " f = c.fraction;\n m = c.mesh;\n}\n"))
        << LogText();
    declared = true;
    Entity* e = Show();
    ASSERT_NE(e, nullptr);
    Global("e")->value.SetPtr(static_cast<Instance*>(e));
    ASSERT_TRUE(Run()) << LogText();
    EXPECT_EQ(IntOf("n"), 1);
    EXPECT_EQ(FloatOf("f"), 7.0f);
    EXPECT_EQ(IntOf("m"), 9);
}

// Bone boxes: one record on node 0 (box [-1, 1] in the node's space,
// material "wood"), and one without material on node 1.
class BoneClipTest : public MeshEntityTest {
protected:
    void SetUp() override
    {
        MeshEntityTest::SetUp();
        xob6::Model m = Basic();
        m.lods[0].bones = {xob6::Bone(0, 0), xob6::Bone(1, 0xFFFF)};
        ASSERT_TRUE(Load(xob6::Write(m))) << LogText();
        entity = Show();
        ASSERT_NE(entity, nullptr);
        instance = MeshObjectAnimatedInstance::SafeCast(entity->GetInstance());
        ASSERT_NE(instance, nullptr);
        instance->SetFlags(0x20);
    }
    static MTrace Along(const Vector3& from, const Vector3& to, uint flags, float half = 0.0f)
    {
        MTrace t;
        t.flags = flags;
        t.start = from;
        t.end = to;
        t.direction = (to - from).Normalized();
        t.length = (to - from).Length();
        t.mins = Vector3(-half, -half, -half);
        t.maxs = Vector3(half, half, half);
        return t;
    }
    Entity* entity = nullptr;
    MeshObjectAnimatedInstance* instance = nullptr;
};

TEST_F(BoneClipTest, ResultsZeroOneAndTwo)
{
    const Vector3 west(-5, 0, 0), east(5, 0, 0);
    const uint line = TRACE_BONES | TRACE_LINE;
    const struct {
        const char* name;
        MTrace trace;
        Matrix43 node;
        uint instanceFlags;
        int result;
        float fraction;
    } cases[] = {
        {"no bone flag in the trace", Along(west, east, TRACE_LINE), Matrix43(true), 0x20, 0, 1},
        {"instance does not ask for bone boxes", Along(west, east, line), Matrix43(true), 0, 0, 1},
        {"line through the box", Along(west, east, line), Matrix43(true), 0x20, 1, 0.4f},
        {"box swept into the box", Along(west, east, TRACE_BONES, 0.5f), Matrix43(true), 0x20, 1, 0.35f},
        {"line beside the box", Along(Vector3(-5, 3, 0), Vector3(5, 3, 0), line), Matrix43(true), 0x20, 2, 1},
        {"box moved onto the line", Along(Vector3(-5, 3, 0), Vector3(5, 3, 0), line), Translation(0, 3, 0), 0x20, 1,
         0.4f},
        {"node with a zero axis", Along(west, east, line), Matrix43(0, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0), 0x20, 2, 1},
    };
    for (const auto& c : cases) {
        MTrace t = c.trace;
        instance->GetNodeTransform(0) = c.node;
        instance->ClearFlags(0x20);
        instance->SetFlags(c.instanceFlags);
        ASSERT_EQ(object->ClipMovement(entity, &t), c.result) << c.name;
        EXPECT_NEAR(t.fraction, c.fraction, 1e-5f) << c.name;
        if (c.result != 1) {
            // A miss leaves the trace as it was.
            EXPECT_EQ(t.hitEntity, nullptr) << c.name;
            EXPECT_EQ(t.contents, 0u) << c.name;
            EXPECT_EQ(t.bone, 0) << c.name;
            continue;
        }
        EXPECT_EQ(identity::SerialOf(t.hitEntity), identity::SerialOf(entity)) << c.name;
        EXPECT_EQ(t.bone, object->GetSkeleton().ExternNodeIndex(0)) << c.name;
        EXPECT_EQ(t.plane.normal, Vector3(-1, 0, 0)) << c.name;
        EXPECT_EQ(t.plane.dist, 0.0f) << c.name;
        EXPECT_EQ(t.contents, 1u) << c.name;
        ASSERT_NE(t.material, nullptr) << c.name;
        EXPECT_STREQ(t.material->GetName(), "wood") << c.name;
    }

    // Only hits nearer than what the trace already holds count.
    MTrace nearer = Along(west, east, line);
    nearer.fraction = 0.3f;
    instance->GetNodeTransform(0).SetIdentity();
    EXPECT_EQ(object->ClipMovement(entity, &nearer), 2);
    EXPECT_EQ(nearer.fraction, 0.3f);
}

TEST_F(MeshTraceTest, BoneRecordsWithoutMaterialAreNotHandled)
{
    xob6::Model m = Basic();
    m.lods[0].bones = {xob6::Bone(0, 0xFFFF)};
    ASSERT_TRUE(Load(xob6::Write(m))) << LogText();
    Entity* e = Show();
    ASSERT_NE(e, nullptr);
    e->GetInstance()->SetFlags(0x20);
    MTrace t;
    t.flags = TRACE_BONES | TRACE_LINE;
    t.start = Vector3(-5, 0, 0);
    t.end = Vector3(5, 0, 0);
    EXPECT_EQ(object->ClipMovement(e, &t), 0);
}

TEST(OcclusionVolumeShareTest, ChordOverSegmentTimesWeight)
{
    // A sphere of radius 2 at the origin (inverse half-extents 0.5).
    const Vector3 c(0, 0, 0), k(0.5f, 0.5f, 0.5f);
    const struct {
        const char* name;
        Vector3 from, to;
        float weight, want;
    } cases[] = {
        {"through the centre", Vector3(-10, 0, 0), Vector3(10, 0, 0), 2.0f, 2.0f * 4 / 20},
        // The whole chord counts, its part behind the start included.
        {"starting inside", Vector3(0, 0, 0), Vector3(10, 0, 0), 1.0f, 4.0f / 10},
        {"wholly inside", Vector3(-1, 0, 0), Vector3(1, 0, 0), 1.0f, 1.0f},
        {"beyond the end", Vector3(-10, 0, 0), Vector3(-5, 0, 0), 1.0f, 0.0f},
        // Only volumes beyond the end are rejected: the chord of one
        // behind the start still counts.
        {"behind the start", Vector3(5, 0, 0), Vector3(15, 0, 0), 1.0f, 4.0f / 10},
        {"beside the line", Vector3(-10, 3, 0), Vector3(10, 3, 0), 1.0f, 0.0f},
        {"no length", Vector3(0, 0, 0), Vector3(0, 0, 0), 1.0f, 0.0f},
    };
    for (const auto& t : cases)
        EXPECT_NEAR(OcclusionVolumeShare(t.from, t.to, c, k, t.weight), t.want, 1e-5f) << t.name;
    // An ellipsoid: half-extent 4 along z.
    EXPECT_NEAR(OcclusionVolumeShare(Vector3(0, 0, -10), Vector3(0, 0, 30), c, Vector3(1, 1, 0.25f), 1.0f), 8.0f / 40,
                1e-5f);
}

// A class whose materials the AI cannot see through.
class OpaqueClass : public MaterialClass {
public:
    explicit OpaqueClass(MaterialSystem* system) : MaterialClass(system)
    {
        AddVarDef(MaterialVarDef(DVT_FLOAT, "ai_transparency", "2", nullptr, nullptr, nullptr));
    }
    const char* GetName() const override { return "Opaque"; }
    bool IsCompatible(const MaterialDescription&) override { return true; }
};

TEST_F(MeshTraceTest, OccludersOfTheModelInItsPlace)
{
    auto* opaque = new OpaqueClass(materials);
    ASSERT_TRUE(materials->AddMaterialClass(opaque));
    Material* metal = materials->GetMaterial("metal");
    ASSERT_TRUE(metal->SetMaterialClass(opaque));
    metal->Release();
    xob6::Model m;
    xob6::Lod lod;
    xob6::Mesh box = xob6::Quad(m, "metal");
    const float extent[6] = {0, 0, 0, 4, 2, 8}; // centre (2, 1, 4), half-extents (2, 1, 4)
    std::copy(extent, extent + 6, box.box);
    lod.meshes.push_back(box);
    m.lods.push_back(lod);
    ASSERT_TRUE(Load(xob6::Write(m))) << LogText();
    ASSERT_EQ(object->GetNumOcclusionVolumes(), 1u);

    Entity* e = Show(Translation(10, 0, 0));
    ASSERT_NE(e, nullptr);
    // Along z through the centre: a chord of 8 of 40.
    EXPECT_NEAR(object->TraceOccluders(e, Vector3(12, 1, -10), Vector3(12, 1, 30), 0.5f), 0.5f * 8 / 40, 1e-5f);
    EXPECT_EQ(object->TraceOccluders(e, Vector3(0, 1, -10), Vector3(0, 1, 30), 0.5f), 0.0f);

}

// Debug shapes live in card buffers: a renderer on the headless device.
class OccluderDrawTest : public MeshTraceTest {
protected:
    render_fixture::FakeEngine renderEngine{""};
    IRenderer* renderer = render_fixture::NewRenderer();

    void SetUp() override
    {
        MeshTraceTest::SetUp();
        ASSERT_NE(renderer, nullptr);
        renderer->SetCurrent();
    }
    void TearDown() override
    {
        MeshTraceTest::TearDown();
        if (renderer)
            renderer->Release();
    }
};

TEST_F(OccluderDrawTest, OneSphereScaledTurnedAndPlacedPerVolume)
{
    auto* opaque = new OpaqueClass(materials);
    ASSERT_TRUE(materials->AddMaterialClass(opaque));
    Material* metal = materials->GetMaterial("metal");
    ASSERT_TRUE(metal->SetMaterialClass(opaque));
    metal->Release();
    xob6::Model m;
    xob6::Lod lod;
    xob6::Mesh box = xob6::Quad(m, "metal");
    const float extent[6] = {0, 0, 0, 4, 2, 8};
    std::copy(extent, extent + 6, box.box);
    lod.meshes.push_back(box);
    m.lods.push_back(lod);
    ASSERT_TRUE(Load(xob6::Write(m))) << LogText();
    // A quarter turn about z, moved to x = 10.
    Entity* e = Show(Matrix43(0, 1, 0, -1, 0, 0, 0, 0, 1, 10, 0, 0));
    ASSERT_NE(e, nullptr);

    {
        ShapeCollection shapes;
        ShapeCollection* before = ShapeCollection::m_pCurrent;
        shapes.SetCurrent();
        object->DrawOccluders(e);
        ShapeCollection::m_pCurrent = before;
        ASSERT_EQ(shapes.GetCount(), 1u);
        const Shape* sphere = shapes.GetShape(0);
        ASSERT_NE(sphere, nullptr);
        const Matrix43 placed = sphere->GetMatrix();
        ExpectNear(placed.m[0], Vector3(0, 2, 0), "x axis");
        ExpectNear(placed.m[1], Vector3(-1, 0, 0), "y axis");
        ExpectNear(placed.m[2], Vector3(0, 0, 4), "z axis");
        ExpectNear(placed.m[3], Vector3(9, 2, 4), "centre");
        EXPECT_EQ(sphere->GetFlags() & (SS_TRANSP | SS_ONCE), SS_TRANSP | SS_ONCE);
    }
}

} // namespace
} // namespace qlr_test
