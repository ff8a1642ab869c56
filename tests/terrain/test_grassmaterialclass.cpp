// The grass material class: its settings from the settings document, the
// checks a grass material passes when finalised, and the device set-up of
// the passes that draw grass meshes.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "materials/class_fixture.h"
#include "terrain/qlr_grassmaterialclass.h"
#include "terrain/qlr_grassmaterialmanager.h"

using namespace class_fixture;

namespace {

TEST(GrassClassSettings, TheRenderAttributesGiveDistancesLevelsAndDepth)
{
    const struct {
        const char* dist;
        const char* lod;
        const char* quality;
        float far;
        int shift, depth;
    } cases[] = {
        {nullptr, nullptr, nullptr, 3200.0f, 1, 1},
        {"25", "2", "1", 5760.0f, 1, 1},
        {"-3", "2", "1", 640.0f, 1, 1},
        {"10", "3", "0", 3200.0f, 0, 0},
        {"10", "0", "7", 3200.0f, 3, 1},
        {"10", "-5", "-2", 3200.0f, 3, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.dist ? c.dist : "(none)");
        GrassMaterialClass grass(nullptr);
        TiXmlElement settings("settings");
        if (c.dist) {
            auto* render = new TiXmlElement("render");
            render->SetAttribute("grassdist", c.dist);
            render->SetAttribute("grasslod", c.lod);
            render->SetAttribute("grassquality", c.quality);
            settings.LinkEndChild(render);
        }
        EXPECT_TRUE(grass.OnChangeSettings(&settings));
        const GrassMaterialClass::RenderSettings& s = grass.GetRenderOptions();
        EXPECT_FLOAT_EQ(s.distance, c.far);
        EXPECT_FLOAT_EQ(s.fadeStart, 0.8f * c.far);
        EXPECT_EQ(s.lodShift, c.shift);
        EXPECT_EQ(s.depth, c.depth);
        const TiXmlElement* render = settings.FirstChildElement("render");
        ASSERT_NE(render, nullptr);
        if (!c.dist) {
            EXPECT_STREQ(render->Attribute("grassdist", "").cstr(), "10");
            EXPECT_STREQ(render->Attribute("grasslod", "").cstr(), "2");
            EXPECT_STREQ(render->Attribute("grassquality", "").cstr(), "1");
        }
    }
    // A grasslod of 4 leaves the shift as it was.
    GrassMaterialClass grass(nullptr);
    grass.SetRenderOptions(100.0f, 200.0f, 2, 0);
    grass.SetRenderOptions(100.0f, 200.0f, -1, -1);
    EXPECT_EQ(grass.GetRenderOptions().lodShift, 2);
    EXPECT_EQ(grass.GetRenderOptions().depth, 0);
}

TEST(GrassClassSettings, DistancesKeepTheFadeInsideTheVisibleRange)
{
    const struct {
        float distance;
        float storedDistance, fadeStart;
    } cases[] = {
        {100.0f, 100.0f, 50.0f},
        {10000.0f, 6399.0f, 5000.0f},
        {40.0f, 40.0f, 32.0f},
        // The shortest distance: the fade starts one unit inside it.
        {20.0f, 32.0f, 31.0f},
        {32.0f, 32.0f, 31.0f},
        {-5.0f, 32.0f, 31.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.distance);
        GrassMaterialClass grass(nullptr);
        grass.GetRenderOptions().fadeRatio = 0.5f;
        grass.GetRenderOptions().lodShift = 2;
        grass.SetRenderOptions(c.distance);
        const GrassMaterialClass::RenderSettings& s = grass.GetRenderOptions();
        EXPECT_FLOAT_EQ(s.distance, c.storedDistance);
        EXPECT_FLOAT_EQ(s.fadeStart, c.fadeStart);
        EXPECT_FLOAT_EQ(s.fadeRatio, c.fadeStart / c.storedDistance);
        // The fade is 1 at its start and 0 at the distance.
        EXPECT_NEAR(s.fadeStart * s.fadeScale + s.fadeOffset, 1.0f, 1e-4f);
        EXPECT_NEAR(s.distance * s.fadeScale + s.fadeOffset, 0.0f, 1e-4f);
        EXPECT_EQ(s.lodShift, 2);
    }
    GrassMaterialClass grass(nullptr);
    grass.GetRenderOptions().fadeRatio = 0.5f;
    grass.SetRenderOptions(std::numeric_limits<float>::quiet_NaN());
    EXPECT_TRUE(std::isfinite(grass.GetRenderOptions().fadeScale));
    EXPECT_TRUE(std::isfinite(grass.GetRenderOptions().fadeOffset));
}

struct GrassClassTest : ClassTest {
    GrassMaterialManager* manager = new GrassMaterialManager();
    GrassMaterialClass* grass = nullptr;
    FakeObject object;

