// The ocean renderer: its grid and strip, what it draws and simulates in
// which pass, the frame record the water classes read, the closest
// terrain, the underwater quad, the internal underwater material, the
// factory, and the water decals (ageing, drifting, culling, removal and the
// instanced batches by material).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "core/qlr_logseam.h"
#include "world/qlr_waterdecaldesc.h"
#include "environment/qlr_oceanrenderer.h"
#include "environment/qlr_tessendorfsimulation.h"
#include "materials/qlr_materialclasses.h"
#include "math/qlr_random.h"
#include "ocean_fixture.h"
#include "plat_gfx9_device.h"
#include "plat_gfx9_vendor.h"
#include "render/qlr_rendindexbuffer.h"
#include "render/qlr_rendvertexbuffer.h"
#include "support/flat_terrain.h"
#include "support/identity.h"
#include "support/render_fixture.h"
#include "world/pipeline_fixture.h"
#include "world/plain_world.h"
#include "world/qlr_camera.h"
#include "world/qlr_pipeline.h"
#include "world/qlr_worldmanager.h"

using namespace qlr;
using namespace ocean_fixture;
using render_fixture::BufferIdOf;
using render_fixture::TextureIdOf;

namespace {

static_assert(!std::is_copy_constructible_v<OceanRenderer> && !std::is_copy_assignable_v<OceanRenderer>);

// A world whose box and terrain list the tests set.
class SeaWorld : public PlainWorld {
public:
    void SetBox(const AAB& box) { m_BoundBox = box; }
    void AddTerrain(Terrain* terrain) { m_Terrains.Insert(terrain); }
    void DropTerrains() { m_Terrains.Clear(); }
    void SetElapsed(double t) { m_dElapsedTime = t; }
};

std::vector<std::string> g_OceanLog;

class OceanRendererTest : public OceanMaterialTest {
protected:
    void SetUp() override
    {
        OceanMaterialTest::SetUp();
        savedLOD = g_OceanResLOD;
        // The smallest simulation keeps the emulated passes cheap; nothing
        // here depends on its size.
        g_OceanResLOD = 2;
        previous = SetLogSeamSink(
            [](int level, const char* text, void*) {
                if (level >= 4)
                    g_OceanLog.push_back(text);
            },
            nullptr, &previousUser);
        g_OceanLog.clear();
        world = new SeaWorld();
        world->SetBox(AAB(-10000, -10000, -500, 10000, 10000, 2000));
        pipeline = std::make_unique<Pipeline>(renderer, pipeline_fixture::SmallDescription(16, 64, 16));
        camera.m_Camera.m[3] = Vector3(0, 0, 40);
        camera.m_fFarPlane = 1000.0f;
    }
    void TearDown() override
    {
        world->DropTerrains();
        terrains.clear();
        world->SetWaterSurfaceRenderer(nullptr);
        delete world;
        pipeline.reset();
        SetLogSeamSink(previous, previousUser);
        g_OceanResLOD = savedLOD;
        OceanMaterialTest::TearDown();
    }
    // An ocean of the sea material in the world, loaded.
    OceanRenderer* MakeOcean(bool withClasses = true)
    {
        if (withClasses) {
            EXPECT_EQ(RegisterEngineMaterialClass(system, "OceanMatUnderwater"), ClassRegistration::Registered);
            EXPECT_EQ(RegisterEngineMaterialClass(system, "OceanMatDecal"), ClassRegistration::Registered);
        }
        sea = Sea();
        auto* ocean = new OceanRenderer();
        ocean->SetMaterial(sea);
        world->SetWaterSurfaceRenderer(ocean);
        EXPECT_TRUE(ocean->Load());
        return ocean;
    }
    // The view of a camera at `eye` looking along `forward` (z up).
    void LookFrom(const Vector3& eye, const Vector3& forward)
    {
        const Vector3 f = forward * (1.0f / std::sqrt(Vector3::Dot(forward, forward)));
        Vector3 r = Vector3::Cross(Vector3(0, 0, 1), f);
        r = r * (1.0f / std::sqrt(Vector3::Dot(r, r)));
        Matrix44 cam;
        cam.m[0] = Vector4(r, 0.0f);
        cam.m[1] = Vector4(Vector3::Cross(f, r), 0.0f);
        cam.m[2] = Vector4(f, 0.0f);
        cam.m[3] = Vector4(eye, 1.0f);
        Matrix44 view;
        ASSERT_TRUE(cam.GetInverse(view));
        system->SetMatrix(MV_VIEW_MATRIX, view);
        system->SetVector(MV_EYE_POS, Vector4(eye, 1.0f));
        system->SetMatrix(MV_PROJECT_MATRIX, Matrix44::Perspective(1.5707964f, 1.0f, 1.0f, 1000.0f));
        camera.m_Camera.m[3] = eye;
    }
    // A frame of the pipeline over the world at world time `t`.
    void Frame(RenderType type = RENDER_NORMAL, const ViewFrustum& frustum = ViewFrustum())
    {
        pipeline->BeginFrame(world, type, 0, frustum);
        LookFrom(camera.m_Camera.m[3], Vector3(1, 0, -0.2f));
    }
    void AdvanceWorld(double seconds)
    {
        // Steps are capped at 0.1: advance in such steps.
        while (seconds > 1e-9) {
            const double step = seconds > 0.1 ? 0.1 : seconds;
            clock += step;
            world->UpdateTimer(step, clock);
            seconds -= step;
        }
    }
    // The meshes of a material filed into the ambient sets.
    std::vector<const MeshItem*> Filed(const Material* material)
    {
        std::vector<const MeshItem*> out;
        for (uint g = 0; g < Pipeline::MAX_SORT_NUM; ++g) {
            const PipelineSet& set = pipeline->GetAmbientSet(g);
            for (uint i = 0; i < set.entries.Count(); ++i)
                if (set.entries[i].mesh->material == material)
                    out.push_back(set.entries[i].mesh);
        }
        return out;
    }
    Terrain* AddTerrain(const Vector3& corner)
    {
        terrains.emplace_back(qlr_test::MakeFlatTerrain(world, corner, 32, 32, 1.0f));
        world->AddTerrain(terrains.back().get());
        return terrains.back().get();
    }
    // A plane through `point` facing `normal` (inside where n.p - d >= 0).
    static ViewFrustum OnePlane(const Vector3& normal, const Vector3& point)
    {
        ViewFrustum f;
        f.AddPlane(MPlane(normal, Vector3::Dot(normal, point)));
        return f;
    }

