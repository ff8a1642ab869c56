// "OceanMatUnderwater" on the headless device: names and descriptions, the
// hidden variables and finalisation, the shader choice by viewport, the
// constants read of the sea's material, the sun and the sky, the
// small-wave phase, the environment-map capture and the values of the sea
// that would divide by zero.
#include <gtest/gtest.h>

#include <cmath>

#include "materials/qlr_oceanmatunderwater.h"
#include "render/qlr_rendshader.h"
#include "render/qlr_rendstate.h"
#include "class_fixture.h"

using namespace class_fixture;

namespace {

class UnderwaterTest : public WaterClassTest {
protected:
    void SetUp() override
    {
        WaterClassTest::SetUp();
        uw = dynamic_cast<OceanMatUnderwater*>(Class("OceanMatUnderwater"));
        ASSERT_NE(uw, nullptr);
        height = renderer->CreateTextureWithFormat(CStr("height"), 1, 1, 21, 0, 0);
        ASSERT_NE(height, nullptr);
        frame = OceanMatUnderwater::FrameRecord{};
        frame.heightMapVS = height;
        frame.heightMapPS = height;
        frame.camera.SetIdentity();
        frame.inverseCamera.SetIdentity();
        frame.inverseProjection.SetIdentity();
        item.mesh.primitiveType = gfx::PT_TRIANGLESTRIP;
        item.mesh.primitiveCount = 2;
        item.mesh.vertexCount = 4;
        item.user = &frame;
        FullViewport();
    }
    void TearDown() override
    {
        height->Release();
        WaterClassTest::TearDown();
    }
    void Viewport(uint x, uint y, uint w, uint h)
    {
        renderer->SetViewport(RenderViewport{x, y, w, h, 0.0f, 1.0f});
    }
    void FullViewport() { Viewport(0, 0, 800, 600); }
    Material* Finalized()
    {
        Material* m = New("OceanMatUnderwater");
        uw->OnMaterialFinalize(m);
        return m;
    }
    const gfx::DrawSnapshot* Draw(Material* m, Material* sea)
    {
        frame.material = sea;
        return DrawOne(uw, PASS_AMBIENT, m);
    }

