// The pipeline base: sort keys and the set order, pools and their limits,
// objects, light and environment-map slots, ambient records and mirrors.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <random>

#include "common/qlr_containers.h"
#include "bsp_fixture.h"
#include "pipeline_fixture.h"
#include "plat_heap.h"
#include "world_fixture.h"
#include "resources/qlr_vobject.h"
#include "world/qlr_entity.h"
#include "support/identity.h"

using namespace qlr;
using namespace pipeline_fixture;

namespace {

struct MaterialDeleter {
    void operator()(Material* m) const { m->Release(); }
};
using MaterialPtr = std::unique_ptr<Material, MaterialDeleter>;

// Whether found is the environment map expected, told by a version written
// in the expected one and read in found.
bool IsSameEnvMap(const InstanceEnvMap* found, const MEnvMap* expected)
{
    return identity::IsSameByMember(static_cast<const MEnvMap*>(found), const_cast<MEnvMap*>(expected),
                                    &MEnvMap::version);
}

// A visual object whose instances need nothing but what a test sets.
class PlainObject : public VObject {
public:
    VObjectInstance* AllocInstance(VObjectOwner* owner, CStr) override { return new VObjectInstance(this, owner); }
};

struct PipelineTest : ::testing::Test {
    std::vector<std::string> log;
    RecordingClass cls{&log};
    Pipeline pipeline{nullptr, SmallDescription()};

