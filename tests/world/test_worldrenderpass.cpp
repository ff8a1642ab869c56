// The world's render pass: the front-to-back walk, the default fog, the
// render-target cameras a frame used, the water reflection camera with its
// clip plane, sky and fog, the particles, and the visible and not-visible
// events of the drawing.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "bsp_fixture.h"
#include "materials/qlr_material.h"
#include "plat_gfx9.h"
#include "render/qlr_rendindexbuffer.h"
#include "render/qlr_rendvertexbuffer.h"
#include "pipeline_fixture.h"
#include "recording_particles.h"
#include "support/flat_terrain.h"
#include "terrain/qlr_terrainblock.h"
#include "support/render_fixture.h"
#include "world/qlr_pipeline.h"
#include "support/recording_sky.h"
#include "world/qlr_worldculling.h"
#include "world/qlr_worldvisual.h"

namespace qlr_test {
namespace {

// A model that files an object per drawn entry (so the pipeline learns
// the cameras its instances show) and notes the entities it draws.
class FilingModel : public VObject, public WorldVisual {
public:
    FilingModel() { SetBoundingBox(AAB(-10, -10, -10, 10, 10, 10), 10.0f); }
    bool RenderGroup(TVisibleEntity* entries, uint first, VisibleGroup* group, Pipeline* pipeline) override
    {
        for (uint i = first; i < group->end; ++i) {
            drawn.push_back(static_cast<BoxEntity*>(entries[i].entity)->name);
            if (pipeline->BeginObject(entries[i].entity, 0, nullptr, 0, 0))
                pipeline->EndObject();
        }
        return true;
    }
    std::vector<std::string> drawn;
};

// Notes each entity it draws as "<render type>:<name>" into a shared log.
class LoggingModel : public VObject, public WorldVisual {
public:
    explicit LoggingModel(std::vector<std::string>* log) : m_pLog(log)
    {
        SetBoundingBox(AAB(-10, -10, -10, 10, 10, 10), 10.0f);
    }
    bool RenderGroup(TVisibleEntity* entries, uint first, VisibleGroup* group, Pipeline* pipeline) override
    {
        for (uint i = first; i < group->end; ++i)
            m_pLog->push_back(std::to_string(pipeline->GetRenderType()) + ":" +
                              static_cast<BoxEntity*>(entries[i].entity)->name);
        return true;
    }

private:
    std::vector<std::string>* m_pLog;
};

// A sky dome that notes, each time a pass files it, the pass's type, its
// own flags, the camera's height and the far distance of the view.
class WatchingSky : public RecordingSky {
public:
    struct Seen {
        RenderType type;
        uint flags;
        float eyeZ;
        float far;
    };
    void Render(Pipeline*, const CameraParams& camera, const ViewFrustum& frustum, RenderType type) override
    {
        const Vector3& eye = camera.m_Camera.m[3];
        seen.push_back(Seen{type, GetFlags(), eye.z, ViewFrustum::Distance(frustum.GetClipPlane(1), eye)});
    }
    std::vector<Seen> seen;
};

// A post-process effect that notes when it is told of a frame and when it
// runs, into a shared log.
// A water surface that only has its level.
class LevelWater : public WaterSurfaceRenderer {
public:
    void Render(Pipeline*, const CameraParams&, const ViewFrustum&, RenderType) override {}
};

class NotingEffect : public PostProcessEffect {
public:
    explicit NotingEffect(std::vector<std::string>* log) : m_pLog(log) {}
    void* AllocUserData(Material*) override { return &m_Data; }
    void BeforeRender(Pipeline* pipeline, uint camera, BaseWorld*, void* data, const Material*) override
    {
        m_pLog->push_back("before " + std::to_string(pipeline->GetRenderType()) + " " + std::to_string(camera) +
                          " " + std::to_string(*static_cast<int*>(data)));
    }
    void Render(PPStage stage, Pipeline*, uint camera, BaseWorld*, void* data, const Material*) override
    {
        m_pLog->push_back("post " + std::to_string(stage) + " " + std::to_string(camera) + " " +
                          std::to_string(*static_cast<int*>(data)));
    }

private:
    std::vector<std::string>* m_pLog;
    int m_Data = 7;
};

// An instance showing a camera's render target.
class ViewInstance : public VObjectInstance {
public:
    ViewInstance(VObject* object, VObjectOwner* owner, uchar view) : VObjectInstance(object, owner)
    {
        m_iRenderView = view;
    }
};

// Its entries file a mesh of a material that shows a camera's target.
class ViewModel : public VObject, public WorldVisual {
public:
    ViewModel()
    {
        SetBoundingBox(AAB(-10, -10, -10, 10, 10, 10), 10.0f);
        material->SetFlags(MF_NEEDRENDERVIEW);
    }
    std::vector<std::string> calls;
    pipeline_fixture::RecordingClass materialClass{&calls};
    ~ViewModel() override { material->Release(); }
    VObjectInstance* AllocInstance(VObjectOwner* owner, CStr) override { return new ViewInstance(this, owner, view); }
    bool RenderGroup(TVisibleEntity* entries, uint first, VisibleGroup* group, Pipeline* pipeline) override
    {
        for (uint i = first; i < group->end; ++i) {
            if (pipeline->BeginObject(entries[i].entity, 0, nullptr, 0, 0)) {
                pipeline->BeginMesh(4, 0, material, 0, 0, nullptr);
                pipeline->EndObject();
            }
        }
        return true;
    }
    uchar view = 0;
    Material* material = pipeline_fixture::MakeMaterial(&materialClass);
};

class RenderPassTest : public BSPWorldTest {
protected:
    void SetUp() override
    {
        BSPWorldTest::SetUp();
        BaseWorld::m_fRadiusLODScale = 1.0f;
        world->Create(CStr("pass"), AAB(-500, -300, -256, 500, 300, 256), Vector3(128, 128, 128), 0xFFFFFF,
                      nullptr, 0, false);
        pipeline = std::make_unique<Pipeline>(nullptr, Description());
        pipeline->SetTargetExtents(1280.0f, 720.0f);
    }
    void TearDown() override
    {
        ResetOccluderTables();
        BSPWorldTest::TearDown();
    }
    // Camera 0 at the eye looking along the direction (in the ground plane).
    void Look(const Vector3& eye, const Vector3& along)
    {
        Matrix43 m(true);
        m.m[0] = along;
        m.m[1] = Vector3(-along.y, along.x, 0);
        m.m[2] = Vector3(0, 0, 1);
        m.m[3] = eye;
        world->SetCamera(0, m);
    }
    BoxEntity* Put(const char* name, const AAB& box, VObject* model)
    {
        BoxEntity* e = NewBox(name, TFL_VISIBLE | TFL_STATIC);
        e->SetObject(model, nullptr);
        e->Place(box);
        return e;
    }
    static PipelineDescription Description()
    {
        PipelineDescription d;
        d.maxObjects = d.maxMeshes = d.maxMatrices = 16;
        return d;
    }
    std::unique_ptr<Pipeline> pipeline;
};

// The camera lies exactly on the split x = 0: the side at or beyond the
// split (the front child) is walked, culled and drawn first.
TEST_F(RenderPassTest, ACameraOnASplitVisitsTheFrontChildFirst)
{
    FilingModel model;
    Put("back", AAB(-110, 90, -10, -90, 110, 10), &model);
    Put("front", AAB(90, 90, -10, 110, 110, 10), &model);
    Look(Vector3(0, -200, 5), Vector3(0, 1, 0));
    world->RenderPass(pipeline.get(), 0, nullptr, RENDER_NORMAL);
    EXPECT_EQ(model.drawn, (std::vector<std::string>{"front", "back"}));

    // From beside the split the near side comes first.
    model.drawn.clear();
    Look(Vector3(-1, -200, 5), Vector3(0, 1, 0));
    world->RenderPass(pipeline.get(), 0, nullptr, RENDER_NORMAL);
    EXPECT_EQ(model.drawn, (std::vector<std::string>{"back", "front"}));
}

// Without a sky the fog runs from twice the larger ground extent (1000) to
// 1.1 times that; the pass restores the camera and counts its frame.
TEST_F(RenderPassTest, AWorldWithoutASkyGetsTheDefaultFog)
{
    Look(Vector3(0, 0, 0), Vector3(1, 0, 0));
    world->SetCamera(4, Matrix43(true));
    const uint frame = world->GetFrameCount();
    world->RenderPass(pipeline.get(), 4, nullptr, RENDER_NORMAL);
    const AerialFog& fog = world->GetWorldFog();
    EXPECT_NEAR(2000.0f * fog.m_fLinearScale + fog.m_fLinearOffset, 0.0f, 1e-3f);
    EXPECT_NEAR(2200.0f * fog.m_fLinearScale + fog.m_fLinearOffset, 1.0f, 1e-3f);
    EXPECT_EQ(world->GetCurrentCameraID(), 0u);
    EXPECT_EQ(world->GetFrameCount(), frame + 1);
    EXPECT_EQ(world->GetRecursionLevel(), 0);
}

// A world whose tree is gone files nothing of its entities and walks
// nothing.
TEST_F(RenderPassTest, AWorldWithoutTreeNodesWalksNothing)
{
    FilingModel model;
    Put("a", AAB(90, 90, -10, 110, 110, 10), &model);
    world->Unload();
    Look(Vector3(0, -200, 5), Vector3(0, 1, 0));
    world->RenderPass(pipeline.get(), 0, nullptr, RENDER_NORMAL);
    EXPECT_TRUE(model.drawn.empty());
    EXPECT_EQ(world->GetVisibleEntities().Count(), 0u);
}

// The visible event reaches the entities of a flagged group in the
// outermost pass; the not-visible event the watched entities not drawn.
TEST_F(RenderPassTest, VisibleAndNotVisibleEventsFollowTheDrawing)
{
    FilingModel model;
    BoxEntity* seen = Put("seen", AAB(90, 90, -10, 110, 110, 10), &model);
    seen->SetEventMask(EV_VISIBLE);
    BoxEntity* hidden = Put("hidden", AAB(90, -290, -10, 110, -270, 10), &model);
    hidden->SetEventMask(EV_NOTVISIBLE);
    Look(Vector3(0, -100, 5), Vector3(0, 1, 0));
    world->RenderPass(pipeline.get(), 0, nullptr, RENDER_NORMAL);
    EXPECT_EQ(model.drawn, (std::vector<std::string>{"seen"}));
    ASSERT_EQ(world->GetVisibleGroups().Count(), 1u);
    EXPECT_EQ(world->GetVisibleGroups()[0].flags & VGROUP_EVENT, VGROUP_EVENT);
}

// Terrain blocks the view sees go to their terrain once per pass, with
// their distance; a terrain without an entity is seen by every camera,
// one whose entity is hidden or not shown to the camera by none.
TEST_F(RenderPassTest, TerrainBlocksGoToTheirTerrainOncePerPass)
{
    // 2 x 2 blocks of 256 units a side.
    qlr_test::TerrainPtr terrain(qlr_test::MakeFlatTerrain(world, Vector3(-256, -256, 0), 64, 64, 8.0f));
    terrain->LinkToBSP();
    Look(Vector3(0, -290, 50), Vector3(0, 1, 0));

    world->RenderPass(pipeline.get(), 0, nullptr, RENDER_NORMAL);
    const Array<BlockRenderInfo>& blocks = terrain->GetVisibleBlocks();
    ASSERT_EQ(blocks.Count(), 4u);
    for (const BlockRenderInfo& b : blocks) {
        EXPECT_EQ(b.block->GetVisFrame(), world->GetFrameCount());
        EXPECT_FLOAT_EQ(b.distance, DistanceToBox(Vector3(0, -290, 50), b.block->GetBoundingBox()));
    }
    EXPECT_EQ(terrain->GetVisFrame(), world->GetFrameCount());

    FilingModel model;
    BoxEntity* owner = NewBox("ground", TFL_VISIBLE);
    owner->SetObject(&model, nullptr);
    terrain->SetEntity(owner);
    owner->GetInstance()->SetCameraMask(2);
    world->RenderPass(pipeline.get(), 0, nullptr, RENDER_NORMAL);
    EXPECT_NE(terrain->GetVisFrame(), world->GetFrameCount());

    owner->GetInstance()->SetCameraMask(~0u);
    owner->ClearFlags(TFL_VISIBLE);
    world->RenderPass(pipeline.get(), 0, nullptr, RENDER_NORMAL);
    EXPECT_NE(terrain->GetVisFrame(), world->GetFrameCount());

    owner->SetFlags(TFL_VISIBLE);
    world->RenderPass(pipeline.get(), 0, nullptr, RENDER_NORMAL);
    EXPECT_EQ(terrain->GetVisFrame(), world->GetFrameCount());
    terrain->SetEntity(nullptr);
    terrain.reset();
}

// What the world answers its terrains: its water level (a block whose
// heights span it draws with a finer detail), its sun with a stamp that
// moves when the direction does, and the link of their blocks.
TEST_F(RenderPassTest, TheWorldAnswersItsTerrainsWaterSunAndLinks)
{
    float level = 0.0f;
    Vector3 sun(0, 0, 0);
    EXPECT_FALSE(world->GetTerrainWaterLevel(level));
    EXPECT_EQ(world->GetTerrainSunDirection(sun), 0u);

    auto* water = new LevelWater();
    water->SetWaterLevel(5.0f);
    world->SetWaterSurfaceRenderer(water);
    ASSERT_TRUE(world->GetTerrainWaterLevel(level));
    EXPECT_EQ(level, 5.0f);
    // Ground at 0, one block raised to 10 at a vertex: its heights span
    // the water level.
    qlr_test::TerrainPtr terrain(qlr_test::MakeFlatTerrain(world, Vector3(-256, -256, 0), 64, 32, 8.0f));
    std::vector<uint16_t> heights(65 * 33, Terrain::SAMPLE_ZERO);
    heights[40] = Terrain::SAMPLE_ZERO + 10;
    terrain->SetHeights(heights.data());
    EXPECT_EQ(terrain->GetBlock(0u, 0u)->GetLODBias(), 0.0f);
    EXPECT_EQ(terrain->GetBlock(1u, 0u)->GetLODBias(), 0.005f);

    auto* dome = new RecordingSky();
    dome->SetSunDirection(Vector3(0, 0.6f, -0.8f));
    world->SetSkyRenderer(dome);
    const uint first = world->GetTerrainSunDirection(sun);
    EXPECT_NE(first, 0u);
    EXPECT_EQ(sun, Vector3(0, 0.6f, -0.8f));
    EXPECT_EQ(world->GetTerrainSunDirection(sun), first);
    dome->SetSunDirection(Vector3(0, 0.8f, -0.6f));
    EXPECT_EQ(world->GetTerrainSunDirection(sun), first + 1);
    EXPECT_EQ(sun, Vector3(0, 0.8f, -0.6f));
    world->SetSkyRenderer(nullptr);

    // Linked, each block sits in the leaves under it; unlinked, in none.
    const auto links = [this](const TerrainBlock* block) {
        uint n = 0;
        const BSPModel& model = world->GetModel();
        for (uint i = 0; i < model.GetNumLeafs(); ++i)
            for (uint k = 0; k < model.GetLeaf(i)->objects.Count(); ++k)
                n += model.GetLeaf(i)->objects[k].object == block;
        return n;
    };
    terrain->LinkToBSP();
    EXPECT_GT(links(terrain->GetBlock(0u, 0u)), 0u);
    EXPECT_GT(links(terrain->GetBlock(1u, 0u)), 0u);
    terrain->UnlinkFromBSP();
    EXPECT_EQ(links(terrain->GetBlock(0u, 0u)), 0u);
}

class RenderTargetPassTest : public RenderPassTest {
protected:
    void SetUp() override
    {
        RenderPassTest::SetUp();
        renderer = render_fixture::NewRenderer(800, 600);
        ASSERT_NE(renderer, nullptr);
        renderer->SetCurrent();
        BaseWorld::SetRenderer(renderer);
        pipeline = std::make_unique<Pipeline>(renderer, Description());
        pipeline->SetTargetExtents(800.0f, 600.0f);
    }
    void TearDown() override
    {
        RenderPassTest::TearDown();
        pipeline.reset();
        BaseWorld::SetRenderer(nullptr);
        if (renderer)
            renderer->Release();
    }
    IRenderer* renderer = nullptr;
};

// An instance showing camera 3's target makes the frame use camera 3: its
// target is drawn at the start of the next main pass, by a nested pass of
// the camera-target type that starts no reflection.
TEST_F(RenderTargetPassTest, ATargetUsedInOneFrameIsDrawnAtTheStartOfTheNext)
{
    ViewModel screen;
    screen.view = 3;
    Put("screen", AAB(90, 90, -10, 110, 110, 10), &screen);
    world->SetCamera(3, Matrix43(true));
    world->SetCameraRenderTarget(3, 256);
    ASSERT_NE(world->GetCameraRenderTarget(3), nullptr);
    Look(Vector3(0, -200, 5), Vector3(0, 1, 0));

    world->RenderPass(pipeline.get(), 0, nullptr, RENDER_NORMAL);
    EXPECT_EQ(world->GetRenderTargetDraws(), 0u);
    EXPECT_EQ(world->GetRenderTargetCameraMask(), 1u << 3);

    world->RenderPass(pipeline.get(), 0, nullptr, RENDER_NORMAL);
    EXPECT_EQ(world->GetRenderTargetDraws(), 1u);
    EXPECT_EQ(world->GetReflectionDraws(), 0u);
    // The frame used the camera again: the next frame draws it again.
    EXPECT_EQ(world->GetRenderTargetCameraMask(), 1u << 3);
    // A nested pass never draws targets itself.
    world->SetRenderTargetCameraMask(1u << 3);
    world->RenderPass(pipeline.get(), 0, nullptr, RENDER_CAMERA_TARGET);
    EXPECT_EQ(world->GetRenderTargetDraws(), 1u);
}

// Camera 21 is the camera mirrored in the water level, drawn with clip
// plane 0 at 4 below the level; the sky's reflection mark is set only
// during that pass.
TEST_F(RenderTargetPassTest, TheReflectionCameraIsMirroredAtTheWaterLevel)
{
    PipelineDescription d = Description();
    d.reflections = 1;
    pipeline = std::make_unique<Pipeline>(renderer, d);
    auto* water = new LevelWater();
    water->SetWaterLevel(50.0f);
    world->SetWaterSurfaceRenderer(water);
    Matrix43 m(true);
    const float h = std::sqrt(0.5f);
    m.m[0] = Vector3(h, 0, -h); // looking up at 45 degrees (the rows keep z negated)
    m.m[2] = Vector3(h, 0, h);
    m.m[3] = Vector3(10, 20, 200);
    world->SetCamera(0, m);

    world->RenderPass(pipeline.get(), 0, nullptr, RENDER_NORMAL);
    EXPECT_EQ(world->GetReflectionDraws(), 1u);
    const CameraParams& mirror = world->GetCamera(21);
    EXPECT_FLOAT_EQ(mirror.m_Camera.m[3].x, 10.0f);
    EXPECT_FLOAT_EQ(mirror.m_Camera.m[3].y, 20.0f);
    EXPECT_FLOAT_EQ(mirror.m_Camera.m[3].z, -100.0f);
    EXPECT_FLOAT_EQ(mirror.m_Camera.m[0].z, h);
    EXPECT_FLOAT_EQ(mirror.m_Camera.m[2].z, -h);
    EXPECT_EQ(world->GetCurrentCameraPosition().z, 200.0f);

    // Points of the plane z = 46 lie on the clip plane in clip space; the
    // water side above it on the positive side.
    Matrix44 projection;
    const float aspect = 1.0f;
    mirror.SetupProjectionMatrix(projection, aspect);
    const Vector4 plane = world->GetReflectionClipPlane();
    auto clipSide = [&](const Vector3& p) {
        const Vector3 v = mirror.m_View.TransformPoint(p);
        Vector4 c(0, 0, 0, 0);
        for (int j = 0; j < 4; ++j)
            c[j] = v.x * projection.m[0][j] + v.y * projection.m[1][j] + v.z * projection.m[2][j] +
                   projection.m[3][j];
        return c.x * plane.x + c.y * plane.y + c.z * plane.z + c.w * plane.w;
    };
    const float scale = std::fabs(clipSide(Vector3(100, 20, 146)));
    ASSERT_GT(scale, 0.0f);
    EXPECT_NEAR(clipSide(Vector3(100, 20, 46)) / scale, 0.0f, 1e-3f);
    EXPECT_NEAR(clipSide(Vector3(300, -50, 46)) / scale, 0.0f, 1e-3f);
    EXPECT_GT(clipSide(Vector3(100, 20, 60)), 0.0f);
}

// A world with a sky, water at 50 and world fog. Camera 0 stands at
// (-400, 0, 250) looking along +x and 40 degrees down (camera rows keep their
// z components negated: the forward row holds +sin 40 in z, the up row
// -cos 40), so its mirror stands at -150 looking 40 degrees up; a camera
// set up the other way round looks up and its mirror down, and neither
// sees anything here. "near" lies about 200 units along the view and 310
// from the mirror, "far" about 540 from both. Fog nearer than the camera's
// far plane limits both passes; the sky carries the reflection mark only
// while the reflection pass files it.
TEST_F(RenderTargetPassTest, SkyAndFogOfTheReflectionAndTheMainPass)
{
    struct Case {
        float fog;
        float far;
        std::vector<std::string> drawn;
    };
    const Case cases[] = {
        {400.0f, 400.0f, {"3:near", "1:near"}},
        {-1.0f, 160000.0f, {"3:near", "3:far", "1:near", "1:far"}},
    };
    PipelineDescription d = Description();
    d.reflections = 1;
    pipeline = std::make_unique<Pipeline>(renderer, d);
    pipeline->SetTargetExtents(800.0f, 600.0f);
    std::vector<std::string> drawn;
    LoggingModel model(&drawn);
    Put("near", AAB(-257, -10, 111, -237, 10, 131), &model);
    Put("far", AAB(90, -10, 40, 110, 10, 60), &model);
    auto* water = new LevelWater();
    water->SetWaterLevel(50.0f);
    world->SetWaterSurfaceRenderer(water);
    auto* sky = new WatchingSky();
    world->SetSkyRenderer(sky);
    world->SetWorldEntity(NewBox("world", 0)); // its object carries the sky
    const float c = std::cos(40.0f * 3.14159265f / 180.0f), s = std::sin(40.0f * 3.14159265f / 180.0f);
    Matrix43 m(true);
    m.m[0] = Vector3(c, 0, s);
    m.m[1] = Vector3(0, 1, 0);
    m.m[2] = Vector3(s, 0, -c);
    m.m[3] = Vector3(-400, 0, 250);
    world->SetCamera(0, m);

    for (const Case& k : cases) {
        SCOPED_TRACE(k.fog);
        const FColor grey{0.5f, 0.5f, 0.5f, 1.0f};
        world->SetWorldFog(grey, grey, 0.001f, 0.0f, Vector3(0, 0, 1), k.fog, 0.001f, 0.001f, 0.0f);
        sky->fogParams[2] = k.fog; // the sky hands the same fog to the main pass
        sky->SetFlags(0x10);
        sky->seen.clear();
        drawn.clear();
        world->RenderPass(pipeline.get(), 0, nullptr, RENDER_NORMAL);

        EXPECT_EQ(drawn, k.drawn);
        ASSERT_EQ(sky->seen.size(), 2u);
        EXPECT_EQ(sky->seen[0].type, RENDER_REFLECTION);
        EXPECT_EQ(sky->seen[0].flags, 0x10u | 0x200000u);
        EXPECT_FLOAT_EQ(sky->seen[0].eyeZ, -150.0f);
        EXPECT_NEAR(sky->seen[0].far, k.far, k.far * 1e-4f);
        EXPECT_EQ(sky->seen[1].type, RENDER_NORMAL);
        EXPECT_EQ(sky->seen[1].flags, 0x10u);
        EXPECT_FLOAT_EQ(sky->seen[1].eyeZ, 250.0f);
        EXPECT_NEAR(sky->seen[1].far, k.far, k.far * 1e-4f);
        EXPECT_EQ(sky->GetFlags(), 0x10u);
        EXPECT_EQ(world->GetCurrentCameraPosition().z, 250.0f);
    }
}

// A current particle system gets a pipeline object at the start of each
// frame (-1 when the object table is full); after the entities are drawn its
// simulation ends for the world and it draws its particles into the pass's
// pipeline, giving the object back.
TEST_F(RenderPassTest, TheCurrentParticleSystemFollowsTheEntities)
{
    recording_particles::RecordingParticles particles;
    LoggingModel model(&particles.calls);
    Put("a", AAB(90, 90, -10, 110, 110, 10), &model);
    Look(Vector3(0, -200, 5), Vector3(0, 1, 0));
    for (uint objects : {16u, 0u}) {
        PipelineDescription d = Description();
        d.maxObjects = objects;
        pipeline = std::make_unique<Pipeline>(nullptr, d);
        pipeline->SetTargetExtents(1280.0f, 720.0f);
        particles.calls.clear();
        const uint ended = particles.ended;
        world->RenderPass(pipeline.get(), 0, nullptr, RENDER_NORMAL);
        EXPECT_EQ(particles.calls,
                  (std::vector<std::string>{objects ? "object 0" : "object -1", "1:a", "end", "render"}));
        EXPECT_EQ(particles.GetObjectId(), -1); // given back after drawing
        // Drawn with this pass's pipeline, not the one of the round before.
        EXPECT_EQ(particles.lastPipelineObjects, int(objects));
        EXPECT_EQ(particles.lastPipelineWidth, 1280.0f);
        EXPECT_EQ(particles.ended, ended + 1);
        EXPECT_EQ(particles.lastBegun, identity::SerialOf(world));
        EXPECT_EQ(particles.lastEnded, identity::SerialOf(world));
        EXPECT_EQ(particles.GetCurrentWorld(), nullptr);
    }
}

// The camera's post-processes are told of the frame while the outermost
// pass files it (after the reflection, before the entities are drawn), not
// by the nested reflection pass, and run after the frame.
TEST_F(RenderTargetPassTest, PostProcessesAreToldOnlyByTheOutermostPass)
{
    PipelineDescription d = Description();
    d.reflections = 1;
    pipeline = std::make_unique<Pipeline>(renderer, d);
    pipeline->SetTargetExtents(800.0f, 600.0f);
    auto* water = new LevelWater();
    water->SetWaterLevel(5.0f); // the mirror sees what the camera sees
    world->SetWaterSurfaceRenderer(water);
    world->SetWorldEntity(NewBox("world", 0));
    std::vector<std::string> log;
    LoggingModel model(&log);
    Put("seen", AAB(90, 90, -10, 110, 110, 10), &model);
    Look(Vector3(0, -200, 5), Vector3(0, 1, 0));
    auto* effect = new NotingEffect(&log);
    world->SetPostprocessEffect(0, effect, 1u << 0, nullptr);
    ASSERT_TRUE(world->Render(pipeline.get(), 0));
    EXPECT_EQ(log, (std::vector<std::string>{"3:seen", "before 1 0 7", "1:seen", "post 0 0 7"}));
    world->SetPostprocessEffect(0, nullptr, 1u << 0, nullptr);
    effect->Release();
}

} // namespace
} // namespace qlr_test