    OceanMatUnderwater* uw = nullptr;
    Texture* height = nullptr;
    OceanMatUnderwater::FrameRecord frame{};
};

TEST_F(UnderwaterTest, NamesAndDescriptions)
{
    EXPECT_TRUE(uw->HasType(CStr("OceanMatUnderwater")));
    EXPECT_FALSE(uw->HasType(CStr("OceanMat")));
    const struct {
        const char* name;
        uint flags;
        bool ok;
    } cases[] = {{nullptr, 0, true},          {"", 0, true},          {"OceanMatUnderwater", 0x1000, true},
                 {nullptr, 0x800, false},     {"OceanMatUnderwater", 0x800, false}, {"OceanMat", 0, false}};
    for (const auto& c : cases)
        EXPECT_EQ(uw->IsCompatible(MaterialDescription{c.name, c.flags}), c.ok)
            << (c.name ? c.name : "-") << " " << c.flags;
}

TEST_F(UnderwaterTest, HiddenStateAndFinalisation)
{
    // Two unnamed variables, kept out of the name lookup.
    ASSERT_EQ(uw->GetNumVariables(), 2u);
    for (uint i = 0; i < 2; ++i)
        EXPECT_EQ(uw->GetVariableDef(i)->m_Name, nullptr);
    EXPECT_EQ(uw->GetVariableIndex(CStr("")), 0xFFFFFFFFu);

    Material* m = New("OceanMatUnderwater");
    m->SetScalar(OceanMatUnderwater::MV_SMALL_WAVE_TEMP, 5.0f);
    uw->OnMaterialFinalize(m);
    EXPECT_FLOAT_EQ(m->GetScalar(OceanMatUnderwater::MV_SMALL_WAVE_TEMP), 0.0f);
    EXPECT_FLOAT_EQ(m->GetScalar(OceanMatUnderwater::MV_LAST_TIME_TEMP), 0.0f);
    EXPECT_EQ(m->GetSortType(), 6u);
    EXPECT_EQ(m->GetSortBias(), 13);
    EXPECT_FALSE(m->IsCulling());
    for (uint pass = PASS_DEPTH; pass <= PASS_ENVIRONMENT; ++pass)
        EXPECT_EQ(m->IsPassEnabled(pass), pass == PASS_AMBIENT || pass == PASS_AMBIENTDEPTH) << pass;
    EXPECT_TRUE(uw->OnChangeSettings(nullptr));
}

TEST_F(UnderwaterTest, ViewportChoosesTheShader)
{
    ASSERT_TRUE(uw->GetFullViewShader() && uw->GetClampingShader() && uw->GetVertexShader());
    Material* sea = Sea();
    Material* m = Finalized();
    const struct {
        uint x, y, w, h;
        bool clamp;
    } cases[] = {{0, 0, 800, 600, false}, {1, 0, 799, 600, true}, {0, 1, 800, 599, true},
                 {0, 0, 799, 600, true},  {0, 0, 800, 599, true}, {100, 50, 400, 300, true}};
    for (const auto& c : cases) {
        Viewport(c.x, c.y, c.w, c.h);
        const gfx::DrawSnapshot* s = Draw(m, sea);
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(Has(s->pixelShaderLabel, "CLAMP"), c.clamp) << c.x << " " << c.y << " " << c.w << " " << c.h;
        EXPECT_EQ(s->call, gfx::Call::DrawPrimitive);
        EXPECT_EQ(s->indexBuffer, 0u);
    }
    // The viewport's mapping and the centres of its first and last pixels.
    Viewport(100, 50, 400, 300);
    const gfx::DrawSnapshot* s = Draw(m, sea);
    ASSERT_NE(s, nullptr);
    ExpectRow(s->vsFloat[89], 0.5f, 0.5f, 100.0f / 800 + 0.5f / 800, 50.0f / 600 + 0.5f / 600);
    ExpectRow(s->psFloat[13], 100.0f / 800 + 0.5f / 800, 50.0f / 600 + 0.5f / 600, 499.0f / 800 + 0.5f / 800,
              349.0f / 600 + 0.5f / 600);
}

TEST_F(UnderwaterTest, SunDirectionDividesByItsHeightOrTheLimit)
{
    Material* sea = Sea({{"TerrainDepth", 10.0f}});
    Material* m = Finalized();
    world.sea->hasWater = true;
    world.sea->tickCount = 7.25;
    const struct {
        float z, divisor;
    } cases[] = {{-0.1f, -0.15f}, {-0.5f, -0.5f}, {0.3f, -0.15f}, {-0.15f, -0.15f}};
    for (const auto& c : cases) {
        world.sun->direction = Vector3(0.3f, -0.6f, c.z);
        const gfx::DrawSnapshot* s = Draw(m, sea);
        ASSERT_NE(s, nullptr);
        ExpectRow(s->psFloat[11], 0.3f / c.divisor, -0.6f / c.divisor, 1.0f / 320.0f, 7.25f);
    }
    // Without a water surface the world's update time stands in.
    world.sea->hasWater = false;
    world.elapsedTime = 3.5;
    const gfx::DrawSnapshot* s = Draw(m, sea);
    ASSERT_NE(s, nullptr);
    EXPECT_FLOAT_EQ(s->psFloat[11][3], 3.5f);
}

TEST_F(UnderwaterTest, PhaseAdvancesOncePerTimeStep)
{
    Material* sea = Sea({{"smallbumpspeed", 2.0f}});
    Material* m = Finalized();
    world.elapsedTime = 0.5;
    const gfx::DrawSnapshot* s = Draw(m, sea);
    ASSERT_NE(s, nullptr);
    // Rate 0.5 * 2 + 4 = 5 per second: phase 2.5 after half a second.
    const float phase = 2.5f;
    EXPECT_FLOAT_EQ(m->GetScalar(OceanMatUnderwater::MV_SMALL_WAVE_TEMP), phase);
    EXPECT_FLOAT_EQ(m->GetScalar(OceanMatUnderwater::MV_LAST_TIME_TEMP), 0.5f);
    ExpectRow(s->psFloat[12], 2 * std::sin(phase), 2 * std::sin(phase + 1.5707963705062866f),
              2 * std::sin(phase + 3.1415927410125732f), 2 * std::sin(phase + 4.71238911151886f));
    // A second draw in the same frame leaves it.
    s = Draw(m, sea);
    EXPECT_FLOAT_EQ(m->GetScalar(OceanMatUnderwater::MV_SMALL_WAVE_TEMP), phase);
    EXPECT_FLOAT_EQ(s->psFloat[12][0], 2 * std::sin(phase));
    // Time running back still moves it forward.
    world.elapsedTime = 0.3;
    Draw(m, sea);
    EXPECT_FLOAT_EQ(m->GetScalar(OceanMatUnderwater::MV_SMALL_WAVE_TEMP), phase + 0.2f * 5.0f);
}

TEST_F(UnderwaterTest, ConstantsOfTheSeaTheSunAndTheSky)
{
    Material* sea = Sea({{"OceanWave2Scale", 2.0f},
                         {"OceanPatchSize", 64.0f},
                         {"detailmapres", 160.0f},
                         {"OceanHeightCorrection", 5.0f},
                         {"OceanChoppyParam", 3.75f},
                         {"OceanHeightOffs", 2.0f},
                         {"userheight", 3.0f},
                         {"GlobalLight", 0.5f},
                         {"TerrainDepth", 10.0f},
                         {"uw_meter", 20.0f},
                         {"uw_luminance", 0.2f},
                         {"DeepTexScale", 10.0f},
                         {"DeepNoiseRatio", 0.7f}});
    SetSeaColor(sea, "colorcoast", FColor{0.0f, 0.54f, 0.64f, 0.0f});
    SetSeaColor(sea, "colordeep", FColor{0.1f, 0.36f, 0.129f, 0.0f});
    system->SetScalar(MV_DEPTH_RANGE, 6400.0f);
    system->SetVector(MV_EYE_POS, Vector4(1, 2, -3, 1));
    world.sun->ambient = FColor{0.2f, 0.2f, 0.2f, 1.0f};
    world.sun->diffuse = FColor{0.6f, 0.4f, 0.2f, 1.0f};
    world.sun->intensity = 2.0f;
    world.worldBox = AAB(Vector3(-100, -50, 0), Vector3(300, 150, 10));
    Material* m = Finalized();
    // What an earlier class left: depth test and blending on.
    renderer->SetDepthStencilState(3, 0);
    renderer->SetBlendState(0, BlendState(0x06250625));

    const gfx::DrawSnapshot* s = Draw(m, sea);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->renderStates[gfx::RS_ZENABLE], 0u);
    EXPECT_EQ(s->renderStates[gfx::RS_ALPHABLENDENABLE], 0u);
    ExpectRow(s->vsFloat[79], 1.0f / 4096, 1.0f / 4096, 1.0f / 160, 1.0f / 160);
    ExpectRow(s->psFloat[4], 100.0f, 187.5f, 2.0f, 3.0f);
    ExpectRow(s->psFloat[5], 1, 2, -3, 0);
    ExpectRow(s->vsFloat[31], 1, 2, -3, 0);
    ExpectRow(s->psFloat[7], -3.2236190752937635f * 6400.0f / 320.0f, 320.0f / 6400.0f, 1.0f / 640.0f, 0.2f);
    ExpectRow(s->psFloat[8], -100, -50, 1.0f / 400, 1.0f / 200);
    ExpectRow(s->psFloat[10], 0.0f, 0.54f, 0.64f, 10.0f);
    ExpectRow(s->psFloat[9], 0.1f, 0.36f, 0.129f, 0.7f);
    // No sky dome: the fixed sky colour (0, 0, 1/255, 0); g = 2 * 0.5.
    ExpectRow(s->psFloat[6], 0.0f, 0.0f, (0.2f + 0.5f * 0.2f) / 255.0f, 0.0f);
    world.skyDomeColor = FColor{1.0f, 0.5f, 2.0f, 1.0f};
    s = Draw(m, sea);
    ASSERT_NE(s, nullptr);
    ExpectRow(s->psFloat[6], 0.5f, 0.5f * 0.4f, 2.0f * 0.3f, 1.5f);

