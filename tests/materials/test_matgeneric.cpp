// The "Generic" surface class: its named values, the specular exponent
// curve, the flags and derived values a finalised material gets, the
// repairs of reflection and non-finite values, the material order and the
// instance-index buffer it makes on a device.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "common/qlr_staticbuffer.h"
#include "core/qlr_logseam.h"
#include "materials/qlr_material.h"
#include "materials/qlr_materialsystem.h"
#include "materials/qlr_matgeneric.h"
#include "render/qlr_renderer.h"
#include "plat_gfx9.h"
#include "render/qlr_rendvertexbuffer.h"
#include "class_fixture.h"
#include "support/render_fixture.h"

using namespace qlr;

namespace {

class MatGenericTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        saved = g_pStatic;
        pool = CreateStaticBuffer(1 << 16, SBF_THREADSAFE);
        g_pStatic = pool;
        SetLogSeamSink(
            [](int level, const char* text, void* user) {
                static_cast<std::vector<std::string>*>(user)->push_back(std::to_string(level) + ":" + text);
            },
            &log);
        system = new IMaterialSystem(nullptr);
        cls = new MatGeneric(system);
    }
    void TearDown() override
    {
        for (Material* m : made)
            m->Release();
        delete cls;
        delete system;
        SetLogSeamSink(nullptr, nullptr);
        g_pStatic = saved;
        delete pool;
    }
    Material* Make(const char* name = "materials/wall")
    {
        auto* m = new Material(system, name);
        EXPECT_TRUE(m->SetMaterialClass(cls));
        made.push_back(m);
        return m;
    }
    void SetTextureName(Material* m, uint index, const char* name)
    {
        const char* names[] = {CStr(name).Static().cstr()};
        m->SetTexture(index, names, 1, 0);
    }

    StaticBuffer* saved = nullptr;
    StaticBuffer* pool = nullptr;
    std::vector<std::string> log;
    std::vector<Material*> made;
    IMaterialSystem* system = nullptr;
    MatGeneric* cls = nullptr;
};

TEST(MatGenericValues, SpecularExponentCurve)
{
    // The blend widths (0.99999, 1.99998) leave a trace of the next segment
    // at the knots, so they match to within 0.01.
    struct Case {
        float power;
        float exponent;
        float within;
    } cases[] = {{0.0f, 2.0f, 0.001f},         {1.0f / 3.0f, 12.0f, 0.001f}, {2.0f / 3.0f, 50.0f, 0.01f},
                 {1.0f, 400.0f, 0.01f},        {0.5f, 31.0004f, 0.0001f},    {-1.0f / 6.0f, 1.0f, 0.001f},
                 {-1.0f / 3.0f, 0.0f, 0.001f}, {-1.0f, 0.0f, 0.0f},          {7.0f / 6.0f, 200.0f, 0.01f},
                 {4.0f / 3.0f, 0.0f, 0.01f},   {2.0f, 0.0f, 0.0f}};
    for (const Case& c : cases)
        EXPECT_NEAR(MatGeneric::SpecularPower(c.power), c.exponent, c.within) << c.power;
}

TEST(MatGenericValues, BlendWordsRepeatInBothHalves)
{
    struct Case {
        uint word;
        uint expected;
    } cases[] = {
        {MaterialEnums::ColorModulate(), 0x03210321u},        // ZERO, ADD, SRCCOLOR
        {MaterialEnums::AdditiveAlphaModulate(), 0x02250225u}, // SRCALPHA, ADD, ONE
        {MaterialEnums::AlphaBlend(), 0x06250625u},           // SRCALPHA, ADD, INVSRCALPHA
        {MaterialEnums::Additive(), 0x02220222u},             // ONE, ADD, ONE
        {MaterialEnums::ReplaceAlphaModulate(), 0x01250125u}, // SRCALPHA, ADD, ZERO
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.word, c.expected);
}