    void Begin(float height = 720.0f)
    {
        pipeline.SetTargetExtents(1280.0f, height);
        pipeline.BeginFrame(nullptr, RENDER_NORMAL, 0, ViewFrustum());
    }
    MaterialPtr Mat(uint type = SORT_OPAQUE, int bias = 0, uint id = 1)
    {
        return MaterialPtr(MakeMaterial(&cls, type, bias, id));
    }
};

// Tests that need entities, which live in script memory.
struct PipelineEntityTest : qlr_test::WorldTest {
    Pipeline pipeline{nullptr, SmallDescription(128, 16, 16)};
    void SetUp() override
    {
        qlr_test::WorldTest::SetUp();
        ScriptContext::m_pCurrent = context;
        pipeline.SetTargetExtents(1280.0f, 720.0f);
        pipeline.BeginFrame(nullptr, RENDER_NORMAL, 0, ViewFrustum());
    }
    struct EntityDeleter {
        void operator()(Entity* e) const { delete e; }
    };
    using EntityPtr = std::unique_ptr<Entity, EntityDeleter>;
};

TEST_F(PipelineTest, KeysPackBiasSortIdAndSubKey)
{
    struct Case {
        uint type;
        int bias;
        uint id;
        int sub;
        int key;
    } cases[] = {
        {SORT_OPAQUE, 0, 5, 0, 5 << 8},
        {SORT_DECAL, 3, 7, 2, (3 << 27) + (7 << 8) + 2},
        {SORT_OPAQUE, -16, 1, 0, static_cast<int>(0x80000000u + (1u << 8))},
        {SORT_TRANSLUCENT, 2, 9, 0, (2 << 12) + 9},
        {SORT_OVERALL, -1, 3, 1 << 16, static_cast<int>(0xFFFFF000u + 3u + (1u << 16))},
        // Translucent sort IDs past 4095 run into the bias bits: the layout stays.
        {SORT_TRANSLUCENT, 0, 4097, 0, 4097},
    };
    for (const Case& c : cases) {
        MaterialPtr m = Mat(c.type, c.bias, c.id);
        EXPECT_EQ(Pipeline::MakeSortKey(m.get(), c.sub), c.key) << c.type << " " << c.bias << " " << c.id;
    }
}

TEST_F(PipelineTest, BiasOrdersFirstAndLastAndSetOrderUsesMeshFlagsEntity)
{
    Begin();
    MaterialPtr first = Mat(SORT_OPAQUE, -16, 9), middle = Mat(SORT_OPAQUE, 0, 1), last = Mat(SORT_OPAQUE, 15, 1);
    ModelContext* a = pipeline.BeginObject(nullptr, 0, nullptr, 0, 0);
    MeshItem* m1 = pipeline.BeginMesh(4, 0, last.get(), 0, 0, nullptr);
    MeshItem* m2 = pipeline.BeginMesh(4, 0, middle.get(), 0, 0, nullptr);
    MeshItem* m3 = pipeline.BeginMesh(4, 0, first.get(), 0, 0, nullptr);
    for (MeshItem* m : {m1, m2, m3})
        pipeline.InsertToAmbientSet(m);
    // Equal keys: the earlier mesh first, then lower flags.
    ModelContext* b = pipeline.BeginObject(nullptr, 0, nullptr, 0x100, 0);
    MeshItem* m4 = pipeline.BeginMesh(4, 0, middle.get(), 0, 0, nullptr);
    pipeline.InsertToAmbientSet(m4);
    pipeline.SetObject(a);
    pipeline.InsertToAmbientSet(m4);
    PipelineSet& set = pipeline.GetAmbientSet(0);
    SortSetEntries(set.entries.GetData(), set.entries.Count());
    ASSERT_EQ(set.entries.Count(), 5u);
    EXPECT_TRUE(IsSameMeshItem(set.entries[0].mesh, m3));
    EXPECT_TRUE(IsSameMeshItem(set.entries[1].mesh, m2));
    EXPECT_TRUE(IsSameMeshItem(set.entries[2].mesh, m4));
    EXPECT_TRUE(IsSameModelContext(set.entries[2].object, a));
    EXPECT_TRUE(IsSameModelContext(set.entries[3].object, b));
    EXPECT_TRUE(IsSameMeshItem(set.entries[4].mesh, m1));
}

TEST_F(PipelineTest, FartherTranslucentMeshGetsSmallerKey)
{
    Begin();
    MaterialPtr glass = Mat(SORT_TRANSLUCENT, 1, 3);
    // The camera at the origin looks along +x.
    const int nearKey = pipeline.MakeTranslucentKey(glass.get(), AAB(960, -10, -10, 1000, 10, 10));
    const int farKey = pipeline.MakeTranslucentKey(glass.get(), AAB(9600, -10, -10, 9700, 10, 10));
    const int beyond = pipeline.MakeTranslucentKey(glass.get(), AAB(400000, -10, -10, 400100, 10, 10));
    const int beyond2 = pipeline.MakeTranslucentKey(glass.get(), AAB(900000, -10, -10, 900100, 10, 10));
    EXPECT_LT(farKey, nearKey);
    EXPECT_EQ(nearKey, ((2047 - 10) << 16) + (1 << 12) + 3);
    EXPECT_EQ(beyond, (1 << 12) + 3);
    EXPECT_EQ(beyond, beyond2);
}

TEST(PipelineSort, MatchesStdSortOnDuplicateRuns)
{
    std::mt19937 random(7);
    ModelContext objects[4];
    MeshItem meshes[6] = {};
    for (uint n : {0u, 1u, 2u, 7u, 8u, 9u, 100u, 1000u, 5000u}) {
        std::vector<SetEntry> entries(n);
        for (SetEntry& e : entries)
            e = SetEntry{&meshes[random() % 6], &objects[random() % 4], static_cast<int>(random() % 5) - 2};
        std::vector<SetEntry> expected = entries;
        std::stable_sort(expected.begin(), expected.end(), SetEntryLess);
        SortSetEntries(entries.data(), n);
        for (uint i = 0; i < n; ++i) {
            ASSERT_FALSE(SetEntryLess(entries[i], expected[i]) || SetEntryLess(expected[i], entries[i]))
                << "n=" << n << " i=" << i;
        }
    }
}

TEST_F(PipelineTest, SurplusObjectsAndMeshesGiveNullAndTheFrameGoesOn)
{
    Pipeline small(nullptr, SmallDescription(2, 3, 4));
    small.BeginFrame(nullptr, RENDER_NORMAL, 0, ViewFrustum());
    MaterialPtr m = Mat();
    ASSERT_NE(small.BeginObject(nullptr, 0, nullptr, 0, 0), nullptr);
    ASSERT_NE(small.BeginObject(nullptr, 0, nullptr, 0, 0), nullptr);
    EXPECT_EQ(small.BeginObject(nullptr, 0, nullptr, 0, 0), nullptr);
    EXPECT_EQ(small.AllocObject(), Pipeline::NO_SLOT);
    for (int i = 0; i < 3; ++i)
        small.InsertToAmbientSet(small.BeginMesh(4, 0, m.get(), 0, 0, nullptr));
    EXPECT_EQ(small.BeginMesh(4, 0, m.get(), 0, 0, nullptr), nullptr);
    EXPECT_EQ(small.GetAmbientSet(0).entries.Count(), 3u);
    // A material without a class cannot be drawn.
    Material plain(nullptr, "plain");
    small.BeginFrame(nullptr, RENDER_NORMAL, 0, ViewFrustum());
    EXPECT_EQ(small.BeginMesh(4, 0, &plain, 0, 0, nullptr), nullptr);
    EXPECT_NE(small.BeginMesh(4, 0, m.get(), 0, 0, nullptr), nullptr);
    EXPECT_EQ(small.GetAmbientSet(0).entries.Count(), 0u);
}

TEST_F(PipelineTest, MatricesThatDoNotFitRefuseTheObject)
{
    Pipeline small(nullptr, SmallDescription(8, 8, 4));
    small.BeginFrame(nullptr, RENDER_NORMAL, 0, ViewFrustum());
    MaterialPtr m = Mat();
    ModelContext* a = small.BeginObject(nullptr, 0, nullptr, 0, 3);
    ASSERT_NE(a, nullptr);
    Matrix34* matrices = nullptr;
    ASSERT_NE(small.BeginMesh(4, 0, m.get(), 1, 2, &matrices), nullptr);
    // The mesh's matrices are the ones handed out: a value written there is
    // read through the mesh's.
    ASSERT_NE(matrices, nullptr);
    const Matrix34* held = small.GetMatrix(a, small.GetMesh(0));
    ASSERT_NE(held, nullptr);
    reinterpret_cast<float*>(matrices)[0] = 123.0f;
    EXPECT_EQ(reinterpret_cast<const float*>(held)[0], 123.0f);
    // Two more would run past the pool (and would have overwritten the
    // first object's matrices): refused, and the pool keeps its place.
    EXPECT_EQ(small.BeginObject(nullptr, 0, nullptr, 0, 2), nullptr);
    EXPECT_EQ(small.BeginObject(nullptr, 0, nullptr, 0, 5), nullptr);
    ModelContext* b = small.BeginObject(nullptr, 0, nullptr, 0, 1);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->GetFirstMatrix(), 3u);
    EXPECT_EQ(a->GetFirstMatrix(), 0u);
}

