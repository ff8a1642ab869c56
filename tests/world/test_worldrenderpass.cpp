// The world's render pass: the front-to-back walk, the default fog, the
// render-target cameras a frame used, the water reflection camera with its
// clip plane, and the visible and not-visible events of the drawing.
#include <string>
#include <vector>

#include "bsp_fixture.h"
#include "materials/qlr_material.h"
#include "pipeline_fixture.h"
#include "standins/qlr_terrainstandin.h"
#include "support/render_fixture.h"
#include "world/qlr_pipeline.h"
#include "world/qlr_skystandins.h"
#include "world/qlr_worldculling.h"

namespace qlr_test {
namespace {

// A model that files an object per drawn entry (so the pipeline learns
// the cameras its instances show) and notes the entities it draws.
class FilingModel : public VObject {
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

// An instance showing a camera's render target.
class ViewInstance : public VObjectInstance {
public:
    ViewInstance(VObject* object, Entity* entity, uchar view) : VObjectInstance(object, entity)
    {
        m_iRenderView = view;
    }
};

// Its entries file a mesh of a material that shows a camera's target.
class ViewModel : public VObject {
public:
    ViewModel()
    {
        SetBoundingBox(AAB(-10, -10, -10, 10, 10, 10), 10.0f);
        material->SetFlags(MF_NEEDRENDERVIEW);
    }
    std::vector<std::string> calls;
    pipeline_fixture::RecordingClass materialClass{&calls};
    ~ViewModel() override { material->Release(); }
    VObjectInstance* AllocInstance(Entity* entity, CStr) override { return new ViewInstance(this, entity, view); }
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
    auto terrain = std::make_unique<Terrain>(world, TERRAIN_MODE_GAME);
    terrain->Build(Vector3(-256, -256, 0), 64, 64, 8.0f); // 2 x 2 blocks over four cells each
    terrain->LinkToBSP();
    Look(Vector3(0, -290, 50), Vector3(0, 1, 0));

    world->RenderPass(pipeline.get(), 0, nullptr, RENDER_NORMAL);
    const std::vector<Terrain::VisibleBlock>& blocks = terrain->GetVisibleBlocks();
    ASSERT_EQ(blocks.size(), 4u);
    for (const Terrain::VisibleBlock& b : blocks) {
        EXPECT_EQ(b.block->m_iVisibleFrame, world->GetFrameCount());
        EXPECT_FLOAT_EQ(b.distance, DistanceToBox(Vector3(0, -290, 50), b.block->GetBoundingBox()));
    }
    EXPECT_EQ(terrain->m_iVisibleFrame, world->GetFrameCount());

    FilingModel model;
    BoxEntity* owner = NewBox("ground", TFL_VISIBLE);
    owner->SetObject(&model, nullptr);
    terrain->SetEntity(owner);
    owner->GetInstance()->SetCameraMask(2);
    world->RenderPass(pipeline.get(), 0, nullptr, RENDER_NORMAL);
    EXPECT_NE(terrain->m_iVisibleFrame, world->GetFrameCount());

    owner->GetInstance()->SetCameraMask(~0u);
    owner->ClearFlags(TFL_VISIBLE);
    world->RenderPass(pipeline.get(), 0, nullptr, RENDER_NORMAL);
    EXPECT_NE(terrain->m_iVisibleFrame, world->GetFrameCount());

    owner->SetFlags(TFL_VISIBLE);
    world->RenderPass(pipeline.get(), 0, nullptr, RENDER_NORMAL);
    EXPECT_EQ(terrain->m_iVisibleFrame, world->GetFrameCount());
    terrain->SetEntity(nullptr);
    terrain.reset();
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
    auto* water = new OceanRenderer();
    water->SetWaterLevel(50.0f);
    world->SetWaterSurfaceRenderer(water);
    Matrix43 m(true);
    const float h = std::sqrt(0.5f);
    m.m[0] = Vector3(h, 0, -h); // looking down at 45 degrees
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

} // namespace
} // namespace qlr_test
