// "WaterPool" on the headless device: the "oceandetail" level and its
// shaders, finalisation (flags, sort, defaults and the clamp of values
// whose constants would not be finite), the wind movement once per frame,
// the per-material constants, caustics by level, the terrain's shaders and
// height map, and the view rays and sun of level 1.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "files/qlr_xml.h"
#include "materials/qlr_matwaterpool.h"
#include "class_fixture.h"

using namespace class_fixture;

namespace {

// Exposes the name map, which must hold only the named variables.
class PeekPool : public MatWaterPool {
public:
    using MatWaterPool::MatWaterPool;
    uint MappedNames() const { return m_VarMap.Count(); }
};

class WaterPoolTest : public SpecialClassTest {
protected:
    void SetUp() override
    {
        SpecialClassTest::SetUp();
        ASSERT_EQ(RegisterEngineMaterialClass(system, "MatWaterPool"), ClassRegistration::Registered);
        pool = dynamic_cast<MatWaterPool*>(Class("WaterPool"));
        ASSERT_NE(pool, nullptr);
        world.frame = 1;
        world.windPower = 0.0f;
        world.target = Vector2(800.0f, 400.0f);
        world.sunDirection = Vector3(0, 0, -1);
        settings.LinkEndChild(new TiXmlElement("render"));
    }
    void TearDown() override
    {
        if (heightMap)
            heightMap->Release();
        SpecialClassTest::TearDown();
    }
    TiXmlElement* Render() { return settings.FirstChildElement("render"); }
    void SetLevel(const char* value)
    {
        Render()->SetAttribute("oceandetail", value);
        pool->OnChangeSettings(&settings);
    }
    Material* Finalized(const std::vector<Value>& values = {}) { return ClassTest::Finalized(pool, values); }
    void Give(Material* m, uint index, Texture* t)
    {
        t->AddRef();
        m->SetTexture(index, t);
    }
    Texture* Gray() const { return system->GetTexture(MV_GRAY_TEXTURE); }