    // A finished decal material of the ocean decal class.
    Material* DecalMaterial(const char* name)
    {
        Material* m = system->GetMaterial(CStr(name));
        EXPECT_TRUE(m && m->SetMaterialClass(system->FindMaterialClass(CStr("OceanMatDecal"))));
        m->Finalize();
        made.push_back(m);
        return m;
    }
    // One render of the ocean at world time t.
    void RenderAt(OceanRenderer* ocean, double t, const ViewFrustum& view = ViewFrustum())
    {
        world->SetElapsed(t);
        pipeline->BeginFrame(world, RENDER_NORMAL, 0, view);
        LookFrom(camera.m_Camera.m[3], Vector3(1, 0, -0.2f));
        ocean->Render(pipeline.get(), camera, ViewFrustum(), RENDER_NORMAL);
    }
    // Whether a mesh's user data is the ocean's own frame record (not a
    // copy of it): a value written into the record is read through the mesh.
    static bool CarriesTheFrameRecord(const MeshItem* mesh, const OceanRenderer* ocean)
    {
        const auto* carried = static_cast<const OceanRenderData*>(mesh->userData);
        if (!carried)
            return false;
        auto& record = const_cast<OceanRenderData&>(ocean->GetRenderData());
        const float kept = record.forward[1];
        record.forward[1] = kept + 1234.5f;
        const bool seen = carried->forward[1] == record.forward[1];
        record.forward[1] = kept;
        return seen;
    }
    // Whether a material is the one expected: a value set on the expected
    // one is read in the found one.
    static bool IsMaterial(const Material* found, Material* expected)
    {
        return identity::IsSameBySetting(found, expected, &Material::GetMaxDistance, &Material::SetMaxDistance);
    }
    // Where a terrain lies (its translation); "none" for no terrain.
    static std::string PlaceOf(const MaterialTerrain* terrain)
    {
        if (!terrain)
            return "none";
        const Vector3& t = static_cast<const Terrain*>(terrain)->GetTranslation();
        return std::to_string(t.x) + "," + std::to_string(t.y) + "," + std::to_string(t.z);
    }
    static const OceanRenderer::WatDecalInstanceData& Instance(const MeshItem* mesh, uint i)
    {
        return static_cast<const OceanRenderer::WatDecalInstanceData*>(mesh->userData)[i];
    }

