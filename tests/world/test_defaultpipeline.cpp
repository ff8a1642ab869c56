// The default pipeline: the set walk with its instanced batches, the order
// of a frame's passes, the settings and shadow maps, the sun and omni
// shadows, the depth pass and the utility copies, driven through a
// recording material class (on the headless device where the device
// matters).
#include <gtest/gtest.h>

#include <memory>

#include "core/qlr_threadmanager.h"
#include "materials/material_identity.h"
#include "support/identity.h"
#include "pipeline_fixture.h"
#include "plat_gfx9_device.h"
#include "render/qlr_irenderer.h"
#include "render/qlr_rendrendertarget.h"
#include "resources/qlr_vobject.h"
#include "support/render_fixture.h"
#include "world/qlr_entity.h"
#include "plain_world.h"
#include "support/flat_terrain.h"
#include "world_fixture.h"

using namespace qlr;
using namespace pipeline_fixture;
using Strings = std::vector<std::string>;

namespace {

struct MaterialDeleter {
    void operator()(Material* m) const { m->Release(); }
};
using MaterialPtr = std::unique_ptr<Material, MaterialDeleter>;

// ---------------------------------------------------------------------------
// The set walk

struct SetWalkTest : ::testing::Test {
    Strings log;
    RecordingClass cls{&log, "a"};
    RecordingClass other{&log, "b"};
    DefaultPipeline pipeline{nullptr, SmallDescription(32, 32, 32)};
    ModelContext* objects[4] = {};

