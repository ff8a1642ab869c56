// What the ocean renderer stand-in and the pipeline give the water
// classes: the internal underwater material, the decal mesh it files, and
// the pipeline's answers about the world's sea, sun and sky.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/qlr_logseam.h"
#include "materials/qlr_material.h"
#include "materials/qlr_materialsystem.h"
#include "materials/qlr_matmeshhooks.h"
#include "materials/qlr_oceanmatdecal.h"
#include "materials/qlr_oceanmatunderwater.h"
#include "pipeline_fixture.h"
#include "plain_world.h"
#include "render/qlr_rendindexbuffer.h"
#include "render/qlr_rendvertexbuffer.h"
#include "render/qlr_texture.h"
#include "support/shader_root.h"
#include "world/qlr_pipeline.h"
#include "world/qlr_skystandins.h"

using namespace qlr;

namespace {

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
        SetMaterialWaterHooks(MaterialWaterHooks());
        delete materials;
        Free();
    }
    MaterialSystem* materials = nullptr;
    LogSeamSink previous = nullptr;
    void* previousUser = nullptr;
};

TEST_F(OceanStandInsTest, InternalUnderwaterMaterial)
{
    OceanRenderer ocean;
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
    OceanRenderer ocean;
    ocean.SetDecalBuffers(vb, ib);
    EXPECT_EQ(ocean.RenderAllInstances(&pipeline, decal, true), nullptr); // no decals
    for (int i = 0; i < 3; ++i)
        ocean.AddDecal(OceanRenderer::DecalInstance{{{float(i), 0, 0, 0}, {1, 1, 1, 1}}});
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
        EXPECT_EQ(GetMeshItemUserData(mesh), mesh->userData);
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
    const MaterialWaterHooks& hooks = GetMaterialWaterHooks();
    ASSERT_TRUE(hooks.sea && hooks.sun && hooks.skyDomeColor && hooks.worldBox && hooks.reflections &&
                hooks.reflectionTarget);
    // The world's clock comes through the mesh hooks, as for the water pool.
    const MaterialMeshHooks& mesh = GetMaterialMeshHooks();
    ASSERT_TRUE(mesh.elapsedTime);
    MaterialSea sea;
    EXPECT_FALSE(hooks.sea(&pipeline, &sea)); // no world yet

    PlainWorld world;
    world.UpdateTimer(0.5, 10.0);
    world.UpdateTimer(0.05, 10.05); // steps are capped at 0.1
    auto* ocean = new OceanRenderer();
    Texture* height = renderer->CreateTextureWithFormat(CStr("height"), 1, 1, 21, 0, 0);
    ocean->GetSimulation()->SetHeightMap(height);
    ocean->Update(1.5f);
    world.SetWaterSurfaceRenderer(ocean);
    auto* sky = new SkyDomeRenderer();
    sky->color = FColor{1.0f, 0.5f, 0.25f, 1.0f};
    sky->colorScale = 2.0f;
    world.SetSkyRenderer(sky);
    pipeline.BeginFrame(&world, RENDER_NORMAL, 0, ViewFrustum());

    ASSERT_TRUE(hooks.sea(&pipeline, &sea));
    EXPECT_TRUE(sea.hasWater && sea.isOcean);
    EXPECT_EQ(sea.heightMap, height);
    EXPECT_DOUBLE_EQ(sea.tickCount, 1.5);
    EXPECT_EQ(sea.oceanMaterial, ocean->GetMaterial());
    EXPECT_NEAR(mesh.elapsedTime(&pipeline), 0.15, 1e-9);
    FColor color{};
    ASSERT_TRUE(hooks.skyDomeColor(&pipeline, &color));
    EXPECT_FLOAT_EQ(color.r, 2.0f);
    EXPECT_FLOAT_EQ(color.b, 0.5f);
    EXPECT_EQ(hooks.reflections(&pipeline), 2u);
    EXPECT_EQ(hooks.reflectionTarget(&pipeline), nullptr); // not a default pipeline

    // A water surface that is no ocean.
    world.SetWaterSurfaceRenderer(new StillWater());
    ASSERT_TRUE(hooks.sea(&pipeline, &sea));
    EXPECT_TRUE(sea.hasWater);
    EXPECT_FALSE(sea.isOcean);
    EXPECT_EQ(sea.heightMap, nullptr);
    world.SetWaterSurfaceRenderer(nullptr);
    world.SetSkyRenderer(nullptr);
    height->Release();
}

} // namespace