TEST_F(MatGenericTest, DeclarationsAndNamedValues)
{
    EXPECT_EQ(cls->GetNumVariables(), 26u);
    EXPECT_EQ(cls->GetVariableIndex(CStr("diffusemap")), 0u);
    EXPECT_EQ(cls->GetVariableIndex(CStr("zwrite")), 25u);
    EXPECT_EQ(MatGeneric::MV_ENVIRONMENT_MAP, 18u);
    EXPECT_EQ(cls->GetVariableIndex(CStr("Diffusemap")), 0xFFFFFFFFu);
    EXPECT_EQ(cls->GetVariableDef(CStr("nothing")), nullptr);
    EXPECT_EQ(cls->GetVariableDef(MatGeneric::MV_NORMAL_MAP)->m_iUsage, 2u);
    EXPECT_EQ(cls->GetVariableDef(MatGeneric::MV_ENVIRONMENT_MAP)->m_iUsage, 5u);

    float v = 0;
    EXPECT_TRUE(cls->GetVariableDef(CStr("reflection"))->FindEnumScalar("$nmapalpha", v));
    EXPECT_EQ(v, -1.0f); // a real -1, never a NaN bit pattern
    EXPECT_TRUE(cls->GetVariableDef(CStr("specular"))->FindEnumScalar("$nmapalpha", v));
    EXPECT_EQ(v, 1.0f);
    int word = 0;
    EXPECT_TRUE(cls->GetVariableDef(CStr("blendmode"))->FindEnumInteger("additive", word));
    EXPECT_EQ(uint(word), MaterialEnums::Additive());
    EXPECT_FALSE(cls->GetVariableDef(CStr("blendmode"))->FindEnumInteger("Additive", word));
    // One list, shared by every declaration that names it.
    // (each list read entry by entry: names and values).
    const auto entries = [](const ParmEnum* const* list) {
        std::vector<std::string> out;
        for (; list && *list; ++list)
            out.push_back(std::string((*list)->name ? (*list)->name : "") + "=" + std::to_string((*list)->value.i));
        return out;
    };
    const std::vector<std::string> renderTextures = entries(MaterialEnums::RenderTextures());
    ASSERT_FALSE(renderTextures.empty());
    EXPECT_EQ(entries(cls->GetVariableDef(CStr("diffusemap"))->m_pEnums), renderTextures);
    EXPECT_EQ(entries(cls->GetVariableDef(CStr("diffusemap2"))->m_pEnums), renderTextures);

    EXPECT_TRUE(cls->HasType(CStr("Generic")));
    EXPECT_FALSE(cls->HasType(CStr("generic")));
    EXPECT_TRUE(cls->IsAbstract());
    EXPECT_FALSE(cls->IsCompatible(MaterialDescription{nullptr, 0xFFFFFFFFu}));
    EXPECT_TRUE(cls->IsCompatible(1u << 11));
    EXPECT_FALSE(cls->IsCompatible(~(1u << 11)));
    EXPECT_EQ(cls->GetMaxInstances(), 54u);
}

TEST_F(MatGenericTest, SpecularDerivation)
{
    Material* plain = Make("plain");
    cls->OnMaterialFinalize(plain);
    EXPECT_EQ(plain->GetScalar(MatGeneric::MV_SPECULAR_EXP), 0.0f);
    EXPECT_FALSE(plain->AcceptSpeculars());
    EXPECT_TRUE(plain->IsFlagSet(MatGeneric::FLAG_INSTANCED));

    Material* constant = Make("constant");
    constant->SetScalar(MatGeneric::MV_SPECULAR, 0.5f);
    constant->SetColor(MatGeneric::MV_SPECULAR_TINT, FColor{1.0f, 0.5f, 0.0f, 1.0f});
    cls->OnMaterialFinalize(constant);
    EXPECT_EQ(constant->GetScalar(MatGeneric::MV_SPECULAR_EXP), 32.0f);
    const FColor c = constant->GetColor(MatGeneric::MV_SPECULAR_COMBINED);
    EXPECT_EQ(c.r, 0.5f);
    EXPECT_EQ(c.g, 0.25f);
    EXPECT_EQ(c.b, 0.0f);
    EXPECT_EQ(c.a, 0.5f);
    EXPECT_TRUE(constant->AcceptSpeculars());

    Material* powered = Make("powered");
    powered->SetScalar(MatGeneric::MV_SPECULAR, 1.0f);
    powered->SetScalar(MatGeneric::MV_SPECULAR_POWER, 1.0f);
    SetTextureName(powered, MatGeneric::MV_NORMAL_MAP, "textures/wall_n");
    cls->OnMaterialFinalize(powered);
    EXPECT_NEAR(powered->GetScalar(MatGeneric::MV_SPECULAR_EXP), 400.0f, 0.001f);
    // The normal map's alpha carries the specular: it loads with alpha.
    EXPECT_EQ(powered->GetTexture(MatGeneric::MV_NORMAL_MAP)->loadFlags & 5u, 5u);

    // A zero specular makes a black combined colour and no speculars.
    Material* zero = Make("zero");
    zero->SetScalar(MatGeneric::MV_SPECULAR, 0.0f);
    cls->OnMaterialFinalize(zero);
    EXPECT_FALSE(zero->AcceptSpeculars());
}