    void SetUp() override
    {
        pipeline.BeginFrame(nullptr, RENDER_NORMAL, 0, ViewFrustum());
        for (ModelContext*& o : objects)
            o = pipeline.BeginObject(nullptr, 0, nullptr, 0, 0);
    }
    MaterialPtr Instanced()
    {
        MaterialPtr m(MakeMaterial(&cls));
        m->SetFlags(MF_INSTANCED);
        return m;
    }
    MeshItem* Mesh(Material* m, uint limit = 1024)
    {
        MeshItem* mesh = pipeline.BeginMesh(4, 0, m, 0, 0, nullptr);
        mesh->instanceLimit = limit;
        return mesh;
    }
    void File(MeshItem* mesh, ModelContext* object, bool depth = false)
    {
        pipeline.SetObject(object);
        if (depth)
            pipeline.InsertToAmbientDepthSet(mesh);
        else
            pipeline.InsertToAmbientSet(mesh);
    }
};

TEST_F(SetWalkTest, SharedMeshObjectsBecomeBatchesUpToTheLimit)
{
    struct Case {
        uint limit;
        Strings instances;
    } cases[] = {
        {1024, {"RenderInstances:4:3"}},
        {2, {"RenderInstances:4:2", "RenderInstances:4:1"}},
        {0, {"RenderInstances:4:1", "RenderInstances:4:1", "RenderInstances:4:1"}},
    };
    for (const Case& c : cases) {
        SetUp();
        MaterialPtr m = Instanced();
        MeshItem* mesh = Mesh(m.get(), c.limit);
        for (int i = 0; i < 3; ++i)
            File(mesh, objects[i]);
        log.clear();
        pipeline.DrawSet(PASS_AMBIENT, pipeline.GetAmbientSet(0), nullptr);
        EXPECT_EQ(Only(log, "RenderInstances"), c.instances) << c.limit;
        EXPECT_EQ(Only(log, "BeginInstanced").size(), c.instances.size());
        EXPECT_TRUE(Only(log, "RenderPass").empty());
        EXPECT_TRUE(Only(log, "SetModel").empty());
        EXPECT_EQ(log.front(), "OnSet:4");
        EXPECT_EQ(log.back(), "OnUnset:4");
    }
}

TEST_F(SetWalkTest, DifferentFlagsStartANewBatch)
{
    MaterialPtr m = Instanced();
    MeshItem* mesh = Mesh(m.get());
    objects[1]->SetFlags(MCF_CROSSFADE1);
    for (int i = 0; i < 3; ++i)
        File(mesh, objects[i]);
    pipeline.DrawSet(PASS_AMBIENT, pipeline.GetAmbientSet(0), nullptr);
    EXPECT_EQ(Only(log, "RenderInstances"), (Strings{"RenderInstances:4:1", "RenderInstances:4:1", "RenderInstances:4:1"}));
}

TEST_F(SetWalkTest, OrdinaryEntryAfterABatchSetsModelAndPassAgain)
{
    MaterialPtr plain(MakeMaterial(&cls));
    MaterialPtr inst = Instanced();
    MeshItem* p1 = Mesh(plain.get());
    MeshItem* p2 = Mesh(plain.get());
    MeshItem* shared = Mesh(inst.get());
    File(p1, objects[0]);
    File(p2, objects[0]); // same object, material and key: no new set-up
    File(shared, objects[1]);
    File(shared, objects[2]);
    File(p1, objects[0]);
    pipeline.DrawSet(PASS_AMBIENT, pipeline.GetAmbientSet(0), nullptr);
    EXPECT_EQ(log, (Strings{"OnSet:4", "SetModel:4", "BeginPass:4", "RenderPass:4", "RenderPass:4", "BeginInstanced:4",
                            "RenderInstances:4:2", "SetModel:4", "BeginPass:4", "RenderPass:4", "OnUnset:4"}));
}

TEST_F(SetWalkTest, ClassChangesUnsetTheOldClassFirst)
{
    MaterialPtr a(MakeMaterial(&cls)), b(MakeMaterial(&other));
    File(Mesh(a.get()), objects[0]);
    File(Mesh(b.get()), objects[0]);
    pipeline.DrawSet(PASS_DIFFUSESPECULAR, pipeline.GetAmbientSet(0), &log);
    EXPECT_EQ(log, (Strings{"OnSet:6", "SetModel:6", "BeginPass:6", "RenderPass:6", "OnUnset:6", "OnSet:6", "SetModel:6",
                            "BeginPass:6", "RenderPass:6", "OnUnset:6"}));
    // The one parameter handed over is the walk's log: a line added through
    // it shows in the log.
    ASSERT_EQ(cls.parameters.size(), 1u);
    ASSERT_NE(cls.parameters[0], nullptr);
    static_cast<Strings*>(cls.parameters[0])->push_back("through the parameter");
    EXPECT_EQ(log.back(), "through the parameter");
    log.pop_back();
}

TEST_F(SetWalkTest, AmbientDepthSkipsMaterialsWithoutPassFiveInsideABatch)
{
    MaterialPtr inst = Instanced();
    MaterialPtr noDepth(MakeMaterial(&cls));
    noDepth->DisablePass(PASS_AMBIENTDEPTH);
    MeshItem* shared = Mesh(inst.get());
    File(shared, objects[0], true);
    File(Mesh(noDepth.get()), objects[1], true);
    File(shared, objects[2], true);
    pipeline.DrawSet(PASS_AMBIENTDEPTH, pipeline.GetAmbientDepthSet(0), nullptr);
    EXPECT_EQ(log, (Strings{"OnSet:5", "BeginInstanced:5", "RenderInstances:5:2", "OnUnset:5"}));
    // In the depth pass the same entry is drawn.
    log.clear();
    pipeline.DrawSet(PASS_DEPTH, pipeline.GetAmbientDepthSet(0), nullptr);
    EXPECT_EQ(Only(log, "RenderInstances"), (Strings{"RenderInstances:1:1", "RenderInstances:1:1"}));
    EXPECT_EQ(Only(log, "RenderPass"), (Strings{"RenderPass:1"}));
}

TEST_F(SetWalkTest, OneEntrySetWaitsForNoJobAndEmptySetsDrawNothing)
{
    MaterialPtr m(MakeMaterial(&cls));
    pipeline.DrawSet(PASS_AMBIENT, pipeline.GetAmbientSet(0), nullptr);
    EXPECT_TRUE(log.empty());
    File(Mesh(m.get()), objects[0]);
    PipelineSet& set = pipeline.GetAmbientSet(0);
    set.job = 12345; // a handle no job manager knows: waiting on it would be an error
    pipeline.DrawSet(PASS_AMBIENT, set, nullptr);
    EXPECT_EQ(set.job, 12345u);
    EXPECT_EQ(Only(log, "RenderPass"), (Strings{"RenderPass:4"}));
}

// ---------------------------------------------------------------------------
// The frame's passes (no device: the order the classes see)

class PlainObject : public VObject {
public:
    VObjectInstance* AllocInstance(VObjectOwner* owner, CStr) override { return new VObjectInstance(this, owner); }
};

class HookWorld : public PlainWorld {
public:
    explicit HookWorld(Strings* log) : m_pLog(log) {}
    void RenderOcclusionQueries(Pipeline*, uint) override { m_pLog->push_back("occlusion"); }

private:
    Strings* m_pLog;
};

struct FrameOrderTest : qlr_test::WorldTest {
    Strings calls;
    RecordingClass cls{&calls};
    std::unique_ptr<IMaterialSystem> materials{new IMaterialSystem(nullptr)};
    DefaultPipeline pipeline{nullptr, SmallDescription(32, 32, 32)};
    HookWorld* hookWorld = nullptr;
    PlainObject object3d;
    Entity* receiver = nullptr;
    DynamicLight lamp;
    MaterialPtr opaque, decal, overall, translucent;