    MatWaterPool* pool = nullptr;
    TiXmlElement settings{"settings"};
    Texture* heightMap = nullptr;
};

TEST_F(WaterPoolTest, NamesDescriptionsAndTheNameMap)
{
    EXPECT_TRUE(pool->HasType(CStr("WaterPool")));
    EXPECT_FALSE(pool->HasType(CStr("MatWaterPool")));
    EXPECT_TRUE(pool->IsCompatible(0x800u));
    EXPECT_FALSE(pool->IsCompatible(0x84u));
    const struct {
        const char* name;
        uint flags;
        bool ok;
    } cases[] = {{nullptr, 0x84, true},    {"WaterPool", 0x84, true}, {"Generic", 0, true},
                 {"Generic", 0x800, true}, {"Generic", 0x04, false},  {"Generic", 0x80, false}};
    for (const auto& c : cases)
        EXPECT_EQ(pool->IsCompatible(MaterialDescription{c.name, c.flags}), c.ok)
            << (c.name ? c.name : "null") << " " << c.flags;

    // The two run-time variables have no name and stay out of the map.
    PeekPool peek(system);
    EXPECT_EQ(peek.GetNumVariables(), 42u);
    EXPECT_EQ(peek.MappedNames(), 40u);
    EXPECT_EQ(peek.GetVariableIndex(CStr("envmap")), MatWaterPool::MV_ENVIRONMENT_MAP);
    EXPECT_EQ(peek.GetVariableIndex(CStr("terrain")), MatWaterPool::MV_TERRAIN);
    EXPECT_EQ(peek.GetVariableIndex(CStr("")), 0xFFFFFFFFu);
}

TEST_F(WaterPoolTest, DetailLevelFromTheRenderSettings)
{
    const struct {
        const char* value; // null: absent
        int level;
        const char* written;
    } cases[] = {
        {nullptr, 1, "1"}, {"0", 0, "0"}, {"1", 1, "1"},
        {"-3", 1, "1"},    {"7", 1, "1"}, {"99999999999999999999999", 1, "1"},
        {"0", 0, "0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value ? c.value : "absent");
        if (c.value)
            Render()->SetAttribute("oceandetail", c.value);
        else
            Render()->RemoveAttribute("oceandetail");
        EXPECT_TRUE(pool->OnChangeSettings(&settings));
        EXPECT_EQ(pool->GetLevel(), c.level);
        EXPECT_STREQ(Render()->Attribute("oceandetail", "").cstr(), c.written);
        // The level's shaders are the ones drawn with.
        const gfx::DrawSnapshot* s = DrawOne(pool, PASS_AMBIENT, Finalized());
        ASSERT_NE(s, nullptr);
        const char* opt = c.level ? "OPT1" : "OPT0";
        EXPECT_TRUE(Has(s->vertexShaderLabel, opt)) << s->vertexShaderLabel;
        EXPECT_TRUE(Has(s->pixelShaderLabel, opt)) << s->pixelShaderLabel;
    }
    // A settings document without "render" gains one at level 1.
    TiXmlElement bare("settings");
    pool->OnChangeSettings(&bare);
    ASSERT_NE(bare.FirstChildElement("render"), nullptr);
    EXPECT_STREQ(bare.FirstChildElement("render")->Attribute("oceandetail", "").cstr(), "1");
    EXPECT_EQ(pool->GetLevel(), 1);
}

TEST_F(WaterPoolTest, FinalizeSetsFlagsSortAndDefaults)
{
    const struct {
        const char* envmap; // null: none
        uint set, clear;
    } cases[] = {
        {nullptr, 0, MF_NEEDENVMAP | MF_ACCEPTREFLECTION | MF_STATICENVMAP},
        {"$nearestcube", MF_NEEDENVMAP | MF_ACCEPTREFLECTION, MF_STATICENVMAP},
        {"textures/sky", MF_NEEDENVMAP | MF_ACCEPTREFLECTION | MF_STATICENVMAP, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.envmap ? c.envmap : "none");
        Material* m = New("WaterPool");
        if (c.envmap)
            SetTextureName(m, MatWaterPool::MV_ENVIRONMENT_MAP, c.envmap);
        pool->OnMaterialFinalize(m);
        EXPECT_EQ(m->GetFlags() & c.set, c.set);
        EXPECT_EQ(m->GetFlags() & c.clear, 0u);
        EXPECT_EQ(m->GetFlags() & (MF_CULLING | MF_ZWRITE), 0u);
        const uint on = MF_SHADOWRECEIVER | MF_SORTNOTOPAQUE | MF_ZENABLE;
        EXPECT_EQ(m->GetFlags() & on, on);
        EXPECT_EQ(m->GetSortType(), uint(SORT_DECAL));
        EXPECT_EQ(m->GetSortBias(), 13);
        for (uint pass : {PASS_DEPTH, PASS_SHADOW, PASS_SHADOWOMNI, PASS_ENVIRONMENT})
            EXPECT_FALSE(m->IsPassEnabled(pass)) << pass;
        for (uint pass : {PASS_AMBIENT, PASS_AMBIENTDEPTH, PASS_DIFFUSESPECULAR})
            EXPECT_TRUE(m->IsPassEnabled(pass)) << pass;
        EXPECT_FLOAT_EQ(m->GetScalar(MatWaterPool::MV_NORMAL_POWER), 4.0f);
        EXPECT_FLOAT_EQ(m->GetScalar(MatWaterPool::MV_FOAM_BLEND), 32.0f);
        EXPECT_EQ(m->GetPointer(MatWaterPool::MV_TERRAIN), nullptr);
    }
    EXPECT_TRUE(log.empty());
}

// Values whose constants would divide by zero or overflow are limited
// once, at finalisation, with one line naming the material.
TEST_F(WaterPoolTest, ValuesGivingNonFiniteConstantsAreLimitedAndLoggedOnce)
{
    const float inf = std::numeric_limits<float>::infinity();
    const struct {
        const char* name;
        float value;
        bool ps;
        uint reg, component;
        float expected;
    } cases[] = {
        {"texmapping", 0.0f, false, 71, 0, 100.0f},       {"foammapping", 1e-30f, false, 71, 1, 100.0f},
        {"usermapping", -0.0f, false, 71, 2, 100.0f},     {"chromaberation", 0.0f, true, 13, 0, 100.0f},
        {"waterextinction", 1e30f, true, 7, 2, -1e11f},   {"sunpower", inf, true, 8, 3, 2048.0f},
        {"normalpower", std::nanf(""), true, 7, 3, 4.0f}, {"depthblend", -3e38f, true, 10, 3, -1e7f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        log.clear();
        Material* m = Finalized({{c.name, c.value}});
        ASSERT_EQ(log.size(), 1u);
        EXPECT_NE(log[0].find("materials/test"), std::string::npos) << log[0];
        const gfx::DrawSnapshot* s = DrawOne(pool, PASS_AMBIENT, m);
        ASSERT_NE(s, nullptr);
        EXPECT_TRUE(AllFinite(s));
        const float got = c.ps ? s->psFloat[c.reg][c.component] : s->vsFloat[c.reg][c.component];
        EXPECT_FLOAT_EQ(got, c.expected);
    }
    log.clear();
    Finalized({{"texmapping", 0.5f}, {"userblend", -640.0f}, {"waterextinction", 1000.0f}});
    EXPECT_TRUE(log.empty());
}

TEST_F(WaterPoolTest, PassConstants)
{
    FakeLight spot{};
    spot.params.type = 3;
    spot.params.position = Vector3(1, 2, 3);
    spot.params.radius = 4.0f;
    spot.params.direction = Vector3(0, 0, -1);
    spot.params.cone = 0.995f;
    spot.params.diffuse = FColor{0.5f, 0.25f, 0.125f, 1.0f};
    FakeLight wideSpot = spot;
    wideSpot.params.cone = 0.5f;
    FakeLight point = spot;
    point.params.type = 2;
    const struct {
        const char* what;
        std::vector<Value> values;
        PassType pass;
        FakeLight* light;
        bool ps;
        uint reg, component;
        float expected;
    } cases[] = {
        {"normalpower 20", {{"normalpower", 20.0f}}, PASS_AMBIENT, nullptr, true, 2, 3, 0.01f},
        {"normalpower 0.4", {{"normalpower", 0.4f}}, PASS_AMBIENT, nullptr, true, 2, 3, 0.01f + 0.0001f * 14.6f},
        {"foamblend 0.05", {{"foamblend", 0.05f}}, PASS_AMBIENT, nullptr, true, 10, 1, 1.0f},
        {"foamblend 4", {{"foamblend", 4.0f}}, PASS_AMBIENT, nullptr, true, 10, 1, 0.25f},
        {"nrmdepthblend 0", {}, PASS_AMBIENT, nullptr, true, 10, 2, 1.0f},
        {"nrmdepthblend 1", {{"nrmdepthblend", 1.0f}}, PASS_AMBIENT, nullptr, true, 10, 2, 1.0f / 32.0f},
        {"userblend -0.05", {{"userblend", -0.05f}}, PASS_AMBIENT, nullptr, true, 11, 1, 1.0f},
        {"userblend -2", {{"userblend", -2.0f}}, PASS_AMBIENT, nullptr, true, 11, 1, -0.5f},
        {"extinction", {{"waterextinction", 50.0f}}, PASS_AMBIENT, nullptr, true, 7, 2, -250.0f},
        {"spot 0.995 c16.w", {}, PASS_DIFFUSESPECULAR, &spot, true, 16, 3, 100.0f},
        {"spot 0.995 c4.w", {}, PASS_DIFFUSESPECULAR, &spot, true, 4, 3, -99.0f},
        {"spot 0.5 c16.w", {}, PASS_DIFFUSESPECULAR, &wideSpot, true, 16, 3, 2.0f},
        {"spot 0.5 c4.w", {}, PASS_DIFFUSESPECULAR, &wideSpot, true, 4, 3, -1.0f},
        {"point c16.w", {}, PASS_DIFFUSESPECULAR, &point, true, 16, 3, 0.0f},
        {"point c4.w", {}, PASS_DIFFUSESPECULAR, &point, true, 4, 3, 1.0f},
        {"light radius", {}, PASS_DIFFUSESPECULAR, &point, false, 73, 3, 0.25f},
        {"light has no lit colour", {}, PASS_DIFFUSESPECULAR, &point, true, 18, 0, 0.0f},
        // The fixture's ambient light: diffuse 0.5, ambient 0.25, alpha 1.
        {"ambient diffuse", {}, PASS_AMBIENT, nullptr, true, 4, 0, 0.5f},
        {"lit colour", {}, PASS_AMBIENT, nullptr, true, 18, 0, 0.75f},
        {"lit colour w", {}, PASS_AMBIENT, nullptr, true, 18, 3, 2.0f * 0.01f + 2.0f * 0.0001f * 11.0f},
        // Sun specular: suninfluence 4 x the ambient specular 2.
        {"sun specular", {}, PASS_AMBIENT, nullptr, true, 8, 0, 8.0f},
        {"target", {}, PASS_AMBIENT, nullptr, true, 6, 3, 0.5f / 400.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Material* m = Finalized(c.values);
        const gfx::DrawSnapshot* s = DrawOne(pool, c.pass, m, c.light);
        ASSERT_NE(s, nullptr);
        // Single precision: 1 / (1 - 0.99f) is 100.0001.
        const float got = c.ps ? s->psFloat[c.reg][c.component] : s->vsFloat[c.reg][c.component];
        EXPECT_NEAR(got, c.expected, 2e-6f * (1.0f + std::fabs(c.expected)));
    }
}

TEST_F(WaterPoolTest, PassStateByPassType)
{
    Material* m = Finalized();
    FakeLight light{};
    light.params.type = 2;
    world.depthTexture = Gray();
    const struct {
        PassType pass;
        uint blend;
        bool sceneCopy; // the captured render view on sampler 4
    } cases[] = {
        {PASS_AMBIENT, MaterialEnums::AlphaBlend(), true},
        {PASS_AMBIENTDEPTH, MaterialEnums::AlphaBlend(), true},
        {PASS_DIFFUSESPECULAR, MaterialEnums::Additive(), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pass);
        renderer->SetTexture(4, nullptr);
        const gfx::DrawSnapshot* s = DrawOne(pool, c.pass, m, &light);
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(renderer->GetBlendState(0).m_iValue, c.blend);
        EXPECT_EQ(s->renderStates[gfx::RS_CULLMODE], uint(gfx::CULL_NONE));
        EXPECT_EQ(s->renderStates[gfx::RS_ALPHATESTENABLE], 0u);
        EXPECT_EQ(renderer->GetDepthStencilState(), uint(DEPTHSTENCIL_TEST));
        EXPECT_EQ(s->textures[5], TextureId(Gray()));
        EXPECT_EQ(s->textures[4] != 0, c.sceneCopy);
        EXPECT_FLOAT_EQ(system->GetDepthBias(), 0.0f);
        pool->OnUnset(host, c.pass);
        EXPECT_FLOAT_EQ(system->GetDepthBias(), -1.0f);
    }
}

TEST_F(WaterPoolTest, SkyLightAndLightningScaleTheSunSpecular)
{
    Material* m = Finalized();
    const struct {
        bool sky, flash;
        PassType pass;
        float expected;
    } cases[] = {
        {false, false, PASS_AMBIENT, 8.0f},
        {true, false, PASS_AMBIENT, 8.0f * 0.5f},
        {true, true, PASS_AMBIENT, 8.0f * 0.5f * 3.0f},
        // The light pass takes the light's specular and no sky.
        {true, true, PASS_DIFFUSESPECULAR, 4.0f * 0.75f},
    };
    FakeLight light{};
    light.params.type = 2;
    light.params.specular = FColor{0.75f, 0.75f, 0.75f, 1.0f};
    for (const auto& c : cases) {
        world.skyLight.reset();
        if (c.sky)
            world.skyLight = MaterialSkyLight{0.5f, c.flash, 3.0f};
        const gfx::DrawSnapshot* s = DrawOne(pool, c.pass, m, &light);
        ASSERT_NE(s, nullptr);
        EXPECT_FLOAT_EQ(s->psFloat[8][0], c.expected) << c.sky << c.flash << c.pass;
    }
}

TEST_F(WaterPoolTest, WindMovesTheWaterOncePerFrame)
{
    Material* m = Finalized({{"windinfl", 0.5f}});
    Material* still = Finalized({{"windinfl", 0.0f}});
    world.windPower = 2.0f;
    world.windDirection = Vector3(1, -1, 0);
    const struct {
        uint frame;
        double time;
        float x; // of the moving material
    } steps[] = {
        {5, 10.0, 0.01f},  // dt 10: 10 x 0.001 x 0.5 x 2
        {5, 20.0, 0.01f},  // a second draw in the same frame
        {6, 20.0, 0.02f},  // the next frame: dt 10 since the last update
        {6, 30.0, 0.02f},  // the update of frame 6 stays at time 20
        {7, 15.0, 0.015f}, // dt -5: time running back moves it back
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.frame);
        world.frame = step.frame;
        world.elapsedTime = step.time;
        const gfx::DrawSnapshot* s = DrawOne(pool, PASS_AMBIENT, m);
        ASSERT_NE(s, nullptr);
        EXPECT_FLOAT_EQ(s->vsFloat[70][0], step.x);
        EXPECT_FLOAT_EQ(s->vsFloat[70][1], -step.x);
        s = DrawOne(pool, PASS_AMBIENT, still);
        ASSERT_NE(s, nullptr);
        EXPECT_FLOAT_EQ(s->vsFloat[70][0], 0.0f);
        // The last update's time follows the world's even without movement.
        EXPECT_FLOAT_EQ(still->GetVector(MatWaterPool::MV_TEMP_MOVE).z, m->GetVector(MatWaterPool::MV_TEMP_MOVE).z);
    }
}

TEST_F(WaterPoolTest, WavesFollowTheWindWavesValue)
{
    world.elapsedTime = 2.0;
    const struct {
        float windwaves;
        bool on;
    } cases[] = {{0.0f, false}, {0.00005f, false}, {1.0f, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.windwaves);
        const gfx::DrawSnapshot* s = DrawOne(pool, PASS_AMBIENT, Finalized({{"windwaves", c.windwaves}}));
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->psBool[2], c.on ? 1 : 0);
        EXPECT_FLOAT_EQ(s->vsFloat[71][3], c.on ? 0.2f : 0.0f);
        EXPECT_NEAR(s->psFloat[13][3], 0.0f, 1e-6f);
        if (c.on) {
            const float a = 2.0f * 6.5f;
            EXPECT_FLOAT_EQ(s->psFloat[5][0], 2.0f * std::sin(a));
            EXPECT_NEAR(s->psFloat[5][0] + s->psFloat[5][2], 0.0f, 1e-5f);
        }
    }
}

TEST_F(WaterPoolTest, CausticsOnlyAboveLevelZero)
{
    const struct {
        const char* level;
        bool map;
        float amount;
        bool bound;
    } cases[] = {
        {"0", true, 0.5f, false},
        {"1", true, 0.5f, true},
        {"1", true, 0.0f, false},
        {"1", false, 0.5f, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.level) + (c.map ? " map " : " none ") + std::to_string(c.amount));
        SetLevel(c.level);
        Material* m = New("WaterPool");
        if (c.map)
            Give(m, MatWaterPool::MV_CAUSTIC_MAP, Gray());
        m->SetScalar(MatWaterPool::MV_CAUSTIC, c.amount);
        pool->OnMaterialFinalize(m);
        renderer->SetTexture(10, nullptr);
        const gfx::DrawSnapshot* s = DrawOne(pool, PASS_AMBIENT, m);
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->textures[10], c.bound ? TextureId(Gray()) : 0u);
        EXPECT_EQ(s->psBool[3], c.bound ? 1 : 0);
    }
}

