// The ocean renderer stand-in and what the water classes read through it:
// the sea's material reads the clocks, the water surface, the sky dome's
// colour and lightning; the stand-in keeps a frame record, files its grid,
// files the underwater quad only when the near plane reaches below the
// surface, makes the internal underwater material and files the decal mesh;
// the pipeline answers about the world's sea, sun and sky.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "core/qlr_logseam.h"
#include "materials/qlr_material.h"
#include "materials/qlr_materialclass.h"
#include "materials/qlr_materialsystem.h"
#include "materials/qlr_oceanmatdecal.h"
#include "materials/qlr_oceanmatunderwater.h"
#include "pipeline_fixture.h"
#include "plain_world.h"
#include "plat_gfx9.h"
#include "render/qlr_irenderer.h"
#include "render/qlr_rendindexbuffer.h"
#include "render/qlr_rendvertexbuffer.h"
#include "render/qlr_texture.h"
#include "support/render_fixture.h"
#include "support/shader_root.h"
#include "world/qlr_camera.h"
#include "world/qlr_pipeline.h"
#include "standins/qlr_standinoceanrenderer.h"
#include "standins/qlr_standinskydomerenderer.h"
#include "world_fixture.h"

using namespace qlr;

namespace {

class SeaClass : public MaterialClass {
public:
    explicit SeaClass(MaterialSystem* system) : MaterialClass(system) {}
    const char* GetName() const override { return "Sea"; }
};

class OceanStandInTest : public qlr_test::WorldTest {
protected:
    void SetUp() override
    {
        qlr_test::WorldTest::SetUp();
        renderer = render_fixture::NewRenderer();
        ASSERT_NE(renderer, nullptr);
        system = std::make_unique<IMaterialSystem>(renderer);
        system->SetCurrent();
        pipeline = std::make_unique<Pipeline>(renderer, pipeline_fixture::SmallDescription(8, 8, 8));
        cls = std::make_unique<SeaClass>(system.get());
        material = new Material(system.get(), "sea");
        ASSERT_TRUE(material->SetMaterialClass(cls.get()));
        vertices = renderer->CreateVertexBuffer(0, 16, 8, CStr("grid"));
        indices = renderer->CreateIndexBuffer(plat::gfx9::FMT_INDEX16, 0, 32, CStr("gridindices"));
        waves = renderer->CreateTextureWithFormat(CStr("waves"), 4, 4, 114, 0, 0);
        ASSERT_TRUE(vertices && indices && waves);
        ocean = new StandInOceanRenderer();
        world->SetWaterSurfaceRenderer(ocean);
        ocean->SetMaterial(material);
        ocean->SetGrid(vertices, indices, 16, 20);
        ocean->SetHeightMap(waves);
        system->SetMatrix(MV_PROJECT_MATRIX, Matrix44::Perspective(1.5707964f, 1.0f, 1.0f, 1000.0f));
    }
    void TearDown() override
    {
        world->SetWaterSurfaceRenderer(nullptr); // the world releases the renderer
        material->Release();
        if (vertices)
            vertices->Release();
        if (indices)
            indices->Release();
        if (waves)
            waves->Release();
        pipeline.reset();
        cls.reset();
        system.reset();
        world->Cleanup();
        if (renderer)
            renderer->Release();
        qlr_test::WorldTest::TearDown();
    }
    // The view of a camera at `eye` looking along `forward` (z up).
    void LookFrom(const Vector3& eye, const Vector3& forward)
    {
        const Vector3 f = forward * (1.0f / std::sqrt(Vector3::Dot(forward, forward)));
        Vector3 r = Vector3::Cross(Vector3(0, 0, 1), f);
        r = r * (1.0f / std::sqrt(Vector3::Dot(r, r)));
        Matrix44 camera;
        camera.m[0] = Vector4(r, 0.0f);
        camera.m[1] = Vector4(Vector3::Cross(f, r), 0.0f);
        camera.m[2] = Vector4(f, 0.0f);
        camera.m[3] = Vector4(eye, 1.0f);
        Matrix44 view;
        ASSERT_TRUE(camera.GetInverse(view));
        system->SetMatrix(MV_VIEW_MATRIX, view);
        system->SetVector(MV_EYE_POS, Vector4(eye, 1.0f));
    }