    void SetUp() override
    {
        qlr_test::WorldTest::SetUp();
        ScriptContext::m_pCurrent = context;
        hookWorld = new HookWorld(&calls);
        hookWorld->SetWorldLight(FColor{0.1f, 0.1f, 0.1f, 1}, FColor{1, 1, 1, 1}, FColor{1, 1, 1, 1},
                                 Vector3(0.6f, 0.0f, -0.8f), 1.0f, true);
        receiver = new Entity();
        receiver->SetObject(&object3d, "")->SetFlags(VIF_SHADOWRECEIVER);
        lamp.type = LT_POINT;
        lamp.position = Vector3(50, 0, 0);
        lamp.range = 100.0f;
        opaque.reset(MakeMaterial(&cls, SORT_OPAQUE));
        decal.reset(MakeMaterial(&cls, SORT_DECAL));
        overall.reset(MakeMaterial(&cls, SORT_OVERALL));
        translucent.reset(MakeMaterial(&cls, SORT_TRANSLUCENT));
    }
    void TearDown() override
    {
        delete receiver;
        hookWorld->Release();
        // The worlds hold the common material of the system, whose names
        // live in the script pool: worlds, then the system, then the pool.
        world->UnloadEntities();
        world->Release();
        world = nullptr;
        materials.reset();
        qlr_test::WorldTest::TearDown();
    }
    void FileFrame(RenderType type)
    {
        pipeline.SetTargetExtents(1280.0f, 720.0f);
        pipeline.BeginFrame(hookWorld, type, 0, ViewFrustum());
        ASSERT_EQ(pipeline.GetNumLights(), 1u); // the sun in slot 0
        const ILight* sun = pipeline.GetLight(0);
        ASSERT_EQ(pipeline.InsertLight(&lamp), 1u);
        pipeline.BeginObject(receiver, 0, nullptr, 0, 0);
        MeshItem* m = pipeline.BeginMesh(4, 0, opaque.get(), 0, 0, nullptr);
        pipeline.InsertToShadowSet(m, sun, AAB(-10, -10, -10, 10, 10, 10));
        pipeline.InsertToAmbientDepthSet(m);
        pipeline.InsertToAmbientSet(m);
        pipeline.InsertToLightSet(0, m, &lamp);
        pipeline.InsertToEnvironmentSet(0, m, nullptr);
        pipeline.InsertToAmbientSet(pipeline.BeginMesh(4, 0, decal.get(), 0, 0, nullptr));
        pipeline.InsertToAmbientSet(pipeline.BeginMesh(4, 0, overall.get(), 0, 0, nullptr));
        pipeline.EndObject();
        calls.clear();
    }
    Strings Passes() const
    {
        Strings out;
        for (const std::string& c : calls)
            if (c.compare(0, 9, "BeginPass") == 0 || c == "occlusion")
                out.push_back(c);
        return out;
    }
};

TEST_F(FrameOrderTest, ShadowThenPerGroupAmbientDepthAmbientLightEnvironment)
{
    // Without a device there is no depth texture: the depth pass is
    // skipped (the device test below shows it in its place).
    FileFrame(RENDER_NORMAL);
    pipeline.Render();
    EXPECT_EQ(pipeline.GetShadowReceivers(), 1u);
    EXPECT_EQ(Passes(), (Strings{"BeginPass:2", "BeginPass:2", "BeginPass:5", "BeginPass:4", "BeginPass:6",
                                 "BeginPass:7", "occlusion", "BeginPass:4", "BeginPass:4"}));
    // The decal group draws with depth bias -1, the others with 0.
    EXPECT_EQ(cls.biases, (std::vector<float>{0, 0, 0, 0, 0, 0, -1, 0}));
    // The light pass hands over its light.
    EXPECT_TRUE(identity::IsSameByMember(static_cast<const DynamicLight*>(cls.parameters[4]), &lamp,
                                         &LightParams::cameraMask));
    pipeline.EndFrame();
}

TEST_F(FrameOrderTest, CascadeMatricesMapTheCastersIntoTheMap)
{
    FileFrame(RENDER_NORMAL);
    pipeline.Render();
    // Both cascades see the casters' box (the camera has no frustum here):
    // its centre lands inside the map, in front of the far depth, and the
    // terrain matrix differs from the object one only by its bias.
    for (uint cascade = 0; cascade < 2; ++cascade) {
        const Matrix34& m = materials->GetMatrix34Array(MV_SHADOWVIEWPROJ_TRANS_MAT)[cascade];
        const Matrix34& t = materials->GetMatrix34Array(MV_SHADOWVIEWPROJ_TERRAIN_TRANS_MAT)[cascade];
        const float u = m.m[0][3], v = m.m[1][3], z = m.m[2][3];
        EXPECT_GT(u, 0.0f);
        EXPECT_LT(u, 1.0f);
        EXPECT_GT(v, 0.0f);
        EXPECT_LT(v, 1.0f);
        EXPECT_GT(z, 0.0f);
        EXPECT_LT(z, 1.0f);
        EXPECT_FLOAT_EQ(t.m[0][3], u);
        EXPECT_NE(t.m[2][3], z);
    }
    const Vector4& params = materials->GetVector(MV_SHADOWMAP_PARAMS);
    EXPECT_FLOAT_EQ(params.x, 4096.0f / (6200.0f - 3500.0f));
    EXPECT_FLOAT_EQ(params.y, -(3500.0f / 4096.0f) * params.x);
    pipeline.EndFrame();
}

TEST_F(FrameOrderTest, EnvironmentCaptureSkipsShadowDepthAndEnvironment)
{
    FileFrame(RENDER_ENVMAP);
    pipeline.Render();
    EXPECT_EQ(Passes(), (Strings{"BeginPass:5", "BeginPass:4", "BeginPass:6", "occlusion", "BeginPass:4", "BeginPass:4"}));
    pipeline.EndFrame();
}

TEST_F(FrameOrderTest, ReceiverCountIsResetEachFrame)
{
    FileFrame(RENDER_NORMAL);
    pipeline.Render();
    EXPECT_EQ(pipeline.GetShadowReceivers(), 1u);
    pipeline.EndFrame();
    // A frame whose sun casts nothing has no receivers: the shadow pass
    // publishes identity matrices instead of the last frame's.
    pipeline.BeginFrame(hookWorld, RENDER_NORMAL, 0, ViewFrustum());
    pipeline.BeginObject(receiver, 0, nullptr, 0, 0);
    pipeline.InsertToAmbientSet(pipeline.BeginMesh(4, 0, opaque.get(), 0, 0, nullptr));
    pipeline.EndObject();
    materials->SetMatrix34(MV_SHADOWVIEWPROJ_TRANS_MAT, Matrix34(Matrix43(true)) * Matrix34(Matrix43(true)), 0);
    Matrix34 stale(Matrix43(true));
    stale.m[0][3] = 42.0f;
    materials->SetMatrix34(MV_SHADOWVIEWPROJ_TRANS_MAT, stale, 1);
    pipeline.Render();
    EXPECT_EQ(pipeline.GetShadowReceivers(), 0u);
    EXPECT_FLOAT_EQ(materials->GetMatrix34Array(MV_SHADOWVIEWPROJ_TRANS_MAT)[1].m[0][3], 0.0f);
    EXPECT_EQ(materials->GetVector(MV_SHADOWMAP_PARAMS), Vector4(0, 1, 1, 1));
    pipeline.EndFrame();
}

TEST_F(FrameOrderTest, SortJobsOnTheJobThreadsGiveTheSortedOrder)
{
    // An engine with both job threads: sets are sorted on the first while
    // the second draws.
    struct JobEngine : render_fixture::FakeEngine {
        CThreadManager sort{256}, draw{256};
        JobEngine()
        {
            sort.Start(0, "JobManager1");
            draw.Start(0, "JobManager2");
        }
        CThreadManager* GetThreadManager(uint slot) const override
        {
            return slot == 0 ? const_cast<CThreadManager*>(&sort) : (slot == 1 ? const_cast<CThreadManager*>(&draw) : nullptr);
        }
    } engine;
    pipeline.SetTargetExtents(1280.0f, 720.0f);
    pipeline.BeginFrame(hookWorld, RENDER_NORMAL, 0, ViewFrustum());
    MaterialPtr late(MakeMaterial(&cls, SORT_OPAQUE, 15, 1));
    MaterialPtr early(MakeMaterial(&cls, SORT_OPAQUE, -16, 1));
    pipeline.BeginObject(nullptr, 0, nullptr, 0, 0);
    MeshItem* a = pipeline.BeginMesh(4, 0, late.get(), 0, 0, nullptr);
    MeshItem* b = pipeline.BeginMesh(4, 0, early.get(), 0, 0, nullptr);
    pipeline.InsertToAmbientSet(a);
    pipeline.InsertToAmbientSet(b);
    pipeline.Render();
    const PipelineSet& set = pipeline.GetAmbientSet(0);
    EXPECT_TRUE(IsSameMeshItem(set.entries[0].mesh, b));
    EXPECT_TRUE(IsSameMeshItem(set.entries[1].mesh, a));
    pipeline.EndFrame();
}

// ---------------------------------------------------------------------------
// On the headless device

struct DevicePipelineTest : ::testing::Test {
    render_fixture::FakeEngine engine{"shadow=\"0\""};
    IRenderer* renderer = render_fixture::NewRenderer();
    std::unique_ptr<IMaterialSystem> materials;
    std::unique_ptr<DefaultPipeline> pipeline;
    Strings calls;
    RecordingClass cls{&calls};

