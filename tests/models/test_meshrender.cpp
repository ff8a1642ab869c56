// Drawing mesh models on the recording pipeline: which meshes of a group of
// entities are filed (clip bits, per-mesh culling, material distances,
// mirrors, level cross-fades, instancing batches), what the entities
// prepare for their objects (wind, instance information), the filing into
// the lights' light and shadow sets, the depth keys of translucent meshes,
// decals cut from skinned and static meshes, and the drawing of dynamic
// decals.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <set>
#include <vector>

#include "models/qlr_meshanimatedinstance.h"
#include "models/qlr_meshobjectinstance.h"
#include "models/qlr_meshrender.h"
#include "models/xob6_fixture.h"
#include "plat_heap.h"
#include "render/qlr_rendbuffer.h"
#include "render/qlr_rendvertexbuffer.h"
#include "support/identity.h"
#include "support/render_fixture.h"
#include "world/pipeline_fixture.h"
#include "world/qlr_decal.h"
#include "world/qlr_defaultpipeline.h"
#include "world/qlr_light.h"
#include "world/qlr_visibleentity.h"
#include "world/qlr_wind.h"
#include "world/world_fixture.h"

namespace qlr_test {
namespace {

constexpr ushort FULL = 0x4000;
constexpr ushort SHADOW = 0x8000;
constexpr ushort ALL_CLIP = 0x3F;

// A recording class whose cross-fading a test chooses.
class FadeClass : public pipeline_fixture::RecordingClass {
public:
    using RecordingClass::RecordingClass;
    bool CanCrossfade() override { return fades; }
    // Models loaded later share the materials already given this class.
    bool IsCompatible(const MaterialDescription&) override { return true; }
    bool fades = true;
};

// Skinning for the tests: the identity palette, the rest positions.
void IdentityPalette(const MeshObject*, const MeshLOD* level, uint mesh, const Matrix43*, Matrix34* out)
{
    for (uint i = 0; i < level->GetMesh(mesh).paletteSize; ++i)
        out[i] = Matrix34(Matrix43(true));
}

int RestPositions(MeshObject* object, uint level, uint mesh, const Matrix34*, Vector4* out)
{
    const XMesh& m = object->GetLOD(level)->GetMesh(mesh);
    for (uint v = 0; v < m.vertices; ++v)
        out[v] = Vector4(m.positions[v].x, m.positions[v].y, m.positions[v].z, 0.0f);
    return 1;
}

bool RestDecalVertices(const XMesh& mesh, const Matrix34*, const ushort* vertices, uint count, Vector3* out)
{
    for (uint i = 0; i < count; ++i) {
        const XPosition& p = mesh.positions[vertices[i]];
        out[i] = Vector3(p.x, p.y, p.z);
    }
    return true;
}

// An entity that notes what it is asked to prepare for its object and
// leaves a mark of it in the object's instance information.
class PreparingEntity : public HookEntity {
public:
    using HookEntity::HookEntity;
    void PrepareInstanceInfo(ModelContext& context) override
    {
        ++infos;
        context.SetInstanceInfo() = Vector4(-1.0f, -2.0f, -3.0f, -4.0f);
    }
    void PrepareInstanceInfo(const WindInfo& info, float bendAmount, float objectHeight, float inverseHeight,
                             float objectStiffness, uint groupFlags, ModelContext& context) override
    {
        ++winds;
        wind = info;
        bend = bendAmount;
        height = objectHeight;
        invHeight = inverseHeight;
        stiffness = objectStiffness;
        flags = groupFlags;
        context.SetInstanceInfo() = Vector4(bendAmount, objectHeight, inverseHeight, objectStiffness);
    }
    int infos = 0;
    int winds = 0;
    WindInfo wind;
    float bend = 0.0f, height = 0.0f, invHeight = 0.0f, stiffness = 0.0f;
    uint flags = 0;
};

class PreparingClass : public EntityClass {
public:
    PreparingClass(ScriptModule* module, const char* name)
        : EntityClass(module, name, sizeof(PreparingEntity), nullptr)
    {
    }
    void Initialize(Instance* instance, const void* data) const override
    {
        if (!instance)
            return;
        auto* entity =
            ::new (static_cast<void*>(instance)) PreparingEntity(this, static_cast<const EntitySource*>(data));
        AfterConstruct(entity, static_cast<const EntitySource*>(data));
    }
};

class MeshRenderTest : public Xob6Test {
protected:
    render_fixture::FakeEngine renderEngine{""};
    IRenderer* renderer = render_fixture::NewRenderer();
    std::vector<std::string> drawLog;
    FadeClass cls{&drawLog};
    CallLog calls;
    HookClass* hooks = nullptr;
    PreparingClass* preparing = nullptr;
    RecordingWorld* world = nullptr;
    std::unique_ptr<DefaultPipeline> pipeline;
    std::unique_ptr<DecalManager> decals;
    std::vector<MeshObject*> models;
    MeshSkinning saved;

    void SetUp() override
    {
        Xob6Test::SetUp();
        ASSERT_NE(renderer, nullptr);
        renderer->SetCurrent();
        hooks = new HookClass(context, "Hook");
        preparing = new PreparingClass(context, "Preparing");
        world = new RecordingWorld(&calls);
        world->SetCurrent();
        pipeline.reset(new DefaultPipeline(renderer, pipeline_fixture::SmallDescription(80, 200, 256)));
        decals = std::make_unique<DecalManager>();
        saved = GetMeshSkinning();
        MeshSkinning skinning;
        skinning.prepareMatrices = IdentityPalette;
        skinning.skinnedMesh = RestPositions;
        skinning.decalVertices = RestDecalVertices;
        SetMeshSkinning(skinning);
    }
    void TearDown() override
    {
        SetMeshSkinning(saved);
        pipeline.reset();
        if (world) {
            world->UnloadEntities();
            world->Release();
        }
        delete hooks;
        delete preparing;
        decals.reset();
        for (MeshObject* m : models)
            delete m;
        Xob6Test::TearDown();
        if (renderer)
            renderer->Release();
    }