TEST_F(WaterPoolTest, TerrainPicksItsShadersAndHeightMap)
{
    heightMap = renderer->CreateTextureWithFormat(CStr(), 64, 32, 21, 0, 0);
    ASSERT_NE(heightMap, nullptr);
    MaterialTerrainInfo terrain{heightMap, 65.0f, AAB(10, 20, 0, 110, 220, 50)};
    FakeLight light{};
    light.params.type = 2;
    const struct {
        bool terrain;
        PassType pass;
        bool lightDefine;
    } cases[] = {
        {false, PASS_AMBIENT, false},
        {false, PASS_DIFFUSESPECULAR, true},
        {true, PASS_AMBIENTDEPTH, false},
        {true, PASS_DIFFUSESPECULAR, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.terrain) + " " + std::to_string(c.pass));
        Material* m = New("WaterPool");
        if (c.terrain)
            m->SetPointer(MatWaterPool::MV_TERRAIN, &terrain);
        pool->OnMaterialFinalize(m);
        renderer->SetTexture(9, Gray());
        const gfx::DrawSnapshot* s = DrawOne(pool, c.pass, m, &light);
        ASSERT_NE(s, nullptr);
        for (const std::string& label : {s->vertexShaderLabel, s->pixelShaderLabel}) {
            EXPECT_EQ(Has(label, "TERRAIN"), c.terrain) << label;
            EXPECT_EQ(Has(label, "LIGHT"), c.lightDefine) << label;
        }
        EXPECT_EQ(s->textures[9], c.terrain ? TextureId(heightMap) : 0u);
        if (c.terrain) {
            ExpectRow(s->vsFloat[72], 10.0f, 20.0f, (64.0f / 64.0f) / 100.0f, (64.0f / 32.0f) / 200.0f);
            EXPECT_FLOAT_EQ(s->vsFloat[70][2], 0.5f / 64.0f);
            EXPECT_FLOAT_EQ(s->vsFloat[70][3], 0.5f / 32.0f);
        } else {
            EXPECT_FLOAT_EQ(s->vsFloat[70][2], 0.0f);
        }
    }
    // A terrain without a height map divides by nothing.
    terrain.heightTexture = nullptr;
    Material* m = New("WaterPool");
    m->SetPointer(MatWaterPool::MV_TERRAIN, &terrain);
    pool->OnMaterialFinalize(m);
    const gfx::DrawSnapshot* s = DrawOne(pool, PASS_AMBIENT, m);
    ASSERT_NE(s, nullptr);
    EXPECT_TRUE(AllFinite(s));
}

