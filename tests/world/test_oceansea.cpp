// What the world and its pipeline answer about the sea: the water surface's
// clocks, the ocean's material and height map as the water classes read
// them, the sky dome's colour and lightning; and the world handing wakes to
// its water only when that is an ocean.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "materials/material_identity.h"
#include "materials/qlr_material.h"
#include "materials/qlr_materialsystem.h"
#include "pipeline_fixture.h"
#include "plain_world.h"
#include "render/qlr_irenderer.h"
#include "render/qlr_texture.h"
#include "support/recording_sky.h"
#include "support/render_fixture.h"
#include "world/qlr_pipeline.h"
#include "world/qlr_waterdecaldesc.h"
#include "world_fixture.h"

using namespace qlr;

namespace {

// A water surface with the ocean's type id, its height map and the wakes
// it was handed.
class OceanLike : public WaterSurfaceRenderer {
public:
    bool HasType(uint id) const override { return id == TYPEID_OCEANRENDERER || WaterSurfaceRenderer::HasType(id); }
    uint GetTypeID() const override { return TYPEID_OCEANRENDERER; }
    void Render(Pipeline*, const CameraParams&, const ViewFrustum&, RenderType) override {}
    Texture* GetHeightMap() const override { return heightMap; }
    void AddWaterDecal(const WaterDecalDesc& desc, float lifetime) override
    {
        wakes.push_back(desc.position.x);
        lifetimes.push_back(lifetime);
    }
    Texture* heightMap = nullptr;
    std::vector<float> wakes, lifetimes;
};

// A water surface that is no ocean, though it would take wakes.
class StillWater : public OceanLike {
public:
    bool HasType(uint id) const override { return WaterSurfaceRenderer::HasType(id); }
    uint GetTypeID() const override { return TYPEID_WATERSURFACERENDERER; }
};

class OceanSeaTest : public qlr_test::WorldTest {
protected:
    void SetUp() override
    {
        qlr_test::WorldTest::SetUp();
        renderer = render_fixture::NewRenderer();
        ASSERT_NE(renderer, nullptr);
        pipeline = std::make_unique<Pipeline>(renderer, pipeline_fixture::SmallDescription(8, 8, 8));
    }
    void TearDown() override
    {
        world->SetWaterSurfaceRenderer(nullptr);
        pipeline.reset();
        world->Cleanup();
        if (renderer)
            renderer->Release();
        qlr_test::WorldTest::TearDown();
    }
    render_fixture::FakeEngine engine;
    IRenderer* renderer = nullptr;
    std::unique_ptr<Pipeline> pipeline;
};

TEST_F(OceanSeaTest, WorldAnswersTheSeasClocksAndSky)
{
    auto* ocean = new OceanLike();
    world->SetWaterSurfaceRenderer(ocean);
    world->UpdateTimer(0.5, 1.0); // a step is capped at 0.1
    world->UpdateTimer(0.05, 2.0);
    ocean->Update(2.5f);
    auto* sky = new RecordingSky();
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

TEST_F(OceanSeaTest, PipelineAnswersAboutTheSeaSunAndSky)
{
    PipelineDescription description = pipeline_fixture::SmallDescription();
    description.reflections = 2;
    Pipeline plain(nullptr, description);
    MaterialSea sea;
    EXPECT_FALSE(plain.Sea(&sea)); // no world yet

    PlainWorld other;
    other.UpdateTimer(0.5, 10.0);
    other.UpdateTimer(0.05, 10.05); // steps are capped at 0.1
    auto* ocean = new OceanLike();
    Texture* height = renderer->CreateTextureWithFormat(CStr("height"), 1, 1, 21, 0, 0);
    ocean->heightMap = height;
    ocean->Update(1.5f);
    other.SetWaterSurfaceRenderer(ocean);
    auto* sky = new RecordingSky();
    sky->color = FColor{1.0f, 0.5f, 0.25f, 1.0f};
    sky->colorScale = 2.0f;
    other.SetSkyRenderer(sky);
    plain.BeginFrame(&other, RENDER_NORMAL, 0, ViewFrustum());

    ASSERT_TRUE(plain.Sea(&sea));
    EXPECT_TRUE(sea.hasWater && sea.isOcean);
    EXPECT_TRUE(material_identity::SameCounted(height, sea.heightMap));
    EXPECT_DOUBLE_EQ(sea.tickCount, 1.5);
    EXPECT_TRUE(material_identity::SameCounted(ocean->GetMaterial(), sea.oceanMaterial));
    EXPECT_NEAR(plain.ElapsedTime(), 0.15, 1e-9);
    FColor color{};
    ASSERT_TRUE(plain.SkyDomeColor(&color));
    EXPECT_FLOAT_EQ(color.r, 2.0f);
    EXPECT_FLOAT_EQ(color.b, 0.5f);
    EXPECT_EQ(plain.Reflections(), 2u);
    EXPECT_EQ(plain.ReflectionTarget(), nullptr); // not a default pipeline

    // A water surface that is no ocean offers no height map.
    auto* still = new StillWater();
    still->heightMap = height;
    other.SetWaterSurfaceRenderer(still);
    ASSERT_TRUE(plain.Sea(&sea));
    EXPECT_TRUE(sea.hasWater);
    EXPECT_FALSE(sea.isOcean);
    EXPECT_EQ(sea.heightMap, nullptr);
    other.SetWaterSurfaceRenderer(nullptr);
    other.SetSkyRenderer(nullptr);
    height->Release();
}

// Wakes reach the world's water only when it is an ocean and the
// description is given.
TEST_F(OceanSeaTest, WakesGoOnlyToAnOcean)
{
    const WaterDecalDesc wake(Vector3(7, 8, 0), Vector2(1, 0), 2.0f, 4.0f, nullptr);
    world->AddWaterDecal(&wake, 1000.0f, nullptr); // no water at all

    auto* still = new StillWater();
    world->SetWaterSurfaceRenderer(still);
    world->AddWaterDecal(&wake, 1000.0f, nullptr);
    EXPECT_TRUE(still->wakes.empty());

    auto* ocean = new OceanLike();
    world->SetWaterSurfaceRenderer(ocean);
    world->AddWaterDecal(nullptr, 1000.0f, nullptr);
    world->AddWaterDecal(&wake, 250.0f, nullptr);
    EXPECT_EQ(ocean->wakes, std::vector<float>{7.0f});
    EXPECT_EQ(ocean->lifetimes, std::vector<float>{250.0f});
}

// The two forms of a description the game makes.
TEST(WaterDecalDescTest, ConstructorsFillEveryField)
{
    const WaterDecalDesc full(Vector3(1, 2, 3), Vector2(4, 5), Vector2(0, -2), Vector2(0.25f, 0.5f), 10.0f, 16.0f,
                              nullptr);
    EXPECT_FLOAT_EQ(full.angle, -1.5707964f);
    EXPECT_EQ(full.currentPosition, Vector3(1, 2, 3));
    EXPECT_FLOAT_EQ(full.size, 10.0f);
    EXPECT_FLOAT_EQ(full.sizeGrowth, 6.0f);
    EXPECT_FLOAT_EQ(full.animation.x, 0.25f);
    EXPECT_FLOAT_EQ(full.velocity.y, 5.0f);
    EXPECT_FLOAT_EQ(full.direction.y, -2.0f);

    const WaterDecalDesc plain(Vector3(1, 2, 3), Vector2(4, 5), 10.0f, 6.0f, nullptr);
    EXPECT_FLOAT_EQ(plain.angle, 0.0f);
    EXPECT_FLOAT_EQ(plain.direction.x, 1.0f);
    EXPECT_FLOAT_EQ(plain.animation.x, 0.0f);
    EXPECT_FLOAT_EQ(plain.animation.y, 0.0f);
    EXPECT_FLOAT_EQ(plain.sizeGrowth, -4.0f);
}

} // namespace