    // Textures: the wave height map, the scene copy, the depth texture and
    // the sea's three maps.
    EXPECT_EQ(s->textures[0], TextureId(height));
    EXPECT_EQ(s->samplerStates[2][gfx::SAMP_MAGFILTER], uint(qlr::TEXF_POINT));

    // Alpha test against 1, no culling.
    EXPECT_EQ(s->renderStates[gfx::RS_ALPHATESTENABLE], 1u);
    EXPECT_EQ(s->renderStates[gfx::RS_ALPHAFUNC], 7u);
    EXPECT_EQ(s->renderStates[gfx::RS_CULLMODE], uint(gfx::CULL_NONE));
    EXPECT_FLOAT_EQ(system->GetDepthBias(), 0.0f);
}

TEST_F(UnderwaterTest, CornerRaysOfTheNearPlane)
{
    // A camera that swaps y and z, and a projection scaled by 2 in x.
    frame.camera = Matrix44(1, 0, 0, 0, 0, 0, 1, 0, 0, 1, 0, 0, 0, 0, 5, 1);
    frame.inverseProjection = Matrix44(2, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 1, 1);
    Material* m = Finalized();
    const gfx::DrawSnapshot* s = Draw(m, Sea());
    ASSERT_NE(s, nullptr);
    const float expected[4][3] = {{-2, 1, -1}, {2, 1, -1}, {-2, 1, 1}, {2, 1, 1}};
    for (uint i = 0; i < 4; ++i) {
        ExpectRow(s->vsFloat[75 + i], expected[i][0], expected[i][1], expected[i][2], 0.0f);
        ExpectRow(s->psFloat[i], expected[i][0], expected[i][1], expected[i][2], 0.0f);
    }
}

