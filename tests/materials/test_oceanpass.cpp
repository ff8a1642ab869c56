// The sea's draw on the headless device: environment captures draw no sea,
// a plane off screen draws nothing, what level 0 leaves out, the
// reflection source and amount, stereo, the small waves' phase and the
// two clocks, the sky dome's colours and finite constants throughout.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "class_fixture.h"
#include "plat_gfx9_vendor.h"
#include "render/qlr_irenderer.h"
#include "render/qlr_rendrendertarget.h"

using namespace class_fixture;

namespace {

constexpr uint VERTEX = Renderer::PIXEL_SAMPLERS; // first vertex stage in the snapshot

class OceanPassTest : public OceanTest {
protected:
    void SetUp() override
    {
        OceanTest::SetUp();
        world.oceanWorld = MaterialOceanWorld();
        world.oceanWorld->targetWidth = 800;
        world.oceanWorld->targetHeight = 600;
        world.oceanWorld->worldBox = AAB(-1000, -2000, -50, 1000, 2000, 50);
        world.oceanWorld->sunDirection = Vector3(0, 0.6f, -0.8f);
        world.oceanWorld->sunSpecular = FColor{1, 0.5f, 0.25f, 1};

        heightMap = renderer->CreateTextureWithFormat(CStr("waves"), 8, 8, 114, 0, 0);
        terrainHeights = renderer->CreateTextureWithFormat(CStr("terrainheights"), 64, 64, 114, 0, 0);
        ASSERT_TRUE(heightMap && terrainHeights);
        terrain.heightTexture = terrainHeights;
        terrain.box = AAB(0, 0, -10, 640, 320, 90);
        terrain.width = 65;
        terrain.height = 33;
        terrain.translationZ = -4.0f;
        frame.heightMapVS = heightMap;
        frame.heightMapPS = heightMap;
        item.mesh.primitiveType = gfx::PT_TRIANGLESTRIP;
        item.mesh.vertexStride = 8;
        item.user = &frame;
        system->SetScalar(MV_DEPTH_RANGE, 1000.0f);
        LookFrom(Vector3(0, 0, 50), Vector3(1, 0, -1));
    }
    void TearDown() override
    {
        if (heightMap)
            heightMap->Release();
        if (terrainHeights)
            terrainHeights->Release();
        OceanTest::TearDown();
    }
    // The view globals of a camera at `eye` looking along `forward` (z up).
    OceanMat::GridInput LookFrom(const Vector3& eye, const Vector3& forward)
    {
        const OceanMat::GridInput in = OceanCamera(eye, forward);
        system->SetMatrix(MV_VIEW_MATRIX, in.view);
        system->SetMatrix(MV_PROJECT_MATRIX, in.projection);
        system->SetVector(MV_EYE_POS, in.eye);
        system->SetScalar(MV_ASPECT, OCEAN_ASPECT);
        system->SetScalar(MV_FARPLANE, 1000.0f);
        return in;
    }
    const gfx::DrawSnapshot* Draw(Material* m) { return DrawOne(ocean, PASS_AMBIENT, m); }
    // Marks registers and stages so that a draw that leaves them alone
    // can be told apart.
    void Poison()
    {
        const float poison[4] = {-7, -7, -7, -7};
        for (uint reg : {75u, 76u, 77u, 78u, 83u, 84u})
            device()->SetVertexShaderConstantF(reg, poison, 1);
        for (uint reg : {20u, 21u, 23u, 24u, 25u, 27u})
            device()->SetPixelShaderConstantF(reg, poison, 1);
        for (uint stage : {9u, 12u, 13u})
            renderer->SetTexture(stage, nullptr);
        for (uint stage : {1u, 2u})
            renderer->SetVertexTexture(stage, nullptr);
    }