// A copied object (the blend-in object of a cross-fade) asked for matrices
// gets a block of its own after the source's, under the same limit; asked
// for none, it shares the source's.
TEST_F(PipelineTest, CopiedObjectsTakeMatricesOfTheirOwn)
{
    Pipeline small(nullptr, SmallDescription(8, 8, 8));
    small.BeginFrame(nullptr, RENDER_NORMAL, 0, ViewFrustum());
    ModelContext* source = small.BeginObject(nullptr, 0, nullptr, MCF_CROSSFADE1, 3);
    ASSERT_NE(source, nullptr);
    ModelContext* shared = small.BeginObject(source, MCF_CROSSFADE2);
    ASSERT_NE(shared, nullptr);
    EXPECT_EQ(shared->GetFirstMatrix(), source->GetFirstMatrix());
    ModelContext* own = small.BeginObject(source, MCF_CROSSFADE2, 3);
    ASSERT_NE(own, nullptr);
    EXPECT_EQ(own->GetFirstMatrix(), 3u);
    EXPECT_EQ(source->GetFirstMatrix(), 0u);
    // Three more would run past the eight of the pool.
    const uint objects = small.GetNumObjects();
    EXPECT_EQ(small.BeginObject(source, MCF_CROSSFADE2, 3), nullptr);
    EXPECT_EQ(small.GetNumObjects(), objects);
    ModelContext* last = small.BeginObject(source, MCF_CROSSFADE2, 2);
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(last->GetFirstMatrix(), 6u);
}

