// The sky dome and planet material classes on the headless device: their
// names and variables, finalisation, the shader pair and constants of each
// sky item kind, and the edge cases of the item kinds, the rainbow, the
// projection, star sizes and noise, planet modes, lightning kinds and
// point sprites, read from the recorded draws.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>

#include "environment/qlr_skydomerenderparams.h"
#include "environment/qlr_skydomeplanetparams.h"
#include "sky_class_fixture.h"

using namespace sky_class_fixture;

namespace {

constexpr uint KIND_COLOR = MatSkyDome::SKYMESH_COLOR, KIND_NIGHT = MatSkyDome::SKYMESH_NIGHTSKY,
               KIND_STATIC = MatSkyDome::SKYMESH_STATICCLOUD, KIND_DYN = MatSkyDome::SKYMESH_DYNCLOUD,
               KIND_STARS = MatSkyDome::SKYMESH_STARS, KIND_GLOW = MatSkyDome::SKYMESH_STARGLOW,
               KIND_LIGHTNING = MatSkyDome::SKYMESH_LIGHTNING;

// A value block of a layer or the stars: value n is n + 0.5, with the
// byte flag of the real stars (value 65) clear.
struct Block {
    float v[80];
    Block()
    {
        for (uint i = 0; i < 80; ++i)
            v[i] = float(i) + 0.5f;
        std::memset(&v[65], 0, sizeof(float));
    }
};

TEST_F(SkyClassTest, NamesVariablesAndFinalisation)
{
    const struct {
        MaterialClass* cls;
        const char* name;
        uint variables;
    } classes[] = {{sky, "SkyDome", 29}, {planet, "SkyDomePlanet", 9}, {flare, "SkyDomeLensFlare", 16 + 60 + 3}};
    for (const auto& c : classes) {
        SCOPED_TRACE(c.name);
        EXPECT_STREQ(c.cls->GetName(), c.name);
        EXPECT_FALSE(c.cls->IsAbstract());
        EXPECT_TRUE(c.cls->HasType(CStr(c.name)));
        EXPECT_FALSE(c.cls->HasType(CStr()));
        EXPECT_FALSE(c.cls->HasType(CStr("SkyDomeX")));
        EXPECT_TRUE(c.cls->IsCompatible(MaterialDescription{c.name, 0}));
        EXPECT_FALSE(c.cls->IsCompatible(MaterialDescription{nullptr, 0}));
        EXPECT_FALSE(c.cls->IsCompatible(MaterialDescription{"", 0}));
        EXPECT_EQ(c.cls->GetNumVariables(), c.variables);
    }
    EXPECT_EQ(sky->GetVariableIndex(CStr("starglownoiseblink")), MatSkyDome::MV_MAX_STARGLOW_NOISE);
    EXPECT_EQ(MatSkyDome::MV_MAX_STARGLOW_NOISE, 28u);
    EXPECT_EQ(sky->GetVariableDef(MatSkyDome::MV_RAINBOW_MAP)->m_iTextureParam, 500);
    int mode = -1;
    EXPECT_TRUE(planet->GetVariableDef(MatSkyDomePlanet::MV_MODE)->FindEnumInteger("$planet", mode));
    EXPECT_EQ(mode, 1);
    EXPECT_EQ(planet->GetVariableDef(MatSkyDomePlanet::MV_NORMAL_MAP)->m_iUsage, 2u);
    // The default sun material: the white texture, mode "$sun", finalised.
    Material* sun = planet->GetDefaultSun();
    ASSERT_NE(sun, nullptr);
    EXPECT_STREQ(sun->GetName(), "_DEFAULT_SUN_MATERIAL");
    EXPECT_EQ(sun->GetInteger(MatSkyDomePlanet::MV_MODE), 0);
    EXPECT_EQ(sun->GetSortType(), 3u);

    // Unset values take their defaults, values past their editor range are
    // held to it, no number gives the default; light and environment
    // passes go, the ambient pass stays, sort group 3.
    Material* m = Finalized(sky, {{"starsize", 1e30},
                                  {"starcount", 5},
                                  {"starsglowlum", std::numeric_limits<double>::quiet_NaN()},
                                  {"voffset", -3}});
    EXPECT_FLOAT_EQ(m->GetScalar(MatSkyDome::MV_MAX_STARSIZE), 20.0f);
    EXPECT_EQ(m->GetInteger(MatSkyDome::MV_STARS_COUNT), 1000);
    EXPECT_FLOAT_EQ(m->GetScalar(MatSkyDome::MV_STARGLOW_LUM), 1.0f);
    EXPECT_FLOAT_EQ(m->GetScalar(MatSkyDome::MV_V_OFFSET), 1.0f);
    EXPECT_EQ(m->GetInteger(MatSkyDome::MV_LIGHTNINGS_COUNT), 8);
    EXPECT_FLOAT_EQ(m->GetScalar(MatSkyDome::MV_STAR_MAGNITUDE_SIZE_CHANGE), 2.512f);
    EXPECT_FALSE(m->GetBoolean(MatSkyDome::MV_STAR_REAL));
    EXPECT_TRUE(m->IsPassEnabled(PASS_AMBIENT));
    EXPECT_FALSE(m->IsPassEnabled(PASS_DIFFUSESPECULAR));
    EXPECT_FALSE(m->IsPassEnabled(PASS_ENVIRONMENT));
    EXPECT_EQ(m->GetSortType(), 3u);
    Material* p = Finalized(planet, {{"sphereopacity", 0}});
    EXPECT_FLOAT_EQ(p->GetScalar(MatSkyDomePlanet::MV_OPACITY_SPHERE_MODIF), 1.0f);
    EXPECT_FLOAT_EQ(p->GetScalar(MatSkyDomePlanet::MV_INTENSITY), 1.0f);
    EXPECT_EQ(p->GetSortType(), 3u);

    // Only the ambient pass draws.
    for (PassType pass : {PASS_DEPTH, PASS_AMBIENTDEPTH, PASS_DIFFUSESPECULAR, PASS_ENVIRONMENT}) {
        Block b;
        EXPECT_EQ(DrawItem(sky, m, KIND_STATIC, b.v, pass), nullptr) << pass;
        EXPECT_EQ(answer, 0u);
    }
}

TEST_F(SkyClassTest, EachItemKindDrawsWithItsShaderPair)
{
    Material* m = Finalized(sky);
    Give(m, MatSkyDome::MV_LIGHTNING_MAP, "bolt");
    Give(m, MatSkyDome::MV_LIGHTNING_GLOW_MAP, "glow");
    SkyDomeRenderParams colour;
    SkyLightningProbe bolt(2), glow(3);
    Block b;
    const struct {
        uint kind;
        void* block;
        const char* vs;
        const char* ps;
        uint declaration;
    } cases[] = {
        {KIND_COLOR, &colour, "vs_skydome_color", "ps_skydome_color", MatSkyDome::DECL_POSITION},
        {KIND_NIGHT, b.v, "", "", MatSkyDome::DECL_POSITION_UV},
        {KIND_STATIC, b.v, "vs_skydome_staticcloud", "ps_skydome_staticcloud", MatSkyDome::DECL_POSITION_UV},
        {KIND_DYN, b.v, "vs_skydome_dyncloud", "ps_skydome_dyncloud", MatSkyDome::DECL_POSITION_UV},
        {KIND_STARS, b.v, "vs_skydome_stars", "ps_skydome_stars", MatSkyDome::DECL_STAR_POINTS},
        {KIND_GLOW, b.v, "vs_skydome_stars", "ps_skydome_stars", MatSkyDome::DECL_STAR_POINTS},
        {KIND_LIGHTNING, bolt.Get(), "vs_skydome_lightning", "ps_skydome_lightning", MatSkyDome::DECL_LIGHTNING},
        {KIND_LIGHTNING, glow.Get(), "vs_skydome_lightning", "ps_skydome_lightningglow", MatSkyDome::DECL_LIGHTNING},
    };
    std::vector<std::pair<uint, uint>> declarations;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.vs);
        // Each from a clean device: no shader left from the case before.
        renderer->SetVertexShader(nullptr);
        renderer->SetPixelShader(nullptr);
        const gfx::DrawSnapshot* s = DrawItem(sky, m, c.kind, c.block);
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(answer, 1u);
        EXPECT_EQ(Name(s->vertexShaderLabel), c.vs);
        EXPECT_EQ(Name(s->pixelShaderLabel), c.ps);
        // One device declaration for each layout.
        for (const auto& seen : declarations)
            EXPECT_EQ(seen.first == c.declaration, seen.second == s->declaration) << seen.first;
        declarations.emplace_back(c.declaration, s->declaration);
        EXPECT_TRUE(class_fixture::AllFinite(s));
        // The fog of the view in c0-c3 and the projection in c16-c19.
        ExpectRow(s->vsFloat[1], 5, 6, 7, 8);
        ExpectRow(s->vsFloat[3], 13, 14, 15, 16);
        // Test less without depth writes, no culling, alpha reference 1.
        EXPECT_EQ(s->renderStates[gfx::RS_ZWRITEENABLE], 0u);
        EXPECT_EQ(s->renderStates[gfx::RS_ZFUNC], uint(CMPFUNC_LESS));
        EXPECT_EQ(s->renderStates[gfx::RS_CULLMODE], uint(gfx::CULL_NONE));
        EXPECT_EQ(s->renderStates[gfx::RS_ALPHAREF], 1u);
    }
}

