// "OceanMatDecal" on the headless device: names and descriptions, the
// shaders of both detail levels and the fallback cube, the "oceandetail"
// setting, finalisation, the pass constants read of the sea, the choice
// between the real reflection and the environment cube per mesh, and the
// upload of the decals' registers.
#include <gtest/gtest.h>

#include <cmath>

#include "materials/qlr_oceanmatdecal.h"
#include "materials/qlr_supershader.h"
#include "render/qlr_rendshader.h"
#include "class_fixture.h"

using namespace class_fixture;

namespace {

class OceanDecalTest : public WaterClassTest {
protected:
    void SetUp() override
    {
        WaterClassTest::SetUp();
        decal = dynamic_cast<OceanMatDecal*>(Class("OceanMatDecal"));
        ASSERT_NE(decal, nullptr);
    }
    Material* Finalized(const char* envmap = nullptr)
    {
        Material* m = New("OceanMatDecal");
        if (envmap) {
            const char* names[] = {envmap};
            m->SetTexture(OceanMatDecal::MV_ENVIRONMENT_MAP, names, 1, 0);
            if (envmap[0] != '$')
                m->SetTexture(OceanMatDecal::MV_ENVIRONMENT_MAP, Texture2D("textures/sky"));
        }
        decal->OnMaterialFinalize(m);
        return m;
    }
    // A texture of its own (one reference for the caller).
    Texture* Texture2D(const char* name)
    {
        Texture* t = renderer->CreateTextureWithFormat(CStr(name), 1, 1, 21, 0, 0);
        EXPECT_NE(t, nullptr);
        return t;
    }
    Texture* Owned(const char* name)
    {
        Texture* t = Texture2D(name);
        owned.push_back(t);
        return t;
    }
    void TearDown() override
    {
        for (Texture* t : owned)
            t->Release();
        WaterClassTest::TearDown();
    }
    // Draws the fixture's mesh with these flags and registers.
    const gfx::DrawSnapshot* Draw(Material* m, uint meshFlags, float (*registers)[4] = nullptr, int count = 20)
    {
        item.flags = meshFlags;
        item.user = registers;
        item.mesh.primitiveCount = count;
        return DrawOne(decal, PASS_AMBIENT, m);
    }