    void SetUp() override
    {
        manager->SetCurrent();
        Open({"GrassMaterialClass"}, GrassMaterialClass::VERTEX_STRIDE, 64);
        grass = dynamic_cast<GrassMaterialClass*>(Class("Grass"));
        ASSERT_NE(grass, nullptr);
        world.itemMeshes = true;
    }
    void TearDown() override
    {
        manager->Flush(100);
        delete manager;
        ClassTest::TearDown();
    }
    Material* Diffuse(Material* m)
    {
        SetTextureName(m, GrassMaterialClass::MV_DIFFUSE_MAP, "textures/grass");
        return m;
    }
    // A grass mesh item for the entry.
    FakeItem Item(ClusterMaterialEntry* entry)
    {
        FakeItem item{};
        item.mesh.primitiveType = 4;
        item.mesh.vertexStride = 12;
        item.mesh.vertexBuffer = vb;
        item.mesh.indexBuffer = ib;
        item.mesh.vertexCount = 8;
        item.mesh.primitiveCount = 4;
        item.user = entry;
        return item;
    }
};

TEST_F(GrassClassTest, NamesAndDescriptions)
{
    EXPECT_STREQ(grass->GetName(), "Grass");
    EXPECT_FALSE(grass->IsAbstract());
    EXPECT_TRUE(grass->HasType(CStr("Grass")));
    EXPECT_FALSE(grass->HasType(CStr("grass")));
    EXPECT_FALSE(grass->HasType(CStr()));
    EXPECT_TRUE(grass->IsCompatible(MaterialDescription{"Grass", 0}));
    EXPECT_FALSE(grass->IsCompatible(MaterialDescription{"grass", 0}));
    EXPECT_FALSE(grass->IsCompatible(MaterialDescription{nullptr, 0}));
    EXPECT_EQ(grass->GetVariableIndex(CStr("plants")), GrassMaterialClass::MV_PLANTS_PM);
    EXPECT_EQ(grass->GetVariableIndex(CStr("shadowpower")), GrassMaterialClass::MV_SHADOW_POWER);
    EXPECT_EQ(GrassMaterialClass::MV_SHADOW_POWER, 21u);
    EXPECT_NE(grass->GetDeclaration(), 0u);
    EXPECT_TRUE(grass->HasVertexTextures());
}

TEST_F(GrassClassTest, FinalisingHoldsTheValuesToWhatTheGrassCanDraw)
{
    std::vector<std::string> log;
    void* previousUser = nullptr;
    LogSeamSink previous = SetLogSeamSink(
        [](int level, const char* text, void* user) {
            static_cast<std::vector<std::string>*>(user)->push_back(std::to_string(level) + " " + text);
        },
        &log, &previousUser);
    Material* m = Finalized(grass, {{"height", 100},
                                    {"heightoffs", 70},
                                    {"plants", 0},
                                    {"edge", 30},
                                    {"windfreq", 1e30},
                                    {"overlap", std::numeric_limits<double>::quiet_NaN()},
                                    {"locwind", -50}});
    SetLogSeamSink(previous, previousUser);
    EXPECT_EQ(m->GetInteger(GrassMaterialClass::MV_HEIGHT_CENTER), 20);
    EXPECT_EQ(m->GetInteger(GrassMaterialClass::MV_HEIGHT_OFFSET), 6);
    EXPECT_EQ(m->GetInteger(GrassMaterialClass::MV_PLANTS_PM), 1);
    EXPECT_EQ(m->GetInteger(GrassMaterialClass::MV_EDGE_CENTER), 30);
    EXPECT_FLOAT_EQ(m->GetScalar(GrassMaterialClass::MV_WIND_FREQ), 10.0f);
    EXPECT_FLOAT_EQ(m->GetScalar(GrassMaterialClass::MV_OVERLAP), 0.5f);
    EXPECT_FLOAT_EQ(m->GetScalar(GrassMaterialClass::MV_WIND_LOCAL), -20.0f);
    EXPECT_TRUE(m->IsVariableSet(GrassMaterialClass::MV_ZENITH_CENTER));
    // Without a diffuse map it draws with the white texture.
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log[0], "0 GrassMaterialClass::OnFinalize-> diffuse texture for material materials/test must be defined");
    EXPECT_TRUE(grass->IsMaterialValid(m));
    EXPECT_FALSE(m->IsPassEnabled(PASS_AMBIENTDEPTH));
    EXPECT_EQ(m->GetSortType(), 3u);
    EXPECT_TRUE(m->IsFlagSet((1u << 17) | (1u << 18) | (1u << 19)));
    EXPECT_FALSE(m->GetFlags() & ((1u << 15) | (1u << 16)));