TEST_F(SkyClassTest, TheColourDomeTakesItsValuesAtTheirRegisters)
{
    Material* m = Finalized(sky);
    const uint staticMap = Give(m, MatSkyDome::MV_STATICSKYCOLOR_MAP, "static");
    SkyDomeRenderParams p;
    float* v = reinterpret_cast<float*>(&p);
    for (uint i = 0; i < 57; ++i)
        v[i] = float(i) * 2.0f;
    p.heightTranslation = 5.0f;
    p.projection = 1.0f;
    uint declarations[2] = {};
    for (bool flag : {false, true}) {
        SCOPED_TRACE(flag);
        p.staticSkyColorMap = flag;
        VertexBuffer* uv = renderer->CreateVertexBuffer(0, 64, 8, CStr("uv"));
        view.seconds = {{&item.mesh, uv, 8}};
        const gfx::DrawSnapshot* s = DrawItem(sky, m, KIND_COLOR, &p);
        ASSERT_NE(s, nullptr);
        // Sky view rows: the translations 0, minus (eye z + height), 0.
        ExpectRow(s->vsFloat[20], 1, 0, 0, 0);
        ExpectRow(s->vsFloat[21], 0, 0, 1, -(kEyeZ + 5.0f));
        ExpectRow(s->vsFloat[22], 0, -1, 0, 0);
        ExpectRow(s->vsFloat[80], 3.24079f, -1.53715f, -0.49853f, 0.0f);
        ExpectRow(s->vsFloat[82], 0.055648f, -0.204043f, 1.05731f, 0.0f);
        const struct {
            uint reg, first;
        } regs[] = {{84, 5}, {85, 9}, {86, 33}, {87, 37}, {88, 41}, {89, 45},
                    {90, 13}, {12, 17}, {91, 53}, {104, 49}, {92, 25}};
        for (const auto& r : regs)
            ExpectRow(s->vsFloat[r.reg], v[r.first], v[r.first + 1], v[r.first + 2], v[r.first + 3]);
        ExpectRow(s->psFloat[4], v[1], v[2], v[3], 0.0f);
        EXPECT_TRUE(Has(s->vertexShaderLabel, "PROJ"));
        EXPECT_EQ(Has(s->vertexShaderLabel, "DISTCLOUD"), flag);
        EXPECT_EQ(Has(s->pixelShaderLabel, "DISTCLOUD"), flag);
        EXPECT_EQ(s->renderStates[gfx::RS_ALPHABLENDENABLE], 0u);
        declarations[flag] = s->declaration;
        EXPECT_NE(s->streams[1].buffer, 0u);
        EXPECT_EQ(s->streams[1].stride, 8u);
        if (flag) {
            ExpectRow(s->psFloat[0], v[29], v[30], v[31], v[32]);
            ExpectRow(s->psFloat[3], v[21], v[22], v[23], v[24]);
            EXPECT_EQ(s->textures[0], staticMap);
        }
        // The second stream is unbound after the draw.
        EXPECT_EQ(renderer->GetDXDevice()->GetSnapshots().size(), 1u);
        uv->Release();
        view.seconds.clear();
    }
    EXPECT_NE(declarations[0], declarations[1]);
}