    void SetUp() override
    {
        ASSERT_NE(renderer, nullptr);
        materials.reset(new IMaterialSystem(renderer));
        pipeline.reset(new DefaultPipeline(renderer, SmallDescription(32, 32, 32)));
    }
    void TearDown() override
    {
        pipeline.reset();
        materials.reset();
        if (renderer)
            renderer->Release();
    }
    plat::gfx9::Device* device() const { return renderer->GetDXDevice(); }
    TiXmlElement* Settings(const char* video, const char* render = "")
    {
        document.Clear();
        document.Parse((std::string("<config version=\"1.0\"><video ") + video + "/><render " + render + "/></config>").c_str());
        return document.RootElement();
    }
    uint64_t Clears() const { return device()->GetCallCount(plat::gfx9::Call::Clear); }
    TiXmlDocument document;
};

// A world whose terrains the test lays out.
class LaidOutTerrainsWorld : public PlainWorld {
public:
    ~LaidOutTerrainsWorld() override
    {
        for (uint i = 0; i < m_Terrains.Count(); ++i)
            Terrain::Release(&m_Terrains[i]);
        m_Terrains.Clear();
    }
    Terrain* AddTerrain(float x0, float y0, float size)
    {
        // size units a side
        Terrain* terrain = qlr_test::MakeFlatTerrain(this, Vector3(x0, y0, 0.0f), 32, 32, size / 32.0f);
        m_Terrains.Insert(terrain);
        return terrain;
    }
};

TEST_F(DevicePipelineTest, NearestTerrainAcrossTheGroundHandsOverItsShadowMap)
{
    renderer->SetCurrent(); // the terrains make their maps on it
    LaidOutTerrainsWorld* world = new LaidOutTerrainsWorld();
    Terrain* a = world->AddTerrain(0, 0, 100);
    Terrain* b = world->AddTerrain(200, 0, 100);
    Terrain* c = world->AddTerrain(0, 0, 100); // the same ground as a
    Texture* black = materials->GetTexture(MV_BLACK_TEXTURE);

    struct Case {
        Vector3 eye;
        Terrain* asked;
        float x0;
    };
    // Inside b's range wins over any other; at equal distances (a and b,
    // a and c) the first terrain is asked. Each hands over its own map.
    const Case cases[] = {{Vector3(250, 50, 900), b, 200.0f},
                          {Vector3(150, 50, 0), a, 0.0f},
                          {Vector3(50, 50, 0), a, 0.0f},
                          {Vector3(260, -40, 0), b, 200.0f}};
    for (const Case& k : cases) {
        const uint before = k.asked->GetShadowMapRequests();
        world->SetCamera(0, Vector3(0, 0, 0), k.eye);
        pipeline->BeginFrame(world, RENDER_NORMAL, 0, ViewFrustum());
        EXPECT_EQ(k.asked->GetShadowMapRequests(), before + 1);
        const Vector4& v = materials->GetVector(MV_TERRAIN_SHADOW);
        Vector4 own;
        RenderTarget* map = k.asked->GetShadowMap(own);
        ASSERT_NE(map, nullptr);
        EXPECT_EQ(material_identity::TextureId(materials->GetTexture(MV_TERRAIN_SHADOW_MAP)),
                  material_identity::TextureId(map));
        EXPECT_FLOAT_EQ(v.x, 1.0f / 100.0f);
        EXPECT_FLOAT_EQ(v.y, 1.0f / 100.0f);
        EXPECT_FLOAT_EQ(v.z, k.x0);
        EXPECT_FLOAT_EQ(v.w, 0.0f);
        pipeline->EndFrame();
    }
    EXPECT_EQ(c->GetShadowMapRequests(), 0u);

    // Without terrains the black texture and zeros stand in.
    pipeline->BeginFrame(nullptr, RENDER_NORMAL, 0, ViewFrustum());
    EXPECT_NE(black, nullptr);
    ASSERT_NE(material_identity::TextureId(black), 0u);
    EXPECT_EQ(material_identity::TextureId(materials->GetTexture(MV_TERRAIN_SHADOW_MAP)),
              material_identity::TextureId(black));
    EXPECT_EQ(materials->GetVector(MV_TERRAIN_SHADOW), Vector4(0, 0, 0, 0));
    pipeline->EndFrame();
    world->Release();
}

TEST_F(DevicePipelineTest, SettingsSizeTheShadowMapsAndClampLevels)
{
    pipeline->OnChangeSettings(Settings("shadow=\"7\" omnishadow=\"1\" llevel=\"5\"", "reflections=\"-1\""));
    ASSERT_NE(pipeline->GetShadowMapRT(), nullptr);
    EXPECT_EQ(pipeline->GetShadowMapRT()->GetWidth(), 4096u);
    EXPECT_EQ(pipeline->GetDescription().shadowMapSize, 4096u);
    EXPECT_EQ(pipeline->GetDescription().lightLevel, 2u);
    EXPECT_EQ(pipeline->GetDescription().reflections, 0u);
    ASSERT_NE(pipeline->GetOmniShadowCube(), nullptr);
    EXPECT_EQ(pipeline->GetOmniShadowCube()->GetWidth(), 1024u);

    pipeline->OnChangeSettings(Settings("shadow=\"0\" omnishadow=\"0\""));
    ASSERT_NE(pipeline->GetShadowMapRT(), nullptr);
    EXPECT_EQ(pipeline->GetShadowMapRT()->GetWidth(), 64u);
    EXPECT_EQ(pipeline->GetDescription().shadowMapSize, 0u);
    EXPECT_EQ(pipeline->GetOmniShadowCube(), nullptr);
    ASSERT_NE(material_identity::TextureId(materials->GetTexture(MV_WHITE_CUBE_TEXTURE)), 0u);
    EXPECT_EQ(material_identity::TextureId(pipeline->GetOmniShadowMapRT()),
              material_identity::TextureId(materials->GetTexture(MV_WHITE_CUBE_TEXTURE)));

    // Missing attributes are written with their defaults.
    TiXmlElement* root = Settings("");
    pipeline->OnChangeSettings(root);
    EXPECT_STREQ(root->FirstChildElement("video")->Attribute("llevel", "").cstr(), "2");
    EXPECT_STREQ(root->FirstChildElement("render")->Attribute("reflections", "").cstr(), "0");
}

TEST_F(DevicePipelineTest, OmniShadowHalvesTheSunSizeAndFallsBackToTheWhiteCube)
{
    pipeline->OnChangeSettings(Settings("shadow=\"2\" omnishadow=\"0\""));
    ASSERT_NE(pipeline->GetOmniShadowCube(), nullptr);
    EXPECT_EQ(pipeline->GetOmniShadowCube()->GetWidth(), 1024u);

    // No cube of 1024, 512 or 256 can be made.
    pipeline->OnChangeSettings(Settings("shadow=\"1\" omnishadow=\"0\""));
    for (uint32_t nth = 1; nth <= 3; ++nth)
        device()->FailCreate(plat::gfx9::CreateKind::CubeTexture, nth, plat::gfx9::ERR_INVALIDCALL);
    pipeline->OnChangeSettings(Settings("shadow=\"2\" omnishadow=\"0\""));
    EXPECT_EQ(pipeline->GetOmniShadowCube(), nullptr);
    ASSERT_NE(material_identity::TextureId(materials->GetTexture(MV_WHITE_CUBE_TEXTURE)), 0u);
    EXPECT_EQ(material_identity::TextureId(pipeline->GetOmniShadowMapRT()),
              material_identity::TextureId(materials->GetTexture(MV_WHITE_CUBE_TEXTURE)));
}

TEST(ShadowBias, TableInterpolatesDoublesForSmallMapsAndClamps)
{
    EXPECT_NEAR(ShadowCascadeBias(0, false, 10000.0f, 1024), 0.0020f, 1e-7f);
    EXPECT_NEAR(ShadowCascadeBias(0, false, 20000.0f, 1024), 0.0024f, 1e-7f);
    EXPECT_NEAR(ShadowCascadeBias(1, false, 10000.0f, 2048), 0.0014f, 1e-7f);
    EXPECT_NEAR(ShadowCascadeBias(1, true, 15000.0f, 4096), 0.00055f, 1e-7f);
    EXPECT_NEAR(ShadowCascadeBias(0, true, -1e6f, 4096), 0.00022f, 1e-7f);
    EXPECT_NEAR(ShadowCascadeBias(1, false, 1e6f, 1024), 0.005f, 1e-7f);
}

TEST(ShadowSun, DirectionIsCutToTwoTenthsOfADegree)
{
    const Vector3 a = QuantizeSunDirection(Vector3(0.6f, 0.8f, 0.0f));
    const float yaw = std::atan2(0.8f, 0.6f) + 0.1f * 3.14159265f / 180.0f * 0.5f; // 0.05 degrees more
    const Vector3 b = QuantizeSunDirection(Vector3(std::cos(yaw), std::sin(yaw), 0.0f));
    EXPECT_EQ(a, b);
    EXPECT_NEAR(std::atan2(a.y, a.x) * 180.0f / 3.14159265f, 53.0f, 1e-3f);
}

TEST_F(DevicePipelineTest, NoReceiversPublishIdentityAndClearTheMapWhite)
{
    pipeline->OnChangeSettings(Settings("shadow=\"1\""));
    pipeline->SetTargetExtents(1280.0f, 720.0f);
    pipeline->BeginFrame(nullptr, RENDER_NORMAL, 0, ViewFrustum());
    DynamicLight sun;
    sun.type = LT_DIRECTIONAL;
    sun.flags = LFL_WORLDLIGHT;
    ASSERT_EQ(pipeline->InsertLight(&sun), 0u);
    MaterialPtr m(MakeMaterial(&cls)), overall(MakeMaterial(&cls, SORT_OVERALL));
    pipeline->BeginObject(nullptr, 0, nullptr, 0, 0);
    MeshItem* mesh = pipeline->BeginMesh(4, 0, m.get(), 0, 0, nullptr);
    pipeline->InsertToShadowSet(mesh, &sun);
    pipeline->InsertToAmbientDepthSet(mesh);
    pipeline->InsertToAmbientSet(pipeline->BeginMesh(4, 0, overall.get(), 0, 0, nullptr));
    device()->SetCallLogCapacity(4096);
    renderer->BeginScene();
    pipeline->Render();
    renderer->EndScene();
    EXPECT_EQ(materials->GetVector(MV_SHADOWMAP_PARAMS), Vector4(0, 1, 1, 1));
    for (uint e = 0; e < 2; ++e)
        EXPECT_FLOAT_EQ(materials->GetMatrix34Array(MV_SHADOWVIEWPROJ_TERRAIN_TRANS_MAT)[e].m[2][2], 1.0f);
    // No receivers: the sun's set is not drawn; the depth pass comes before
    // the groups.
    EXPECT_EQ(Only(calls, "BeginPass"), (Strings{"BeginPass:1", "BeginPass:5", "BeginPass:4"}));
    EXPECT_EQ(device()->CountFlags(plat::gfx9::Flag::ConcurrentCall), 0u);
    // Group 7 starts from cleared depth and stencil.
    uint depthStencilClears = 0;
    for (const plat::gfx9::CallRecord& r : device()->GetCallLog())
        if (r.call == plat::gfx9::Call::Clear && r.args[1] == (plat::gfx9::CLEAR_ZBUFFER | plat::gfx9::CLEAR_STENCIL))
            ++depthStencilClears;
    EXPECT_EQ(depthStencilClears, 1u);
    // The shadow map and the depth texture are cleared to white.
    uint whiteClears = 0;
    for (const plat::gfx9::CallRecord& r : device()->GetCallLog()) {
        // count, flags, colour, depth, stencil
        if (r.call == plat::gfx9::Call::Clear && r.args[2] == 0xFFFFFFFFu)
            ++whiteClears;
    }
    EXPECT_EQ(whiteClears, pipeline->GetDepthTexture() ? 2u : 1u);
    EXPECT_NE(pipeline->GetDepthTexture(), nullptr);
    pipeline->EndFrame();
}

TEST_F(DevicePipelineTest, LightsWithoutCastersClearTheCubeFacesOnce)
{
    pipeline->OnChangeSettings(Settings("shadow=\"1\" omnishadow=\"1\""));
    ASSERT_NE(pipeline->GetOmniShadowCube(), nullptr);
    pipeline->BeginFrame(nullptr, RENDER_NORMAL, 0, ViewFrustum());
    pipeline->SetTargetExtents(1280.0f, 720.0f);
    DynamicLight lights[4];
    for (DynamicLight& l : lights) {
        l.type = LT_POINT;
        l.position = Vector3(50, 0, 0);
        l.range = 100.0f;
    }
    lights[2].type = LT_DIRECTIONAL;
    lights[3].flags = LFL_WORLDLIGHT;
    MaterialPtr m(MakeMaterial(&cls));
    pipeline->BeginObject(nullptr, 0, nullptr, 0, 0);
    MeshItem* mesh = pipeline->BeginMesh(4, 0, m.get(), 0, 0, nullptr);
    // Type 4 and the sun-shadow light first: they never touch the cube.
    for (int i : {3, 2, 0, 1}) {
        ASSERT_NE(pipeline->InsertLight(&lights[i]), Pipeline::NO_SLOT);
        pipeline->InsertToLightSet(0, mesh, &lights[i]);
    }
    pipeline->InsertToAmbientSet(mesh);
    renderer->BeginScene();
    const uint64_t before = device()->GetCallCount(plat::gfx9::Call::SetRenderTarget);
    const uint64_t clearsBefore = Clears();
    // Slot 0 is not the sun here (the sun flag is on slot 0's light): the
    // sun pass draws its empty shadow set.
    pipeline->Render();
    renderer->EndScene();
    EXPECT_EQ(pipeline->GetCleanFaces(), 0x3Fu);
    EXPECT_GT(device()->GetCallCount(plat::gfx9::Call::SetRenderTarget), before);
    // One clear per face for the first light without casters, none for the
    // second; plus the sun map's and the depth texture's clears.
    EXPECT_EQ(Clears() - clearsBefore, 6u + 1u + 1u);
    EXPECT_EQ(Only(calls, "BeginPass:6").size(), 4u);
    pipeline->EndFrame();

    // The clean faces stay clean in the next frame: no clears for them.
    pipeline->BeginFrame(nullptr, RENDER_NORMAL, 0, ViewFrustum());
    pipeline->SetTargetExtents(1280.0f, 720.0f);
    pipeline->BeginObject(nullptr, 0, nullptr, 0, 0);
    mesh = pipeline->BeginMesh(4, 0, m.get(), 0, 0, nullptr);
    ASSERT_EQ(pipeline->InsertLight(&lights[0]), 0u);
    pipeline->InsertToLightSet(0, mesh, &lights[0]);
    renderer->BeginScene();
    const uint64_t clears2 = Clears();
    pipeline->Render();
    renderer->EndScene();
    EXPECT_EQ(Clears() - clears2, 1u); // the depth texture only
    pipeline->EndFrame();
}

TEST_F(DevicePipelineTest, CopiesGiveSamplerZeroItsDefaultAddressingAndTheCurrentFilter)
{
    using plat::gfx9::Call;
    using plat::gfx9::SAMP_ADDRESSU;
    using plat::gfx9::SAMP_ADDRESSV;
    using plat::gfx9::SAMP_MAGFILTER;
    using plat::gfx9::SAMP_MINFILTER;
    using plat::gfx9::SAMP_MIPFILTER;
    Texture* texture = materials->GetTexture(MV_WHITE_TEXTURE);
    ASSERT_NE(texture, nullptr);
    const uint linear = SamplerFilterState(TEXF_LINEAR, TEXF_LINEAR, TEXF_NONE).m_iValue;

    // A scene start leaves sampler 0 unknown: the copy clamps it again and
    // applies the current (default: point) filter.
    renderer->SetSamplerAddressState(0, SAMPLERADDRESS_WRAP);
    renderer->BeginScene();
    ASSERT_EQ(renderer->GetSamplerAddressState(0), Renderer::INVALID_ID);
    pipeline->UtilRenderTexture(texture, RRect{0, 0, 16, 16});
    EXPECT_EQ(renderer->GetSamplerAddressState(0), uint(SAMPLERADDRESS_CLAMP));
    EXPECT_EQ(device()->PeekSamplerState(0, SAMP_ADDRESSU), uint(TADDRESS_CLAMP));
    EXPECT_EQ(device()->PeekSamplerState(0, SAMP_ADDRESSV), uint(TADDRESS_CLAMP));
    EXPECT_EQ(device()->PeekSamplerState(0, SAMP_MINFILTER), uint(TEXF_POINT));
    EXPECT_EQ(device()->PeekSamplerState(0, SAMP_MAGFILTER), uint(TEXF_POINT));
    EXPECT_EQ(device()->PeekSamplerState(0, SAMP_MIPFILTER), uint(TEXF_NONE));

    // Within the scene an addressing someone chose stays; a filter that
    // differs from the current one does not.
    renderer->SetSamplerAddressState(0, SAMPLERADDRESS_WRAP);
    renderer->SetTextureFilter(linear);
    Matrix44 identity;
    identity.SetIdentity();
    pipeline->UtilRenderTexture(Vector4(1, 1, 1, 1), identity, texture, RRect{0, 0, 16, 16}, -1);
    EXPECT_EQ(device()->PeekSamplerState(0, SAMP_ADDRESSU), uint(TADDRESS_WRAP));
    EXPECT_EQ(renderer->GetSamplerFilterState(0), linear);
    EXPECT_EQ(device()->PeekSamplerState(0, SAMP_MINFILTER), uint(TEXF_LINEAR));
    EXPECT_EQ(device()->PeekSamplerState(0, SAMP_MAGFILTER), uint(TEXF_LINEAR));

    // Already in force: nothing is sent for sampler 0.
    const uint64_t sent = device()->GetCallCount(Call::SetSamplerState);
    pipeline->UtilRenderTexture(texture, RRect{0, 0, 16, 16});
    EXPECT_EQ(device()->GetCallCount(Call::SetSamplerState), sent);
    renderer->EndScene();
}

TEST_F(DevicePipelineTest, CopiesPutTexelCentresOnPixelCentresAndRestoreStates)
{
    float quad[4][4];
    DefaultPipeline::MakeCopyQuad(RRect{0, 0, 256, 128}, 256, 128, quad);
    const float expected[4][4] = {{0.5f, 128.5f, 1.0f / 512, 1.0f + 1.0f / 256},
                                  {0.5f, 0.5f, 1.0f / 512, 1.0f / 256},
                                  {256.5f, 128.5f, 1.0f + 1.0f / 512, 1.0f + 1.0f / 256},
                                  {256.5f, 0.5f, 1.0f + 1.0f / 512, 1.0f / 256}};
    for (int i = 0; i < 4; ++i)
        for (int k = 0; k < 4; ++k)
            EXPECT_FLOAT_EQ(quad[i][k], expected[i][k]) << i << "," << k;

    Texture* texture = materials->GetTexture(MV_WHITE_TEXTURE);
    ASSERT_NE(texture, nullptr);
    renderer->SetRenderState(plat::gfx9::RS_CULLMODE, 3);
    renderer->SetRenderState(plat::gfx9::RS_COLORWRITEENABLE, 0x1);
    renderer->SetRenderState(plat::gfx9::RS_ALPHATESTENABLE, 1);
    renderer->SetDepthStencilState(2, 0);
    materials->SetDepthBias(4.0f);
    renderer->BeginScene();
    Matrix44 identity;
    identity.SetIdentity();
    pipeline->UtilRenderTexture(Vector4(1, 1, 1, 1), identity, texture, RRect{0, 0, 16, 16}, 9);
    // Face 9 copies the -X face: corners P0, P3, P4, P7.
    const float* c5 = device()->PeekPixelConstant(5);
    const float* c8 = device()->PeekPixelConstant(8);
    EXPECT_EQ(Vector4(c5[0], c5[1], c5[2], c5[3]), Vector4(-1, -1, -1, 0));
    EXPECT_EQ(Vector4(c8[0], c8[1], c8[2], c8[3]), Vector4(-1, 1, 1, 0));
    pipeline->UtilRenderTexture(texture, RRect{0, 0, 16, 16});
    renderer->EndScene();
    EXPECT_EQ(device()->GetCallCount(plat::gfx9::Call::DrawPrimitiveUP), 2u);
    EXPECT_EQ(device()->PeekRenderState(plat::gfx9::RS_CULLMODE), 3u);
    EXPECT_EQ(device()->PeekRenderState(plat::gfx9::RS_COLORWRITEENABLE), 0x1u);
    EXPECT_EQ(device()->PeekRenderState(plat::gfx9::RS_ALPHATESTENABLE), 1u);
    EXPECT_EQ(renderer->GetDepthStencilState(), 2u);
    EXPECT_FLOAT_EQ(materials->GetDepthBias(), 4.0f);
    EXPECT_EQ(device()->PeekPixelShader(), nullptr);

    renderer->BeginScene();
    pipeline->UtilVisualizeOverdraw();
    renderer->EndScene();
    EXPECT_EQ(device()->GetCallCount(plat::gfx9::Call::DrawPrimitiveUP), 7u);
    EXPECT_EQ(renderer->GetDepthStencilState(), 2u);
}

} // namespace