TEST_F(MatGenericTest, ReflectionRepairs)
{
    Material* noEnv = Make("noenv");
    noEnv->SetScalar(MatGeneric::MV_REFLECTION, 0.5f);
    cls->OnMaterialFinalize(noEnv);
    EXPECT_FALSE(noEnv->AcceptReflection());
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0], "4:Material 'noenv' has reflection set without envmap. Switching reflection off");
    log.clear();

    // "$nmapalpha" is -1; a NaN that reaches the slot counts as the same.
    for (float r : {-1.0f, std::numeric_limits<float>::quiet_NaN()}) {
        Material* m = Make("fromalpha");
        m->SetScalar(MatGeneric::MV_REFLECTION, r);
        SetTextureName(m, MatGeneric::MV_ENVIRONMENT_MAP, "$nearestcube");
        cls->OnMaterialFinalize(m);
        EXPECT_TRUE(m->AcceptReflection());
        EXPECT_EQ(m->GetScalar(MatGeneric::MV_REFLECTION), 1.0f);
        EXPECT_EQ(m->GetColor(MatGeneric::MV_REFLECTION_TINT).g, 1.0f);
        EXPECT_EQ(m->GetScalar(MatGeneric::MV_FRESNEL), 0.0f);
        EXPECT_FALSE(m->HasStaticEnvMap());
        EXPECT_NE(std::find(log.begin(), log.end(),
                            "4:Material 'fromalpha' has 'reflection $nmapalpha' without normalmap. Using "
                            "'reflection 1.0'"),
                  log.end());
        log.clear();
    }

    // With a normal map the alpha reflection stays -1 and no log is made.
    Material* kept = Make("kept");
    kept->SetScalar(MatGeneric::MV_REFLECTION, -1.0f);
    kept->SetColor(MatGeneric::MV_REFLECTION_TINT, FColor{0.5f, 0.5f, 0.5f, 1.0f});
    SetTextureName(kept, MatGeneric::MV_NORMAL_MAP, "textures/wall_n");
    SetTextureName(kept, MatGeneric::MV_ENVIRONMENT_MAP, "textures/sky");
    cls->OnMaterialFinalize(kept);
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(kept->GetScalar(MatGeneric::MV_REFLECTION), -1.0f);
    EXPECT_TRUE(MatGeneric::IsReflectionFromAlpha(kept->GetScalar(MatGeneric::MV_REFLECTION)));
    EXPECT_EQ(kept->GetColor(MatGeneric::MV_REFLECTION_TINT).r, 0.5f);
    EXPECT_TRUE(kept->HasStaticEnvMap());
    EXPECT_EQ(kept->GetTexture(MatGeneric::MV_NORMAL_MAP)->loadFlags & 5u, 0u);
}