// The instancing table grows as records are asked for; when it cannot grow
// the request gets NO_SLOT and the table keeps what it had.
TEST_F(PipelineTest, InstancedRecordsThatCannotGrowAreRefused)
{
    Begin();
    ASSERT_EQ(pipeline.AllocInstancedMeshes(10), 0u);
    pipeline.GetInstancedMeshes(9)->frame = 77;
    plat::SetHeapFaultHook([](size_t size, void*) { return size >= (1u << 20); }, nullptr);
    const uint refused = pipeline.AllocInstancedMeshes(200000);
    plat::SetHeapFaultHook(nullptr, nullptr);
    EXPECT_EQ(refused, Pipeline::NO_SLOT);
    EXPECT_EQ(pipeline.AllocInstancedMeshes(20), 10u);
    EXPECT_EQ(pipeline.GetInstancedMeshes(9)->frame, 77u);
    EXPECT_EQ(pipeline.AllocInstancedMeshes(0xFFFFFFF0u), Pipeline::NO_SLOT);
}

TEST_F(PipelineEntityTest, ObjectFlagsIdentityAndCrossfadeCopy)
{
    EntityPtr entity(new Entity());
    Matrix43 m(true);
    m.m[3] = Vector3(5, 6, 7);
    entity->ISetMatrix(m);
    ModelContext* plain = pipeline.BeginObject(entity.get(), 0, nullptr, 0, 0);
    EXPECT_FLOAT_EQ(plain->GetWorldMatrix().m[0][3], 5.0f);
    ModelContext* identity = pipeline.BeginObject(entity.get(), 0, nullptr, MCF_IDENTITY, 0);
    EXPECT_FLOAT_EQ(identity->GetWorldMatrix().m[0][3], 0.0f);
    EXPECT_FLOAT_EQ(identity->GetWorldMatrix().m[1][1], 1.0f);

    identity->SetCrossfadeWeight(0.3f);
    ModelContext* copy = pipeline.BeginObject(identity, MCF_CROSSFADE2);
    EXPECT_FLOAT_EQ(copy->GetCrossfadeWeight(), 0.7f);
    EXPECT_EQ(copy->GetFlags(), MCF_CROSSFADE2 | MCF_IDENTITY);
    EXPECT_EQ(identity::SerialOf(copy->GetEntity()), identity::SerialOf(entity.get()));

    ModelContext context;
    context.SetFlags(0x5);
    EXPECT_EQ(context.ClearFlags(0x6), 0x4u);
    EXPECT_EQ(context.GetFlags(), 0x1u);
    EXPECT_TRUE(context.IsFlagSet(0x3));
    EXPECT_FALSE(context.IsAllFlagsSet(0x3));
    context.SetAmbientLight(300);
    EXPECT_EQ(context.GetAmbientLightIndex(), 44u);
}