TEST_F(WaterPoolTest, SecondTextureSetTakesItsDeclarationAndPermutation)
{
    Material* plain = Finalized();
    Material* two = plain->CreateClone(0x100);
    ASSERT_NE(two, nullptr);
    made.push_back(two);
    const gfx::DrawSnapshot* s = DrawOne(pool, PASS_AMBIENT, plain);
    ASSERT_NE(s, nullptr);
    const uint first = s->declaration;
    EXPECT_FALSE(Has(s->vertexShaderLabel, "TC2")) << s->vertexShaderLabel;
    s = DrawOne(pool, PASS_AMBIENT, two);
    ASSERT_NE(s, nullptr);
    EXPECT_NE(s->declaration, first);
    EXPECT_TRUE(Has(s->vertexShaderLabel, "TC2")) << s->vertexShaderLabel;
    EXPECT_EQ(s->streams[1].buffer, 0u);
}

TEST_F(WaterPoolTest, ViewRaysAndSunOnlyAtLevelOne)
{
    auto* materials = static_cast<IMaterialSystem*>(system);
    Matrix43 camera(true);
    ASSERT_TRUE(materials->PushCamera(camera, IMaterialSystem::ViewFromCamera(camera)));
    ASSERT_TRUE(materials->PushProjection(0, 0, 800, 600, Matrix44::Perspective(1.0f, 800.0f / 600.0f, 1, 1000),
                                          1.0f, 1000.0f));
    system->SetScalar(MV_DEPTH_RANGE, 6400.0f);
    Material* m = Finalized();
    const float sentinel[4] = {7, 7, 7, 7};

    SetLevel("0");
    for (uint reg : {19u, 20u, 21u, 28u})
        renderer->SetPixelShaderConstantF(reg, sentinel, 1);
    const gfx::DrawSnapshot* s = DrawOne(pool, PASS_AMBIENT, m);
    ASSERT_NE(s, nullptr);
    for (uint reg : {19u, 20u, 21u, 28u})
        ExpectRow(s->psFloat[reg], 7, 7, 7, 7);

    SetLevel("1");
    const struct {
        Vector3 sun;
        float x, y;
    } suns[] = {{Vector3(0.3f, 0.6f, -0.1f), 0.3f / -0.15f, 0.6f / -0.15f},
                {Vector3(0.3f, 0.6f, -0.5f), 0.3f / -0.5f, 0.6f / -0.5f}};
    for (const auto& sun : suns) {
        world.sunDirection = sun.sun;
        s = DrawOne(pool, PASS_AMBIENT, m);
        ASSERT_NE(s, nullptr);
        ExpectRow(s->psFloat[20], sun.x, sun.y, 1.0f, 0.0f);
    }
    // Each corner ray reaches the depth range along the view direction.
    const Vector3 forward(camera.m[0].x, camera.m[0].y, camera.m[0].z);
    for (uint i = 0; i < 4; ++i) {
        const float* ray = s->psFloat[28 + i];
        EXPECT_NEAR(ray[0] * forward.x + ray[1] * forward.y + ray[2] * forward.z, 6400.0f, 1.0f) << i;
        EXPECT_FLOAT_EQ(ray[3], 0.0f);
    }
    // VS c81: near, far, their span and far over the range.
    ExpectRow(s->vsFloat[81], 1.0f, 1000.0f, 999.0f, 1000.0f / 6400.0f);
    EXPECT_EQ(s->viewport.width, 800u);
    ExpectRow(s->psFloat[19], 0.0f, 0.0f, 1.0f / 800.0f, 1.0f / 600.0f);
}

} // namespace