TEST_F(MatGenericTest, DepthAlphaAndDefaults)
{
    struct Case {
        int alphatest; // -1: unset
        int zwrite;    // -1: unset
        int zenable;
        bool alphaFlag;
        bool writeFlag;
        bool testFlag;
    } cases[] = {
        {-1, -1, -1, false, false, false}, {0, -1, -1, false, false, false}, {128, -1, -1, true, false, false},
        {-1, 1, 0, false, true, false},     {-1, 0, 1, false, false, true},
    };
    for (const Case& c : cases) {
        Material* m = Make("flags");
        if (c.alphatest >= 0)
            m->SetInteger(MatGeneric::MV_ALPHA_TEST, c.alphatest);
        if (c.zwrite >= 0)
            m->SetBoolean(MatGeneric::MV_ZWRITE, c.zwrite != 0);
        if (c.zenable >= 0)
            m->SetBoolean(MatGeneric::MV_ZENABLE, c.zenable != 0);
        m->ClearFlags(MatGeneric::FLAG_ZWRITE | MatGeneric::FLAG_ZENABLE);
        cls->OnMaterialFinalize(m);
        EXPECT_EQ(m->IsFlagSet(MatGeneric::FLAG_ALPHATEST), c.alphaFlag) << c.alphatest;
        EXPECT_EQ(m->IsFlagSet(MatGeneric::FLAG_ZWRITE), c.writeFlag) << c.zwrite;
        EXPECT_EQ(m->IsFlagSet(MatGeneric::FLAG_ZENABLE), c.testFlag) << c.zenable;
        EXPECT_EQ(m->GetColor(MatGeneric::MV_COLOR).r, 1.0f);
        EXPECT_EQ(m->GetColor(MatGeneric::MV_EMISSIVE).r, 0.0f);
        // A flat normal map of the system's own, in the plain form.
        ASSERT_NE(m->GetTexture(MatGeneric::MV_NORMAL_MAP), nullptr);
        EXPECT_EQ(m->GetTexture(MatGeneric::MV_NORMAL_MAP)->usage, 2u);
    }
    Material* as = Make("asmap");
    SetTextureName(as, MatGeneric::MV_AS_MAP, "textures/wall_as");
    SetTextureName(as, MatGeneric::MV_DIFFUSE_MAP2, "textures/wall_mc");
    cls->OnMaterialFinalize(as);
    EXPECT_EQ(as->GetTexture(MatGeneric::MV_NORMAL_MAP)->usage, 3u);
    EXPECT_TRUE(as->IsVariableSet(MatGeneric::MV_LERP_MCMAP));
    EXPECT_FALSE(as->GetBoolean(MatGeneric::MV_LERP_MCMAP));
}

TEST_F(MatGenericTest, NonFiniteValuesAreRepairedOnce)
{
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    Material* m = Make("broken");
    m->SetScalar(MatGeneric::MV_SHADOW_POWER, nan);
    m->SetScalar(MatGeneric::MV_SPECULAR_BIAS, inf);
    m->SetScalar(MatGeneric::MV_FRESNEL, -inf);
    m->SetScalar(MatGeneric::MV_SPECULAR, inf);
    m->SetColor(MatGeneric::MV_AMBIENT, FColor{nan, 0.5f, inf, 1.0f});
    cls->OnMaterialFinalize(m);
    EXPECT_EQ(m->GetScalar(MatGeneric::MV_SHADOW_POWER), 0.8f); // the default
    EXPECT_EQ(m->GetScalar(MatGeneric::MV_SPECULAR_BIAS), 1.0f); // the range's top
    EXPECT_EQ(m->GetScalar(MatGeneric::MV_FRESNEL), -1.0f);     // the range's bottom
    EXPECT_EQ(m->GetScalar(MatGeneric::MV_SPECULAR), 2.0f);
    const FColor a = m->GetColor(MatGeneric::MV_AMBIENT);
    EXPECT_EQ(a.r, 1.0f);
    EXPECT_EQ(a.g, 0.5f);
    EXPECT_EQ(a.b, 1.0f);
    const FColor c = m->GetColor(MatGeneric::MV_SPECULAR_COMBINED);
    EXPECT_TRUE(std::isfinite(c.r) && std::isfinite(c.a));
    EXPECT_TRUE(std::isfinite(m->GetScalar(MatGeneric::MV_SPECULAR_EXP)));
    ASSERT_EQ(log.size(), 1u);
    EXPECT_NE(log[0].find("'broken'"), std::string::npos);

    // Finite values outside a slider's range are used as they are.
    log.clear();
    Material* wide = Make("wide");
    wide->SetScalar(MatGeneric::MV_SHADOW_POWER, 3.0f);
    cls->OnMaterialFinalize(wide);
    EXPECT_EQ(wide->GetScalar(MatGeneric::MV_SHADOW_POWER), 3.0f);
    EXPECT_TRUE(log.empty());
}