TEST_F(UnderwaterTest, EnvironmentCaptureDrawsNothing)
{
    Material* m = Finalized();
    world.renderType = 4;
    world.elapsedTime = 1.0;
    EXPECT_EQ(Draw(m, Sea()), nullptr);
    EXPECT_FLOAT_EQ(m->GetScalar(OceanMatUnderwater::MV_LAST_TIME_TEMP), 0.0f);
    world.renderType = 1;
    EXPECT_NE(Draw(m, Sea()), nullptr);
}

TEST_F(UnderwaterTest, SeaValuesThatDivideKeepTheRegistersFinite)
{
    // Depth, wave scales, detail resolution, the metre of the fall-off and
    // a world box of no size all zero; a zero depth range and target too.
    Material* sea = Sea({{"OceanWave2Scale", 0.0f},
                         {"OceanPatchSize", 0.0f},
                         {"detailmapres", 0.0f},
                         {"TerrainDepth", 0.0f},
                         {"uw_meter", 0.0f}});
    world.worldBox = AAB(Vector3(1, 1, 1), Vector3(1, 1, 1));
    system->SetScalar(MV_DEPTH_RANGE, 0.0f);
    world.target->x = 0.0f;
    Material* m = Finalized();
    const gfx::DrawSnapshot* s = Draw(m, sea);
    ASSERT_NE(s, nullptr);
    EXPECT_TRUE(AllFinite(s));
}

TEST_F(UnderwaterTest, UnprojectPointsScalesDirections)
{
    Matrix44 a, b;
    a.SetIdentity();
    b.SetIdentity();
    b.m[3] = Vector4(0, 0, 0, 2); // points are divided by w = 2
    Vector4 out[4];
    OceanMat::UnprojectPoints(a, b, OceanMat::NDCoordsNear, out, 3.0f);
    const float xy[4][2] = {{-1, -1}, {1, -1}, {-1, 1}, {1, 1}};
    for (uint i = 0; i < 4; ++i) {
        EXPECT_FLOAT_EQ(out[i].x, xy[i][0] * 1.5f);
        EXPECT_FLOAT_EQ(out[i].y, xy[i][1] * 1.5f);
        EXPECT_FLOAT_EQ(out[i].z, 0.0f);
        EXPECT_FLOAT_EQ(out[i].w, 0.0f);
    }
}

} // namespace