    Material* other = Diffuse(New(grass));
    EXPECT_FALSE(grass->IsMaterialValid(other));
}

TEST_F(GrassClassTest, QualityChoosesTheAmbientDepthAndBlending)
{
    Material* m = Diffuse(Finalized(grass));
    for (int quality : {0, 1}) {
        SCOPED_TRACE(quality);
        grass->SetRenderOptions(2560.0f, 3200.0f, -1, quality);
        ClusterMaterialEntry entry{};
        FakeItem item = Item(&entry);
        const gfx::DrawSnapshot* s = Draw(grass, PASS_AMBIENT, m, nullptr, &object, &item.mesh);
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->renderStates[gfx::RS_ALPHAREF], quality ? 1u : 128u);
        EXPECT_EQ(s->renderStates[gfx::RS_ALPHABLENDENABLE], quality ? 1u : 0u);
        EXPECT_EQ(s->renderStates[gfx::RS_ZWRITEENABLE], quality ? 0u : 1u);
        EXPECT_EQ(s->renderStates[gfx::RS_CULLMODE], uint(gfx::CULL_NONE));
        EXPECT_TRUE(AllFinite(s));
    }
    // The depth pass tests at 128 whatever the quality.
    ClusterMaterialEntry entry{};
    FakeItem item = Item(&entry);
    const gfx::DrawSnapshot* s = Draw(grass, PASS_DEPTH, m, nullptr, &object, &item.mesh);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->renderStates[gfx::RS_ALPHAREF], 128u);
}

TEST_F(GrassClassTest, ADistributionTextureSelectsTheTexDistrShaders)
{
    Material* plain = Diffuse(Finalized(grass));
    Material* mapped = Diffuse(New(grass));
    Texture* gray = system->GetTexture(MV_GRAY_TEXTURE);
    gray->AddRef();
    mapped->SetTexture(GrassMaterialClass::MV_DISTRIB_MAP, gray);
    grass->OnMaterialFinalize(mapped);
    EXPECT_TRUE(mapped->GetTexture(GrassMaterialClass::MV_DISTRIB_MAP)->loadFlags & 0x100);
    for (PassType pass : {PASS_AMBIENT, PASS_DEPTH}) {
        ClusterMaterialEntry entry{};
        FakeItem item = Item(&entry);
        const gfx::DrawSnapshot* a = Draw(grass, pass, plain, nullptr, &object, &item.mesh);
        ASSERT_NE(a, nullptr);
        EXPECT_FALSE(Has(a->vertexShaderLabel, "TEX_DISTR")) << a->vertexShaderLabel;
        EXPECT_EQ(a->textures[gfx::PIXEL_SAMPLERS + 2], 0u);
        const gfx::DrawSnapshot* b = Draw(grass, pass, mapped, nullptr, &object, &item.mesh);
        ASSERT_NE(b, nullptr);
        EXPECT_TRUE(Has(b->vertexShaderLabel, "TEX_DISTR")) << b->vertexShaderLabel;
        EXPECT_NE(b->textures[gfx::PIXEL_SAMPLERS + 2], 0u);
    }
}

