// The sky dome's cloud and night layers: the dynamic clouds' coverage and
// overcast, their height fade and wind drift, the night sky's fade with the
// turbidity, the opacity below which nothing is drawn, and the ranges of
// the dome geometry the items draw.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "environment/qlr_skydomegeometry.h"
#include "environment/qlr_skydomelayer_dynamiccloud.h"
#include "environment/qlr_skydomelayer_nightsky.h"
#include "environment/qlr_skydomelayer_staticcloud.h"
#include "environment/qlr_skydomerenderer.h"
#include "render/qlr_texture.h"
#include "sky_fixture.h"
#include "sky_material.h"
#include "support/render_fixture.h"
#include "support/identity.h"
#include "world/pipeline_fixture.h"
#include "world/plain_world.h"
#include "world/qlr_pipeline.h"

namespace {

using qlr::SkyDomeLayerDynParams;
using Dyn = qlr::SkyDomeLayer_DynamicCloud;

TEST(SkyDomeLayers, CoverageClampsAndGivesTheOvercast)
{
    const struct {
        float coverage, kept, overcast;
    } cases[] = {
        {3.0f, 2.0f, 1.0f}, {1.4f, 1.4f, 0.0f}, {1.7f, 1.7f, 0.5f}, {0.0f, 0.001f, 0.0f}, {-5.0f, 0.001f, 0.0f},
        {NAN, 0.001f, 0.0f},
    };
    for (const auto& c : cases) {
        Dyn layer(nullptr, nullptr);
        SkyDomeLayerDynParams params;
        params.values[SkyDomeLayerDynParams::Coverage] = c.coverage;
        layer.SetParameters(params);
        EXPECT_FLOAT_EQ(layer.GetParameters().values[SkyDomeLayerDynParams::Coverage], c.kept) << c.coverage;
        EXPECT_NEAR(layer.GetOvercast(), c.overcast, 1e-6f) << c.coverage;
    }
}

TEST(SkyDomeLayers, CopiesAndOpacityBlends)
{
    qlr::SkyDomeLayer_StaticCloud a(nullptr, nullptr, qlr::SKY_TEXCOORD_SPHERE), b(a);
    a.SetSphereMode(false);
    qlr::SkyDomeLayerParams half{0.5f};
    b.SetParameters(&half);
    a.InterpolateLinear(0.25f, b);
    EXPECT_FLOAT_EQ(a.GetParameters().opacity, 0.875f);
    // Assignment takes only the opacity.
    qlr::SkyDomeLayer_StaticCloud c(nullptr, nullptr, qlr::SKY_TEXCOORD_PLANAR);
    c = a;
    EXPECT_FLOAT_EQ(c.GetParameters().opacity, 0.875f);
    EXPECT_TRUE(c.GetSphereMode());
    EXPECT_EQ(c.GetGeometryType(), qlr::SKY_TEXCOORD_PLANAR);
    // Exactly 0.005 is not visible.
    qlr::SkyDomeLayerParams faint{0.005f};
    c.SetParameters(&faint);
    EXPECT_FALSE(c.IsVisible());
    faint.opacity = 0.0051f;
    c.SetParameters(&faint);
    EXPECT_TRUE(c.IsVisible());
}

class LayerRenderTest : public sky_fixture::SkyRenderTest {
protected:
    std::vector<std::string> log;
    sky_material::SkyVarsClass vars{&log};
    qlr::Material* material = nullptr;
    qlr::CameraParams camera;