    render_fixture::FakeEngine engine;
    IRenderer* renderer = nullptr;
    std::unique_ptr<IMaterialSystem> system;
    std::unique_ptr<SeaClass> cls;
    Material* material = nullptr;
    VertexBuffer* vertices = nullptr;
    IndexBuffer* indices = nullptr;
    Texture* waves = nullptr;
    StandInOceanRenderer* ocean = nullptr;
    std::unique_ptr<Pipeline> pipeline;
    CameraParams camera;
};

TEST_F(OceanStandInTest, WorldAnswersTheSeasClocksAndSky)
{
    world->UpdateTimer(0.5, 1.0); // a step is capped at 0.1
    world->UpdateTimer(0.05, 2.0);
    ocean->Update(2.5f);
    auto* sky = new StandInSkyDomeRenderer();
    sky->color = FColor{0.1f, 0.2f, 0.3f, 0.4f};
    sky->colorScale = 2.0f;
    sky->lightIntensity = 0.75f;
    sky->lightning.active = 1;
    sky->lightning.lightFactor = 3.0f;
    world->SetSkyRenderer(sky);
    pipeline->BeginFrame(world, RENDER_NORMAL, 0, ViewFrustum());

    MaterialOceanWorld out;
    ASSERT_TRUE(pipeline->OceanWorld(&out));
    EXPECT_DOUBLE_EQ(out.updateTime, 0.15);
    EXPECT_TRUE(out.hasWaterSurface);
    EXPECT_DOUBLE_EQ(out.waterTickCount, 2.5);
    ASSERT_TRUE(out.hasSkyDome);
    EXPECT_FLOAT_EQ(out.skyColor.b, 0.3f);
    EXPECT_FLOAT_EQ(out.skyColorScale, 2.0f);
    EXPECT_FLOAT_EQ(out.skyLightIntensity, 0.75f);
    EXPECT_TRUE(out.lightning);
    EXPECT_FLOAT_EQ(out.lightningFactor, 3.0f);
    EXPECT_FALSE(MaterialHost::Of(nullptr).OceanWorld(&out));
    world->SetSkyRenderer(nullptr);
}

TEST_F(OceanStandInTest, RenderFilesTheGridWithTheFrameRecord)
{
    // The view is set after the frame starts (the frame sets the world's).
    pipeline->BeginFrame(world, RENDER_NORMAL, 0, ViewFrustum());
    LookFrom(Vector3(5, 6, 40), Vector3(1, 0, -1));
    ocean->Render(pipeline.get(), camera, ViewFrustum(), RENDER_NORMAL);
    ASSERT_EQ(pipeline->GetNumMeshes(), 1u);
    const MeshItem* mesh = pipeline->GetMesh(0);
    const OceanFrameRecord& frame = ocean->GetFrameRecord();
    EXPECT_EQ(mesh->userData, &frame);
    EXPECT_EQ(mesh->primitiveType, uint(plat::gfx9::PT_TRIANGLESTRIP));
    EXPECT_EQ(mesh->vertexStride, 8u);
    EXPECT_EQ(mesh->vertexBuffer, vertices);
    EXPECT_EQ(mesh->indexBuffer, indices);
    EXPECT_EQ(mesh->primitiveCount, 20);
    EXPECT_EQ(mesh->material, material);

    EXPECT_EQ(frame.heightMapVS, waves);
    EXPECT_EQ(frame.heightMapPS, waves);
    EXPECT_EQ(frame.material, material);
    EXPECT_EQ(frame.closestTerrain, nullptr);
    // C: the view's rotation inverted, above the origin at the eye height.
    const float k = std::sqrt(0.5f);
    EXPECT_NEAR(frame.camera.m[2].x, k, 1e-6f);
    EXPECT_NEAR(frame.camera.m[2].z, -k, 1e-6f);
    EXPECT_FLOAT_EQ(frame.camera.m[3].x, 0.0f);
    EXPECT_FLOAT_EQ(frame.camera.m[3].z, 40.0f);
    EXPECT_NEAR(frame.forward[0], k, 1e-6f);
    const Vector4 origin = frame.inverseCamera.TransformRow(Vector4(0, 0, 40, 1));
    EXPECT_NEAR(origin.x, 0.0f, 1e-5f);
    EXPECT_NEAR(origin.z, 0.0f, 1e-5f);
}

TEST_F(OceanStandInTest, UnderwaterQuadOnlyWhenTheNearPlaneReachesTheSurface)
{
    const struct {
        float eyeZ;
        bool filed;
    } cases[] = {{40.0f, false}, {3.5f, true}, {-10.0f, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.eyeZ);
        pipeline->BeginFrame(world, RENDER_NORMAL, 0, ViewFrustum());
        LookFrom(Vector3(0, 0, c.eyeZ), Vector3(1, 0, 0));
        ocean->UpdateFrameRecord();
        EXPECT_EQ(ocean->RenderUnderWaterWorld(pipeline.get(), material), c.filed);
        ASSERT_EQ(pipeline->GetNumMeshes(), c.filed ? 1u : 0u);
        if (!c.filed)
            continue;
        const MeshItem* mesh = pipeline->GetMesh(0);
        EXPECT_EQ(mesh->primitiveType, uint(plat::gfx9::PT_TRIANGLESTRIP));
        EXPECT_EQ(mesh->vertexStride, 4u);
        EXPECT_EQ(mesh->vertexCount, 4);
        EXPECT_EQ(mesh->primitiveCount, 2);
        EXPECT_EQ(mesh->indexBuffer, nullptr);
        EXPECT_EQ(mesh->userData, &ocean->GetFrameRecord());
        auto* quad = static_cast<const float*>(mesh->vertexBuffer->Lock(0, 4, 0));
        ASSERT_NE(quad, nullptr);
        EXPECT_EQ(quad[0], 0.0f);
        EXPECT_EQ(quad[1], 2.0f);
        EXPECT_EQ(quad[2], 1.0f);
        EXPECT_EQ(quad[3], 3.0f);
        mesh->vertexBuffer->Unlock();
    }
}

std::vector<std::string> g_Log;

class StillWater : public WaterSurfaceRenderer {
public:
    void Render(Pipeline*, const CameraParams&, const ViewFrustum&, RenderType) override {}
};

class OceanStandInsTest : public ::testing::Test, protected ShaderRoot {
protected:
    void SetUp() override
    {
        Make();
        materials = CreateMaterialSystem(renderer, nullptr, false);
        ASSERT_NE(materials, nullptr);
        g_Log.clear();
        previous = SetLogSeamSink(
            [](int level, const char* text, void*) {
                if (level >= 4)
                    g_Log.push_back(text);
            },
            nullptr, &previousUser);
    }
    void TearDown() override
    {
        SetLogSeamSink(previous, previousUser);
        delete materials;
        Free();
    }
    MaterialSystem* materials = nullptr;
    LogSeamSink previous = nullptr;
    void* previousUser = nullptr;
};

TEST_F(OceanStandInsTest, InternalUnderwaterMaterial)
{
    StandInOceanRenderer ocean;
    EXPECT_EQ(ocean.GetTypeID(), 200003u);
    EXPECT_TRUE(ocean.HasType(200003u));
    EXPECT_FALSE(ocean.HasType(200004u));
    // Without the class: refused with one line.
    EXPECT_FALSE(ocean.InitRenderer());
    EXPECT_EQ(ocean.GetUnderWaterMaterial(), nullptr);
    ASSERT_EQ(g_Log.size(), 1u);
    EXPECT_EQ(g_Log[0], "OceanRenderer::InitRenderer -> Cannot create internal underwater material");

    ASSERT_TRUE(materials->AddMaterialClass(new OceanMatUnderwater(materials)));
    g_Log.clear(); // the shaders this tree lacks
    ASSERT_TRUE(ocean.InitRenderer());
    Material* m = ocean.GetUnderWaterMaterial();
    ASSERT_NE(m, nullptr);
    EXPECT_STREQ(m->GetName(), "__UnderWaterInternal");
    EXPECT_STREQ(m->GetMaterialClass()->GetName(), "OceanMatUnderwater");
    EXPECT_EQ(m->GetSortType(), 6u); // finalised
    EXPECT_TRUE(g_Log.empty());
}

TEST_F(OceanStandInsTest, DecalMeshOfTheFrame)
{
    ASSERT_TRUE(materials->AddMaterialClass(new OceanMatDecal(materials)));
    Material* decal = materials->GetMaterial(CStr("water_decal"));
    ASSERT_TRUE(decal && decal->SetMaterialClass(materials->FindMaterialClass(CStr("OceanMatDecal"))));
    decal->Finalize();
    VertexBuffer* vb = renderer->CreateVertexBuffer(0, 60, 12, CStr("decal_vb"));
    IndexBuffer* ib = renderer->CreateIndexBuffer(plat::gfx9::FMT_INDEX16, 0, 60, CStr("decal_ib"));
    ASSERT_TRUE(vb && ib);

    Pipeline pipeline(nullptr, pipeline_fixture::SmallDescription());
    pipeline.BeginFrame(nullptr, RENDER_NORMAL, 0, ViewFrustum());
    StandInOceanRenderer ocean;
    ocean.SetDecalBuffers(vb, ib);
    EXPECT_EQ(ocean.RenderAllInstances(&pipeline, decal, true), nullptr); // no decals
    for (int i = 0; i < 3; ++i)
        ocean.AddDecal(StandInOceanRenderer::DecalInstance{{{float(i), 0, 0, 0}, {1, 1, 1, 1}}});
    const struct {
        bool real;
        uint flags;
    } cases[] = {{true, 0x800000}, {false, 0x400000}};
    for (const auto& c : cases) {
        MeshItem* mesh = ocean.RenderAllInstances(&pipeline, decal, c.real);
        ASSERT_NE(mesh, nullptr);
        EXPECT_EQ(mesh->primitiveType, plat::gfx9::PT_TRIANGLELIST);
        EXPECT_EQ(mesh->vertexStride, 12u);
        EXPECT_EQ(mesh->vertexCount, 18);
        EXPECT_EQ(mesh->primitiveCount, 6); // also the registers the class uploads: two a decal
        EXPECT_EQ(mesh->vertexBuffer, vb);
        EXPECT_EQ(mesh->indexBuffer, ib);
        EXPECT_EQ(mesh->meshFlags & 0xC00000u, c.flags);
        EXPECT_EQ(pipeline.MeshUserData(mesh), mesh->userData);
        const auto* registers = static_cast<const float*>(mesh->userData);
        EXPECT_FLOAT_EQ(registers[2 * 4 * 2], 2.0f); // the third decal's first register
    }
    EXPECT_EQ(pipeline.GetAmbientSet(3).entries.Count(), 2u);
    vb->Release();
    ib->Release();
}

TEST_F(OceanStandInsTest, PipelineAnswersAboutTheSeaSunAndSky)
{
    PipelineDescription description = pipeline_fixture::SmallDescription();
    description.reflections = 2;
    Pipeline pipeline(nullptr, description);
    MaterialSea sea;
    EXPECT_FALSE(pipeline.Sea(&sea)); // no world yet

    PlainWorld world;
    world.UpdateTimer(0.5, 10.0);
    world.UpdateTimer(0.05, 10.05); // steps are capped at 0.1
    auto* ocean = new StandInOceanRenderer();
    Texture* height = renderer->CreateTextureWithFormat(CStr("height"), 1, 1, 21, 0, 0);
    ocean->SetHeightMap(height);
    ocean->Update(1.5f);
    world.SetWaterSurfaceRenderer(ocean);
    auto* sky = new StandInSkyDomeRenderer();
    sky->color = FColor{1.0f, 0.5f, 0.25f, 1.0f};
    sky->colorScale = 2.0f;
    world.SetSkyRenderer(sky);
    pipeline.BeginFrame(&world, RENDER_NORMAL, 0, ViewFrustum());

    ASSERT_TRUE(pipeline.Sea(&sea));
    EXPECT_TRUE(sea.hasWater && sea.isOcean);
    EXPECT_EQ(sea.heightMap, height);
    EXPECT_DOUBLE_EQ(sea.tickCount, 1.5);
    EXPECT_EQ(sea.oceanMaterial, ocean->GetMaterial());
    EXPECT_NEAR(pipeline.ElapsedTime(), 0.15, 1e-9);
    FColor color{};
    ASSERT_TRUE(pipeline.SkyDomeColor(&color));
    EXPECT_FLOAT_EQ(color.r, 2.0f);
    EXPECT_FLOAT_EQ(color.b, 0.5f);
    EXPECT_EQ(pipeline.Reflections(), 2u);
    EXPECT_EQ(pipeline.ReflectionTarget(), nullptr); // not a default pipeline

    // A water surface that is no ocean.
    world.SetWaterSurfaceRenderer(new StillWater());
    ASSERT_TRUE(pipeline.Sea(&sea));
    EXPECT_TRUE(sea.hasWater);
    EXPECT_FALSE(sea.isOcean);
    EXPECT_EQ(sea.heightMap, nullptr);
    world.SetWaterSurfaceRenderer(nullptr);
    world.SetSkyRenderer(nullptr);
    height->Release();
}

} // namespace
