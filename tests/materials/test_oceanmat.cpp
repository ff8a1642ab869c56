// "OceanMat" set-up on the headless device: the "oceandetail" level and the
// shaders each level loads, the sea-coloured cube, what a finished
// material gets (fallback textures, defaults, passes, sorting, environment
// flags, divisors held above zero), the pass states and compatibility.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "materials/qlr_supershader.h"
#include "class_fixture.h"
#include "render/qlr_irenderer.h"
#include "render/qlr_rendshader.h"

using namespace class_fixture;

namespace {

bool HasDefine(const ISuperShader* shader, const char* name)
{
    if (!shader)
        return false;
    for (const Define& d : shader->GetDefines())
        if (d.name && std::strcmp(d.name, name) == 0)
            return true;
    return false;
}

// A material system that notes every super shader asked of it, as
// "name:define" with the first fixed define.
class CountingSystem : public IMaterialSystem {
public:
    using IMaterialSystem::IMaterialSystem;
    ISuperShader* CreateSuperShader(CStr name, ProfileType profile, const char* const* options,
                                    const char* const* defines) override
    {
        requests.push_back(std::string(name.cstr()) + ":" + (defines && defines[0] ? defines[0] : ""));
        return IMaterialSystem::CreateSuperShader(name, profile, options, defines);
    }
    std::vector<std::string> requests;
};

// Reaches the class's name index.
class PeekOcean : public OceanMat {
public:
    using OceanMat::OceanMat;
    uint NamedKeys() const { return m_VarMap.Count(); }
};

class OceanMatTest : public OceanTest {};

TEST_F(OceanMatTest, NamesAndDescriptions)
{
    EXPECT_TRUE(ocean->HasType(CStr("OceanMat")));
    EXPECT_FALSE(ocean->HasType(CStr("OceanMatDecal")));
    EXPECT_FALSE(ocean->IsAbstract());
    const struct {
        const char* name;
        uint flags;
        bool ok;
    } cases[] = {
        {"", 0, true},          {nullptr, 0, true},     {"OceanMat", 0x1000, true},
        {"Generic", 0, false},  {"", 0x800, false},     {"OceanMat", 0x800, false},
        {"oceanmat", 0, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ocean->IsCompatible(MaterialDescription{c.name, c.flags}), c.ok)
            << (c.name ? c.name : "-") << " " << c.flags;
}

TEST_F(OceanMatTest, RunTimeVariablesHaveNoName)
{
    ASSERT_EQ(ocean->GetNumVariables(), 71u);
    EXPECT_EQ(OceanMat::MV_SMALL_WAVE_TEMP, 68u);
    EXPECT_EQ(OceanMat::MV_LAST_TIME_TEMP, 69u);
    EXPECT_EQ(ocean->GetVariableIndex(CStr("envmap")), OceanMat::MV_ENVIRONMENT_MAP);
    EXPECT_EQ(ocean->GetVariableIndex(CStr("uw_luminance")), OceanMat::MV_UW_DEPTH_COLOR_LUM);
    EXPECT_EQ(ocean->GetVariableIndex(CStr("")), 0xFFFFFFFFu);
    // Only the 69 named variables are keys of the name index.
    PeekOcean peek(system);
    EXPECT_EQ(peek.NamedKeys(), 69u);
}

TEST_F(OceanMatTest, DetailSettingGivesTheLevel)
{
    const struct {
        const char* text; // null: the attribute is missing
        uint level;
        const char* after;
    } cases[] = {
        {nullptr, 1, "1"},   {"1", 1, "1"},  {"0", 0, "0"},  {"-3", 1, "1"},
        {"7", 1, "1"},       {"99999999999999999999999", 1, "1"}, {"-99999999999999999999999", 1, "1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text ? c.text : "missing");
        TiXmlElement* settings = Settings(c.text);
        if (!c.text)
            settings->LinkEndChild(new TiXmlElement("render"));
        EXPECT_TRUE(ocean->OnChangeSettings(settings));
        EXPECT_EQ(ocean->GetRenderSettingLevel(), c.level);
        ASSERT_NE(Detail(), nullptr);
        EXPECT_STREQ(Detail(), c.after);
        const char* define = c.level ? "OPT1" : "OPT0";
        EXPECT_TRUE(HasDefine(ocean->GetVertexSuperShader(), define));
        EXPECT_TRUE(HasDefine(ocean->GetPixelSuperShader(), define));
    }
    // Settings without a "render" element get one.
    config = std::make_unique<TiXmlElement>("config");
    ocean->OnChangeSettings(config.get());
    ASSERT_NE(Detail(), nullptr);
    EXPECT_STREQ(Detail(), "1");
}

TEST_F(OceanMatTest, InitCompilesBothLevelsAndChangesReloadOnlyTheNewOne)
{
    CountingSystem counting(renderer);
    OceanMat own(&counting);
    EXPECT_EQ(own.GetRenderSettingLevel(), 0xFFFFFFFFu);
    EXPECT_EQ(own.OnInit(Settings("0")), 0);
    EXPECT_EQ(own.GetRenderSettingLevel(), 0u);
    const std::vector<std::string> init = {"vs_ocean_grid:OPT0", "ps_ocean_grid:OPT0", "vs_ocean_grid:OPT1",
                                           "ps_ocean_grid:OPT1", "vs_ocean_grid:OPT0", "ps_ocean_grid:OPT0"};
    EXPECT_EQ(counting.requests, init);
    // Every permutation of level 1 was compiled although level 0 is in use:
    // asking the renderer for one makes no new shader.
    const uint shaders = renderer->GetNumShaders();
    const Define defines[] = {Define("OPT1"), Define("TERRAIN"), Define("RREFL"), Define("STEREO")};
    RenderShader* level1 = renderer->GetShader(CStr("ps_ocean_grid"), PROFILE_PS_3_0, defines, 4);
    ASSERT_NE(level1, nullptr);
    EXPECT_EQ(renderer->GetNumShaders(), shaders);
    level1->Release();
    ASSERT_NE(own.GetDepthDebugShader(), nullptr);
    EXPECT_NE(own.GetDeclaration(), 0u);

    const struct {
        const char* text;
        std::vector<std::string> requests;
    } steps[] = {
        {"1", {"vs_ocean_grid:OPT1", "ps_ocean_grid:OPT1"}},
        {"1", {}},
        {"5", {}}, // repaired to 1, the level in use
        {"0", {"vs_ocean_grid:OPT0", "ps_ocean_grid:OPT0"}},
    };
    for (const auto& s : steps) {
        counting.requests.clear();
        own.OnChangeSettings(Settings(s.text));
        EXPECT_EQ(counting.requests, s.requests) << s.text;
    }
}

TEST_F(OceanMatTest, CubeHoldsTheSeaColourOnEveryFace)
{
    Texture* cube = ocean->GetOceanCubeTexture();
    ASSERT_NE(cube, nullptr);
    EXPECT_STREQ(cube->GetName(), "oceancubetex");
    EXPECT_EQ(cube->GetWidth(), 1u);
    for (uint face = 0; face < 6; ++face) {
        LockedRect locked{};
        ASSERT_TRUE(cube->LockCubeFace(CubeMapFaces(face), 0, nullptr, locked, nullptr, true)) << face;
        uint texel = 0;
        std::memcpy(&texel, locked.pBits, sizeof texel);
        EXPECT_EQ(texel, 0x0022A4B3u) << face;
        cube->UnlockCubeFace(CubeMapFaces(face), 0);
    }
}

TEST_F(OceanMatTest, FinalizeFillsTexturesDefaultsPassesAndSorting)
{
    Material* m = New("OceanMat");
    m->SetFlags(MF_CULLING);
    ocean->OnMaterialFinalize(m);
    const struct {
        uint index;
        FColor color;
    } fallbacks[] = {
        {OceanMat::MV_OCEAN_CAUSTIC_MAP, {0, 0, 0, 0}},          {OceanMat::MV_DETAIL_TEX, {0.5f, 1, 0.5f, 0.5f}},
        {OceanMat::MV_STAT_NORMAL_MAP, {0.5f, 1, 0.5f, 0.5f}},   {OceanMat::MV_DEEP_TEXTURE, {0.5f, 0.5f, 0.5f, 0.5f}},
        {OceanMat::MV_FOAM_TEXTURE, {1, 0.5f, 0.5f, 0.5f}},
    };
    for (const auto& f : fallbacks) {
        const MaterialVarTexture* t = m->GetTexture(f.index);
        ASSERT_NE(t, nullptr) << f.index;
        EXPECT_TRUE(SameCounted(t->Entry(0)->texture, system->GetColorTexture(f.color, 0))) << f.index;
    }
    EXPECT_FALSE(m->IsVariableSet(OceanMat::MV_USER_HEIGHTMAP));
    EXPECT_FALSE(m->IsVariableSet(OceanMat::MV_ENVIRONMENT_MAP));
    EXPECT_EQ(m->GetScalar(OceanMat::MV_SMALL_WAVE_TEMP), 0.0f);
    EXPECT_EQ(m->GetScalar(OceanMat::MV_LAST_TIME_TEMP), 0.0f);
    // Declared defaults, also those outside their own slider range.
    EXPECT_FLOAT_EQ(m->GetScalar(OceanMat::MV_FOAM_COASTPOWER), 4.0f);
    EXPECT_FLOAT_EQ(m->GetScalar(OceanMat::MV_OCEAN_WIND), 0.0f);
    EXPECT_FLOAT_EQ(m->GetScalar(OceanMat::MV_HEIGHT_MAXDEPTH), 10.0f);
    EXPECT_EQ(m->GetInteger(OceanMat::MV_OCEAN_GAUSS_INSTANCE), 1);
    EXPECT_FLOAT_EQ(m->GetColor(OceanMat::MV_DEPTH_COLOR_DEEP).r, 0.00391f);

    EXPECT_FALSE(m->GetFlags() & MF_CULLING);
    for (uint pass = PASS_DEPTH; pass <= PASS_ENVIRONMENT; ++pass)
        EXPECT_EQ(m->IsPassEnabled(pass), pass >= PASS_AMBIENT && pass <= PASS_DIFFUSESPECULAR) << pass;
    EXPECT_EQ(m->GetSortType(), 3u);
    EXPECT_EQ(m->GetSortBias(), 13);
    EXPECT_TRUE(log.empty());
}

TEST_F(OceanMatTest, EnvironmentMapFlags)
{
    const struct {
        const char* envmap; // null: none
        bool staticMap;
        bool environment;
    } cases[] = {{nullptr, false, false}, {"$nearestcube", false, true}, {"textures/sky/cube", true, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.envmap ? c.envmap : "none");
        Material* m = New("OceanMat");
        if (c.envmap) {
            const char* names[] = {CStr(c.envmap).Static().cstr()};
            m->SetTexture(OceanMat::MV_ENVIRONMENT_MAP, names, 1, 0);
        }
        ocean->OnMaterialFinalize(m);
        EXPECT_EQ((m->GetFlags() & 0x100000) != 0, c.staticMap);
        EXPECT_EQ(m->GetFlags() & 0x4400, c.environment ? 0x4400u : 0u);
        if (c.envmap) {
            m->UnsetVariable(OceanMat::MV_ENVIRONMENT_MAP);
            ocean->OnMaterialFinalize(m);
            EXPECT_EQ(m->GetFlags() & 0x4400, 0u);
        }
    }
}

TEST_F(OceanMatTest, DivisorsAreHeldAboveZero)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const struct {
        uint index;
        float value;
        float held;
    } cases[] = {
        {OceanMat::MV_HEIGHT_MAXDEPTH, 0.0f, 0.1f},      {OceanMat::MV_OCEAN_PATCHSIZE, 0.0f, 0.1f},
        {OceanMat::MV_OCEAN_WAVEUV_SCALE, -2.0f, 0.01f}, {OceanMat::MV_DETAIL_TEX_RES, 0.0f, 32.0f},
        {OceanMat::MV_FOAM_TEXSCALE, nan, 4.0f},         {OceanMat::MV_CHROMATIC, 0.0f, 0.01f},
        {OceanMat::MV_GRID_MIN_DIST_HEIGHT, 0.0f, 0.1f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(ocean->GetVariableDef(c.index)->m_Name);
        log.clear();
        Material* m = Finalized({{c.index, c.value}});
        EXPECT_FLOAT_EQ(m->GetScalar(c.index), c.held);
        EXPECT_EQ(log.size(), 1u);
    }
    // Values in range stay as they are and log nothing.
    log.clear();
    Material* m = Finalized({{OceanMat::MV_HEIGHT_MAXDEPTH, 0.5f}, {OceanMat::MV_CHROMATIC, 0.02f}});
    EXPECT_FLOAT_EQ(m->GetScalar(OceanMat::MV_HEIGHT_MAXDEPTH), 0.5f);
    EXPECT_FLOAT_EQ(m->GetScalar(OceanMat::MV_CHROMATIC), 0.02f);
    EXPECT_TRUE(log.empty());
}

TEST_F(OceanMatTest, SetStatesAndTerrainShadow)
{
    system->SetVector(MV_TERRAIN_SHADOW, Vector4(1, 2, 3, 4));
    Texture* floatMap = renderer->CreateTextureWithFormat(CStr("terrainshadow"), 4, 4, 114, 0, 0);
    Texture* colourMap = renderer->CreateTextureWithFormat(CStr("terrainshadow2"), 4, 4, 21, 0, 0);
    ASSERT_TRUE(floatMap && colourMap);
    const uint vertexStage3 = Renderer::PIXEL_SAMPLERS + 3;
    const struct {
        PassType pass;
        Texture* map;
        bool uploads;
        uint filter, address;
    } cases[] = {
        {PASS_AMBIENT, floatMap, true, 0x11, SAMPLERADDRESS_CLAMP},
        {PASS_DIFFUSESPECULAR, colourMap, true, 0x22, SAMPLERADDRESS_BORDERBLACK},
        {PASS_DEPTH, floatMap, false, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pass);
        const float poison[4] = {-7, -7, -7, -7};
        device()->SetVertexShaderConstantF(24, poison, 1);
        renderer->SetVertexTexture(3, nullptr);
        system->SetTexture(MV_TERRAIN_SHADOW_MAP, c.map);
        renderer->SetDepthStencilState(DEPTHSTENCIL_NONE, 0);
        system->SetDepthBias(2.0f);
        ocean->OnSet(host, c.pass);
        const float* c24 = device()->PeekVertexConstant(24);
        EXPECT_FLOAT_EQ(c24[0], c.uploads ? 1.0f : -7.0f);
        EXPECT_EQ(renderer->GetBoundTexture(vertexStage3) != nullptr, c.uploads);
        if (c.uploads) {
            EXPECT_EQ(renderer->GetSamplerFilterState(vertexStage3), c.filter);
            EXPECT_EQ(renderer->GetSamplerAddressState(vertexStage3), c.address);
        }
        EXPECT_EQ(renderer->GetDepthStencilState(), DEPTHSTENCIL_TESTWRITE);
        uint cull = 0;
        renderer->GetRenderState(plat::gfx9::RS_CULLMODE, &cull);
        EXPECT_EQ(cull, uint(plat::gfx9::CULL_NONE));
        EXPECT_EQ(renderer->GetBlendState(0), BlendState(BLEND_SRCALPHA, BLENDOP_ADD, BLEND_INVSRCALPHA));
        EXPECT_EQ(system->GetDepthBias(), 0.0f);
    }
    system->SetTexture(MV_TERRAIN_SHADOW_MAP, nullptr);
    floatMap->Release();
    colourMap->Release();
}

} // namespace