// The edge cases of the item kinds, each one draw (or none) recorded.
TEST_F(SkyClassTest, EdgeCasesOfTheItemKinds)
{
    Material* m = Finalized(sky);
    const uint rainbowId = Give(m, MatSkyDome::MV_RAINBOW_MAP, "rainbow");
    Material* noRainbow = Finalized(sky);
    Texture* marker = NewTexture("marker");
    const uint white = TextureId(system->GetTexture(MV_WHITE_TEXTURE));
    Material* planetMode = Finalized(planet, {{"mode", 1}});
    Material* sunMode = Finalized(planet, {{"mode", 0}});
    SkyDomePlanetParams record;
    SkyLightningProbe flash(1);
    Block b;

    const struct Case {
        const char* name;
        std::function<const gfx::DrawSnapshot*()> draw;
        std::function<void(const gfx::DrawSnapshot*)> check;
    } cases[] = {
        {"no kind bit draws nothing", [&] { return DrawItem(sky, m, 0x10000u, b.v); },
         [&](const gfx::DrawSnapshot* s) { EXPECT_EQ(s, nullptr); }},
        {"two kind bits draw nothing", [&] { return DrawItem(sky, m, KIND_STATIC | KIND_DYN, b.v); },
         [&](const gfx::DrawSnapshot* s) { EXPECT_EQ(s, nullptr); }},
        {"rainbow strength exactly 0.01 is plain",
         [&] {
             b.v[4] = 0.0f;
             b.v[20] = 0.01f;
             return DrawItem(sky, m, KIND_DYN, b.v);
         },
         [&](const gfx::DrawSnapshot* s) {
             ASSERT_NE(s, nullptr);
             EXPECT_EQ(Macros(s->vertexShaderLabel).find("RAINBOW"), std::string::npos);
             EXPECT_EQ(Macros(s->pixelShaderLabel).find("RAINBOW"), std::string::npos);
         }},
        {"rainbow without its texture is plain and leaves sampler 3",
         [&] {
             renderer->SetTexture(3, marker);
             b.v[4] = 0.0f;
             b.v[20] = 0.5f;
             return DrawItem(sky, noRainbow, KIND_DYN, b.v);
         },
         [&](const gfx::DrawSnapshot* s) {
             ASSERT_NE(s, nullptr);
             EXPECT_FALSE(Has(s->pixelShaderLabel, "RAINBOW"));
             EXPECT_EQ(s->textures[3], TextureId(marker));
         }},
        {"rainbow above 0.01 with its texture",
         [&] {
             b.v[4] = 0.0f;
             b.v[20] = 0.5f;
             return DrawItem(sky, m, KIND_DYN, b.v);
         },
         [&](const gfx::DrawSnapshot* s) {
             ASSERT_NE(s, nullptr);
             EXPECT_TRUE(Has(s->vertexShaderLabel, "RAINBOW"));
             EXPECT_TRUE(Has(s->pixelShaderLabel, "RAINBOW"));
             EXPECT_EQ(s->textures[3], rainbowId);
         }},
        {"a projection value takes PROJ whatever the rainbow",
         [&] {
             b.v[4] = 0.25f;
             b.v[20] = 0.5f;
             return DrawItem(sky, m, KIND_DYN, b.v);
         },
         [&](const gfx::DrawSnapshot* s) {
             ASSERT_NE(s, nullptr);
             EXPECT_TRUE(Has(s->vertexShaderLabel, "PROJ"));
             EXPECT_TRUE(Has(s->pixelShaderLabel, "PROJ"));
             EXPECT_FALSE(Has(s->pixelShaderLabel, "RAINBOW"));
         }},
        {"star size at 720 lines", [&] { return DrawItem(sky, m, KIND_STARS, b.v); },
         [&](const gfx::DrawSnapshot* s) {
             ASSERT_NE(s, nullptr);
             EXPECT_FLOAT_EQ(StateFloat(s, gfx::RS_POINTSIZE), 4.2f);
             EXPECT_FLOAT_EQ(StateFloat(s, gfx::RS_POINTSIZE_MAX), 4.2f);
             EXPECT_FLOAT_EQ(StateFloat(s, gfx::RS_POINTSIZE_MIN), 1.0f);
             EXPECT_EQ(s->renderStates[gfx::RS_POINTSPRITEENABLE], 1u);
             EXPECT_FLOAT_EQ(VS(s, 190, 3), 4.0f);
             EXPECT_EQ(s->renderStates[gfx::RS_ALPHAFUNC], uint(CMPFUNC_GREATEREQUAL));
         }},
        {"star size at 1440 lines doubles",
         [&] {
             renderer->SetViewport(RenderViewport{0, 0, 2560, 1440, 0.0f, 1.0f});
             return DrawItem(sky, m, KIND_STARS, b.v);
         },
         [&](const gfx::DrawSnapshot* s) {
             renderer->SetViewport(RenderViewport{0, 0, 1280, 720, 0.0f, 1.0f});
             ASSERT_NE(s, nullptr);
             EXPECT_FLOAT_EQ(StateFloat(s, gfx::RS_POINTSIZE), 8.4f);
         }},
        {"no star noise samples the white texture", [&] { return DrawItem(sky, m, KIND_STARS, b.v); },
         [&](const gfx::DrawSnapshot* s) {
             ASSERT_NE(s, nullptr);
             EXPECT_EQ(s->textures[gfx::PIXEL_SAMPLERS], white);
         }},
        {"planet mode writes depth and alpha-tests at 1",
         [&] { return DrawItem(planet, planetMode, 0, &record); },
         [&](const gfx::DrawSnapshot* s) {
             ASSERT_NE(s, nullptr);
             EXPECT_EQ(s->renderStates[gfx::RS_ZWRITEENABLE], 1u);
             EXPECT_EQ(s->renderStates[gfx::RS_ALPHATESTENABLE], 1u);
             EXPECT_EQ(s->renderStates[gfx::RS_ALPHAREF], 1u);
             EXPECT_TRUE(Has(s->vertexShaderLabel, "PLANET"));
         }},
        {"sun mode neither writes depth nor alpha-tests", [&] { return DrawItem(planet, sunMode, 0, &record); },
         [&](const gfx::DrawSnapshot* s) {
             ASSERT_NE(s, nullptr);
             EXPECT_EQ(s->renderStates[gfx::RS_ZWRITEENABLE], 0u);
             EXPECT_EQ(s->renderStates[gfx::RS_ZENABLE], 1u);
             EXPECT_EQ(s->renderStates[gfx::RS_ALPHATESTENABLE], 0u);
             EXPECT_FALSE(Has(s->pixelShaderLabel, "PLANET"));
         }},
        {"a lightning of another kind keeps the pixel shader and has no texture",
         [&] {
             renderer->SetTexture(0, marker);
             return DrawItem(sky, m, KIND_LIGHTNING, flash.Get());
         },
         [&](const gfx::DrawSnapshot* s) {
             ASSERT_NE(s, nullptr);
             EXPECT_EQ(s->textures[0], 0u);
             // The pixel shader of the draw before (the sun's planet pair).
             EXPECT_EQ(Name(s->pixelShaderLabel), "ps_skydome_planet");
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.check(c.draw());
    }

    // Point sprites stay on after a glow item, until the next OnSet of
    // either class; a star item switches them off after its draw.
    for (MaterialClass* cls : {static_cast<MaterialClass*>(sky), static_cast<MaterialClass*>(planet)}) {
        ASSERT_NE(DrawItem(sky, m, KIND_GLOW, b.v), nullptr);
        uint on = 0;
        renderer->GetRenderState(gfx::RS_POINTSPRITEENABLE, &on);
        EXPECT_EQ(on, 1u);
        cls->OnSet(host, PASS_AMBIENT);
        renderer->GetRenderState(gfx::RS_POINTSPRITEENABLE, &on);
        EXPECT_EQ(on, 0u) << cls->GetName();
    }
    ASSERT_NE(DrawItem(sky, m, KIND_STARS, b.v), nullptr);
    uint on = 1;
    renderer->GetRenderState(gfx::RS_POINTSPRITEENABLE, &on);
    EXPECT_EQ(on, 0u);
}

TEST_F(SkyClassTest, LayersStarsAndPlanetsTakeTheirValues)
{
    Material* m = Finalized(sky, {{"voffset", 2.5}, {"starsglowscale", 2}, {"starsglowlum", 0.5}});
    Block b;
    b.v[0] = 5.0f;
    // Static cloud: the cloud colour lit by ambient plus diffuse times the
    // light scale (the sun's intensity 2), and its opacity.
    const gfx::DrawSnapshot* s = DrawItem(sky, m, KIND_STATIC, b.v);
    ASSERT_NE(s, nullptr);
    const float* v = b.v;
    ExpectRow(s->psFloat[3], v[9] * (v[17] + v[13]) * 2.0f, v[10] * (v[18] + v[14]) * 2.0f,
              v[11] * (v[19] + v[15]) * 2.0f, v[12]);
    ExpectRow(s->vsFloat[191], 2.5f, 0.95f * kFar, 0.0f, 0.0f);
    ExpectRow(s->vsFloat[2], v[1], v[2], v[3], 0.0f);
    ExpectRow(s->vsFloat[21], 0, 0, 1, -(kEyeZ + 5.0f));

    // Dynamic cloud: the eye and distances, the motion and colours.
    b.v[4] = 0.0f;
    s = DrawItem(sky, m, KIND_DYN, b.v);
    ASSERT_NE(s, nullptr);
    ExpectRow(s->vsFloat[187], 10.0f * 3.125e-6f, 20.0f * 3.125e-6f, kFar * 2.0f * 3.125e-6f, kFar * 0.95f);
    ExpectRow(s->vsFloat[190], v[13], v[14], v[15], v[16]);
    ExpectRow(s->psFloat[4], v[33], v[34], v[35], v[36]);

    // Star glow with catalogue stars: the glow scale, luminance, the
    // translation row apart and rotation-only view rows.
    b.v[65] = 0.0f;
    reinterpret_cast<uchar*>(&b.v[65])[0] = 1;
    VertexBuffer* magnitudes = renderer->CreateVertexBuffer(0, 64, 12, CStr("magnitudes"));
    view.seconds = {{&item.mesh, magnitudes, 12}};
    s = DrawItem(sky, m, KIND_GLOW, b.v);
    view.seconds.clear();
    magnitudes->Release();
    ASSERT_NE(s, nullptr);
    EXPECT_NE(s->streams[1].buffer, 0u);
    EXPECT_FLOAT_EQ(StateFloat(s, gfx::RS_POINTSIZE), 4.0f * 2.0f * 1.05f);
    ExpectRow(s->vsFloat[190], v[61] * 0.001f, 0.95f * kFar, v[62], 8.0f);
    ExpectRow(s->vsFloat[191], 0.0f, 1.0f, 1.0f, 0.5f);
    ExpectRow(s->vsFloat[192], 0.0f, -(kEyeZ + 5.0f), 0.0f, 0.0f);
    ExpectRow(s->vsFloat[21], 0, 0, 1, 0);
    ExpectRow(s->vsFloat[34], v[13], v[14], v[15], v[16]);
    EXPECT_TRUE(Has(s->vertexShaderLabel, "REAL"));
    EXPECT_TRUE(Has(s->vertexShaderLabel, "GLOW"));
    EXPECT_NE(s->declaration, 0u);

    // A planet: its model rows, half size, opacity, colour and fog; the
    // lit planet's light rows.
    Material* p = Finalized(planet, {{"mode", 1}, {"opacity", 0.5}, {"intensity", 1.5}});
    SkyDomePlanetParams record;
    record.heightTranslation = 3.0f;
    record.quadHalfSize = 40.0f;
    record.drawOpacity = 0.8f;
    record.color = FColor{1.0f, 0.5f, 0.25f, 1.0f};
    record.skyFogScale = 0.1f;
    record.skyFogOffset = 0.2f;
    record.skyFogDensity = 0.3f;
    record.sunGlow = 0.7f;
    record.planetMode = true;
    for (uint i = 0; i < 12; ++i)
        record.model.m[i / 4][i % 4] = float(i + 1);
    s = DrawItem(planet, p, 0, &record);
    ASSERT_NE(s, nullptr);
    ExpectRow(s->vsFloat[21], 0, 0, 1, -(kEyeZ + 3.0f));
    ExpectRow(s->vsFloat[32], 1, 2, 3, 4);
    ExpectRow(s->vsFloat[34], 9, 10, 11, 12);
    EXPECT_FLOAT_EQ(VS(s, 190, 0), 40.0f);
    ExpectRow(s->psFloat[0], 0.0f, 1.0f, 1.0f, 0.4f);
    ExpectRow(s->psFloat[1], 1.5f * 2.0f, 0.5f * 1.5f * 2.0f, 0.25f * 1.5f * 2.0f, 1.5f * 2.0f);
    ExpectRow(s->psFloat[2], 0.1f, 0.2f, 0.3f, 0.7f);
    ExpectRow(s->vsFloat[186], 0.0f, 0.6f, 0.8f, 0.0f);
    ExpectRow(s->vsFloat[31], 10.0f, 20.0f, kEyeZ, 1.0f);
    // The planet's textures: the white and identity-normal fallbacks.
    EXPECT_EQ(s->textures[0], TextureId(system->GetTexture(MV_WHITE_TEXTURE)));
    EXPECT_EQ(s->textures[1], TextureId(system->GetTexture(MV_IDENTNORMAL_TEXTURE)));
}

} // namespace