TEST_F(PipelineTest, LightSlotsAndRejection)
{
    Begin(720.0f);
    auto point = [](const Vector3& at, float radius) {
        auto* l = new DynamicLight();
        l->type = LT_POINT;
        l->position = at;
        l->range = radius;
        return std::unique_ptr<DynamicLight>(l);
    };
    auto a = point(Vector3(100, 0, 0), 50.0f);
    const uint slot = pipeline.InsertLight(a.get());
    EXPECT_EQ(slot, 0u);
    EXPECT_EQ(pipeline.InsertLight(a.get()), slot);
    EXPECT_EQ(pipeline.GetNumLights(), 1u);

    // Far and small: 2 x 1 x 720 / 10005 is about 0.14 pixels.
    auto tiny = point(Vector3(10000, 0, 0), 1.0f);
    EXPECT_EQ(pipeline.InsertLight(tiny.get()), Pipeline::NO_SLOT);
    tiny->range = 100000.0f; // now it would pass, but stays rejected for this view
    EXPECT_EQ(pipeline.InsertLight(tiny.get()), Pipeline::NO_SLOT);
    auto zero = point(Vector3(10, 0, 0), 0.0f);
    EXPECT_EQ(pipeline.InsertLight(zero.get()), Pipeline::NO_SLOT);

    // A directional light passes whatever its place and size.
    auto sun = point(Vector3(1e7f, 0, 0), 0.0f);
    sun->type = LT_DIRECTIONAL;
    EXPECT_EQ(pipeline.InsertLight(sun.get()), 1u);

    // A light level above the limit is refused.
    auto high = point(Vector3(100, 0, 0), 50.0f);
    high->lightingLevel = 3;
    EXPECT_EQ(pipeline.InsertLight(high.get()), Pipeline::NO_SLOT);

    std::vector<std::unique_ptr<DynamicLight>> many;
    for (int i = 0; i < 62; ++i) {
        many.push_back(point(Vector3(100, 0, 0), 50.0f));
        EXPECT_EQ(pipeline.InsertLight(many.back().get()), static_cast<uint>(i + 2));
    }
    auto extra = point(Vector3(100, 0, 0), 50.0f);
    EXPECT_EQ(pipeline.InsertLight(extra.get()), Pipeline::NO_SLOT);

    // A new view tests every light again.
    Begin(720.0f);
    EXPECT_EQ(pipeline.InsertLight(tiny.get()), 0u);
}

TEST_F(PipelineEntityTest, EnvironmentMapsAndAmbientRecordsStopAtTheirIndexWidth)
{
    std::vector<MEnvMap> maps(65);
    PlainObject object3d;
    std::vector<EntityPtr> entities;
    for (uint i = 0; i < 65; ++i) {
        entities.emplace_back(new Entity());
        VObjectInstance* instance = entities.back()->SetObject(&object3d, "");
        ASSERT_NE(instance, nullptr);
        instance->SetFlags(VIF_NEEDENVMAP);
        instance->SetEnvMap(&maps[i]);
        ModelContext* object = pipeline.BeginObject(entities.back().get(), 0, nullptr, 0, 0);
        ASSERT_NE(object, nullptr);
        if (i < 64) {
            EXPECT_TRUE(object->IsFlagSet(MCF_ENVMAP));
            EXPECT_EQ(object->GetEnvMapIndex(), i);
            EXPECT_TRUE(IsSameEnvMap(pipeline.GetEnvMap(object), &maps[i]));
        } else {
            EXPECT_FALSE(object->IsFlagSet(MCF_ENVMAP));
            EXPECT_EQ(pipeline.GetEnvMap(object), nullptr);
        }
    }
    EXPECT_EQ(pipeline.GetActiveEnvMaps().Count(), 64u);

    ModelContext* object = pipeline.BeginObject(nullptr, 0, nullptr, 0, 0);
    for (uint i = 2; i < 256; ++i) {
        AmbientLight* record = pipeline.SetAmbientLight();
        ASSERT_NE(record, nullptr);
        record->intensity = static_cast<float>(i);
        EXPECT_EQ(object->GetAmbientLightIndex(), i);
    }
    EXPECT_EQ(pipeline.SetAmbientLight(), nullptr);
    EXPECT_EQ(object->GetAmbientLightIndex(), 255u);
    EXPECT_FLOAT_EQ(pipeline.GetAmbientLight(object).intensity, 255.0f);
}

// Objects on a partitioned world of 8 x 8 x 8 cells over [0, 256].
class PipelineWorldTest : public qlr_test::BSPWorldTest {
protected:
    void SetUp() override
    {
        BSPWorldTest::SetUp();
        Build8();
        pipeline.SetTargetExtents(1280.0f, 720.0f);
    }
    void Begin() { pipeline.BeginFrame(world, RENDER_NORMAL, 0, ViewFrustum()); }
    // A box entity at the point whose instance asks for an environment map.
    Entity* NeedsMapAt(const char* name, const Vector3& at)
    {
        qlr_test::BoxEntity* e = NewBox(name, 0);
        e->SetOrigin(at);
        VObjectInstance* instance = e->SetObject(&object3d, "");
        instance->SetFlags(VIF_NEEDENVMAP);
        return e;
    }