    OceanMatDecal* decal = nullptr;
    std::vector<Texture*> owned;
};

TEST_F(OceanDecalTest, NamesAndDescriptions)
{
    EXPECT_TRUE(decal->HasType(CStr("OceanMatDecal")));
    EXPECT_FALSE(decal->HasType(CStr("OceanMat")));
    EXPECT_FALSE(decal->IsAbstract());
    // Unlike the sea, decals take flag 0x800.
    const struct {
        const char* name;
        uint flags;
        bool ok;
    } cases[] = {{nullptr, 0, true},       {"", 0x800, true},    {"OceanMatDecal", 0x800, true},
                 {"OceanMat", 0, false},   {"Generic", 0, false}, {"oceanmatdecal", 0, false}};
    for (const auto& c : cases)
        EXPECT_EQ(decal->IsCompatible(MaterialDescription{c.name, c.flags}), c.ok)
            << (c.name ? c.name : "-") << " " << c.flags;
}

TEST_F(OceanDecalTest, LevelShadersAndTheFallbackCube)
{
    // The level-0 vertex shader carries OPT0, the level-1 one no define.
    ASSERT_TRUE(decal->GetVertexShader(0) && decal->GetVertexShader(1));
    const std::string level0 = decal->GetVertexShader(0)->GetD3DShader()->Label();
    const std::string level1 = decal->GetVertexShader(1)->GetD3DShader()->Label();
    EXPECT_TRUE(Has(level0, "OPT0")) << level0;
    EXPECT_EQ(Macros(level1).find("OPT"), std::string::npos) << level1;
    ASSERT_NE(decal->GetPixelShaders(), nullptr);
    EXPECT_EQ(decal->GetPixelShaders()->GetNumPermutations(), 4u);
    const std::string both = decal->GetPixelShaders()->GetPShader(1, 1)->GetD3DShader()->Label();
    EXPECT_TRUE(Has(both, "OPT0") && Has(both, "RREFL")) << both;

    // One texel of the water colour on every face.
    Texture* cube = decal->GetCubeTexture();
    ASSERT_NE(cube, nullptr);
    EXPECT_STREQ(cube->GetName(), "watdecaltex");
    for (uint face = 0; face < 6; ++face) {
        LockedRect locked{};
        ASSERT_TRUE(cube->LockCubeFace(CubeMapFaces(face), 0, nullptr, locked, nullptr, true)) << face;
        uint texel = 0;
        std::memcpy(&texel, locked.pBits, sizeof texel);
        cube->UnlockCubeFace(CubeMapFaces(face), 0);
        EXPECT_EQ(texel, OceanMatDecal::CUBE_TEXEL) << face;
    }
}

TEST_F(OceanDecalTest, OceanDetailSetting)
{
    const struct {
        const char* render; // null: no "render" element
        uint level;
        const char* written;
    } cases[] = {
        {nullptr, 1, "1"},
        {"", 1, "1"},
        {"oceandetail=\"0\"", 0, "0"},
        {"oceandetail=\"1\"", 1, "1"},
        {"oceandetail=\"-3\"", 1, "1"},
        {"oceandetail=\"7\"", 1, "1"},
        // Too large for a long: out of range as well, not undefined.
        {"oceandetail=\"99999999999999999999999\"", 1, "1"},
        {"oceandetail=\"-99999999999999999999999\"", 1, "1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.render ? c.render : "no render element");
        EXPECT_TRUE(ApplySettings(decal, c.render));
        EXPECT_EQ(decal->GetRenderSettingLevel(), c.level);
        EXPECT_EQ(RenderAttribute("oceandetail"), c.written);
    }
}

TEST_F(OceanDecalTest, FinalizeSortsAfterTheSeaAndDerivesEnvironmentFlags)
{
    Material* m = Finalized();
    EXPECT_EQ(m->GetSortType(), 3u);
    EXPECT_EQ(m->GetSortBias(), 14);
    EXPECT_FALSE(m->IsCulling());
    for (uint pass = PASS_DEPTH; pass <= PASS_ENVIRONMENT; ++pass)
        EXPECT_EQ(m->IsPassEnabled(pass), pass >= PASS_AMBIENT && pass <= PASS_DIFFUSESPECULAR) << pass;
    EXPECT_FLOAT_EQ(m->GetScalar(OceanMatDecal::MV_INTENSITY), 0.1f);
    EXPECT_FLOAT_EQ(m->GetScalar(OceanMatDecal::MV_WIDTH_MUL), 1.0f);
    EXPECT_FLOAT_EQ(m->GetScalar(OceanMatDecal::MV_HEIGHT_MUL), 1.0f);

    const struct {
        const char* envmap;
        uint flags; // of 0x4000, 0x400 and 0x100000
    } cases[] = {{nullptr, 0}, {"$nearestcube", 0x4400}, {"textures/sky", 0x104400}};
    for (const auto& c : cases)
        EXPECT_EQ(Finalized(c.envmap)->GetFlags() & 0x104400u, c.flags) << (c.envmap ? c.envmap : "none");
    EXPECT_TRUE(log.empty());
}

TEST_F(OceanDecalTest, NonFiniteValuesAreReplacedAndLoggedOnce)
{
    Material* m = New("OceanMatDecal");
    m->SetScalar(OceanMatDecal::MV_INTENSITY, std::nanf(""));
    m->SetScalar(OceanMatDecal::MV_WIDTH_MUL, INFINITY);
    m->SetScalar(OceanMatDecal::MV_HEIGHT_MUL, -INFINITY);
    decal->OnMaterialFinalize(m);
    EXPECT_FLOAT_EQ(m->GetScalar(OceanMatDecal::MV_INTENSITY), 0.1f);
    EXPECT_FLOAT_EQ(m->GetScalar(OceanMatDecal::MV_WIDTH_MUL), 100.0f);
    EXPECT_FLOAT_EQ(m->GetScalar(OceanMatDecal::MV_HEIGHT_MUL), 0.001f);
    EXPECT_EQ(log.size(), 1u);
}

TEST_F(OceanDecalTest, ReflectionSourcePerMesh)
{
    Texture* target = Owned("reflection");
    const struct {
        const char* what;
        bool envmap;
        uint meshFlags;
        const char* detail;
        uint reflections;
        bool hasTarget;
        bool real;
    } cases[] = {
        {"all allow it", true, 0x800000, "1", 1, true, true},
        {"no envmap", false, 0x800000, "1", 1, true, false},
        {"mesh without the flag", true, 0x400000, "1", 1, true, false},
        {"detail level 0", true, 0x800000, "0", 1, true, false},
        {"reflections off", true, 0x800000, "1", 0, true, false},
        {"no reflection target", true, 0x800000, "1", 2, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ApplySettings(decal, (std::string("oceandetail=\"") + c.detail + "\"").c_str());
        world.reflections = c.reflections;
        world.reflectionTarget = c.hasTarget ? target : nullptr;
        Material* m = Finalized(c.envmap ? "textures/sky" : nullptr);
        const gfx::DrawSnapshot* s = Draw(m, c.meshFlags);
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(Has(s->pixelShaderLabel, "RREFL"), c.real) << s->pixelShaderLabel;
        EXPECT_EQ(Has(s->pixelShaderLabel, "OPT0"), c.detail[0] == '0') << s->pixelShaderLabel;
        Texture* expected = c.real ? target
                                   : (c.envmap ? m->GetTexture(OceanMatDecal::MV_ENVIRONMENT_MAP)->Entry(0)->texture
                                               : decal->GetCubeTexture());
        EXPECT_EQ(s->textures[6], TextureId(expected));
        EXPECT_EQ(decal->GetBoundSource(), c.real ? 0x800000u : 0x400000u);
    }
}

TEST_F(OceanDecalTest, AlternatingMeshesRebindStageSixAndThePixelShader)
{
    Texture* target = Owned("reflection");
    world.reflections = 1;
    world.reflectionTarget = target;
    ApplySettings(decal, "oceandetail=\"1\"");
    Material* m = Finalized("textures/sky");
    device()->ClearRecords();
    decal->OnSet(host, PASS_AMBIENT);
    decal->BeginPass(host, PASS_AMBIENT, m, nullptr);
    const uint flags[] = {0x800000, 0x400000, 0x800000, 0x800000, 0x400000};
    uint64_t shaders = device()->GetCallCount(gfx::Call::SetPixelShader);
    uint64_t textures = device()->GetCallCount(gfx::Call::SetTexture);
    for (uint i = 0; i < std::size(flags); ++i) {
        item.flags = flags[i];
        decal->RenderPass(host, PASS_AMBIENT, m, &item.mesh, nullptr);
        const bool changed = i == 0 || flags[i] != flags[i - 1];
        EXPECT_EQ(device()->GetCallCount(gfx::Call::SetPixelShader) - shaders, changed ? 1u : 0u) << i;
        EXPECT_EQ(device()->GetCallCount(gfx::Call::SetTexture) - textures, changed ? 1u : 0u) << i;
        shaders = device()->GetCallCount(gfx::Call::SetPixelShader);
        textures = device()->GetCallCount(gfx::Call::SetTexture);
        const gfx::DrawSnapshot* s = device()->GetSnapshots().back();
        EXPECT_EQ(s->textures[6], TextureId(flags[i] == 0x800000 ? target : m->GetTexture(OceanMatDecal::MV_ENVIRONMENT_MAP)->Entry(0)->texture)) << i;
    }
    // A new material binds again even with the same source.
    decal->BeginPass(host, PASS_AMBIENT, m, nullptr);
    EXPECT_EQ(decal->GetBoundSource(), 0u);
}

TEST_F(OceanDecalTest, PrimitiveCountRegistersFromC36)
{
    float registers[300][4];
    for (uint i = 0; i < 300; ++i)
        for (uint k = 0; k < 4; ++k)
            registers[i][k] = float(i * 4 + k + 1);
    Material* m = Finalized();
    for (int n : {1, 2, 12}) {
        SCOPED_TRACE(n);
        float sentinel[16][4];
        for (auto& row : sentinel)
            for (float& v : row)
                v = -7.0f;
        renderer->SetVertexShaderConstantF(36, sentinel[0], 16);
        const gfx::DrawSnapshot* s = Draw(m, 0x400000, registers, n);
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->args[5], uint(n)); // the primitive count of the draw
        for (int i = 0; i < n; ++i)
            ExpectRow(s->vsFloat[36 + i], registers[i][0], registers[i][1], registers[i][2], registers[i][3]);
        ExpectRow(s->vsFloat[36 + n], -7, -7, -7, -7);
    }
    // More primitives than registers: the upload stops at the last one
    // (the device refuses the draw itself, which reads past the buffers).
    Draw(m, 0x400000, registers, 300);
    EXPECT_EQ(device()->CountFlags(gfx::Flag::ConstantRange), 0u);
    float last[4];
    device()->GetVertexShaderConstantF(255, last, 1);
    ExpectRow(last, registers[219][0], registers[219][1], registers[219][2], registers[219][3]);
}

TEST_F(OceanDecalTest, PassConstantsReadTheSea)
{
    Texture* height = Owned("height");
    Material* sea = Sea({{"OceanWave2Scale", 2.0f}, {"OceanPatchSize", 64.0f}, {"FoamTexScale", 4.0f}});
    SetSeaColor(sea, "ColorFoam", FColor{0.1f, 0.2f, 0.3f, 0.4f});
    world.sun->direction = Vector3(0.0f, 0.6f, -0.8f);
    world.sun->ambient = FColor{0.1f, 0.1f, 0.1f, 1.0f};
    world.sun->diffuse = FColor{0.9f, 0.8f, 0.7f, 1.0f};
    Material* m = Finalized();
    m->SetScalar(OceanMatDecal::MV_INTENSITY, 0.25f);
    m->SetScalar(OceanMatDecal::MV_WIDTH_MUL, 3.0f);

    // Without an ocean the sea's registers keep what they held.
    const float held[4] = {-5, -5, -5, -5};
    renderer->SetVertexShaderConstantF(32, held, 1);
    renderer->SetPixelShaderConstantF(5, held, 1);
    world.sea = MaterialSea();
    world.sea->hasWater = true;
    const gfx::DrawSnapshot* s = Draw(m, 0);
    ASSERT_NE(s, nullptr);
    ExpectRow(s->vsFloat[32], -5, -5, -5, -5);
    ExpectRow(s->psFloat[5], -5, -5, -5, -5);

    world.sea->isOcean = true;
    world.sea->oceanMaterial = sea;
    world.sea->heightMap = height;
    world.sea->tickCount = 2.5;
    s = Draw(m, 0);
    ASSERT_NE(s, nullptr);
    ExpectRow(s->vsFloat[32], 1.0f / 4096.0f, 1.0f / 4096.0f, 1.0f / 128.0f, 2.5f);
    ExpectRow(s->psFloat[5], 0.1f, 0.2f, 0.3f, 0.4f);
    EXPECT_EQ(s->textures[1], TextureId(height));
    ExpectRow(s->psFloat[2], 0.1f, 0.1f, 0.1f, 1.0f);
    ExpectRow(s->psFloat[3], 0.9f, 0.8f, 0.7f, 1.0f);
    ExpectRow(s->psFloat[4], 0.0f, 0.6f, -0.8f, 0.25f);
    ExpectRow(s->vsFloat[33], 3.0f, 1.0f, 0.0f, 0.0f);
    ExpectRow(s->psFloat[6], 1.0f / 800.0f, 1.0f / 600.0f, 0.5f / 800.0f, 0.5f / 600.0f);
    // No normal map: the flat one.
    EXPECT_EQ(s->textures[0], TextureId(system->GetTexture(MV_IDENTNORMAL_TEXTURE)));
    EXPECT_TRUE(AllFinite(s));
}

TEST_F(OceanDecalTest, VertexShaderFollowsTheLevel)
{
    Material* m = Finalized();
    for (const char* detail : {"0", "1", "0"}) {
        ApplySettings(decal, (std::string("oceandetail=\"") + detail + "\"").c_str());
        const gfx::DrawSnapshot* s = Draw(m, 0);
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(Has(s->vertexShaderLabel, "OPT0"), detail[0] == '0') << s->vertexShaderLabel;
    }
}

} // namespace