TEST_F(MatGenericTest, MaterialOrder)
{
    Material* a = Make("a");
    Material* b = Make("b");
    EXPECT_EQ(cls->CompareMaterials(a, b), 0);
    b->SetInteger(MatGeneric::MV_ALPHA_TEST, 10);
    EXPECT_LT(cls->CompareMaterials(a, b), 0); // unset before set
    EXPECT_GT(cls->CompareMaterials(b, a), 0);
    a->SetInteger(MatGeneric::MV_ALPHA_TEST, 10);
    a->SetBoolean(MatGeneric::MV_ZENABLE, false);
    b->SetBoolean(MatGeneric::MV_ZENABLE, true);
    EXPECT_LT(cls->CompareMaterials(a, b), 0); // decided by the last key
    // The mesh format comes before every variable.
    Material* clone = a->CreateClone(0x80000000u);
    ASSERT_NE(clone, nullptr);
    EXPECT_GT(cls->CompareMaterials(clone, b), 0);
    EXPECT_LT(cls->CompareMaterials(b, clone), 0);
    clone->Release();
}

TEST(MatGenericDevice, InstanceBufferAndLayouts)
{
    render_fixture::FakeEngine engine;
    IRenderer* renderer = render_fixture::NewRenderer();
    ASSERT_NE(renderer, nullptr);
    StaticBuffer* saved = g_pStatic;
    StaticBuffer* pool = CreateStaticBuffer(1 << 16, SBF_THREADSAFE);
    g_pStatic = pool;
    {
        IMaterialSystem system(renderer);
        MatGeneric cls(&system);
        EXPECT_EQ(cls.OnInit(nullptr), 0u);
        VertexBuffer* vb = cls.GetInstanceBuffer();
        ASSERT_NE(vb, nullptr);
        EXPECT_EQ(vb->GetSize(), 216u);
        const auto* bytes = static_cast<const unsigned char*>(vb->Lock(0, 1, 0));
        ASSERT_NE(bytes, nullptr);
        for (uint i = 0; i < 216; ++i)
            ASSERT_EQ(bytes[i], i / 4) << i;
        vb->Unlock();

        cls.CreateVertexDeclarations(false);
        for (uint d = 0; d < MatGeneric::NUM_DECLARATIONS; ++d)
            EXPECT_NE(cls.GetDeclaration(d), 0u) << d;
        // The five layouts differ from each other.
        for (uint d = 1; d < MatGeneric::NUM_DECLARATIONS; ++d)
            EXPECT_NE(cls.GetDeclaration(d), cls.GetDeclaration(d - 1));
        const uint unskinned = cls.GetDeclaration(MatGeneric::DECL_FULL);
        cls.CreateVertexDeclarations(true);
        EXPECT_NE(cls.GetDeclaration(MatGeneric::DECL_FULL), unskinned);

        // The light pass's specular registers, then cleared.
        auto* m = new Material(&system, "shiny");
        ASSERT_TRUE(m->SetMaterialClass(&cls));
        m->SetScalar(MatGeneric::MV_SPECULAR, 0.5f);
        m->SetScalar(MatGeneric::MV_SPECULAR_BIAS, 0.25f);
        cls.OnMaterialFinalize(m);
        cls.SetSpecularLightPSConstants(m, FColor{1.0f, 0.5f, 2.0f, 1.0f});
        float regs[8] = {};
        renderer->GetDXDevice()->GetPixelShaderConstantF(5, regs, 2);
        const float expected[8] = {0.5f, 0.25f, 1.0f, 32.0f, 0.25f, 0.25f, 0.25f, 0.25f};
        for (uint i = 0; i < 8; ++i)
            EXPECT_EQ(regs[i], expected[i]) << i;
        // An infinite light colour sends 0, never an infinity.
        const float inf = std::numeric_limits<float>::infinity();
        cls.SetSpecularLightPSConstants(m, FColor{inf, 1.0f, 1.0f, 1.0f});
        renderer->GetDXDevice()->GetPixelShaderConstantF(5, regs, 1);
        EXPECT_EQ(regs[0], 0.0f);
        cls.ClearSpecularLightPSConstants();
        renderer->GetDXDevice()->GetPixelShaderConstantF(5, regs, 2);
        for (float v : regs)
            EXPECT_EQ(v, 0.0f);
        m->Release();
    }
    renderer->Release();
    g_pStatic = saved;
    delete pool;
}

} // namespace