    Texture* heightMap = nullptr;
    Texture* terrainHeights = nullptr;
    FakeOceanTerrain terrain;
    OceanRenderData frame;
};

TEST_F(OceanPassTest, OneIndexedStripUnlessAnEnvironmentCapture)
{
    Material* m = Finalized();
    const struct {
        uint renderType;
        bool draws;
    } cases[] = {{1, true}, {3, true}, {4, false}};
    for (const auto& c : cases) {
        world.renderType = c.renderType;
        const gfx::DrawSnapshot* s = Draw(m);
        ASSERT_EQ(s != nullptr, c.draws) << c.renderType;
        if (!s)
            continue;
        EXPECT_EQ(s->call, gfx::Call::DrawIndexedPrimitive);
        EXPECT_EQ(s->args[0], uint32_t(gfx::PT_TRIANGLESTRIP));
        EXPECT_EQ(s->args[5], 20u);
        EXPECT_EQ(s->streams[0].stride, 8u);
        EXPECT_NE(s->vertexShaderLabel.find("vs_ocean_grid"), std::string::npos);
        EXPECT_NE(s->pixelShaderLabel.find("ps_ocean_grid"), std::string::npos);
        EXPECT_EQ(s->textures[VERTEX + 0], TextureId(heightMap));
        EXPECT_EQ(s->textures[0], TextureId(heightMap));
        EXPECT_TRUE(AllFinite(s));
    }
    // The vertex stages of the grid are free again after the draw.
    EXPECT_EQ(renderer->GetBoundTexture(VERTEX + 0), nullptr);
}

TEST_F(OceanPassTest, PlaneOffScreenDrawsNothing)
{
    Material* m = Finalized();
    LookFrom(Vector3(0, 0, 50), Vector3(0.2f, 0, 1));
    EXPECT_EQ(Draw(m), nullptr);
    LookFrom(Vector3(0, 0, 5000), Vector3(1, 0, 0));
    EXPECT_EQ(Draw(m), nullptr);
}

TEST_F(OceanPassTest, LevelZeroLeavesTheDetailedInputsOut)
{
    Texture* user = renderer->CreateTextureWithFormat(CStr("userheight"), 4, 4, 114, 0, 0);
    ASSERT_NE(user, nullptr);
    Material* m = New("OceanMat");
    user->AddRef();
    m->SetTexture(OceanMat::MV_USER_HEIGHTMAP, user);
    ocean->OnMaterialFinalize(m);
    frame.closestTerrain = &terrain;
    for (const char* level : {"0", "1"}) {
        SCOPED_TRACE(level);
        const bool detailed = level[0] == '1';
        ocean->OnChangeSettings(Settings(level));
        Poison();
        const gfx::DrawSnapshot* s = Draw(m);
        ASSERT_NE(s, nullptr);
        for (uint reg : {75u, 76u, 77u, 78u})
            EXPECT_EQ(s->vsFloat[reg][0] != -7.0f, detailed) << "VS c" << reg;
        for (uint reg : {20u, 21u, 23u, 24u, 25u})
            EXPECT_EQ(s->psFloat[reg][0] != -7.0f, detailed) << "PS c" << reg;
        EXPECT_EQ(s->textures[12] != 0, detailed);
        EXPECT_EQ(s->textures[9] != 0, detailed);
        EXPECT_EQ(s->textures[VERTEX + 2] != 0, detailed);
        // The terrain's vertex stage and its registers are there at both.
        EXPECT_EQ(s->textures[VERTEX + 1], TextureId(terrainHeights));
        EXPECT_TRUE(Has(s->vertexShaderLabel, "TERRAIN")) << s->vertexShaderLabel;
        // 64 wide for 65 vertices: one texel per vertex step; 33 vertices
        // on a 64-high texture: 33 / 64.
        ExpectRow(s->vsFloat[83], 0, 0, 1.0f / 640.0f, (33.0f / 64.0f) / 320.0f);
        ExpectRow(s->vsFloat[84], -4.0f, 1.0f / 320.0f, 0.5f / 64.0f, 0.5f / 64.0f);
        EXPECT_TRUE(Has(s->vertexShaderLabel, detailed ? "OPT1" : "OPT0")) << s->vertexShaderLabel;
        if (detailed) {
            // The sun direction over its clamped z.
            ExpectRow(s->psFloat[21], 0.0f, 0.6f / -0.8f, 1.0f, 0.0f);
            ExpectRow(s->psFloat[23], -4.0f, 1.0f / 320.0f, 0.0f, 0.0f);
        }
    }
    user->Release();
}

TEST_F(OceanPassTest, ReflectionSourceAndAmount)
{
    Texture* env = renderer->CreateTextureWithFormat(CStr("envcube"), 1, 1, 21, 0x440, 0);
    RenderTarget* target = renderer->CreateRenderTarget(64, 64, 21, 0, 0, 0, 0, 0, CStr("reflection"));
    ASSERT_TRUE(env && target);
    const struct {
        const char* name;
        const char* envmap; // null: none; "tex": the texture made here
        uint reflections;
        Texture* target;
        float amount;
        Texture* stage1;
        bool real;
    } cases[] = {
        {"no envmap", nullptr, 2, target, 0.0f, ocean->GetOceanCubeTexture(), false},
        {"file map", "tex", 0, target, 0.8f, env, false},
        {"file map, reflections", "tex", 2, target, 0.25f, target, true},
        {"file map, no target", "tex", 2, nullptr, 0.8f, env, false},
        {"nearest cube, none near", "$nearestcube", 0, nullptr, 1.0f, ocean->GetOceanCubeTexture(), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Material* m = New("OceanMat");
        if (c.envmap && std::string(c.envmap) == "tex") {
            env->AddRef();
            m->SetTexture(OceanMat::MV_ENVIRONMENT_MAP, env);
        } else if (c.envmap) {
            const char* names[] = {CStr(c.envmap).Static().cstr()};
            m->SetTexture(OceanMat::MV_ENVIRONMENT_MAP, names, 1, 0);
        }
        ocean->OnMaterialFinalize(m);
        world.oceanWorld->reflections = c.reflections;
        world.oceanWorld->reflectionTarget = c.target;
        Poison();
        const gfx::DrawSnapshot* s = Draw(m);
        ASSERT_NE(s, nullptr);
        EXPECT_FLOAT_EQ(s->psFloat[3][1], c.amount);
        EXPECT_EQ(s->textures[1], TextureId(c.stage1));
        EXPECT_EQ(Has(s->pixelShaderLabel, "RREFL"), c.real) << s->pixelShaderLabel;
        if (c.real)
            ExpectRow(s->psFloat[27], 1.0f / 800.0f, 1.0f / 600.0f, 0.0f, 0.0f);
        else
            EXPECT_EQ(s->psFloat[27][0], -7.0f);
    }
    target->Release();
    env->Release();
}

TEST_F(OceanPassTest, SmallWavesAdvanceByTheWorldTime)
{
    Material* m = Finalized({{OceanMat::MV_SMALL_BUMP_SPEED, 2.0f}});
    world.oceanWorld->hasWaterSurface = true;
    world.oceanWorld->waterTickCount = 5.0;
    const struct {
        double time;
        float phase; // after the draw: speed 2 gives 0.5 * 2 + 4 = 5 per second
    } steps[] = {{2.0, 10.0f}, {2.0, 10.0f}, {1.0, 15.0f}, {3.0, 25.0f}};
    for (const auto& step : steps) {
        SCOPED_TRACE(step.time);
        world.oceanWorld->updateTime = step.time;
        const gfx::DrawSnapshot* s = Draw(m);
        ASSERT_NE(s, nullptr);
        EXPECT_FLOAT_EQ(m->GetScalar(OceanMat::MV_SMALL_WAVE_TEMP), step.phase);
        EXPECT_FLOAT_EQ(m->GetScalar(OceanMat::MV_LAST_TIME_TEMP), float(step.time));
        float sum = 0.0f;
        for (int i = 0; i < 4; ++i) {
            const float w = std::sin(step.phase + float(i) * 1.5707963705f);
            sum += w;
            EXPECT_FLOAT_EQ(s->psFloat[18][i], 2.0f * w) << i;
            EXPECT_FLOAT_EQ(s->vsFloat[90][i], 2.0f * w) << i;
        }
        EXPECT_NEAR(s->psFloat[12][3], sum, 1e-6f);
        // The other animation runs on the water surface's clock.
        EXPECT_FLOAT_EQ(s->vsFloat[87][3], 5.0f);
        EXPECT_FLOAT_EQ(s->psFloat[19][3], std::sin(5.0f * 2.0f * 3.1415927f * 0.1f));
    }
    // Without a water surface it runs on the world's time.
    world.oceanWorld->hasWaterSurface = false;
    const gfx::DrawSnapshot* s = Draw(m);
    ASSERT_NE(s, nullptr);
    EXPECT_FLOAT_EQ(s->vsFloat[87][3], 3.0f);
}

TEST_F(OceanPassTest, SkyDomeColoursTheSpecularAndTheSky)
{
    Material* m = Finalized();
    const struct {
        const char* name;
        bool dome, lightning;
        float specularScale; // intensity x lightning factor x "SunInfluence" 4
        float sky[4];
    } cases[] = {
        {"no dome", false, false, 4.0f, {0, 0, 1.0f / 255.0f, 0}},
        {"dome", true, false, 2.0f * 4.0f, {0.5f, 1.0f, 1.5f, 2.0f}},
        {"lightning", true, true, 2.0f * 3.0f * 4.0f, {0.5f, 1.0f, 1.5f, 2.0f}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        world.oceanWorld->hasSkyDome = c.dome;
        world.oceanWorld->skyColor = FColor{0.25f, 0.5f, 0.75f, 1.0f};
        world.oceanWorld->skyColorScale = 2.0f;
        world.oceanWorld->skyLightIntensity = 2.0f;
        world.oceanWorld->lightning = c.lightning;
        world.oceanWorld->lightningFactor = 3.0f;
        const gfx::DrawSnapshot* s = Draw(m);
        ASSERT_NE(s, nullptr);
        ExpectRow(s->psFloat[6], c.specularScale, 0.5f * c.specularScale, 0.25f * c.specularScale, 128.0f);
        ExpectRow(s->psFloat[22], c.sky[0], c.sky[1], c.sky[2], c.sky[3]);
    }
}

TEST_F(OceanPassTest, ZeroDivisorsKeepEveryConstantFinite)
{
    Material* m = Finalized({{OceanMat::MV_HEIGHT_MAXDEPTH, 0.0f},
                             {OceanMat::MV_OCEAN_PATCHSIZE, 0.0f},
                             {OceanMat::MV_FOAM_TEXSCALE, 0.0f},
                             {OceanMat::MV_CHROMATIC, 0.0f},
                             {OceanMat::MV_GRID_MIN_DIST_HEIGHT, 0.0f}});
    frame.closestTerrain = &terrain;
    // On the water: the wave fade uses the smallest distance alone.
    LookFrom(Vector3(0, 0, 0), Vector3(1, 0, -0.5f));
    const gfx::DrawSnapshot* s = Draw(m);
    ASSERT_NE(s, nullptr);
    EXPECT_TRUE(AllFinite(s));
    EXPECT_FLOAT_EQ(s->vsFloat[104][0], 1.0f / (32.0f * 0.1f));
    EXPECT_FLOAT_EQ(s->psFloat[11][2], 1.0f / 0.01f);
}

// With the vendor library's stereo on: the STEREO permutation, the stereo
// texture on stage 13 and 1.15 in the grid's z term.
class OceanStereoTest : public class_fixture::WithStereo<OceanPassTest> {};

TEST_F(OceanStereoTest, StereoWidensTheMarginAndBindsItsTexture)
{
    ASSERT_TRUE(renderer->IsStereoEnabled());
    Material* m = Finalized();
    OceanMat::GridInput in = LookFrom(Vector3(0, 0, 50), Vector3(1, 0, -1));
    in.stereo = true;
    const OceanMat::GridFrame grid = OceanMat::ComputeGrid(in);
    const gfx::DrawSnapshot* s = Draw(m);
    ASSERT_NE(s, nullptr);
    EXPECT_FLOAT_EQ(s->vsFloat[102][2], 1.15f + grid.margin);
    EXPECT_EQ(s->textures[13], TextureId(renderer->GetStereoTarget()));
    EXPECT_TRUE(Has(s->pixelShaderLabel, "STEREO")) << s->pixelShaderLabel;
}

} // namespace