TEST_F(GrassClassTest, ASpotLightsConeStopsShortOfOne)
{
    Material* m = Diffuse(Finalized(grass));
    FakeLight light{};
    light.params.type = 3;
    light.params.cone = 1.0f;
    light.params.radius = 50.0f;
    light.params.diffuse = FColor{1, 0.5f, 0.25f, 1};
    ClusterMaterialEntry entry{};
    FakeItem item = Item(&entry);
    const gfx::DrawSnapshot* s = Draw(grass, PASS_DIFFUSESPECULAR, m, &light, &object, &item.mesh);
    ASSERT_NE(s, nullptr);
    EXPECT_NEAR(s->psFloat[26][3], 100.0f, 1e-2f);
    EXPECT_NEAR(s->psFloat[22][3], -99.0f, 1e-2f);
    EXPECT_FLOAT_EQ(s->vsFloat[72][3], 1.0f / 50.0f);
    EXPECT_TRUE(Has(s->pixelShaderLabel, "SPOT_LIGHT")) << s->pixelShaderLabel;
    // An omni light draws with the plain light shaders.
    light.params.type = 2;
    s = Draw(grass, PASS_DIFFUSESPECULAR, m, &light, &object, &item.mesh);
    ASSERT_NE(s, nullptr);
    EXPECT_FALSE(Has(s->pixelShaderLabel, "SPOT_LIGHT")) << s->pixelShaderLabel;
    EXPECT_FLOAT_EQ(s->psFloat[22][3], 0.0f);
}

TEST_F(GrassClassTest, MeshesOfOneTileRewriteOnlyTheClusterRegisters)
{
    Material* m = Diffuse(Finalized(grass));
    int block = 0;
    ClusterMaterialEntry first{};
    first.origin = Vector4(1, 2, 3, 4);
    first.block = &block;
    first.blockGrassLayer = Vector4(5, 5, 5, 5);
    first.tile = 7;
    first.tileSuperUV = Vector4(6, 6, 6, 6);
    first.tileOrigin = Vector4(8, 8, 8, 8);
    ClusterMaterialEntry second = first;
    second.origin = Vector4(10, 20, 30, 40);
    second.wind[3] = Vector4(1, 1, 1, 1);
    second.blockGrassLayer = Vector4(50, 50, 50, 50);
    second.tileSuperUV = Vector4(60, 60, 60, 60);
    second.flattenRecent = true;
    second.flatten[15] = Vector4(9, 9, 9, 9);
    FakeItem a = Item(&first), b = Item(&second);

    const gfx::DrawSnapshot* s = Draw(grass, PASS_AMBIENT, m, nullptr, &object, &a.mesh);
    ASSERT_NE(s, nullptr);
    ExpectRow(s->vsFloat[55], 1, 2, 3, 4);
    ExpectRow(s->vsFloat[63], 5, 5, 5, 5);
    ExpectRow(s->vsFloat[64], 6, 6, 6, 6);
    EXPECT_EQ(s->vsBool[0], 0);
    grass->RenderPass(host, PASS_AMBIENT, m, &b.mesh, nullptr);
    s = device()->GetSnapshots().back();
    ExpectRow(s->vsFloat[55], 10, 20, 30, 40);
    ExpectRow(s->vsFloat[62], 1, 1, 1, 1);
    // Same block and tile: their registers keep the earlier mesh's values.
    ExpectRow(s->vsFloat[63], 5, 5, 5, 5);
    ExpectRow(s->vsFloat[64], 6, 6, 6, 6);
    ExpectRow(s->vsFloat[66], 8, 8, 8, 8);
    EXPECT_EQ(s->vsBool[0], 1);
    ExpectRow(s->vsFloat[99], 9, 9, 9, 9);
    // A new pass writes them all again.
    grass->BeginPass(host, PASS_AMBIENT, m, nullptr);
    grass->RenderPass(host, PASS_AMBIENT, m, &b.mesh, nullptr);
    s = device()->GetSnapshots().back();
    ExpectRow(s->vsFloat[63], 50, 50, 50, 50);
    ExpectRow(s->vsFloat[64], 60, 60, 60, 60);
}

} // namespace