    void SetUp() override
    {
        SkyRenderTest::SetUp();
        material = sky_material::MakeSkyMaterial(&vars);
        camera.m_fFarPlane = 10000.0f;
    }
    void TearDown() override
    {
        material->Release(); // and with it the textures it holds
        SkyRenderTest::TearDown();
    }
    void Give(const char* name)
    {
        qlr::Texture* t = renderer->CreateTextureWithFormat(qlr::CStr(name), 4, 4, 21, 0, 0);
        ASSERT_NE(t, nullptr);
        material->SetTexture(vars.Index(name), t); // takes our reference
    }
};

TEST_F(LayerRenderTest, StaticLayerDrawsItsRangeOnlyWithItsTextureAndOpacity)
{
    qlr::SkyDomeRenderer sky;
    sky.SetMaterial(material);
    qlr::SkyDomeGeometry* geometry = sky.GetSkyGeometry();
    geometry->EnsureBuilt();
    qlr::SkyDomeLayer_StaticCloud layer(geometry, &sky, qlr::SKY_TEXCOORD_SPHERE);
    qlr::Pipeline pipeline{nullptr, pipeline_fixture::SmallDescription(16, 64, 16)};
    const auto render = [&](qlr::SkyDomeLayer& l) {
        pipeline.BeginFrame(nullptr, qlr::RENDER_NORMAL, 0, qlr::ViewFrustum());
        l.Render(&pipeline, 0x50000003);
        return &pipeline.GetAmbientSet(0);
    };
    EXPECT_EQ(render(layer)->entries.Count(), 0u); // no static sky texture
    Give("staticskymap");
    qlr::PipelineSet* set = render(layer);
    ASSERT_EQ(set->entries.Count(), 1u);
    const qlr::MeshItem* item = set->entries[0].mesh;
    EXPECT_EQ(item->meshFlags & 0xFE0000u, qlr::SkyDomeRenderer::SKYMESH_STATICCLOUD);
    EXPECT_TRUE(identity::HoldsBlock(item->userData, layer.GetShaderParams().values));
    ASSERT_NE(render_fixture::BufferIdOf(geometry->GetVertexBuffer()), 0u);
    EXPECT_EQ(render_fixture::BufferIdOf(item->vertexBuffer),
              render_fixture::BufferIdOf(geometry->GetVertexBuffer()));
    EXPECT_EQ(item->vertexStride, 20);
    EXPECT_EQ(item->vertexBuffer2, nullptr);
    ASSERT_NE(render_fixture::BufferIdOf(geometry->GetIndexBuffer()), 0u);
    EXPECT_EQ(render_fixture::BufferIdOf(item->indexBuffer), render_fixture::BufferIdOf(geometry->GetIndexBuffer()));
    // The textured sphere as the geometry builds it: 1122 vertices and
    // 2048 triangles from index 24576.
    const qlr::SkyDomeGeometry::Range& textured = geometry->GetTexturedSphere();
    EXPECT_EQ(item->baseVertex, 0);
    EXPECT_EQ(item->startIndex, 24576);
    EXPECT_EQ(item->vertexCount, 1122);
    EXPECT_EQ(item->primitiveCount, 2048);
    // Hemisphere mode: the upper half of the sphere, written first.
    layer.SetSphereMode(false);
    set = render(layer);
    ASSERT_EQ(set->entries.Count(), 1u);
    EXPECT_EQ(set->entries[0].mesh->vertexCount, int(textured.vertices >> 1));
    EXPECT_EQ(set->entries[0].mesh->primitiveCount, int(textured.triangles >> 1));
    EXPECT_EQ(set->entries[0].mesh->vertexCount, 561);
    EXPECT_EQ(set->entries[0].mesh->primitiveCount, 1024);
    // The planar kinds draw the plane-projected sphere.
    qlr::SkyDomeLayer_StaticCloud planar(geometry, &sky, qlr::SKY_TEXCOORD_DOME);
    set = render(planar);
    ASSERT_EQ(set->entries.Count(), 1u);
    EXPECT_EQ(set->entries[0].mesh->baseVertex, int(geometry->GetPlanarSphere().baseVertex));
    EXPECT_EQ(set->entries[0].mesh->startIndex, int(geometry->GetPlanarSphere().startIndex));
    EXPECT_EQ(set->entries[0].mesh->primitiveCount, 2048);
    // At opacity 0.005 nothing is drawn.
    qlr::SkyDomeLayerParams faint{0.005f};
    layer.SetParameters(&faint);
    EXPECT_EQ(render(layer)->entries.Count(), 0u);
    // The block: light, turbidity, static cloud colour and the lit colours.
    sky.SetTurbidity(16.0f);
    faint.opacity = 1.0f;
    layer.SetParameters(&faint);
    render(layer);
    const float* v = layer.GetShaderParams().values;
    EXPECT_EQ(v[5], sky.GetLightDirection().x);
    EXPECT_EQ(v[7], sky.GetLightDirection().z);
    EXPECT_FLOAT_EQ(v[8], 1.0f);
    EXPECT_EQ(v[12], sky.GetParams().values[qlr::SkyDomeParameters::StaticCloudOpacity]);
    EXPECT_EQ(v[16], 1.0f); // voffset unset: its default
    EXPECT_EQ(v[13], sky.GetFinalDiffuseColor().r);
    EXPECT_EQ(v[20], sky.GetFinalAmbientColor().a);
}

TEST_F(LayerRenderTest, NightSkyFadesWithTurbidityButStillDraws)
{
    Give("nightskymap");
    qlr::SkyDomeRenderer sky;
    sky.SetMaterial(material);
    sky.GetSkyGeometry()->EnsureBuilt();
    qlr::SkyDomeLayer_NightSky night(sky.GetSkyGeometry(), &sky, qlr::SKY_TEXCOORD_PLANAR);
    qlr::SkyDomeLayerParams params{0.8f};
    night.SetParameters(&params);
    const struct {
        float turbidity, visibility;
    } cases[] = {{2.0f, 0.8f}, {9.0f, 0.8f}, {10.5f, 0.4f}, {12.0f, 0.0f}, {16.0f, 0.0f}};
    qlr::Pipeline pipeline{nullptr, pipeline_fixture::SmallDescription(16, 64, 16)};
    for (const auto& c : cases) {
        sky.SetTurbidity(c.turbidity);
        night.Update(16.0f);
        EXPECT_NEAR(night.GetVisibility(), c.visibility, 1e-6f) << c.turbidity;
        pipeline.BeginFrame(nullptr, qlr::RENDER_NORMAL, 0, qlr::ViewFrustum());
        night.Render(&pipeline, 0x50000001);
        qlr::PipelineSet& set = pipeline.GetAmbientSet(0);
        ASSERT_EQ(set.entries.Count(), 1u) << c.turbidity;
        EXPECT_EQ(set.entries[0].mesh->meshFlags & 0xFE0000u, qlr::SkyDomeRenderer::SKYMESH_NIGHTSKY);
        EXPECT_NEAR(night.GetShaderParams().values[8], c.visibility, 1e-6f);
    }
    EXPECT_EQ(night.GetTime(), 16.0f * 5);
    const float* v = night.GetShaderParams().values;
    EXPECT_EQ(v[9], 1.0f);
    EXPECT_EQ(v[10], 0.0f);
    night.SetSphereMode(false);
    pipeline.BeginFrame(nullptr, qlr::RENDER_NORMAL, 0, qlr::ViewFrustum());
    night.Render(&pipeline, 0x50000001);
    EXPECT_EQ(v[9], 2.0f);
    EXPECT_EQ(v[10], -1.0f);
}

TEST_F(LayerRenderTest, DynamicCloudsDriftWithTheWindAndFillTheirBlock)
{
    qlr::PlainWorld world;
    qlr::SkyDomeRenderer sky;
    sky.SetMaterial(material);
    sky.SetWorld(&world);
    sky.GetSkyGeometry()->EnsureBuilt();
    Dyn clouds(sky.GetSkyGeometry(), &sky);
    EXPECT_EQ(clouds.GetGeometryType(), qlr::SKY_TEXCOORD_DOME);

    // No wind keeps the offsets; power 1000 towards +x moves u by
    // -3.125e-6 per millisecond.
    world.SetWindPower(0.0f, 0.0f, 0.0f);
    clouds.Update(1000.0f);
    EXPECT_EQ(clouds.GetOffsetU(), 0.0f);
    EXPECT_EQ(clouds.GetOffsetV(), 0.0f);
    world.SetWindPower(1000.0f, 0.0f, 0.0f);
    clouds.Update(1000.0f);
    EXPECT_NEAR(clouds.GetOffsetU(), -0.003125f, 1e-8f);
    EXPECT_NEAR(clouds.GetOffsetV(), 0.0f, 1e-9f);
    for (int i = 0; i < 10; ++i)
        clouds.Update(100.0f);
    EXPECT_NEAR(clouds.GetOffsetU(), -0.00625f, 1e-8f);
    EXPECT_EQ(clouds.GetTime(), 3000.0f);

    qlr::Pipeline pipeline{nullptr, pipeline_fixture::SmallDescription(16, 64, 16)};
    const auto render = [&] {
        pipeline.BeginFrame(nullptr, qlr::RENDER_NORMAL, 0, qlr::ViewFrustum());
        clouds.Render(&pipeline, 0x50000002);
        return pipeline.GetAmbientSet(0).entries.Count();
    };
    Give("diffusemap1");
    EXPECT_EQ(render(), 0u); // both cloud maps are needed
    Give("diffusemap2");

    SkyDomeLayerDynParams params;
    float* p = params.values;
    p[SkyDomeLayerDynParams::Coverage] = 0.0f;
    p[SkyDomeLayerDynParams::ZAlphaMin] = 0.3f;
    p[SkyDomeLayerDynParams::ZAlphaMax] = 0.3f;
    p[SkyDomeLayerDynParams::CloudSpeed1] = 2.0f;
    p[SkyDomeLayerDynParams::CloudSize1] = 3.0f;
    clouds.SetParameters(params);
    ASSERT_EQ(render(), 1u);
    const qlr::MeshItem* item = pipeline.GetAmbientSet(0).entries[0].mesh;
    EXPECT_EQ(item->meshFlags & 0xFE0000u, qlr::SkyDomeRenderer::SKYMESH_DYNCLOUD);
    EXPECT_TRUE(identity::HoldsBlock(item->userData, clouds.GetDynamicShaderParams().values));
    // The half sphere whatever the sphere mode.
    EXPECT_EQ(item->baseVertex, 2212);
    EXPECT_EQ(item->startIndex, 36864);
    EXPECT_EQ(item->primitiveCount, 1024);
    EXPECT_EQ(item->vertexCount, 545);
    const float* v = clouds.GetDynamicShaderParams().values;
    EXPECT_FLOAT_EQ(v[22], 1000.0f);
    EXPECT_FLOAT_EQ(v[23], 0.999f);
    EXPECT_EQ(v[8], 0.0f); // equal fade angles: no fade
    EXPECT_EQ(v[12], 0.0f);
    EXPECT_FLOAT_EQ(v[13], 2.0f * clouds.GetOffsetU() * 3.0f);
    EXPECT_EQ(v[17], sky.GetSunDirection().x);

    // The fade runs from 0 at ZAlphaMin to 1 at ZAlphaMax.
    p[SkyDomeLayerDynParams::ZAlphaMin] = 0.1f;
    p[SkyDomeLayerDynParams::ZAlphaMax] = 0.6f;
    clouds.SetParameters(params);
    render();
    EXPECT_NEAR(v[8] * std::sin(0.1f) + v[12], 0.0f, 1e-6f);
    EXPECT_NEAR(v[8] * std::sin(0.6f) + v[12], 1.0f, 1e-6f);

    // At opacity 0.005 the clouds are not drawn.
    qlr::SkyDomeLayerParams faint{0.005f};
    clouds.SkyDomeLayer::SetParameters(&faint);
    EXPECT_EQ(render(), 0u);
}

} // namespace