    // A model loaded from writer bytes, its materials of the recording
    // class.
    MeshObject* Model(const xob6::Model& m)
    {
        auto* model = new MeshObject();
        model->SetName("models/drawn.xob");
        models.push_back(model);
        const xob6::Bytes bytes = xob6::Write(m);
        CBufferInputStream stream(bytes.data(), static_cast<int>(bytes.size()));
        EXPECT_TRUE(model->Load(&stream)) << LogText();
        for (uint i = 0; i < model->GetNumMaterials(); ++i)
            AsMaterial(model->GetMaterial(i))->SetMaterialClass(&cls);
        return model;
    }
    // Quads of "wood" (the first) up to the count.
    static xob6::Model Quads(uint count, int levels = 1)
    {
        xob6::Model m = Basic(levels);
        for (xob6::Lod& lod : m.lods)
            while (lod.meshes.size() < count)
                lod.meshes.push_back(xob6::Quad(m, "wood"));
        return m;
    }
    HookEntity* Spawn(MeshObject* model, const Vector3& at = Vector3(0, 0, 0))
    {
        auto* e = static_cast<HookEntity*>(hooks->New(nullptr));
        e->log = &calls;
        Matrix43 m(true);
        m.m[3] = at;
        e->ISetMatrix(m);
        e->SetObject(model, "");
        return e;
    }
    PreparingEntity* SpawnPreparing(MeshObject* model)
    {
        auto* e = static_cast<PreparingEntity*>(preparing->New(nullptr));
        e->SetObject(model, "");
        return e;
    }
    static TVisibleEntity Visible(Entity* e, ushort flags = FULL | ALL_CLIP, int distance = 10, uint source = 0,
                                  uint target = 0, float blend = 0.0f)
    {
        TVisibleEntity v;
        v.entity = e;
        v.flags = flags;
        v.distance = distance;
        v.lod.source = source;
        v.lod.target = target;
        v.lod.blend = blend;
        return v;
    }
    void Frame(RenderType type = RENDER_NORMAL, const ViewFrustum& frustum = ViewFrustum(),
               const Vector3& eye = Vector3(0, 0, 0))
    {
        Matrix43 camera(true);
        camera.m[3] = eye;
        world->SetCamera(0, camera);
        pipeline->BeginFrame(world, type, 0, frustum);
    }
    bool Draw(MeshObject* model, std::vector<TVisibleEntity> visibles, ushort groupFlags = 0)
    {
        VisibleGroup group{groupFlags, static_cast<ushort>(visibles.size()), 0};
        return model->RenderGroup(visibles.data(), 0, &group, pipeline.get());
    }
    // Every entry of the render lists (both list sets).
    std::vector<SetEntry> Filed()
    {
        std::vector<SetEntry> out;
        for (uint g = 0; g < Pipeline::MAX_SORT_NUM; ++g)
            for (PipelineSet* set : {&pipeline->GetAmbientSet(g), &pipeline->GetAmbientDepthSet(g)})
                for (uint i = 0; i < set->entries.Count(); ++i)
                    out.push_back(set->entries[i]);
        return out;
    }
};

// Per-mesh culling runs only for levels of 31 meshes (or materials that show
// a view) and only against the planes the entity crosses; a material's
// maximum distance is inclusive.
TEST_F(MeshRenderTest, ClipBitsCullingAndDistance)
{
    // One plane, x >= 5: every quad (x within [-1, 1]) lies outside it.
    ViewFrustum frustum;
    frustum.planes[0] = Vector4(1, 0, 0, 5);
    frustum.numPlanes = 1;
    struct Case {
        uint meshes;
        ushort flags;
        int distance;
        int maxDistance;
        size_t filed;
    } cases[] = {
        {31, FULL | ALL_CLIP, 10, 1000, 31}, // six clip bits: no per-mesh culling
        {31, FULL | 0x1, 10, 1000, 0},       // crosses plane 0: each mesh culled
        {31, FULL | 0x2, 10, 1000, 31},      // crosses only a plane the frustum lacks
        {30, FULL | 0x1, 10, 1000, 30},      // below 31 meshes: the entity's test suffices
        {1, FULL | ALL_CLIP, 100, 100, 1},
        {1, FULL | ALL_CLIP, 101, 100, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.meshes << " meshes, flags " << c.flags << ", distance " << c.distance);
        MeshObject* model = Model(Quads(c.meshes));
        AsMaterial(model->GetMaterial(0))->SetMaxDistance(c.maxDistance);
        HookEntity* e = Spawn(model);
        Frame(RENDER_NORMAL, frustum);
        EXPECT_TRUE(Draw(model, {Visible(e, c.flags, c.distance)}));
        EXPECT_EQ(Filed().size(), c.filed);
        pipeline->EndFrame();
    }
}

// A frame takes 32 mirror planes: the 33rd mirror mesh is drawn without one.
// Reflection passes draw no mirrors.
TEST_F(MeshRenderTest, MirrorsUpToThePipelinesLimit)
{
    xob6::Model planar = Quads(1);
    planar.lods[0].meshes[0].flags = 0x1; // with its plane record
    MeshObject* model = Model(planar);
    ASSERT_NE(model->GetLOD(0)->GetMesh(0).plane, nullptr);
    AsMaterial(model->GetMaterial(0))->SetFlags(MF_MIRROR);
    std::vector<TVisibleEntity> visibles;
    for (int i = 0; i < 33; ++i)
        visibles.push_back(Visible(Spawn(model, Vector3(10.0f * i, 0, 0))));
    struct Case {
        RenderType type;
        uint mirrors;
        size_t filed;
    } cases[] = {{RENDER_NORMAL, 32, 33}, {RENDER_REFLECTION, 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        Frame(c.type);
        EXPECT_TRUE(Draw(model, visibles));
        EXPECT_EQ(pipeline->GetNumMirrors(), c.mirrors);
        EXPECT_EQ(Filed().size(), c.filed);
        pipeline->EndFrame();
    }
    // The mirror plane is the quad's: z = 0 facing up, through the first
    // entity's mesh.
    Frame(RENDER_NORMAL, ViewFrustum(), Vector3(0, 0, 10));
    EXPECT_TRUE(Draw(model, {visibles[0]}));
    ASSERT_EQ(pipeline->GetNumMirrors(), 1u);
    EXPECT_EQ(pipeline->GetMirror(0).normal, Vector3(0, 0, 1));
    EXPECT_FLOAT_EQ(pipeline->GetMirror(0).dist, 1.0f); // the record keeps the plane one unit out
}

// A planar mesh that culls back faces and shows a view is not drawn while
// the camera is behind its plane; without the view it is left to the card.
TEST_F(MeshRenderTest, PlanarViewMeshesFacingTheCamera)
{
    xob6::Model planar = Quads(1);
    planar.lods[0].meshes[0].flags = 0x1; // the plane z = 0, facing +z
    MeshObject* model = Model(planar);
    Material* material = AsMaterial(model->GetMaterial(0));
    HookEntity* e = Spawn(model);
    struct Case {
        uint flags;
        float eyeZ;
        size_t filed;
    } cases[] = {
        {MF_CULLING | MF_NEEDRENDERVIEW, 10.0f, 1},
        {MF_CULLING | MF_NEEDRENDERVIEW, -10.0f, 0},
        {MF_CULLING | MF_NEEDGUI, -10.0f, 0},
        {MF_NEEDRENDERVIEW, -10.0f, 1}, // draws both faces
        {MF_CULLING, -10.0f, 1},        // shows no view
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "flags " << c.flags << ", eye z " << c.eyeZ);
        material->ClearFlags(MF_CULLING | MF_NEEDRENDERVIEW | MF_NEEDGUI);
        material->SetFlags(c.flags);
        Frame(RENDER_NORMAL, ViewFrustum(), Vector3(0, 0, c.eyeZ));
        EXPECT_TRUE(Draw(model, {Visible(e)}));
        EXPECT_EQ(Filed().size(), c.filed);
        pipeline->EndFrame();
    }
}

// Level blending opens a context of mode 2 for the level left and one of
// mode 4 for the level entered, which draws only materials that cross-fade.
TEST_F(MeshRenderTest, CrossFadeContexts)
{
    MeshObject* model = Model(Quads(1, 2));
    ASSERT_EQ(model->GetNumLODs(), 2u);
    HookEntity* e = Spawn(model);
    struct Case {
        bool crossfadeInstance;
        bool fades;
        ushort flags;
        float blend;
        std::vector<uint> contexts; // flag bits 0x6 of each object
        size_t filed;
    } cases[] = {
        {true, true, FULL | ALL_CLIP, 0.25f, {MCF_CROSSFADE1, MCF_CROSSFADE2}, 2},
        {true, false, FULL | ALL_CLIP, 0.25f, {MCF_CROSSFADE1, MCF_CROSSFADE2}, 1},
        {true, true, FULL | ALL_CLIP, 0.0f, {0}, 1},   // nothing blended yet
        {true, true, SHADOW | ALL_CLIP, 0.25f, {0}, 0}, // shadow-only: no blending, no lists
        {false, true, FULL | ALL_CLIP, 0.25f, {0}, 1},  // the instance does not cross-fade
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.crossfadeInstance << c.fades << " flags " << c.flags);
        if (c.crossfadeInstance)
            e->GetInstance()->SetFlags(VIF_CROSSFADE);
        else
            e->GetInstance()->ClearFlags(VIF_CROSSFADE);
        cls.fades = c.fades;
        Frame();
        EXPECT_TRUE(Draw(model, {Visible(e, c.flags, 10, 0, 1, c.blend)}));
        ASSERT_EQ(pipeline->GetNumObjects(), c.contexts.size());
        for (uint i = 0; i < c.contexts.size(); ++i)
            EXPECT_EQ(pipeline->GetObject(i)->GetFlags() & (MCF_CROSSFADE1 | MCF_CROSSFADE2), c.contexts[i]);
        if (c.contexts.size() == 2) {
            EXPECT_FLOAT_EQ(pipeline->GetObject(0)->GetCrossfadeWeight(), 0.75f);
            EXPECT_FLOAT_EQ(pipeline->GetObject(1)->GetCrossfadeWeight(), 0.25f);
        }
        EXPECT_EQ(Filed().size(), c.filed);
        pipeline->EndFrame();
    }
}

// Entities of one model whose material does not depend on the entity share
// one draw record per mesh (one batch); others get a record each.
TEST_F(MeshRenderTest, IdenticalEntitiesShareOneInstancingBatch)
{
    for (bool instanced : {true, false}) {
        SCOPED_TRACE(instanced);
        MeshObject* model = Model(Quads(2));
        if (instanced)
            AsMaterial(model->GetMaterial(0))->SetFlags(MF_INSTANCED);
        else
            AsMaterial(model->GetMaterial(0))->ClearFlags(MF_INSTANCED);
        std::vector<TVisibleEntity> visibles;
        for (int i = 0; i < 3; ++i)
            visibles.push_back(Visible(Spawn(model, Vector3(5.0f * i, 0, 0))));
        Frame();
        EXPECT_TRUE(Draw(model, visibles));
        const std::vector<SetEntry> filed = Filed();
        ASSERT_EQ(filed.size(), 6u);
        // How many records and objects the entries share: each entry writes
        // its index through its record and its object, and entries that
        // share one read the last index written there.
        std::vector<uint> limits;
        std::vector<int> distances;
        for (const SetEntry& entry : filed) {
            limits.push_back(entry.mesh->instanceLimit);
            distances.push_back(entry.object->GetShadowDistance());
        }
        for (uint i = 0; i < filed.size(); ++i) {
            filed[i].mesh->instanceLimit = 1000 + i;
            filed[i].object->SetShadowDistance(1000 + int(i));
        }
        std::set<uint> records;
        std::set<int> objects;
        for (const SetEntry& entry : filed) {
            records.insert(entry.mesh->instanceLimit);
            objects.insert(entry.object->GetShadowDistance());
        }
        for (uint i = filed.size(); i-- > 0;) {
            filed[i].mesh->instanceLimit = limits[i];
            filed[i].object->SetShadowDistance(distances[i]);
        }
        EXPECT_EQ(records.size(), instanced ? 2u : 6u);
        EXPECT_EQ(objects.size(), 3u);
        EXPECT_EQ(pipeline->GetNumMeshes(), instanced ? 2u : 6u);
        pipeline->EndFrame();
    }
}

// A record shared by an instancing batch is filed once per entity that
// joins it, with that entity's object, into the light set as into the
// render list: the light's pass draws the batch once, with every lit
// entity as an instance.
TEST_F(MeshRenderTest, SharedRecordsAreLitOncePerInstance)
{
    MeshObject* model = Model(Quads(1));
    AsMaterial(model->GetMaterial(0))->SetFlags(MF_INSTANCED);
    std::vector<TVisibleEntity> visibles;
    for (int i = 0; i < 3; ++i) {
        HookEntity* e = Spawn(model, Vector3(3.0f * i, 0, 0));
        e->GetInstance()->SetFlags(VIF_ACCEPTSLIGHT);
        e->GetInstance()->ClearFlags(VIF_INTERACTIONSDIRTY);
        visibles.push_back(Visible(e));
    }
    DynamicLight light;
    light.type = LT_POINT;
    light.position = Vector3(3, 0, 2);
    light.range = 20.0f;
    Frame();
    pipeline->SetTargetExtents(1280.0f, 720.0f);
    ASSERT_TRUE(pipeline->AddDLight(&light));
    for (const TVisibleEntity& v : visibles)
        v.entity->GetInstance()->SetDLight(world->GetFrameCount(), 1);
    EXPECT_TRUE(Draw(model, visibles));
    EXPECT_EQ(pipeline->GetNumMeshes(), 1u);
    std::vector<SetEntry> lit;
    for (uint g = 0; g < Pipeline::MAX_SORT_NUM; ++g) {
        PipelineSet& set = pipeline->GetLightSet(g, light.pipelineSlot);
        for (uint i = 0; i < set.entries.Count(); ++i)
            lit.push_back(set.entries[i]);
        if (set.entries.Count() == 0)
            continue;
        drawLog.clear();
        pipeline->DrawSet(PASS_DIFFUSESPECULAR, set, &light);
        EXPECT_EQ(std::count(drawLog.begin(), drawLog.end(), "RenderInstances:" + std::to_string(PASS_DIFFUSESPECULAR) + ":3"), 1);
    }
    ASSERT_EQ(lit.size(), 3u);
    // One mesh, three objects: a value written through the first entry's
    // mesh is read through every entry's, and each object keeps a shadow
    // distance of its own written through its entry.
    std::vector<int> kept;
    for (uint i = 0; i < lit.size(); ++i) {
        EXPECT_TRUE(identity::IsSameByMember(lit[i].mesh, lit[0].mesh, &MeshItem::instanceLimit)) << i;
        ASSERT_NE(lit[i].object, nullptr);
        kept.push_back(lit[i].object->GetShadowDistance());
    }
    for (uint i = 0; i < lit.size(); ++i)
        lit[i].object->SetShadowDistance(1000 + int(i));
    for (uint i = 0; i < lit.size(); ++i)
        EXPECT_EQ(lit[i].object->GetShadowDistance(), 1000 + int(i)) << i;
    for (uint i = lit.size(); i-- > 0;)
        lit[i].object->SetShadowDistance(kept[i]);
    pipeline->EndFrame();
}

// Without room for a level's instancing slots (the table cannot grow) the
// entities are drawn all the same, each with a record of its own.
TEST_F(MeshRenderTest, InstancingSlotsThatCannotGrowLeaveARecordPerEntity)
{
    MeshObject* model = Model(Quads(2));
    AsMaterial(model->GetMaterial(0))->SetFlags(MF_INSTANCED);
    std::vector<TVisibleEntity> visibles;
    for (int i = 0; i < 3; ++i)
        visibles.push_back(Visible(Spawn(model, Vector3(5.0f * i, 0, 0))));
    Frame();
    // Every record of the table taken: the model's two need it doubled.
    const uint capacity = pipeline->GetDescription().instancedMeshes;
    ASSERT_EQ(pipeline->AllocInstancedMeshes(capacity), 0u);
    static size_t doubled;
    static int refused;
    doubled = 2 * capacity * sizeof(InstancedMesh);
    refused = 0;
    plat::SetHeapFaultHook(
        [](size_t size, void*) {
            if (size != doubled)
                return false;
            ++refused;
            return true;
        },
        nullptr);
    const bool drawn = Draw(model, visibles);
    plat::SetHeapFaultHook(nullptr, nullptr);
    EXPECT_TRUE(drawn);
    EXPECT_GT(refused, 0);
    EXPECT_EQ(Filed().size(), 6u);
    EXPECT_EQ(pipeline->GetNumMeshes(), 6u);
    pipeline->EndFrame();
    // With memory again, the next frame shares the records.
    Frame();
    EXPECT_TRUE(Draw(model, visibles));
    EXPECT_EQ(pipeline->GetNumMeshes(), 2u);
    pipeline->EndFrame();
}

// The two objects of a cross-fade hold bone matrices of their own: the
// palette of the level entered does not overwrite that of the level left.
TEST_F(MeshRenderTest, CrossFadeObjectsHaveTheirOwnBoneMatrices)
{
    MeshSkinning skinning = GetMeshSkinning();
    // Each level's palette carries its level number in its translations.
    skinning.prepareMatrices = [](const MeshObject* object, const MeshLOD* level, uint mesh, const Matrix43*,
                                  Matrix34* out) {
        const float index = static_cast<float>(level - object->GetLOD(0));
        for (uint i = 0; i < level->GetMesh(mesh).paletteSize; ++i) {
            Matrix43 m(true);
            m.m[3] = Vector3(index, static_cast<float>(i), 0.0f);
            out[i] = Matrix34(m);
        }
    };
    SetMeshSkinning(skinning);
    MeshObject* model = Model(Basic(2, true));
    ASSERT_EQ(model->GetNumLODs(), 2u);
    HookEntity* e = Spawn(model);
    e->GetInstance()->SetFlags(VIF_CROSSFADE);
    Frame();
    EXPECT_TRUE(Draw(model, {Visible(e, FULL | ALL_CLIP, 10, 0, 1, 0.25f)}));
    ASSERT_EQ(pipeline->GetNumObjects(), 2u);
    EXPECT_NE(pipeline->GetObject(0)->GetFirstMatrix(), pipeline->GetObject(1)->GetFirstMatrix());
    const std::vector<SetEntry> filed = Filed();
    ASSERT_EQ(filed.size(), 2u);
    for (const SetEntry& entry : filed) {
        const float level = (entry.object->GetFlags() & MCF_CROSSFADE2) ? 1.0f : 0.0f;
        ASSERT_GT(entry.mesh->matrixCount, 0u);
        const Matrix34* palette = pipeline->GetMatrix(entry.object, entry.mesh);
        for (uint i = 0; i < entry.mesh->matrixCount; ++i) {
            EXPECT_EQ(palette[i].m[0][3], level) << i;
            EXPECT_EQ(palette[i].m[1][3], static_cast<float>(i)) << i;
        }
    }
    pipeline->EndFrame();
}

// A mesh with morph data and a non-zero weight is drawn from the frame's
// vertex cache with the weighted deltas added to positions and normals;
// with every weight 0 it is drawn from the level's own buffer.
TEST_F(MeshRenderTest, MorphedVerticesGoThroughTheVertexCache)
{
    xob6::Model m = Basic(1);
    xob6::Mesh& mesh = m.lods[0].meshes[0];
    mesh.components |= xob6::C_TANGENTS;
    for (uint32_t t = 0; t < 4; ++t)
        mesh.tangents.push_back(xob6::TangentSpace(t));
    m.morphNames.push_back(m.Name("smile"));
    xob6::MorphDelta delta;
    delta.vertex = 2;
    delta.delta[2] = 3.0f;
    delta.normal = xob6::PackVector(1, 0, 0); // exactly (1, 0, 0) unpacked
    mesh.morphs.push_back(xob6::MorphRef{0, {delta}});
    MeshObject* model = Model(m);
    HookEntity* e = Spawn(model);
    auto* instance = static_cast<MeshObjectAnimatedInstance*>(e->GetInstance());
    ASSERT_TRUE(instance->HasType(TYPEID_MESHOBJECTANIMATEDINSTANCE));
    ASSERT_EQ(instance->GetNumMorphs(), 1u);

    for (float weight : {0.0f, 0.5f}) {
        SCOPED_TRACE(weight);
        instance->SetMorphState(0u, weight);
        Frame();
        EXPECT_TRUE(Draw(model, {Visible(e)}));
        ASSERT_EQ(pipeline->GetNumMeshes(), 1u);
        MeshItem* item = pipeline->GetMesh(0);
        if (weight == 0.0f) {
            EXPECT_EQ(render_fixture::BufferIdOf(item->vertexBuffer),
                      render_fixture::BufferIdOf(model->GetLOD(0)->m_pVertexBuffer));
            pipeline->EndFrame();
            continue;
        }
        ASSERT_NE(item->vertexBuffer, nullptr);
        ASSERT_EQ(render_fixture::BufferIdOf(item->vertexBuffer),
                  render_fixture::BufferIdOf(pipeline->GetDynamicCache()->GetVertexBuffer()));
        auto* bytes = static_cast<const uchar*>(item->vertexBuffer->Lock(item->streamOffset, 4 * 28, BUFFERLOCK_READONLY));
        ASSERT_NE(bytes, nullptr);
        struct Expected {
            Vector3 position;
            uchar normal[4];
        } expected[4] = {
            {Vector3(-1, -1, 0), {127, 127, 254, 0}},
            {Vector3(1, -1, 0), {127, 127, 254, 0}},
            {Vector3(1, 1, 1.5f), {190, 127, 254, 0}}, // (0.5, 0, 1)
            {Vector3(-1, 1, 0), {127, 127, 254, 0}},
        };
        for (uint t = 0; t < 4; ++t) {
            SCOPED_TRACE(t);
            Vector3 p;
            std::memcpy(&p, bytes + 28 * t, 12);
            EXPECT_EQ(p, expected[t].position);
            EXPECT_EQ(std::memcmp(bytes + 28 * t + 12, expected[t].normal, 4), 0);
        }
        item->vertexBuffer->Unlock();
        pipeline->EndFrame();
    }
}

// Instance flag 0x100 asks the entity for its wind preparation (with the
// group's wind when the group bends in it), else 0x200 for its instance
// information; the bend follows the world's wind up to 704, the stiffness
// the model's height up to 960.
TEST_F(MeshRenderTest, WindAndInstanceInformationPrepared)
{
    constexpr uint WIND = 0x100, INFO = 0x200;
    struct Case {
        uint instanceFlags;
        ushort groupFlags;
        float power;
        float top; // the model box's maximum z; its minimum is 0
        int winds, infos;
        float bend, stiffness;
    } cases[] = {
        {WIND, VGROUP_WIND, 352.0f, 2.0f, 1, 0, 175.0f, 0.35f - 2.0f / 4800.0f},
        {WIND, VGROUP_WIND, 2000.0f, 1200.0f, 1, 0, 350.0f, 0.15f},
        {WIND | INFO, VGROUP_WIND, 704.0f, 480.0f, 1, 0, 350.0f, 0.25f},
        {INFO, VGROUP_WIND, 352.0f, 2.0f, 0, 1, 0.0f, 0.0f},
        {0, VGROUP_WIND, 352.0f, 2.0f, 0, 0, 0.0f, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "instance flags " << c.instanceFlags << ", power " << c.power);
        xob6::Model m = Quads(1);
        m.box[2] = 0.0f;
        m.box[5] = c.top;
        MeshObject* model = Model(m);
        PreparingEntity* e = SpawnPreparing(model);
        e->GetInstance()->SetFlags(c.instanceFlags);
        world->SetWindPower(c.power, 0.0f, 0.5f);
        Frame();
        EXPECT_TRUE(Draw(model, {Visible(e)}, c.groupFlags));
        EXPECT_EQ(e->winds, c.winds);
        EXPECT_EQ(e->infos, c.infos);
        ASSERT_EQ(pipeline->GetNumObjects(), 1u);
        const Vector4 info = pipeline->GetObject(0)->GetInstanceInfo();
        if (c.winds) {
            EXPECT_FLOAT_EQ(e->bend, c.bend);
            EXPECT_FLOAT_EQ(e->height, c.top);
            EXPECT_FLOAT_EQ(e->invHeight, 1.0f / c.top);
            EXPECT_FLOAT_EQ(e->stiffness, c.stiffness);
            EXPECT_EQ(e->flags, static_cast<uint>(c.groupFlags));
            EXPECT_FLOAT_EQ(e->wind.power, c.power);
            EXPECT_FLOAT_EQ(e->wind.amplitude, 0.15f);
            EXPECT_FLOAT_EQ(e->wind.cos, std::cos(0.5f));
            EXPECT_FLOAT_EQ(e->wind.sin, std::sin(0.5f));
            EXPECT_EQ(info, Vector4(e->bend, e->height, e->invHeight, e->stiffness));
        } else if (c.infos) {
            EXPECT_EQ(info, Vector4(-1.0f, -2.0f, -3.0f, -4.0f));
        } else {
            EXPECT_EQ(info, Vector4(0.0f, 0.0f, 0.0f, 0.0f));
        }
        pipeline->EndFrame();
    }
}

// A level cross-fade prepares the entity once, for the context of the
// level left; the context of the level entered carries the same
// information.
TEST_F(MeshRenderTest, CrossFadePreparesOnceForBothContexts)
{
    MeshObject* model = Model(Quads(1, 2));
    PreparingEntity* e = SpawnPreparing(model);
    e->GetInstance()->SetFlags(VIF_CROSSFADE | 0x100);
    world->SetWindPower(352.0f, 0.0f, 0.0f);
    Frame();
    EXPECT_TRUE(Draw(model, {Visible(e, FULL | ALL_CLIP, 10, 0, 1, 0.25f)}, VGROUP_WIND));
    EXPECT_EQ(e->winds, 1);
    ASSERT_EQ(pipeline->GetNumObjects(), 2u);
    const Vector4 prepared(175.0f, 2.0f, 0.5f, 0.35f - 2.0f / 4800.0f);
    for (uint i = 0; i < 2; ++i) {
        const Vector4 info = pipeline->GetObject(i)->GetInstanceInfo();
        for (int k = 0; k < 4; ++k)
            EXPECT_FLOAT_EQ(info[k], prepared[k]) << "object " << i << ", component " << k;
    }
    pipeline->EndFrame();
}

// The lights an entity gathers take each drawn mesh: into the light's light
// set in a full pass, into its shadow set when both the material and the
// light cast shadows. Point lights whose sphere, brought into the model's
// space (through the full inverse for a scaled entity), misses a static
// mesh's box pass it by; skinned meshes and directional lights are not
// tested.
TEST_F(MeshRenderTest, MeshesFiledIntoLightAndShadowSets)
{
    struct Case {
        const char* name;
        bool skinned;
        LightType type;
        Vector3 light;
        float range;
        Vector3 entityAt;
        float scale;
        bool lightShadows, materialShadows;
        ushort pass;
        uint lit, shadowed;
    } cases[] = {
        {"touching", false, LT_POINT, Vector3(0, 0, 5), 10, Vector3(0, 0, 0), 1, true, true, FULL, 1, 1},
        {"missing", false, LT_POINT, Vector3(0, 0, 50), 10, Vector3(0, 0, 0), 1, true, true, FULL, 0, 0},
        {"missing skinned", true, LT_POINT, Vector3(0, 0, 50), 10, Vector3(0, 0, 0), 1, true, true, FULL, 1, 1},
        {"missing spot", false, LT_SPOT, Vector3(0, 0, 50), 10, Vector3(0, 0, 0), 1, true, true, FULL, 0, 0},
        {"directional", false, LT_DIRECTIONAL, Vector3(0, 0, 50), 10, Vector3(0, 0, 0), 1, true, true, FULL, 1, 1},
        {"light casts none", false, LT_POINT, Vector3(0, 0, 5), 10, Vector3(0, 0, 0), 1, false, true, FULL, 1, 0},
        {"material casts none", false, LT_POINT, Vector3(0, 0, 5), 10, Vector3(0, 0, 0), 1, true, false, FULL, 1, 0},
        {"shadow pass", false, LT_POINT, Vector3(0, 0, 5), 10, Vector3(0, 0, 0), 1, true, true, SHADOW, 0, 1},
        // In model space the light at the world's origin lies 40 units off.
        {"moved entity, light at it", false, LT_POINT, Vector3(40, 0, 5), 10, Vector3(40, 0, 0), 1, true, true, FULL,
         1, 1},
        {"moved entity, light at origin", false, LT_POINT, Vector3(0, 0, 5), 10, Vector3(40, 0, 0), 1, true, true,
         FULL, 0, 0},
        // Four times the size: the light 6 up is 1.5 up in model space.
        {"scaled entity", false, LT_POINT, Vector3(0, 0, 6), 2, Vector3(0, 0, 0), 4, true, true, FULL, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The skinned quad in a material of its own: "wood" has taken the
        // recording class for static meshes by then.
        xob6::Model m = Basic(1);
        if (c.skinned) {
            m.materials.clear();
            m.lods[0].meshes[0] = xob6::Quad(m, "metal", true);
        }
        MeshObject* model = Model(m);
        Material* material = AsMaterial(model->GetMaterial(0));
        ASSERT_NE(material, nullptr);
        if (c.materialShadows)
            material->SetFlags(MF_CASTSHADOW);
        else
            material->ClearFlags(MF_CASTSHADOW);
        HookEntity* e = Spawn(model);
        Matrix43 placement(true);
        for (int a = 0; a < 3; ++a)
            placement.m[a] = placement.m[a] * c.scale;
        placement.m[3] = c.entityAt;
        e->ISetMatrix(placement);
        if (c.scale != 1.0f)
            e->SetFlags(TFL_SCALED);
        e->GetInstance()->SetFlags(VIF_ACCEPTSLIGHT);
        e->GetInstance()->ClearFlags(VIF_INTERACTIONSDIRTY);

        DynamicLight light;
        light.type = c.type;
        light.position = c.light;
        light.range = c.range;
        light.cone = 0.5f;
        light.flags = c.lightShadows ? LFL_CASTSHADOW : 0u;
        Frame();
        pipeline->SetTargetExtents(1280.0f, 720.0f);
        ASSERT_TRUE(pipeline->AddDLight(&light));
        e->GetInstance()->SetDLight(world->GetFrameCount(), 1);
        EXPECT_TRUE(Draw(model, {Visible(e, static_cast<ushort>(c.pass | ALL_CLIP))}));
        // The pipeline took the light (beside the world's own).
        const uint slot = light.pipelineSlot;
        ASSERT_LT(slot, pipeline->GetNumLights());
        ASSERT_TRUE(identity::IsSameByMember(pipeline->GetLight(slot), &light, &LightParams::cameraMask));
        uint lit = 0;
        for (uint g = 0; g < Pipeline::MAX_SORT_NUM; ++g)
            lit += pipeline->GetLightSet(g, slot).entries.Count();
        EXPECT_EQ(lit, c.lit);
        EXPECT_EQ(pipeline->GetShadowSet(slot).entries.Count(), c.shadowed);
        pipeline->EndFrame();
    }
}

// The depth key: nearer gives larger; every depth from 2047 on gives the
// depth part 0; far behind the camera the depth part stays in its 16 bits.
TEST(MeshDepthSortKeyTest, NearerLargerAndClamped)
{
    const Vector3 origin(0, 0, 0);
    const Vector3 forward(1, 0, 0);
    auto at = [](float x) { return AAB(Vector3(x - 1, -1, -1), Vector3(x + 1, 1, 1)); };
    const uint nearKey = MeshDepthSortKey(Vector3(0, 0, 0), at(961), origin, forward, 2, 7);
    const uint farKey = MeshDepthSortKey(Vector3(0, 0, 0), at(1921), origin, forward, 2, 7);
    EXPECT_EQ(nearKey, ((2047u - 10u) << 16) + (2u << 12) + 7u);
    EXPECT_EQ(farKey, ((2047u - 20u) << 16) + (2u << 12) + 7u);
    EXPECT_GT(nearKey, farKey);

    struct Case {
        float x;
        uint depthPart;
    } cases[] = {
        {2047.0f * 96.0f + 1.0f, 0},   // depth 2047
        {3000000.0f, 0},               // beyond
        {-96.0f * 100000.0f, 65535},   // far behind: clamped, not wrapped into the bias
        {0.0f, 2047},                  // the camera inside the box
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.x);
        const uint key = MeshDepthSortKey(Vector3(0, 0, 0), at(c.x), origin, forward, 3, 5);
        EXPECT_EQ(key >> 16, c.depthPart);
        EXPECT_EQ(key & 0xFFFFu, (3u << 12) + 5u);
    }
    const float nan = std::numeric_limits<float>::quiet_NaN();
    EXPECT_EQ(MeshDepthSortKey(Vector3(nan, 0, 0), at(10), origin, forward, 0, 1) >> 16, 0u);
}

// On the pipeline: translucent meshes of the nearer entity get the larger
// key; opaque ones keep the material's own key.
TEST_F(MeshRenderTest, TranslucentKeysByEntityDepth)
{
    MeshObject* model = Model(Quads(1));
    Material* material = AsMaterial(model->GetMaterial(0));
    material->SetSortType(SORT_TRANSLUCENT);
    material->ClearFlags(MF_ZWRITE);
    HookEntity* nearer = Spawn(model, Vector3(961, 0, 0));
    HookEntity* farther = Spawn(model, Vector3(1921, 0, 0));
    Frame();
    EXPECT_TRUE(Draw(model, {Visible(farther), Visible(nearer)}));
    const std::vector<SetEntry> filed = Filed();
    ASSERT_EQ(filed.size(), 2u);
    const SetEntry& f = filed[0].object->GetEntity() == farther ? filed[0] : filed[1];
    const SetEntry& n = filed[0].object->GetEntity() == nearer ? filed[0] : filed[1];
    // The material system numbers sort IDs afresh at the frame's start.
    const uint id = material->GetSortID();
    EXPECT_EQ(static_cast<uint>(n.key), ((2047u - 10u) << 16) + id);
    EXPECT_EQ(static_cast<uint>(f.key), ((2047u - 20u) << 16) + id);
    pipeline->EndFrame();

    material->SetSortType(SORT_OPAQUE);
    Frame();
    EXPECT_TRUE(Draw(model, {Visible(nearer)}));
    ASSERT_EQ(Filed().size(), 1u);
    EXPECT_EQ(Filed()[0].key, Pipeline::MakeSortKey(material, 0));
    pipeline->EndFrame();
}

// A decal over a model of a skinned mesh too large for decals, a small
// skinned mesh and a static mesh: the large one stays bare, the small one
// takes a dynamic decal, the static one a static decal unless its surface
// takes none.
TEST_F(MeshRenderTest, DecalsSkipMeshesBeyondTheLimits)
{
    xob6::Model m = Basic(1, true); // mesh 0: a skinned quad of "wood"
    xob6::Mesh& big = m.lods[0].meshes[0];
    big.indices.clear();
    for (int f = 0; f < 7000; ++f)
        big.indices.insert(big.indices.end(), {0, 1, 2});
    m.lods[0].meshes.push_back(xob6::Quad(m, "metal", true));
    m.lods[0].meshes.push_back(xob6::Quad(m, "glass"));
    MeshObject* model = Model(m);
    HookEntity* e = Spawn(model);
    auto* instance = static_cast<MeshObjectInstance*>(e->GetInstance());
    ASSERT_TRUE(instance->HasType(TYPEID_MESHOBJECTANIMATEDINSTANCE));

    struct Case {
        uint surface;
        uint dynamicDecals;
        uint staticDecals;
    } cases[] = {{0x10, 1, 0}, {0, 2, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.surface);
        AsMaterial(model->GetMaterial(2))->SetSurfParms(c.surface);
        DecalBase projector;
        BuildDecalProjector(Vector3(0, 0, 2), 0, projector, Vector3(0, 0, 0), 4.0f, 2.0f);
        BuildProjectorPlanes(projector);
        projector.material = AsMaterial(model->GetMaterial(1));
        projector.entity = e;
        auto* decal = static_cast<Decal*>(model->AddDecal(projector, e));
        ASSERT_NE(decal, nullptr);
        EXPECT_EQ(decal->GetType(), DECAL_DYNAMIC);
        List<Decal>** lists = instance->GetDecalLists();
        ASSERT_NE(lists, nullptr);
        EXPECT_EQ(lists[0], nullptr);
        ASSERT_NE(lists[1], nullptr);
        EXPECT_EQ(lists[1]->Count(), c.dynamicDecals);
        EXPECT_EQ(identity::SerialOf(lists[1]->GetLast()), identity::SerialOf(decal));
        if (c.staticDecals == 0) {
            EXPECT_EQ(lists[2], nullptr);
            EXPECT_EQ(decal->GetNumChildren(), 0u);
        } else {
            ASSERT_NE(lists[2], nullptr);
            EXPECT_EQ(lists[2]->Count(), c.staticDecals);
            EXPECT_EQ(lists[2]->GetLast()->GetType(), DECAL_STATIC);
            ASSERT_EQ(decal->GetNumChildren(), 1u);
            ASSERT_NE(lists[2]->GetLast(), nullptr);
            EXPECT_EQ(identity::SerialOf(decal->GetChild(0)), identity::SerialOf(lists[2]->GetLast()));
        }
    }
}

// Triangles facing away from the decal take none.
TEST_F(MeshRenderTest, DecalsOnlyOnFacingTriangles)
{
    MeshObject* model = Model(Quads(1));
    HookEntity* e = Spawn(model);
    for (float z : {2.0f, -2.0f}) {
        DecalBase projector;
        BuildDecalProjector(Vector3(0, 0, z), 0, projector, Vector3(0, 0, 0), 4.0f, 2.0f);
        BuildProjectorPlanes(projector);
        projector.material = AsMaterial(model->GetMaterial(0));
        projector.entity = e;
        EXPECT_EQ(model->AddDecal(projector, e) != nullptr, z > 0.0f) << z;
    }
}

// A dynamic decal is drawn from the skinned positions pushed out along the
// averaged normal, 28 bytes a corner; one that spans more mesh vertices than
// a draw takes is not drawn at all.
TEST_F(MeshRenderTest, DynamicDecalsDrawnWithinTheirVertexLimit)
{
    xob6::Model m = Basic(1, true);
    xob6::Mesh& mesh = m.lods[0].meshes[0];
    // Vertices 0-3 the quad's corners, the others at its centre.
    while (mesh.positions.size() < 8193)
        mesh.positions.push_back({{0.0f, 0.0f, 0.0f}});
    mesh.skinIndex.resize(mesh.positions.size(), 0);
    mesh.normals.resize(mesh.positions.size(), xob6::PackVector(0, 0, 1));
    mesh.texcoords.resize(2 * mesh.positions.size(), 0);
    MeshObject* model = Model(m);
    HookEntity* e = Spawn(model);
    auto* instance = static_cast<MeshObjectInstance*>(e->GetInstance());
    List<Decal>** lists = instance->AllocDecalLists();
    ASSERT_NE(lists, nullptr);

    // Decals over 3, 8192 and 8193 distinct vertices.
    struct Case {
        uint distinct;
        uint corners; // each its own count, to tell the records apart
        bool drawn;
    } cases[] = {{3, 3, true}, {8192, 8196, true}, {8193, 8199, false}};
    for (const Case& c : cases) {
        const uint corners = c.corners;
        auto* decal = static_cast<DynamicDecal*>(decals->AllocDecal(corners, DECAL_DYNAMIC, AsMaterial(model->GetMaterial(0)), e, 0));
        ASSERT_NE(decal, nullptr);
        for (uint k = 0; k < corners; ++k) {
            const uint v = k < c.distinct ? k : c.distinct - 1;
            decal->GetEntries().Insert(
                DynamicDecalEntry{v, static_cast<float>(v & 1), static_cast<float>((v >> 1) & 1)});
        }
        decal->Link(world, &lists[0], 8);
    }

    Frame();
    EXPECT_TRUE(Draw(model, {Visible(e)}));
    std::vector<MeshItem*> drawn;
    for (uint i = 0; i < pipeline->GetNumMeshes(); ++i)
        if (pipeline->GetMesh(i)->meshFlags & 0x20)
            drawn.push_back(pipeline->GetMesh(i));
    ASSERT_EQ(drawn.size(), 2u);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.distinct);
        const int corners = static_cast<int>(c.corners);
        int found = 0;
        for (MeshItem* item : drawn) {
            if (item->vertexCount != corners)
                continue;
            ++found;
            EXPECT_EQ(item->vertexStride, 28);
            EXPECT_EQ(item->primitiveCount, corners / 3);
        }
        EXPECT_EQ(found, c.drawn ? 1 : 0);
    }

    // Corners (-1, -1), (1, -1), (1, 1) of the quad at z = 0, texture corners
    // (0, 0), (1, 0), (0, 1): clockwise seen from -z, the side it faces, so
    // the normal is -z.
    MeshItem* small = drawn[0]->vertexCount == 3 ? drawn[0] : drawn[1];
    ASSERT_NE(small->vertexBuffer, nullptr);
    auto* bytes = static_cast<const uchar*>(small->vertexBuffer->Lock(small->streamOffset, 84, BUFFERLOCK_READONLY));
    ASSERT_NE(bytes, nullptr);
    const float xy[3][2] = {{-1, -1}, {1, -1}, {1, 1}};
    for (uint k = 0; k < 3; ++k) {
        SCOPED_TRACE(k);
        float p[3];
        std::memcpy(p, bytes + 28 * k, 12);
        EXPECT_FLOAT_EQ(p[0], xy[k][0]);
        EXPECT_FLOAT_EQ(p[1], xy[k][1]);
        EXPECT_FLOAT_EQ(p[2], -0.125f);
        const uchar normal[4] = {127, 127, 0, 0};
        EXPECT_EQ(std::memcmp(bytes + 28 * k + 12, normal, 4), 0);
        short uv[2];
        std::memcpy(uv, bytes + 28 * k + 24, 4);
        EXPECT_EQ(uv[0], static_cast<short>((k & 1) * 1024));
        EXPECT_EQ(uv[1], static_cast<short>(((k >> 1) & 1) * 1024));
    }
    small->vertexBuffer->Unlock();
    pipeline->EndFrame();
}

} // namespace
} // namespace qlr_test