    uint savedLOD = 0;
    LogSeamSink previous = nullptr;
    void* previousUser = nullptr;
    SeaWorld* world = nullptr;
    std::unique_ptr<Pipeline> pipeline;
    CameraParams camera;
    Material* sea = nullptr;
    double clock = 0.0;
    std::vector<qlr_test::TerrainPtr> terrains;
};

TEST_F(OceanRendererTest, LoadBuildsTheGridStripSimulationAndUnderwaterMaterial)
{
    EXPECT_EQ(OceanRenderer::RTResolution, 256u);
    EXPECT_EQ(OceanRenderer::GridSizeX, 256u);
    EXPECT_EQ(OceanRenderer::GridSizeY, 128u);
    OceanRenderer* ocean = MakeOcean();
    EXPECT_TRUE(ocean->HasType(0) && ocean->HasType(200000) && ocean->HasType(200001) && ocean->HasType(200003));
    EXPECT_FALSE(ocean->HasType(200004));
    EXPECT_STREQ(ocean->GetTypeName(), "OceanRenderer");
    ASSERT_NE(ocean->GetSimulation(), nullptr);
    EXPECT_EQ(ocean->GetSimulation()->GetWaterResLOD(), 2u);
    EXPECT_EQ(TextureIdOf(ocean->GetHeightMap()), TextureIdOf(ocean->GetSimulation()->GetHeightMap()));
    EXPECT_DOUBLE_EQ(ocean->GetLastWorldTime(), -1.0);

    // 256 x 128 points of two floats, 16-bit indices, one strip.
    VertexBuffer* vb = ocean->GetGridVertexBuffer();
    IndexBuffer* ib = ocean->GetGridIndexBuffer();
    ASSERT_TRUE(vb && ib);
    EXPECT_EQ(vb->GetNumVerts(), 256u * 128u);
    EXPECT_EQ(vb->GetStride(), 8u);
    EXPECT_TRUE(ib->Is16Bit());
    EXPECT_EQ(ib->GetSize(), 128u * 257u * 2u);
    EXPECT_EQ(ocean->GetGridIndexCount(), 65276u);
    const auto* v = static_cast<const float*>(vb->Lock(0, 0, 0));
    ASSERT_NE(v, nullptr);
    const struct {
        uint row, column;
        float x, y;
    } points[] = {{0, 0, -1, 1}, {0, 255, 1, 1}, {127, 0, -1, -1}, {127, 255, 1, -1}, {1, 1, -1 + 2.0f / 255, 1 - 2.0f / 127}};
    for (const auto& p : points) {
        EXPECT_FLOAT_EQ(v[2 * (p.row * 256 + p.column)], p.x) << p.row << " " << p.column;
        EXPECT_FLOAT_EQ(v[2 * (p.row * 256 + p.column) + 1], p.y) << p.row << " " << p.column;
    }
    vb->Unlock();
    const auto* i = static_cast<const uint16_t*>(ib->Lock(0, 0, 0));
    ASSERT_NE(i, nullptr);
    // The first pair of rows, the two joining indices, the second pair.
    const uint16_t start[] = {0, 256, 1, 257};
    for (uint k = 0; k < 4; ++k)
        EXPECT_EQ(i[k], start[k]);
    EXPECT_EQ(i[510], 255);
    EXPECT_EQ(i[511], 511);
    EXPECT_EQ(i[512], 511); // repeated
    EXPECT_EQ(i[513], 256); // the next pair's first
    EXPECT_EQ(i[514], 256);
    EXPECT_EQ(i[515], 512);
    EXPECT_EQ(i[65275], 128 * 256 - 1);
    ib->Unlock();

    Material* under = ocean->GetUnderWaterMaterial();
    ASSERT_NE(under, nullptr);
    EXPECT_STREQ(under->GetName(), "__UnderWaterInternal");
    EXPECT_STREQ(under->GetMaterialClass()->GetName(), "OceanMatUnderwater");
    EXPECT_EQ(under->GetSortType(), 6u); // finalised
    EXPECT_TRUE(g_OceanLog.empty());

    // A second load keeps what has the same sizes: the simulation with its
    // height map, the grid's buffer, and the underwater material with a
    // value set on it before.
    const uint32_t heightMapId = TextureIdOf(ocean->GetSimulation()->GetHeightMap());
    ASSERT_NE(heightMapId, 0u);
    const uint32_t gridId = BufferIdOf(vb);
    ASSERT_NE(gridId, 0u);
    const int underDistance = under->GetMaxDistance();
    under->SetMaxDistance(underDistance + 4321);
    ocean->Load();
    ASSERT_NE(ocean->GetSimulation(), nullptr);
    EXPECT_EQ(TextureIdOf(ocean->GetSimulation()->GetHeightMap()), heightMapId);
    EXPECT_EQ(BufferIdOf(ocean->GetGridVertexBuffer()), gridId);
    ASSERT_NE(ocean->GetUnderWaterMaterial(), nullptr);
    EXPECT_EQ(ocean->GetUnderWaterMaterial()->GetMaxDistance(), underDistance + 4321);
    ocean->GetUnderWaterMaterial()->SetMaxDistance(underDistance);

    ocean->ReleaseData(false);
    EXPECT_EQ(ocean->GetSimulation(), nullptr);
    EXPECT_TRUE(IsMaterial(ocean->GetMaterial(), sea));
    ocean->ReleaseData(true);
    EXPECT_EQ(ocean->GetMaterial(), nullptr);
}

TEST_F(OceanRendererTest, WithoutTheUnderwaterClassItLogsAndDrawsTheSeaAlone)
{
    OceanRenderer* ocean = MakeOcean(false);
    EXPECT_EQ(ocean->GetUnderWaterMaterial(), nullptr);
    EXPECT_EQ(g_OceanLog, std::vector<std::string>{"OceanRenderer::InitRenderer -> Cannot create internal underwater material"});
    camera.m_Camera.m[3] = Vector3(0, 0, -5); // under water
    Frame();
    ocean->Render(pipeline.get(), camera, pipeline->GetViewFrustum(), RENDER_NORMAL);
    EXPECT_EQ(Filed(sea).size(), 1u);
}

// Which passes draw and which simulate.
TEST_F(OceanRendererTest, PassesThatDrawAndSimulate)
{
    OceanRenderer* ocean = MakeOcean();
    const struct {
        const char* name;
        bool enabled;
        RenderType type;
        bool drawn;
        bool simulated;
    } cases[] = {
        {"normal", true, RENDER_NORMAL, true, true},        {"target camera", true, RenderType(2), true, true},
        {"disabled", false, RENDER_NORMAL, false, false},   {"reflection", true, RENDER_REFLECTION, false, false},
        {"environment map", true, RenderType(4), false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ocean->Enable(c.enabled);
        AdvanceWorld(0.05);
        Frame(c.type);
        const uint steps = ocean->GetSimulationSteps();
        ocean->Render(pipeline.get(), camera, pipeline->GetViewFrustum(), c.type);
        EXPECT_EQ(Filed(sea).size(), c.drawn ? 1u : 0u);
        EXPECT_EQ(ocean->GetSimulationSteps(), steps + (c.simulated ? 1u : 0u));
    }
    // Simulate itself: never in an environment-map pass or when disabled.
    ocean->Enable(true);
    AdvanceWorld(0.05);
    Frame(RenderType(4));
    const uint steps = ocean->GetSimulationSteps();
    ocean->Simulate(pipeline.get());
    EXPECT_EQ(ocean->GetSimulationSteps(), steps);
    ocean->Enable(false);
    Frame(RENDER_NORMAL);
    ocean->Simulate(pipeline.get());
    EXPECT_EQ(ocean->GetSimulationSteps(), steps);
}

TEST_F(OceanRendererTest, TheGridMeshCarriesTheFrameRecord)
{
    OceanRenderer* ocean = MakeOcean();
    camera.m_Camera.m[3] = Vector3(5, 6, 40);
    pipeline->BeginFrame(world, RENDER_NORMAL, 0, ViewFrustum());
    LookFrom(Vector3(5, 6, 40), Vector3(1, 0, -1));
    // The eye the material system reports may differ from the view's own.
    system->SetVector(MV_EYE_POS, Vector4(5, 6, 42, 1));
    ocean->Render(pipeline.get(), camera, ViewFrustum(), RENDER_NORMAL);
    const std::vector<const MeshItem*> grid = Filed(sea);
    ASSERT_EQ(grid.size(), 1u);
    const MeshItem* mesh = grid[0];
    const OceanRenderData& frame = ocean->GetRenderData();
    EXPECT_TRUE(CarriesTheFrameRecord(mesh, ocean));
    EXPECT_EQ(mesh->primitiveType, uint(plat::gfx9::PT_TRIANGLESTRIP));
    EXPECT_EQ(mesh->vertexStride, 8u);
    EXPECT_EQ(mesh->vertexCount, 256 * 128);
    EXPECT_EQ(mesh->primitiveCount, 65274);
    EXPECT_EQ(BufferIdOf(mesh->vertexBuffer), BufferIdOf(ocean->GetGridVertexBuffer()));
    EXPECT_EQ(BufferIdOf(mesh->indexBuffer), BufferIdOf(ocean->GetGridIndexBuffer()));

    EXPECT_EQ(TextureIdOf(frame.heightMapVS), TextureIdOf(ocean->GetSimulation()->GetHeightMap()));
    EXPECT_EQ(TextureIdOf(frame.heightMapPS), TextureIdOf(frame.heightMapVS));
    EXPECT_TRUE(IsMaterial(frame.material, sea));
    EXPECT_EQ(frame.closestTerrain, nullptr); // no terrains
    // The inverse view keeps its x and y, takes the reported eye's z; the
    // view direction is its third row.
    const float k = std::sqrt(0.5f);
    EXPECT_NEAR(frame.camera.m[2].x, k, 1e-6f);
    EXPECT_NEAR(frame.camera.m[2].z, -k, 1e-6f);
    EXPECT_NEAR(frame.camera.m[3].x, 5.0f, 1e-4f);
    EXPECT_NEAR(frame.camera.m[3].y, 6.0f, 1e-4f);
    EXPECT_FLOAT_EQ(frame.camera.m[3].z, 42.0f);
    EXPECT_NEAR(frame.forward[0], k, 1e-6f);
    EXPECT_NEAR(frame.forward[2], -k, 1e-6f);
    const Vector4 origin = frame.inverseCamera.TransformRow(Vector4(5, 6, 42, 1));
    EXPECT_NEAR(origin.x, 0.0f, 1e-4f);
    EXPECT_NEAR(origin.y, 0.0f, 1e-4f);
    EXPECT_NEAR(origin.z, 0.0f, 1e-4f);
}

// The sea is skipped, simulation included, when the box under the camera's
// reach and below the water is outside the frustum.
TEST_F(OceanRendererTest, TheWaterBoxOutsideTheFrustumSkipsEverything)
{
    OceanRenderer* ocean = MakeOcean();
    ocean->SetWaterLevel(10.0f);
    const struct {
        const char* name;
        ViewFrustum frustum;
        bool drawn;
    } cases[] = {
        {"only above the water", OnePlane(Vector3(0, 0, 1), Vector3(0, 0, 10.5f)), false},
        {"touching the water", OnePlane(Vector3(0, 0, 1), Vector3(0, 0, 10.0f)), true},
        // Reach 1400 from x = 0, but the world ends at 10000 either way.
        {"beyond the reach", OnePlane(Vector3(1, 0, 0), Vector3(1401, 0, 0)), false},
        {"within the reach", OnePlane(Vector3(1, 0, 0), Vector3(1399, 0, 0)), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        AdvanceWorld(0.05);
        Frame();
        const uint steps = ocean->GetSimulationSteps();
        ocean->Render(pipeline.get(), camera, c.frustum, RENDER_NORMAL);
        EXPECT_EQ(Filed(sea).size(), c.drawn ? 1u : 0u);
        EXPECT_EQ(ocean->GetSimulationSteps(), steps + (c.drawn ? 1u : 0u));
    }
}

TEST_F(OceanRendererTest, ClosestTerrain)
{
    OceanRenderer* ocean = MakeOcean();
    const auto closest = [&](const ViewFrustum& frustum = ViewFrustum()) {
        pipeline->BeginFrame(world, RENDER_NORMAL, 0, frustum);
        LookFrom(Vector3(0, 0, 40), Vector3(1, 0, 0));
        ocean->Render(pipeline.get(), camera, ViewFrustum(), RENDER_NORMAL);
        return ocean->GetRenderData().closestTerrain;
    };
    EXPECT_EQ(closest(), nullptr);
    // 96,001 to the side: never; 95,999: chosen.
    Terrain* far = AddTerrain(Vector3(96001, -16, 40));
    EXPECT_EQ(closest(), nullptr);
    Terrain* farButInReach = AddTerrain(Vector3(-95999 - 32, -16, 40));
    EXPECT_EQ(PlaceOf(closest()), PlaceOf(farButInReach));
    // Two at the same distance: the first of the list.
    Terrain* east = AddTerrain(Vector3(100, -16, 40));
    Terrain* west = AddTerrain(Vector3(-132, -16, 40));
    EXPECT_EQ(PlaceOf(closest()), PlaceOf(east));
    // One around the eye is at distance 0, unless the view cannot see it.
    Terrain* around = AddTerrain(Vector3(-16, -16, 40));
    EXPECT_EQ(PlaceOf(closest()), PlaceOf(around));
    EXPECT_EQ(PlaceOf(closest(OnePlane(Vector3(-1, 0, 0), Vector3(-50, 0, 0)))), PlaceOf(west));
    (void)far;
}

TEST_F(OceanRendererTest, OneSimulationPerWorldTimeUnlessTheHeightMapWasRecreated)
{
    OceanRenderer* ocean = MakeOcean();
    ocean->Update(3.0f);
    AdvanceWorld(0.05);
    for (int cameraPass = 0; cameraPass < 2; ++cameraPass) {
        Frame();
        ocean->Render(pipeline.get(), camera, ViewFrustum(), RENDER_NORMAL);
    }
    EXPECT_EQ(ocean->GetSimulationSteps(), 1u);
    EXPECT_DOUBLE_EQ(ocean->GetLastWorldTime(), world->GetElapsedTime());
    EXPECT_DOUBLE_EQ(ocean->GetSimulationTime(), 3.0);

    // A device reset loses the height map's contents: the same world time
    // is simulated again.
    RenderSetup setup = renderer->GetSetup();
    renderer->EndScene();
    ASSERT_EQ(renderer->Reset(&setup), 0u);
    ASSERT_EQ(renderer->BeginScene(), 0u);
    ASSERT_TRUE(ocean->GetSimulation()->AreTexturesInvalid());
    Frame();
    ocean->Render(pipeline.get(), camera, ViewFrustum(), RENDER_NORMAL);
    EXPECT_EQ(ocean->GetSimulationSteps(), 2u);
    Frame();
    ocean->Render(pipeline.get(), camera, ViewFrustum(), RENDER_NORMAL);
    EXPECT_EQ(ocean->GetSimulationSteps(), 2u);
}

// With n GPUs the water time follows the tick count on every n-th frame
// only (and whenever it is still 0).
TEST_F(OceanRendererTest, WaterTimeFollowsTheTicksOnEveryNthFrame)
{
    OceanRenderer* ocean = MakeOcean();
    // One GPU: every frame.
    for (int f = 0; f < 3; ++f) {
        ocean->Update(1.0f);
        AdvanceWorld(0.05);
        Frame();
        ocean->Render(pipeline.get(), camera, ViewFrustum(), RENDER_NORMAL);
        EXPECT_DOUBLE_EQ(ocean->GetSimulationTime(), ocean->GetTickCount());
    }

    // Two GPUs (a full-screen device on an adapter with two): the frames
    // the pipeline counts odd keep the previous time.
    plat::gfx9::ScriptedVendorGpu vendor;
    vendor.multiGpuCount = 2;
    plat::gfx9::SetVendorGpu(&vendor);
    plat::gfx9::AdapterConfig adapter = plat::gfx9::DefaultAdapter();
    adapter.identifier.vendorId = 0x1002;
    plat::gfx9::SetAdapterTable({adapter});
    IRenderer* twoGpus = render_fixture::NewRenderer(800, 600);
    plat::gfx9::SetAdapterTable({});
    plat::gfx9::SetVendorGpu(nullptr);
    ASSERT_NE(twoGpus, nullptr);
    RenderSetup setup = twoGpus->GetSetup();
    setup.windowed = false;
    ASSERT_EQ(twoGpus->Reset(&setup), 0u);
    ASSERT_EQ(twoGpus->GetCurrentGPUCount(), 2u);
    renderer->SetCurrent();
    {
        Pipeline alternate(twoGpus, pipeline_fixture::SmallDescription(16, 64, 16));
        for (int f = 0; f < 4; ++f) {
            ocean->Update(1.0f);
            AdvanceWorld(0.05);
            alternate.BeginFrame(world, RENDER_NORMAL, 0, ViewFrustum());
            const double before = ocean->GetSimulationTime();
            ocean->Simulate(&alternate);
            SCOPED_TRACE(alternate.GetFrameCount());
            if (alternate.GetFrameCount() % 2 == 0)
                EXPECT_DOUBLE_EQ(ocean->GetSimulationTime(), ocean->GetTickCount());
            else
                EXPECT_DOUBLE_EQ(ocean->GetSimulationTime(), before);
        }
    }
    twoGpus->Release();
}

// The underwater quad appears exactly when the lowest of the eye and the
// near plane's corners reaches water level + height offset + user height.
TEST_F(OceanRendererTest, UnderwaterQuadAtTheSurfaceAndBelow)
{
    OceanRenderer* ocean = MakeOcean();
    ocean->SetWaterLevel(2.0f);
    sea->SetScalar(OceanMat::MV_OCEAN_HEIGHT_OFFS, 1.5f);
    sea->SetScalar(OceanMat::MV_OCEAN_USER_HEIGHT, 0.25f);
    // Looking level with a near plane at 1 and a square 90-degree view:
    // the lowest corner is 1 below the eye.
    const float surface = 2.0f + 1.5f + 0.25f;
    const struct {
        float eyeZ;
        bool filed;
    } cases[] = {{40.0f, false}, {surface + 1.001f, false}, {surface + 0.999f, true}, {-10.0f, true}};
    Material* under = ocean->GetUnderWaterMaterial();
    ASSERT_NE(under, nullptr);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.eyeZ);
        AdvanceWorld(0.05);
        camera.m_Camera.m[3] = Vector3(0, 0, c.eyeZ);
        pipeline->BeginFrame(world, RENDER_NORMAL, 0, ViewFrustum());
        LookFrom(Vector3(0, 0, c.eyeZ), Vector3(1, 0, 0));
        ocean->Render(pipeline.get(), camera, ViewFrustum(), RENDER_NORMAL);
        const std::vector<const MeshItem*> quads = Filed(under);
        ASSERT_EQ(quads.size(), c.filed ? 1u : 0u);
        if (!c.filed)
            continue;
        const MeshItem* mesh = quads[0];
        EXPECT_EQ(mesh->primitiveType, uint(plat::gfx9::PT_TRIANGLESTRIP));
        EXPECT_EQ(mesh->vertexStride, 4u);
        EXPECT_EQ(mesh->vertexCount, 4);
        EXPECT_EQ(mesh->primitiveCount, 2);
        EXPECT_EQ(mesh->indexBuffer, nullptr);
        EXPECT_TRUE(CarriesTheFrameRecord(mesh, ocean));
        EXPECT_EQ(BufferIdOf(mesh->vertexBuffer), BufferIdOf(pipeline->GetStaticCache()->GetVertexBuffer()));
        auto* quad = static_cast<const float*>(mesh->vertexBuffer->Lock(uint(mesh->baseVertex), 4, 0));
        ASSERT_NE(quad, nullptr);
        EXPECT_EQ(std::vector<float>(quad, quad + 4), (std::vector<float>{0.0f, 2.0f, 1.0f, 3.0f}));
        mesh->vertexBuffer->Unlock();
    }
}

TEST_F(OceanRendererTest, DepthVisibilityAndWaterSpeeds)
{
    OceanRenderer bare;
    EXPECT_EQ(bare.GetWaterDepthVisibility(), 32000.0f);
    EXPECT_EQ(bare.GetWaterSpeed(), Vector3(1, 1, 1));
    EXPECT_EQ(bare.GetWaterSpeed2D().x, -1.0f);
    EXPECT_EQ(bare.GetWaterSpeed2D().y, -1.0f);
    bare.SetMaterial(Sea({{OceanMat::MV_HEIGHT_MAXDEPTH, 10.0}}));
    EXPECT_EQ(bare.GetWaterDepthVisibility(), 480.0f);
    // Each product in float: 0.1 x 32 rounds before the x 1.5.
    bare.SetMaterial(Sea({{OceanMat::MV_HEIGHT_MAXDEPTH, 0.1}}));
    EXPECT_EQ(bare.GetWaterDepthVisibility(), float(0.1f * 32.0f) * 1.5f);
    bare.SetMaterial(nullptr);
}

// A strip that could not be written (its index count stays 0) draws
// nothing rather than a strip of a wrapped-around primitive count.
TEST_F(OceanRendererTest, AnUnwrittenStripDrawsNothing)
{
    device()->FailLocks(1000);
    OceanRenderer* ocean = MakeOcean();
    device()->FailLocks(0);
    EXPECT_EQ(ocean->GetGridIndexCount(), 0u);
    AdvanceWorld(0.05);
    Frame();
    ocean->Render(pipeline.get(), camera, ViewFrustum(), RENDER_NORMAL);
    EXPECT_TRUE(Filed(sea).empty());
}

TEST_F(OceanRendererTest, TheWorldManagerMakesItByName)
{
    WorldManager manager;
    WaterSurfaceRenderer* water = manager.CreateWaterRenderer("OceanRenderer", nullptr);
    ASSERT_NE(water, nullptr);
    EXPECT_EQ(water->GetTypeID(), 200003u);
    EXPECT_NE(dynamic_cast<OceanRenderer*>(water), nullptr);
    water->Release();
}

// ---- Water decals --------------------------------------------------------------------

TEST_F(OceanRendererTest, DecalBuffersHoldOneHundredQuads)
{
    OceanRenderer* ocean = MakeOcean();
    VertexBuffer* vb = ocean->GetDecalVertexBuffer();
    IndexBuffer* ib = ocean->GetDecalIndexBuffer();
    ASSERT_TRUE(vb && ib);
    EXPECT_EQ(vb->GetNumVerts(), 400u);
    EXPECT_EQ(vb->GetStride(), 12u);
    EXPECT_TRUE(ib->Is16Bit());
    EXPECT_EQ(ib->GetSize(), 600u);
    const auto* bytes = static_cast<const uint8_t*>(vb->Lock(0, 0, 0));
    ASSERT_NE(bytes, nullptr);
    const float corners[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
    for (uint q : {0u, 1u, 99u})
        for (uint c = 0; c < 4; ++c) {
            const uint8_t* vertex = bytes + (4 * q + c) * 12;
            float xy[2];
            uint16_t numbers[2];
            std::memcpy(xy, vertex, 8);
            std::memcpy(numbers, vertex + 8, 4);
            EXPECT_EQ(xy[0], corners[c][0]);
            EXPECT_EQ(xy[1], corners[c][1]);
            EXPECT_EQ(numbers[0], 2 * q);
            EXPECT_EQ(numbers[1], 2 * q);
        }
    vb->Unlock();
    const auto* i = static_cast<const uint16_t*>(ib->Lock(0, 0, 0));
    ASSERT_NE(i, nullptr);
    EXPECT_EQ(std::vector<uint16_t>(i, i + 12), (std::vector<uint16_t>{0, 1, 2, 0, 2, 3, 4, 5, 6, 4, 6, 7}));
    EXPECT_EQ(i[599], 399);
    ib->Unlock();
}

// Batches of at most 100 quads a material, plain in the first pass or
// reflected in the second when reflections are on and the decals lie below
// water level + 10.
TEST_F(OceanRendererTest, DecalBatchesByMaterialAndPass)
{
    const struct {
        const char* name;
        uint reflections;
        float z;
        uint flag;
    } cases[] = {
        {"no reflections", 0, 0.5f, 0x400000},
        {"reflections, below the limit", 1, 0.5f, 0x800000},
        {"reflections, above the limit", 1, 10.5f, 0x400000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PipelineDescription d = pipeline_fixture::SmallDescription(16, 64, 16);
        d.reflections = c.reflections;
        pipeline = std::make_unique<Pipeline>(renderer, d);
        OceanRenderer* ocean = MakeOcean(c.reflections == 0);
        ocean->SetWaterLevel(0.5f);
        Material* wake = DecalMaterial(c.name);
        for (int k = 0; k < 250; ++k)
            ocean->AddWaterDecal(WaterDecalDesc(Vector3(float(k), 0, c.z), Vector2(0, 0), 1.0f, 1.0f, wake), 1000.0f);
        const uint before = ocean->GetDecalBatches();
        RenderAt(ocean, 1.0);
        const std::vector<const MeshItem*> batches = Filed(wake);
        ASSERT_EQ(batches.size(), 3u);
        EXPECT_EQ(ocean->GetDecalBatches(), before + 3);
        const int quads[] = {100, 100, 50};
        for (uint b = 0; b < 3; ++b) {
            const MeshItem* mesh = batches[b];
            EXPECT_EQ(mesh->primitiveType, uint(plat::gfx9::PT_TRIANGLELIST));
            EXPECT_EQ(mesh->primitiveCount, 2 * quads[b]);
            EXPECT_EQ(mesh->vertexCount, 4 * quads[b]);
            EXPECT_EQ(mesh->vertexStride, 12u);
            EXPECT_EQ(mesh->meshFlags & 0xC00000u, c.flag);
            EXPECT_EQ(BufferIdOf(mesh->vertexBuffer), BufferIdOf(ocean->GetDecalVertexBuffer()));
            EXPECT_EQ(BufferIdOf(mesh->indexBuffer), BufferIdOf(ocean->GetDecalIndexBuffer()));
            EXPECT_EQ(Instance(mesh, 0).x, float(100 * b));
        }
        world->SetWaterSurfaceRenderer(nullptr);
    }
}

TEST_F(OceanRendererTest, DecalsAgeDriftAndAreRemovedAfterTheirEnd)
{
    OceanRenderer* ocean = MakeOcean();
    Material* wake = DecalMaterial("wake");
    WaterDecalDesc desc(Vector3(10, 20, 0.5f), Vector2(0.01f, -0.02f), Vector2(0, 1), Vector2(0.25f, 0), 2.0f, 6.0f,
                        wake);
    SetRandomState(7);
    ocean->AddWaterDecal(desc, 1000.0f);
    SetRandomState(7);
    const float phaseX = NextRandomUnit();
    const float phaseY = NextRandomUnit();
    ASSERT_EQ(ocean->GetDecals().Count(), 1u);
    const WaterDecal& added = ocean->GetDecals()[0];
    EXPECT_EQ(added.age, 1.0f);
    EXPECT_EQ(added.endTime, 1000.0f);
    EXPECT_EQ(added.inverseLifetime, 0.001f);
    EXPECT_EQ(added.phaseX, phaseX);
    EXPECT_EQ(added.phaseY, phaseY);

    sea->SetScalar(OceanMat::MV_OCEAN_HEIGHT_OFFS, 2.0f);
    sea->SetScalar(OceanMat::MV_OCEAN_USER_HEIGHT, 0.25f);
    RenderAt(ocean, 500.0);
    std::vector<const MeshItem*> drawn = Filed(wake);
    ASSERT_EQ(drawn.size(), 1u);
    const OceanRenderer::WatDecalInstanceData& at500 = Instance(drawn[0], 0);
    EXPECT_FLOAT_EQ(at500.x, 15.0f);
    EXPECT_FLOAT_EQ(at500.y, 10.0f);
    EXPECT_FLOAT_EQ(at500.z, 0.5f + 2.0f + 0.25f); // lifted: below 1
    EXPECT_FLOAT_EQ(at500.fade, 0.5f);
    EXPECT_FLOAT_EQ(at500.angle, 1.5707964f);
    EXPECT_FLOAT_EQ(at500.size, 4.0f);
    EXPECT_EQ(at500.animationX, 250.0f + phaseX);
    EXPECT_EQ(at500.animationY, 0.0f + phaseY);
    EXPECT_FLOAT_EQ(ocean->GetDecals()[0].age, 0.5f);

    // At its end it is still drawn, spent; at the next step it is gone.
    RenderAt(ocean, 1000.0);
    drawn = Filed(wake);
    ASSERT_EQ(drawn.size(), 1u);
    EXPECT_FLOAT_EQ(Instance(drawn[0], 0).fade, 0.0f);
    RenderAt(ocean, 1000.5);
    drawn = Filed(wake);
    ASSERT_EQ(drawn.size(), 1u); // still: its last step was not past its end
    RenderAt(ocean, 1001.0);
    EXPECT_TRUE(Filed(wake).empty());
    EXPECT_EQ(ocean->GetDecals().Count(), 0u);
}

// The height lift, the animation's rounding (ties to even) and culling.
TEST_F(OceanRendererTest, DecalLiftAnimationAndCulling)
{
    OceanRenderer* ocean = MakeOcean();
    Material* wake = DecalMaterial("wake");
    sea->SetScalar(OceanMat::MV_OCEAN_HEIGHT_OFFS, 2.0f);
    sea->SetScalar(OceanMat::MV_OCEAN_USER_HEIGHT, 0.25f);
    const struct {
        float z, animX;
        float drawnZ, animationX;
    } cases[] = {
        {0.5f, 0.25f, 2.75f, 250.0f},
        {1.0f, 0.0025f, 1.0f, 2.0f},   // 2.5 rounds to 2
        {-3.0f, 0.0035f, -0.75f, 4.0f}, // 3.5 rounds to 4
    };
    for (const auto& c : cases)
        ocean->AddWaterDecal(WaterDecalDesc(Vector3(0, 0, c.z), Vector2(0, 0), Vector2(1, 0), Vector2(c.animX, 0), 1.0f,
                                            1.0f, wake),
                             100.0f);
    RenderAt(ocean, 1.0);
    const std::vector<const MeshItem*> drawn = Filed(wake);
    ASSERT_EQ(drawn.size(), 1u);
    for (uint i = 0; i < 3; ++i) {
        const OceanRenderer::WatDecalInstanceData& d = Instance(drawn[0], i);
        EXPECT_FLOAT_EQ(d.z, cases[i].drawnZ) << i;
        EXPECT_EQ(d.animationX - ocean->GetDecals()[i].phaseX, cases[i].animationX) << i;
    }

    // A decal whose sphere lies behind a plane is not drawn but ages.
    OceanRenderer* second = MakeOcean(false);
    world->SetElapsed(0.0);
    second->AddWaterDecal(WaterDecalDesc(Vector3(-20, 0, 0), Vector2(0, 0), 2.0f, 6.0f, wake), 100.0f);
    second->AddWaterDecal(WaterDecalDesc(Vector3(-2, 0, 0), Vector2(0, 0), 2.0f, 6.0f, wake), 100.0f);
    // Inside where x >= 0; at time 50 the radius is 4: the second reaches in.
    RenderAt(second, 50.0, OnePlane(Vector3(1, 0, 0), Vector3(0, 0, 0)));
    const std::vector<const MeshItem*> seen = Filed(wake);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0]->primitiveCount, 2);
    EXPECT_EQ(Instance(seen[0], 0).x, -2.0f);
    EXPECT_FLOAT_EQ(second->GetDecals()[0].age, 0.5f);
}

// Removal moves the last decal into the freed slot and looks at it in the
// same step; a lifetime of 0 or less is spent at once.
TEST_F(OceanRendererTest, DecalRemovalAndSpentLifetimes)
{
    OceanRenderer* ocean = MakeOcean();
    Material* wake = DecalMaterial("wake");
    const float lifetimes[] = {10.0f, 100.0f, 10.0f, 0.0f, -5.0f, 100.0f};
    for (uint i = 0; i < 6; ++i)
        ocean->AddWaterDecal(WaterDecalDesc(Vector3(float(i), 0, 0), Vector2(0, 0), 1.0f, 1.0f, wake), lifetimes[i]);
    RenderAt(ocean, 0.0);
    // The spent ones went at once; the others are drawn.
    ASSERT_EQ(ocean->GetDecals().Count(), 4u);
    for (const WaterDecal& d : ocean->GetDecals())
        EXPECT_TRUE(std::isfinite(d.age));
    RenderAt(ocean, 20.0); // the two short ones are still drawn once
    EXPECT_EQ(ocean->GetDecals().Count(), 4u);
    RenderAt(ocean, 30.0);
    std::vector<float> left;
    for (const WaterDecal& d : ocean->GetDecals())
        left.push_back(d.desc.position.x);
    EXPECT_EQ(left, (std::vector<float>{5.0f, 1.0f}));
}

// A world hands its wakes to its ocean.
TEST_F(OceanRendererTest, TheWorldHandsItsWakesToTheOcean)
{
    OceanRenderer* ocean = MakeOcean();
    Material* wake = DecalMaterial("wake");
    world->SetElapsed(3.0);
    const WaterDecalDesc desc(Vector3(1, 2, 0), Vector2(0, 0), 1.0f, 2.0f, wake);
    world->AddWaterDecal(&desc, 5.0f, nullptr);
    ASSERT_EQ(ocean->GetDecals().Count(), 1u);
    EXPECT_EQ(ocean->GetDecals()[0].startTime, 3.0f);
    EXPECT_EQ(ocean->GetDecals()[0].endTime, 8.0f);
}

} // namespace