namespace {

// The Generic class over a device, in a world with fog, a height fog of a
// thousandth of the height and an ambient direction.
class MatGenericPassTest : public class_fixture::LitClassTest<MatGeneric> {
protected:
    void SetUp() override
    {
        LitClassTest::SetUp();
        world.ambient.reset();
        world.fog = MaterialFogParams{Vector4(0.5f, 0.6f, 0.7f, 0.25f), Vector4(0.1f, 0.2f, 0.3f, 9.0f),
                                      Vector4(2.0f, 3.0f, 4.0f, 9.0f), Vector4(0.0f, 0.0f, 1.0f, 0.0f)};
        world.heightFog = [](float h) { return h / 1000.0f; };
        world.ambientDirection = Vector3(0.1f, 0.2f, 0.3f);
        system->SetVector(MV_EYE_POS, Vector4(1.0f, 2.0f, 300.0f, 1.0f));
        system->SetVector(MV_SHADOWMAP_PARAMS, Vector4(5.0f, 6.0f, 7.0f, 8.0f));
    }
    Material* Make() { return LitClassTest::Make("pass"); }
    uint State(uint state)
    {
        uint32_t v = 0;
        device()->GetRenderState(state, &v);
        return v;
    }
};

TEST_F(MatGenericPassTest, PassWideRegisters)
{
    cls->OnSet(host, PASS_AMBIENT);
    ExpectRow(VS(31), 1.0f, 2.0f, 300.0f, 1.0f);
    ExpectRow(PS(1), 5.0f, 6.0f, 7.0f, 8.0f);
    EXPECT_EQ(State(plat::gfx9::RS_COLORWRITEENABLE), 15u);

    // Light and environment passes get a black fog at the eye's height.
    for (PassType pass : {PASS_DIFFUSESPECULAR, PASS_ENVIRONMENT}) {
        renderer->GetDXDevice()->SetVertexShaderConstantF(0, std::vector<float>(16, 9.0f).data(), 4);
        cls->OnSet(host, pass);
        ExpectRow(VS(0), 0, 0, 0, 0.25f);
        ExpectRow(VS(1), 0, 0, 0, 0.3f);
        ExpectRow(VS(2), 2.0f, 3.0f, 4.0f, 0);
        ExpectRow(VS(3), 0, 0, 1.0f, 0);
    }
    // The eye height is clamped for the black fog.
    system->SetVector(MV_EYE_POS, Vector4(0, 0, 1.0e6f, 1));
    cls->OnSet(host, PASS_ENVIRONMENT);
    ExpectRow(VS(1), 0, 0, 0, 64.0f);
}

TEST_F(MatGenericPassTest, AlphaTestDepthAndCulling)
{
    struct Case {
        PassType pass;
        int alphatest; // -1 unset
        int zenable;   // -1 unset
        int zwrite;
        uint depthState;
    } cases[] = {
        {PASS_AMBIENT, 128, 0, 1, 1},     {PASS_AMBIENT, 0, -1, -1, 3},      {PASS_AMBIENT, -1, 1, 0, 2},
        {PASS_DEPTH, -1, 0, 0, 3},        {PASS_DIFFUSESPECULAR, -1, 1, 1, 2}, {PASS_ENVIRONMENT, -1, 0, 1, 0},
        {PASS_AMBIENTDEPTH, -1, 0, 1, 0},
    };
    for (const Case& c : cases) {
        Material* m = Make();
        m->SetFlags(MatGeneric::FLAG_ZWRITE | MatGeneric::FLAG_ZENABLE); // a file's "zwrite"/"zenable" defaults
        m->ClearFlags(1u << 16);                                          // two-sided
        if (c.alphatest >= 0)
            m->SetInteger(MatGeneric::MV_ALPHA_TEST, c.alphatest);
        if (c.zenable >= 0)
            m->SetBoolean(MatGeneric::MV_ZENABLE, c.zenable != 0);
        if (c.zwrite >= 0)
            m->SetBoolean(MatGeneric::MV_ZWRITE, c.zwrite != 0);
        cls->OnMaterialFinalize(m);
        cls->BeginPass(host, c.pass, m, nullptr);
        const bool tested = c.alphatest > 0;
        EXPECT_EQ(State(plat::gfx9::RS_ALPHATESTENABLE), tested ? 1u : 0u) << c.alphatest;
        if (tested) {
            EXPECT_EQ(State(plat::gfx9::RS_ALPHAREF), uint(c.alphatest));
            EXPECT_EQ(State(plat::gfx9::RS_ALPHAFUNC), 7u);
        }
        EXPECT_EQ(renderer->GetDepthStencilState(), c.depthState) << int(c.pass) << " " << c.zenable << c.zwrite;
        EXPECT_EQ(State(plat::gfx9::RS_CULLMODE), 1u);
    }
    Material* culled = Make();
    culled->SetFlags(1u << 16); // one-sided
    cls->OnMaterialFinalize(culled);
    cls->BeginPass(host, PASS_AMBIENT, culled, nullptr);
    EXPECT_EQ(State(plat::gfx9::RS_CULLMODE), 3u);
    system->SetReverseCulling(true);
    cls->BeginPass(host, PASS_AMBIENT, culled, nullptr);
    EXPECT_EQ(State(plat::gfx9::RS_CULLMODE), 2u);
    system->SetReverseCulling(false);
}

TEST_F(MatGenericPassTest, BlendingAndFogByMode)
{
    struct Case {
        PassType pass;
        const char* mode; // null: unset
        float reflection; // 0: unset
        uint blend;
        Vector4 c0;
        Vector4 c1;
    } cases[] = {
        {PASS_AMBIENT, nullptr, 0, BlendState::OFF, Vector4(0.5f, 0.6f, 0.7f, 0.25f), Vector4(0.1f, 0.2f, 0.3f, 0.3f)},
        {PASS_AMBIENT, "colormodulate", 0, MaterialEnums::ColorModulate(), Vector4(1, 1, 1, 0.25f),
         Vector4(1, 1, 1, 0.3f)},
        {PASS_AMBIENTDEPTH, "additive", 0, MaterialEnums::Additive(), Vector4(0, 0, 0, 0.25f), Vector4(0, 0, 0, 0.3f)},
        {PASS_AMBIENT, "alphablend", 0, MaterialEnums::AlphaBlend(), Vector4(0.5f, 0.6f, 0.7f, 0.25f),
         Vector4(0.1f, 0.2f, 0.3f, 0.3f)},
        {PASS_ENVIRONMENT, nullptr, -1.0f, MaterialEnums::AdditiveAlphaModulate(), Vector4(0, 0, 0, 0.25f),
         Vector4(0, 0, 0, 0.3f)},
        {PASS_ENVIRONMENT, nullptr, 0.5f, MaterialEnums::Additive(), Vector4(0, 0, 0, 0.25f), Vector4(0, 0, 0, 0.3f)},
    };
    for (const Case& c : cases) {
        Material* m = Make();
        if (c.mode) {
            int word = 0;
            ASSERT_TRUE(cls->GetVariableDef(MatGeneric::MV_BLEND_MODE)->FindEnumInteger(c.mode, word));
            m->SetInteger(MatGeneric::MV_BLEND_MODE, word);
        }
        if (c.reflection != 0)
            m->SetScalar(MatGeneric::MV_REFLECTION, c.reflection);
        cls->BeginPass(host, c.pass, m, nullptr);
        EXPECT_EQ(renderer->GetBlendState(0).m_iValue, c.blend) << (c.mode ? c.mode : "none");
        ExpectRow(VS(0), c.c0.x, c.c0.y, c.c0.z, c.c0.w);
        ExpectRow(VS(1), c.c1.x, c.c1.y, c.c1.z, c.c1.w);
        ExpectRow(VS(2), 2.0f, 3.0f, 4.0f, 0);
        EXPECT_EQ(Renderer::m_iStartVSConstants, 0xFFFFFFFFu); // the staging is reset after the upload
    }
    // Light passes add the mode's source onto the target.
    Material* light = Make();
    light->SetInteger(MatGeneric::MV_BLEND_MODE, int(MaterialEnums::AlphaBlend()));
    cls->BeginPass(host, PASS_DIFFUSESPECULAR, light, nullptr);
    EXPECT_EQ(renderer->GetBlendState(0).m_iValue, MaterialEnums::AdditiveAlphaModulate());
    cls->BeginPass(host, PASS_DIFFUSESPECULAR, Make(), nullptr);
    EXPECT_EQ(renderer->GetBlendState(0).m_iValue, MaterialEnums::Additive());

    // Shadow power in the ambient passes, 0.8 unless set.
    Material* shadowed = Make();
    cls->BeginPass(host, PASS_AMBIENT, shadowed, nullptr);
    ExpectRow(PS(10), 0.8f, 0.8f, 0.8f, 0.8f);
    shadowed->SetScalar(MatGeneric::MV_SHADOW_POWER, 0.5f);
    cls->BeginPass(host, PASS_AMBIENT, shadowed, nullptr);
    ExpectRow(PS(10), 0.5f, 0.5f, 0.5f, 0.5f);
}

TEST_F(MatGenericPassTest, LightRegistersByType)
{
    struct Case {
        uint type;
        float radius;
        bool position;  // c11 written
        bool direction; // c12 written
        float inverse;
    } cases[] = {{2, 4.0f, true, false, 0.25f},
                 {3, 8.0f, true, true, 0.125f},
                 {4, 4.0f, false, true, 0.0f},
                 {2, 0.0f, true, false, 0.0f}}; // no radius: no infinity
    for (const Case& c : cases) {
        const std::vector<float> marker(8, 9.0f);
        renderer->GetDXDevice()->SetVertexShaderConstantF(11, marker.data(), 2);
        class_fixture::FakeLight light{};
        light.params.type = c.type;
        light.params.position = Vector3(1, 2, 3);
        light.params.radius = c.radius;
        light.params.direction = Vector3(0, 0, -1);
        cls->SetLightVSConstants(host, &light);
        if (c.position)
            ExpectRow(VS(11), 1, 2, 3, c.inverse);
        else
            ExpectRow(VS(11), 9, 9, 9, 9);
        if (c.direction)
            ExpectRow(VS(12), 0, 0, -1, 1);
        else
            ExpectRow(VS(12), 9, 9, 9, 9);
    }
    cls->SetLightVSConstants(host, nullptr); // no light: nothing sent
    ExpectRow(VS(12), 9, 9, 9, 9);
}

TEST_F(MatGenericPassTest, AmbientDirectionPerObject)
{
    class_fixture::FakeObject drawn;
    DrawnObject* object = &drawn;
    renderer->GetDXDevice()->SetVertexShaderConstantF(12, std::vector<float>(4, 9.0f).data(), 1);
    cls->SetModel(host, PASS_DIFFUSESPECULAR, object);
    EXPECT_EQ(cls->GetContext(), object);
    ExpectRow(VS(12), 9, 9, 9, 9); // not in light passes
    cls->SetModel(host, PASS_AMBIENT, object);
    ExpectRow(VS(12), 0.1f, 0.2f, 0.3f, 0);
    renderer->GetDXDevice()->SetVertexShaderConstantF(12, std::vector<float>(4, 9.0f).data(), 1);
    cls->BeginInstanced(host, PASS_DIFFUSESPECULAR, object, nullptr, nullptr, nullptr);
    ExpectRow(VS(12), 0.1f, 0.2f, 0.3f, 0);
    cls->EndFrame();
    EXPECT_EQ(cls->GetContext(), nullptr);
}

} // namespace