    PlainObject object3d;
    Pipeline pipeline{nullptr, SmallDescription(128, 16, 16)};
};

TEST_F(PipelineWorldTest, ObjectsWithoutAMapOfTheirOwnTakeTheWorldsNearest)
{
    Entity* far = NeedsMapAt("far", Vector3(200, 200, 200));
    ASSERT_NE(far, nullptr);

    // No map in the world: none, and the instance asks again later.
    Begin();
    ModelContext* object = pipeline.BeginObject(far, 0, nullptr, 0, 0);
    ASSERT_NE(object, nullptr);
    EXPECT_FALSE(object->IsFlagSet(MCF_ENVMAP));
    EXPECT_EQ(pipeline.GetEnvMap(object), nullptr);
    EXPECT_EQ(far->GetInstance()->GetEnvMap(), nullptr);
    EXPECT_EQ(pipeline.GetActiveEnvMaps().Count(), 0u);

    ASSERT_EQ(world->InsertEnvMap(Vector3(20, 20, 20), nullptr), 0u);
    ASSERT_EQ(world->InsertEnvMap(Vector3(190, 190, 190), nullptr), 1u);
    MEnvMap* second = world->GetEnvMap(1);
    MEnvMap own;
    Entity* owner = NeedsMapAt("owner", Vector3(190, 190, 190));
    owner->GetInstance()->SetEnvMap(&own);
    Entity* near = NeedsMapAt("near", Vector3(10, 10, 10));

    Begin();
    object = pipeline.BeginObject(far, 0, nullptr, 0, 0);
    ASSERT_NE(object, nullptr);
    EXPECT_TRUE(object->IsFlagSet(MCF_ENVMAP));
    EXPECT_TRUE(IsSameEnvMap(pipeline.GetEnvMap(object), second));
    EXPECT_TRUE(IsSameEnvMap(far->GetInstance()->GetEnvMap(), second));
    // Its own map is kept, even next to the world's.
    ModelContext* kept = pipeline.BeginObject(owner, 0, nullptr, 0, 0);
    EXPECT_TRUE(IsSameEnvMap(pipeline.GetEnvMap(kept), &own));
    EXPECT_TRUE(IsSameEnvMap(owner->GetInstance()->GetEnvMap(), &own));
    ModelContext* first = pipeline.BeginObject(near, 0, nullptr, 0, 0);
    EXPECT_TRUE(IsSameEnvMap(pipeline.GetEnvMap(first), world->GetEnvMap(0)));
    EXPECT_EQ(pipeline.GetActiveEnvMaps().Count(), 3u);
    // Two objects sharing a map share its slot.
    ModelContext* again = pipeline.BeginObject(far, 0, nullptr, 0, 0);
    EXPECT_EQ(again->GetEnvMapIndex(), object->GetEnvMapIndex());
    EXPECT_EQ(pipeline.GetActiveEnvMaps().Count(), 3u);

    // Maps registered later leave the records the instances hold in place.
    for (uint i = 0; i < 40; ++i)
        world->InsertEnvMap(Vector3(0, 0, 255), nullptr);
    EXPECT_TRUE(IsSameEnvMap(world->GetEnvMap(1), second));
    Begin();
    object = pipeline.BeginObject(far, 0, nullptr, 0, 0);
    EXPECT_TRUE(IsSameEnvMap(pipeline.GetEnvMap(object), second));
    EXPECT_EQ(world->GetEnvMap(world->GetNumEnvMaps()), nullptr);
}

