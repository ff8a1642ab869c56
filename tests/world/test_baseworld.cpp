// The world base: clock, files, rendering with the world entity, nested
// renders and post-process stages, sky and water renderers, cameras, fog
// and the render events.
#include <cstring>
#include <string>

#include "materials/material_identity.h"
#include "render/qlr_rendrendertarget.h"
#include "world/qlr_shapes.h"
#include "support/render_fixture.h"
#include "world_fixture.h"
#include "support/identity.h"

namespace qlr_test {
namespace {

class RecordingEffect : public PostProcessEffect {
public:
    explicit RecordingEffect(CallLog* log, const char* name) : m_pLog(log), m_pName(name) {}
    void* AllocUserData(Material*) override { return &m_Data; }
    void FreeUserData(void* data) override
    {
        m_pLog->Add(std::string("free:") + std::to_string(*static_cast<int*>(data)));
    }
    void Render(PPStage stage, Pipeline*, uint camera, BaseWorld*, void* data, const Material*) override
    {
        m_pLog->Add(std::string(m_pName) + ":" + std::to_string(stage) + ":" + std::to_string(camera) + ":" +
                    std::to_string(*static_cast<int*>(data)));
    }

private:
    CallLog* m_pLog;
    const char* m_pName;
    int m_Data = 40;
};

TEST_F(WorldTest, ClockSlicesAreCutToATenth)
{
    EXPECT_DOUBLE_EQ(world->UpdateTimer(0.25, 3.0), 0.1);
    EXPECT_DOUBLE_EQ(world->GetElapsedTime(), 0.1);
    EXPECT_DOUBLE_EQ(world->UpdateTimer(0.02, 4.0), 0.02);
    EXPECT_DOUBLE_EQ(world->GetElapsedTime(), 0.12);
    EXPECT_DOUBLE_EQ(world->GetTimeSlice(), 0.02);
    EXPECT_DOUBLE_EQ(world->GetTime(), 4.0);
    EXPECT_EQ(world->GetFrameCount(), 1u);
    EXPECT_EQ(world->GetTraceCount(), 0u);
    EXPECT_TRUE(world->Progress(3, true));
}

TEST_F(WorldTest, WorldDirectoryIsTheNameWithoutItsExtension)
{
    char dst[64];
    world->SetName("worlds/island.ent");
    EXPECT_STREQ(world->GetWorldDirectory(dst), "worlds/island");
    world->SetName("worlds.v2/island");
    EXPECT_STREQ(world->GetWorldDirectory(dst), "worlds");
    world->SetName("island");
    EXPECT_EQ(world->GetWorldDirectory(dst), nullptr);
    EXPECT_STREQ(dst, "island");
    // A name that does not fit the buffer is not copied at all.
    const std::string longName = "worlds/" + std::string(100, 'w') + ".ent";
    world->SetName(longName.c_str());
    EXPECT_EQ(world->GetWorldDirectory(dst), nullptr);
    EXPECT_STREQ(dst, "");
    char exact[14];
    world->SetName("worlds/ab.ent");
    EXPECT_STREQ(world->GetWorldDirectory(exact), "worlds/ab") << "13 characters and the end fill 14 bytes";
    world->SetName("worlds/abc.ent");
    EXPECT_EQ(world->GetWorldDirectory(exact), nullptr);
    EXPECT_STREQ(exact, "");
}

TEST_F(WorldTest, RenderRunsTheWorldEntityAndRefusesNesting)
{
    RecordingHandler handler(&log);
    world->SetWorldEventHandler(&handler);
    world->SetEntityEventHandler(&handler);
    HookEntity* e = NewHook();
    world->SetWorldEntity(e);
    e->SetEventMask(EV_WORLDPROCESS);
    world->nested = true;
    Pipeline pipeline(nullptr, PipelineDescription());
    EXPECT_TRUE(world->Render(&pipeline, 0));
    const std::vector<std::string> expected = {"EOnWorldProcess:1", "handler:512", "RenderPass", "nested:refused",
                                               "handler:WorldAfterPostProcessEvent"};
    EXPECT_EQ(log.calls, expected);
    EXPECT_FALSE(world->IsRendering());
    EXPECT_FALSE(world->IsLocked());
    EXPECT_EQ(identity::SerialOf(BaseWorld::Current()), identity::SerialOf(world));
    EXPECT_TRUE(world->GetCamera(0).m_bProjectionValid);

    world->Lock();
    EXPECT_FALSE(world->Render(&pipeline, 0));
    world->Unlock();
    EXPECT_FALSE(world->Render(&pipeline, 32));
    world->SetWorldEventHandler(nullptr);
    world->SetEntityEventHandler(nullptr);
}

// Whether the current shape collection is the one given: a shape made in
// the current one is counted there (and leaves it again).
bool IsCurrentShapeCollection(const ShapeCollection* collection)
{
    if (!collection || !ShapeCollection::m_pCurrent)
        return false;
    const uint before = collection->GetCount();
    Shape* probe = Shape::Create(0u);
    const bool counted = probe && collection->GetCount() == before + 1;
    Shape::Destroy(probe);
    return counted && collection->GetCount() == before;
}

TEST_F(WorldTest, EachWorldBringsItsShapeCollection)
{
    ASSERT_NE(world->GetShapeCollection(), nullptr);
    EXPECT_TRUE(IsCurrentShapeCollection(world->GetShapeCollection()));
    {
        PlainWorld other;
        other.SetCurrent();
        EXPECT_TRUE(IsCurrentShapeCollection(other.GetShapeCollection()));
        Pipeline pipeline(nullptr, PipelineDescription());
        world->Render(&pipeline, 0);
        EXPECT_EQ(identity::SerialOf(BaseWorld::Current()), identity::SerialOf(world));
        EXPECT_TRUE(IsCurrentShapeCollection(world->GetShapeCollection()));
        other.SetCurrent();
    }
    EXPECT_EQ(ShapeCollection::m_pCurrent, nullptr); // the collection went with its world
    world->SetCurrent();
    world->UnloadEntities();
    EXPECT_TRUE(IsCurrentShapeCollection(world->GetShapeCollection()));
}

TEST_F(WorldTest, PostProcessStagesRunInSlotOrder)
{
    auto* a = new RecordingEffect(&log, "a");
    auto* b = new RecordingEffect(&log, "b");
    auto* c = new RecordingEffect(&log, "c");
    // An effect is an item of type 7000.
    EXPECT_TRUE(a->HasType(7000) && a->HasType(0) && !a->HasType(100018));
    EXPECT_STREQ(a->GetTypeName(), "PostProcessEffect");
    Material material(nullptr, "mat");
    world->SetPostprocessEffect(5, c, 1u << 2, &material);
    world->SetPostprocessEffect(0, a, (1u << 2) | (1u << 3), nullptr);
    world->SetPostprocessEffect(3, b, 1u << 2, nullptr);
    EXPECT_EQ(material.GetLoadCount(), 1);
    EXPECT_TRUE(material_identity::SameCounted(world->GetPostprocessEffect(3, 0), a));
    EXPECT_TRUE(material_identity::SameCounted(world->GetPostprocessMaterial(2, 5), &material));
    Pipeline pipeline(nullptr, PipelineDescription());
    log.calls.clear();
    world->Render(&pipeline, 2);
    world->Render(&pipeline, 3);
    const std::vector<std::string> expected = {"RenderPass", "a:0:2:40", "b:1:2:40", "c:2:2:40", "RenderPass",
                                               "a:0:3:40"};
    EXPECT_EQ(log.calls, expected);
    // Replacing a slot frees the old user data and releases the material.
    world->SetPostprocessEffect(5, nullptr, 1u << 2, nullptr);
    EXPECT_EQ(log.calls.back(), "free:40");
    EXPECT_EQ(material.GetLoadCount(), 0);
    EXPECT_EQ(material.RefCount(), 1);
    a->Release();
    b->Release();
    c->Release();
}

class TestSky : public SkyRenderer {
public:
    explicit TestSky(CallLog* log) : m_pLog(log) {}
    ~TestSky() override { m_pLog->Add("sky gone"); }
    const Vector3& GetSunDirection() const override { return m_Sun; }
    void Render(Pipeline*, const CameraParams&, const ViewFrustum&, RenderType) override { m_pLog->Add("sky"); }

private:
    CallLog* m_pLog;
    Vector3 m_Sun = Vector3(0, 0, -1);
};

class TestWater : public WaterSurfaceRenderer {
public:
    explicit TestWater(CallLog* log) : m_pLog(log) {}
    void Render(Pipeline*, const CameraParams&, const ViewFrustum&, RenderType) override { m_pLog->Add("water"); }

private:
    CallLog* m_pLog;
};

TEST_F(WorldTest, SkyAndWaterDrawInTheirCameras)
{
    auto* sky = new TestSky(&log);
    sky->SetCameraMask(0x2);
    auto* water = new TestWater(&log);
    water->AddRef(); // the world takes no reference of its own
    world->SetSkyRenderer(sky);
    world->SetWaterSurfaceRenderer(water);
    EXPECT_EQ(identity::SerialOf(sky->GetWorld()), identity::SerialOf(world));
    Pipeline pipeline(nullptr, PipelineDescription());
    world->RenderSkyBox(&pipeline, 1, RENDER_NORMAL);
    EXPECT_TRUE(log.calls.empty()); // the sky box flag is clear
    world->SetSkyBoxEnabled(true);
    world->RenderSkyBox(&pipeline, 0, RENDER_NORMAL);
    world->RenderSkyBox(&pipeline, 1, RENDER_NORMAL);
    const std::vector<std::string> expected = {"water", "sky", "water"};
    EXPECT_EQ(log.calls, expected);
    world->SetSkyRenderer(nullptr);
    EXPECT_EQ(log.calls.back(), "sky gone");
    world->SetWaterSurfaceRenderer(nullptr);
    EXPECT_EQ(water->RefCount(), 1);
    EXPECT_TRUE(water->IsEnabled());
    EXPECT_EQ(water->GetWaterLevel(), 0.0f);
    water->Update(0.5f);
    water->Update(0.5f);
    EXPECT_DOUBLE_EQ(water->GetTickCount(), 1.0);
    water->Release();
}

TEST(Renderable, MaterialsAreLoadedAndReleased)
{
    CallLog log;
    TestWater water(&log);
    Material material(nullptr, "water");
    water.SetMaterial(&material);
    EXPECT_EQ(material.GetLoadCount(), 1);
    EXPECT_EQ(material.RefCount(), 2);
    water.SetMaterial(nullptr);
    EXPECT_EQ(material.GetLoadCount(), 0);
    EXPECT_EQ(material.RefCount(), 1);
    EXPECT_EQ(water.GetMaterial(), nullptr);
}

TEST(WorldEvents, KindsAreToldApart)
{
    WorldBeforeRenderEvent before(nullptr, 1, RENDER_NORMAL, nullptr);
    EXPECT_EQ(WorldAfterRenderEvent::SafeCast(&before), nullptr);
    // The event itself, seen as a world event: its kind, camera and type.
    const WorldEvent* cast = WorldEvent::SafeCast(&before);
    ASSERT_NE(cast, nullptr);
    EXPECT_EQ(cast->GetTypeID(), 20022u);
    EXPECT_EQ(cast->GetCamera(), 1u);
    EXPECT_EQ(cast->GetRenderType(), RENDER_NORMAL);
    EXPECT_TRUE(before.HasType(20001));
    EXPECT_EQ(before.GetTypeID(), 20022u);
    WorldAfterPostProcessEvent after(nullptr, 2, nullptr);
    EXPECT_EQ(after.GetRenderType(), RENDER_NONE);
    EXPECT_STREQ(after.GetTypeName(), "WorldAfterPostProcessEvent");
    EntityEvent entity(nullptr, nullptr, 1, 0);
    EXPECT_EQ(entity.GetTypeID(), 20001u);
    EXPECT_STREQ(entity.GetTypeName(), "Event");
    EXPECT_TRUE(entity.HasType(20002));
    LoadWorldProgressEvent progress(nullptr, 1, 2);
    EXPECT_TRUE(progress.HasType(20001));
    EXPECT_FALSE(progress.HasType(20021));
}

// ---- cameras

void ExpectNear(const Vector3& a, const Vector3& b, float eps = 1e-3f)
{
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}

TEST_F(WorldTest, CamerasAllocateAndMapWorldZToViewY)
{
    for (uint i = 0; i < BaseWorld::NUM_CAMERAS; ++i)
        EXPECT_EQ(world->AllocCamera(0xFFFFFFFFu), i);
    EXPECT_EQ(world->AllocCamera(0xFFFFFFFFu), 0xFFFFFFFFu);
    world->FreeCamera(7);
    EXPECT_EQ(world->AllocCamera(0xFFFFFFFFu), 7u);

    world->SetCamera(4, Vector3(0, 0, 0), Vector3(0, 0, 0));
    const CameraParams& camera = world->GetCamera(4);
    ExpectNear(camera.m_View.TransformPoint(Vector3(10, 0, 0)), Vector3(0, 0, 10));
    ExpectNear(camera.m_View.TransformPoint(Vector3(0, 0, 5)), Vector3(0, 5, 0));
    ExpectNear(camera.m_View.TransformPoint(Vector3(0, 3, 0)), Vector3(-3, 0, 0));
    // A moved camera: the view is relative to its position.
    world->SetCamera(5, Vector3(0, 0, 0), Vector3(1, 2, 3));
    ExpectNear(world->GetCamera(5).m_View.TransformPoint(Vector3(11, 2, 3)), Vector3(0, 0, 10));
}

TEST_F(WorldTest, CameraIndicesPastTheTableChangeNothing)
{
    world->SetCamera(40, Vector3(0, 0, 0), Vector3(1, 2, 3));
    world->SetCameraNearPlane(32, 9.0f);
    world->SetCameraRenderTarget(99, 512);
    world->FreeCamera(1000);
    EXPECT_EQ(world->AllocCamera(32), 0xFFFFFFFFu);
    EXPECT_FALSE(world->GetCamera(32).IsSet());
    EXPECT_EQ(world->GetCamera(32).m_fNearPlane, 5.0f);
    EXPECT_EQ(world->GetCameraRenderTarget(77), nullptr);
    EXPECT_EQ(world->GetCameraAperture(32), nullptr);
}

TEST_F(WorldTest, ClipPlanesAndProjection)
{
    world->SetCamera(0, Matrix43(true));
    world->SetCameraNearPlane(0, 0.0f);
    world->SetCameraFarPlane(0, 0.0f);
    EXPECT_EQ(world->GetCamera(0).m_fNearPlane, 1.5f);
    EXPECT_EQ(world->GetCamera(0).m_fFarPlane, 320000.0f);
    EXPECT_FALSE(world->GetCamera(0).m_bProjectionValid);

    CameraParams params = world->GetCamera(0);
    params.m_fNearPlane = 0.0f;
    params.m_fFarPlane = 1000.0f;
    ViewFrustum frustum = params.SetupFrustum(1.0f, 0.0f);
    EXPECT_EQ(frustum.GetNumClipPlanes(), 6u);
    // Inside up to the far plane, nothing behind the camera.
    EXPECT_TRUE(frustum.TestPoint(Vector3(900, 0, 0)));
    EXPECT_FALSE(frustum.TestPoint(Vector3(1100, 0, 0)));
    EXPECT_FALSE(frustum.TestPoint(Vector3(-10, 0, 0)));

    params.m_fViewportWidth = 800.0f;
    params.m_fViewportHeight = 600.0f;
    params.m_fNearPlane = 5.0f;
    params.m_bProjectionValid = 0;
    const Vector3 centre = params.ProjectVector(Vector3(100, 0, 0));
    EXPECT_NEAR(centre.x, 400.0f, 1e-3f);
    EXPECT_NEAR(centre.y, 300.0f, 1e-3f);
    EXPECT_GT(centre.z, 0.0f);
    // In the camera's own plane: no place on the screen.
    EXPECT_EQ(params.ProjectVector(Vector3(0, 10, 10)).z, -1.0f);
    Vector3 origin, direction;
    params.UnprojectVector(400, 300, origin, direction);
    ExpectNear(origin, Vector3(0, 0, 0));
    ExpectNear(direction, Vector3(1, 0, 0));
    CameraParams empty;
    empty.UnprojectVector(1, 1, origin, direction);
    EXPECT_EQ(direction, Vector3(0, 0, 0));
}

TEST_F(WorldTest, FrustumCornersOfASlice)
{
    world->SetCamera(0, Matrix43(true));
    CameraParams params = world->GetCamera(0);
    params.m_fFOV = 90.0f;
    Vector3 corners[8];
    params.SetupFrustumCorners(2.0f, 10.0f, 20.0f, 0.0f, corners);
    // The axis rows' z components are negated: world up is -w.
    ExpectNear(corners[0], Vector3(10, -20, -10));
    ExpectNear(corners[2], Vector3(10, 20, 10));
    ExpectNear(corners[5], Vector3(20, 40, -20));
}

TEST_F(WorldTest, CameraRenderTargetsOnlyGrow)
{
    render_fixture::FakeEngine settings; // the renderer reads its video settings
    qlr::IRenderer* renderer = render_fixture::NewRenderer(800, 600);
    ASSERT_NE(renderer, nullptr);
    BaseWorld::SetRenderer(renderer);
    world->AllocCamera(3);
    world->SetCameraRenderTarget(3, 800);
    RenderTarget* target = world->GetCameraRenderTarget(3);
    ASSERT_NE(target, nullptr);
    EXPECT_EQ(target->GetWidth(), 800u);
    EXPECT_EQ(target->GetHeight(), 600u);
    world->SetCameraRenderTarget(3, 640);
    EXPECT_TRUE(material_identity::SameCounted(world->GetCameraRenderTarget(3), target));
    world->SetCameraRenderTarget(3, 5000);
    EXPECT_EQ(world->GetCameraRenderTarget(3)->GetWidth(), 1024u);
    world->FreeCamera(3);
    EXPECT_EQ(world->GetCameraRenderTarget(3), nullptr);
    world->Cleanup();
    BaseWorld::SetRenderer(nullptr);
    renderer->Release();
}

// ---- fog

TEST_F(WorldTest, FogIsClampedAndHidesDistantPoints)
{
    EXPECT_EQ(world->GetWorldFog().m_Type, FOG_NONE);
    EXPECT_EQ(world->GetFogVisibility(Vector3(0, 0, 0), Vector3(1000, 0, 0)), 0.0f);
    const FColor colour{1, 0.5f, 0.25f, 1};
    world->SetWorldFog(colour, colour, 0.0f, 0.0f, Vector3(0, 0, -1), 0.3f, 1.0f, 0.0f, 9.0f);
    const AerialFog& fog = world->GetWorldFog();
    EXPECT_EQ(fog.m_Type, FOG_AERIAL);
    EXPECT_FLOAT_EQ(fog.m_fFallOff, 0.020001f);
    EXPECT_FLOAT_EQ(fog.m_fDensity, 0.0001f);
    EXPECT_FLOAT_EQ(fog.m_fBias, 5.0f);
    EXPECT_EQ(fog.GetMainDir().z, 1.0f);
    EXPECT_EQ(fog.GetHeightFog(100000.0f), fog.GetHeightFog(64000.0f));

    world->SetWorldFog(colour, colour, 0.0f, 0.0f, Vector3(0, 0, -1), 0.3f, 0.01f, 0.05f, 0.0f);
    EXPECT_NEAR(world->GetFogVisibility(Vector3(0, 0, 0), Vector3(32, 0, 0)), 0.0341f, 1e-4f);
    // The linear part: half the distance scale squared.
    world->SetWorldFog(colour, colour, 0.5f / 32.0f, 0.0f, Vector3(0, 0, -1), 0.3f, 0.01f, 0.05f, 0.0f);
    EXPECT_NEAR(world->GetFogVisibility(Vector3(0, 0, 0), Vector3(32, 0, 0)), 0.25f + 0.0341f, 1e-4f);
    EXPECT_EQ(fog.GetLERPParams().x, 0.5f / 32.0f);
    EXPECT_EQ(AerialFog::GetInvalidLERPParams().z, 1e-6f);
}

} // namespace
} // namespace qlr_test