TEST_F(PipelineWorldTest, SunRecordTakesTheBrightnessOfTheViewingCamerasAperture)
{
    world->SetWorldLight(FColor{0.1f, 0.2f, 0.3f, 0.5f}, FColor{0.5f, 0.25f, 1.0f, 0.75f},
                         FColor{1.0f, 1.0f, 1.0f, 1.0f}, Vector3(0, 0, -1), 1.0f, true);
    ViewCamera::Aperture* first = world->GetCameraAperture(0);
    ViewCamera::Aperture* second = world->GetCameraAperture(1);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    first->worldLightFactor = 2.0f;
    second->worldLightFactor = 0.5f;

    struct Case {
        uint camera;
        float k;
    };
    for (const Case& c : {Case{0, 2.0f}, Case{1, 0.5f}}) {
        pipeline.BeginFrame(world, RENDER_NORMAL, c.camera, ViewFrustum());
        const AmbientLight& sun = pipeline.GetAmbientLight();
        EXPECT_FLOAT_EQ(sun.intensity, c.k);
        EXPECT_FLOAT_EQ(sun.diffuse.r, 0.5f * c.k);
        EXPECT_FLOAT_EQ(sun.diffuse.b, 1.0f * c.k);
        EXPECT_FLOAT_EQ(sun.diffuse.a, 1.0f); // the world light is opaque; alpha is not scaled
        EXPECT_FLOAT_EQ(sun.ambient.g, 0.2f * c.k);
        EXPECT_FLOAT_EQ(world->GetWorldLight()->GetGlobalHDRBrightness(), c.k);
        // The sun is inserted first and holds slot 0.
        ASSERT_EQ(pipeline.GetNumLights(), 1u);
        EXPECT_TRUE(identity::IsSameByMember(pipeline.GetLight(0), const_cast<WorldLight*>(world->GetWorldLight()),
                                             &LightParams::cameraMask));
    }
}

TEST(PipelineMirror, ThinnestAlongZGivesFivePlanesEndingInTheMovedMirrorPlane)
{
    Mirror mirror;
    const Vector3 n(0, 0, 1);
    ASSERT_TRUE(mirror.Setup(n, 10.0f, AAB(-50, -30, 9.9f, 50, 30, 10.1f), Vector3(0, -200, 100)));
    ASSERT_EQ(mirror.frustum.GetNumClipPlanes(), 5u);
    const Vector4& last = mirror.frustum.GetClipPlane(4);
    EXPECT_FLOAT_EQ(last.x, 0.0f);
    EXPECT_FLOAT_EQ(last.z, 1.0f);
    EXPECT_FLOAT_EQ(last.w, 11.0f);
    // The four side planes face the same way: the mirror's centre, seen
    // through the reflected camera, lies inside all of them.
    for (uint i = 0; i < 4; ++i)
        EXPECT_GT(ViewFrustum::Distance(mirror.frustum.GetClipPlane(static_cast<int>(i)), Vector3(0, 0, 10)), 0.0f) << i;
    // The reflection maps the camera below the plane; the eye point sits on
    // the moved plane plus 2 along the normal.
    const Vector3 reflected = mirror.reflection.TransformPoint(Vector3(0, -200, 100));
    EXPECT_FLOAT_EQ(reflected.z, -80.0f);
    EXPECT_FLOAT_EQ(mirror.eye.z, 13.0f);
    EXPECT_FLOAT_EQ(mirror.eye.y, -200.0f);
}

TEST(PipelineGeometry, BoundsAndTrianglePlane)
{
    const float points[3][4] = {{1, 2, 3, 99}, {-1, 5, 0, 99}, {4, -2, 8, 99}};
    const AAB box = BoundsOfPoints(points, 3, sizeof points[0]);
    EXPECT_EQ(box.min, Vector3(-1, -2, 0));
    EXPECT_EQ(box.max, Vector3(4, 5, 8));
    const AAB empty = BoundsOfPoints(points, 0, 16);
    EXPECT_FLOAT_EQ(empty.min.x, 9999999.0f);

    const Vector3 v[5] = {Vector3(0, 0, 2), Vector3(1, 0, 2), Vector3(2, 0, 2), Vector3(0, 1, 2), Vector3(5, 5, 5)};
    const ushort degenerate[3] = {0, 1, 2};
    Vector3 normal;
    float dist = 0.0f;
    EXPECT_FALSE(PlaneOfTriangles(v, degenerate, 3, normal, dist));
    const ushort list[6] = {0, 1, 2, 0, 1, 3};
    ASSERT_TRUE(PlaneOfTriangles(v, list, 6, normal, dist));
    EXPECT_EQ(normal, Vector3(0, 0, 1));
    EXPECT_FLOAT_EQ(dist, 2.0f);
}

} // namespace
