// "Decal" and "DecalTree" on the headless device: registration, types and
// descriptions, the shader families, finalisation (blend modes, z-write,
// defaults, the maximum distance, non-finite values), the distance fade,
// the life-time fade of world decals, the ambient and light registers, the
// alpha test and depth state of the drawing passes and the depth passes.
#include <gtest/gtest.h>

#include <cmath>

#include "materials/qlr_matdecal.h"
#include "materials/qlr_supershader.h"
#include "render/qlr_rendshader.h"
#include "render/qlr_rendstate.h"
#include "script/qlr_scriptvariable.h"
#include "class_fixture.h"

using namespace class_fixture;

namespace {

class DecalTest : public SpecialClassTest {
protected:
    void SetUp() override
    {
        SpecialClassTest::SetUp();
        decal = dynamic_cast<MatDecal*>(Class("Decal"));
        tree = dynamic_cast<MatDecalTree*>(Class("DecalTree"));
        ASSERT_TRUE(decal && tree);
    }
    Material* Finalized(MatDecal* cls = nullptr)
    {
        Material* m = New(cls ? cls->GetName() : "Decal");
        (cls ? cls : decal)->OnMaterialFinalize(m);
        return m;
    }

    MatDecal* decal = nullptr;
    MatDecalTree* tree = nullptr;
};

TEST_F(DecalTest, TypesDescriptionsAndBlendList)
{
    EXPECT_TRUE(tree->HasType(CStr("Decal")));
    EXPECT_TRUE(tree->HasType(CStr("DecalTree")));
    EXPECT_FALSE(decal->HasType(CStr("DecalTree")));
    EXPECT_TRUE(decal->IsCompatible(0x80u));
    EXPECT_TRUE(tree->IsCompatible(0x800u));
    EXPECT_FALSE(decal->IsCompatible(0x100u));
    const struct {
        MaterialClass* cls;
        const char* name;
        uint flags;
        bool ok;
    } cases[] = {
        {decal, nullptr, 0, true},    {decal, "Decal", 0x40, true},   {decal, nullptr, 0x400, false},
        {decal, nullptr, 0x4, false}, {decal, "DecalTree", 0, false}, {tree, "DecalTree", 0x400, true},
        {tree, nullptr, 0x20, false}, {tree, "Decal", 0, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.cls->IsCompatible(MaterialDescription{c.name, c.flags}), c.ok)
            << c.cls->GetName() << " " << (c.name ? c.name : "-") << " " << c.flags;

    // The decal's own list: no blending under an empty name first.
    const MaterialVarDef* blend = decal->GetVariableDef(CStr("blendmode"));
    ASSERT_NE(blend, nullptr);
    const ParmEnum* const* list = blend->m_pEnums;
    ASSERT_NE(list, nullptr);
    EXPECT_STREQ(list[0]->name, "");
    EXPECT_EQ(list[0]->value.i, 0);
    EXPECT_STREQ(list[3]->name, "alphablend");
    EXPECT_EQ(uint(list[3]->value.i), MaterialEnums::AlphaBlend());
    EXPECT_EQ(list[6], nullptr);
}

TEST_F(DecalTest, ShaderFamiliesCarryTheirFixedDefines)
{
    for (MatDecal* cls : {decal, static_cast<MatDecal*>(tree)}) {
        for (uint which = 0; which < MatDecal::NUM_SHADERS; ++which) {
            ISuperShader* s = cls->GetShader(which);
            ASSERT_NE(s, nullptr) << cls->GetName() << " " << which;
            ASSERT_GT(s->GetNumPermutations(), 0u);
            const bool vertex = s->GetProfile() == PROFILE_VS_3_0;
            RenderShader* first = vertex ? static_cast<RenderShader*>(s->_GetVShader(0))
                                         : static_cast<RenderShader*>(s->_GetPShader(0));
            ASSERT_NE(first, nullptr) << s->GetName();
            const std::string label =
                vertex ? s->_GetVShader(0)->GetD3DShader()->Label() : s->_GetPShader(0)->GetD3DShader()->Label();
            EXPECT_EQ(Has(label, "TREE"), vertex && ClassName(cls) == ClassName(tree)) << label;
            EXPECT_EQ(Has(label, "LOD"), which == MatDecal::SS_AMBIENT_PS) << label;
        }
    }
    // The light pixel family is shared; the vertex families are not.
    EXPECT_TRUE(SameCounted(decal->GetShader(MatDecal::SS_LIGHT_PS), tree->GetShader(MatDecal::SS_LIGHT_PS)));
    EXPECT_FALSE(SameCounted(decal->GetShader(MatDecal::SS_AMBIENT_VS), tree->GetShader(MatDecal::SS_AMBIENT_VS)));
    EXPECT_EQ(decal->GetShader(MatDecal::SS_AMBIENT_PS)->GetNumPermutations(), 16u);
    EXPECT_EQ(decal->GetShader(MatDecal::SS_LIGHT_VS)->GetNumPermutations(), 12u);
}

TEST_F(DecalTest, FinalizeDerivesBlendingDepthAndDefaults)
{
    const uint alphablend = MaterialEnums::AlphaBlend(), additive = MaterialEnums::Additive();
    const struct {
        const char* what;
        int zwrite;      // -1 unset
        int vertexAlpha; // -1 unset
        int blend;       // -1 unset
        bool zwriteFlag;
        long long blendAfter; // -1: unset after finalising
    } cases[] = {
        {"plain", -1, -1, -1, false, -1},
        {"z-writing decal is opaque", 1, -1, int(additive), true, -1},
        {"z-write off keeps blending", 0, -1, int(additive), false, additive},
        {"vertex alpha alone blends", -1, 0, -1, false, alphablend},
        {"vertex alpha over the empty entry", -1, 1, 0, false, alphablend},
        {"vertex alpha keeps a blend", -1, 1, int(additive), false, additive},
        {"z-write wins over vertex alpha", 1, 1, -1, true, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Material* m = New("Decal");
        if (c.zwrite >= 0)
            m->SetBoolean(MatDecal::MV_ZWRITE, c.zwrite != 0);
        if (c.vertexAlpha >= 0)
            m->SetBoolean(MatDecal::MV_USE_VERTEX_ALPHA, c.vertexAlpha != 0);
        if (c.blend >= 0)
            m->SetInteger(MatDecal::MV_BLEND_MODE, c.blend);
        decal->OnMaterialFinalize(m);
        EXPECT_EQ(m->IsFlagSet(MatDecal::FLAG_ZWRITE), c.zwriteFlag);
        EXPECT_EQ(m->IsVariableSet(MatDecal::MV_BLEND_MODE), c.blendAfter >= 0);
        if (c.blendAfter >= 0) {
            EXPECT_EQ(uint(m->GetInteger(MatDecal::MV_BLEND_MODE)), uint(c.blendAfter));
        }
        EXPECT_FALSE(m->IsFlagSet(MatDecal::FLAG_INSTANCED));
    }

    Material* m = Finalized();
    EXPECT_FLOAT_EQ(m->GetScalar(MatDecal::MV_SPECULAR_EXP), 32.0f);
    EXPECT_TRUE(m->IsFlagSet(MatDecal::FLAG_ACCEPTSPECULARS));
    EXPECT_TRUE(SameCounted(m->GetTexture(MatDecal::MV_DIFFUSE_MAP)->Entry(0)->texture,
                            system->GetTexture(MV_WHITE_TEXTURE)));
    EXPECT_TRUE(SameCounted(m->GetTexture(MatDecal::MV_NORMAL_MAP)->Entry(0)->texture,
                            system->GetTexture(MV_IDENTNORMAL_TEXTURE)));
    // The unset maximum distance becomes the pipeline's depth-texture distance.
    EXPECT_EQ(m->GetMaxDistance(), 3072);
    Material* dark = New("Decal");
    dark->SetColor(MatDecal::MV_SPECULAR_TINT, FColor{0, 0, 0, 0});
    dark->SetScalar(MatDecal::MV_SPECULAR_POWER, 1.0f);
    dark->SetMaxDistance(100);
    decal->OnMaterialFinalize(dark);
    EXPECT_FALSE(dark->IsFlagSet(MatDecal::FLAG_ACCEPTSPECULARS));
    EXPECT_NEAR(dark->GetScalar(MatDecal::MV_SPECULAR_EXP), 400.0f, 0.01f);
    EXPECT_EQ(dark->GetMaxDistance(), 100);
    engine->pipeline = nullptr; // the engine has no view
    EXPECT_EQ(Finalized()->GetMaxDistance(), 0x7FFFFFFF);
    EXPECT_TRUE(log.empty());
}

TEST_F(DecalTest, NonFiniteValuesAreReplacedOnce)
{
    Material* m = New("Decal");
    m->SetColor(MatDecal::MV_COLOR, FColor{std::nanf(""), 0.5f, 0.5f, 1.0f});
    m->SetScalar(MatDecal::MV_PARALLAX_SCALE, INFINITY);
    m->SetScalar(MatDecal::MV_SHADOW_POWER, -INFINITY);
    decal->OnMaterialFinalize(m);
    EXPECT_FLOAT_EQ(m->GetColor(MatDecal::MV_COLOR).r, 1.0f);
    EXPECT_FLOAT_EQ(m->GetScalar(MatDecal::MV_PARALLAX_SCALE), 0.04f);
    EXPECT_FLOAT_EQ(m->GetScalar(MatDecal::MV_SHADOW_POWER), 0.0f);
    EXPECT_EQ(log.size(), 1u);
}

TEST_F(DecalTest, DistanceFadeOfTheDepthTexture)
{
    const struct {
        uint distance;
        float b, w;
    } cases[] = {{3072, 2048, 1.0f / 1024},
                 {500, 1, 1.0f / 499},
                 {1025, 1, 1.0f / 1024},
                 // Distances that leave no span fade at once instead of dividing by 0.
                 {1, 1, 1},
                 {0, 1, 1}};
    Material* m = Finalized();
    for (const auto& c : cases) {
        world.depthTextureDistance = c.distance;
        const gfx::DrawSnapshot* s = DrawOne(decal, PASS_AMBIENT, m);
        ASSERT_NE(s, nullptr);
        ExpectRow(s->vsFloat[23], c.b, 0, 0, c.w);
    }
}

TEST_F(DecalTest, LifeTimeFadeOfWorldDecals)
{
    const struct {
        float fade, life;
        float c8;
    } cases[] = {{2, 0, 1}, {2, 1, 0.5f}, {2, 2, 0}, {2, 5, 0}, {2, -1, 0}, {0, 0, 0}, {0, 1, 0}};
    Material* m = Finalized();
    for (const auto& c : cases) {
        FakeDecal record{c.fade, c.life};
        item.flags = MatDecal::MESH_HAS_DECAL;
        item.user = &record;
        const gfx::DrawSnapshot* s = DrawOne(decal, PASS_AMBIENT, m);
        ASSERT_NE(s, nullptr);
        ExpectRow(s->psFloat[8], c.c8, c.c8, c.c8, c.c8);
    }
    // Without the mesh flag the record is not a decal.
    FakeDecal dying{2, 0};
    item.user = &dying;
    item.flags = 0;
    const gfx::DrawSnapshot* s = DrawOne(decal, PASS_AMBIENT, m);
    ASSERT_NE(s, nullptr);
    ExpectRow(s->psFloat[8], 0, 0, 0, 0);
}

TEST_F(DecalTest, AmbientPassSendsTheFiveRegistersItFills)
{
    Material* m = New("Decal");
    m->SetColor(MatDecal::MV_COLOR, FColor{1.0f, 0.5f, 0.0f, 1.0f});
    m->SetColor(MatDecal::MV_EMISSIVE, FColor{0.1f, 0.2f, 0.3f, 0.0f});
    m->SetScalar(MatDecal::MV_SPECULAR_BIAS, 0.25f);
    decal->OnMaterialFinalize(m);
    // Whatever the staging area last held at c7 stays out of the device.
    const float zero[4] = {};
    device()->SetPixelShaderConstantF(7, zero, 1);
    for (float& v : Renderer::m_PSConstants[7])
        v = 99.0f;
    const gfx::DrawSnapshot* s = DrawOne(decal, PASS_AMBIENT, m);
    ASSERT_NE(s, nullptr);
    ExpectRow(s->psFloat[2], 0.5f, 0.25f, 0.0f, 1.0f);
    ExpectRow(s->psFloat[3], 0.25f, 0.25f, 0.25f, 1.0f);
    ExpectRow(s->psFloat[4], 0.1f, 0.2f, 0.3f, 0.0f);
    ExpectRow(s->psFloat[5], 2.0f, 2.0f, 2.0f, 32.0f);
    ExpectRow(s->psFloat[6], 0.25f, 0.25f, 0.25f, 0.25f);
    ExpectRow(s->psFloat[7], 0, 0, 0, 0);
    ExpectRow(s->psFloat[10], 0.8f, 0.8f, 0.8f, 0.8f);
    // Object rows c32-c34, the ambient direction c12, the depth bias.
    ExpectRow(s->vsFloat[32], 0, 1, 2, 3);
    ExpectRow(s->vsFloat[34], 20, 21, 22, 23);
    ExpectRow(s->vsFloat[12], 0, 0, -1, 0);
    EXPECT_FLOAT_EQ(system->GetDepthBias(), -1.0f);
    EXPECT_TRUE(Has(s->pixelShaderLabel, "SHADOW")) << s->pixelShaderLabel;
    EXPECT_TRUE(Has(s->vertexShaderLabel, "SHADOW")) << s->vertexShaderLabel;
    EXPECT_EQ(s->textures[0], TextureId(system->GetTexture(MV_WHITE_TEXTURE)));
    EXPECT_EQ(s->streams[1].buffer, 0u);
    // The decal mesh's own stride.
    EXPECT_EQ(s->streams[0].stride, 28u);
}

TEST_F(DecalTest, ParallaxNeedsTheAhsMap)
{
    Material* plain = New("Decal");
    plain->SetScalar(MatDecal::MV_PARALLAX_SCALE, 0.01f);
    decal->OnMaterialFinalize(plain);
    const gfx::DrawSnapshot* s = DrawOne(decal, PASS_AMBIENT, plain);
    ASSERT_NE(s, nullptr);
    EXPECT_FALSE(Has(s->pixelShaderLabel, "PARALLAX")) << s->pixelShaderLabel;
    EXPECT_FALSE(Has(s->pixelShaderLabel, "ASMAP")) << s->pixelShaderLabel;

    Material* ahs = New("Decal");
    ahs->SetScalar(MatDecal::MV_PARALLAX_SCALE, 0.01f);
    ahs->SetScalar(MatDecal::MV_PARALLAX_OFFSET, 0.5f);
    Texture* gray = system->GetTexture(MV_GRAY_TEXTURE);
    gray->AddRef();
    ahs->SetTexture(MatDecal::MV_AHS_MAP, gray);
    decal->OnMaterialFinalize(ahs);
    // With an AHS map the flat normal map is the compressed one.
    EXPECT_TRUE(SameCounted(ahs->GetTexture(MatDecal::MV_NORMAL_MAP)->Entry(0)->texture,
                            system->GetTexture(MV_IDENTNORMALDXT_TEXTURE)));
    s = DrawOne(decal, PASS_AMBIENT, ahs);
    ASSERT_NE(s, nullptr);
    EXPECT_TRUE(Has(s->pixelShaderLabel, "PARALLAX")) << s->pixelShaderLabel;
    EXPECT_TRUE(Has(s->pixelShaderLabel, "ASMAP")) << s->pixelShaderLabel;
    const float levels = std::floor(std::log2(float(gray->GetWidth()))) + 1.0f;
    ExpectRow(s->psFloat[9], 0.5f, levels, 0.0f, 0.01f);
    EXPECT_EQ(s->textures[2], TextureId(gray));
}

TEST_F(DecalTest, NormalMapsSwitchedOffBindTheFlatMap)
{
    Material* m = New("Decal");
    Texture* gray = system->GetTexture(MV_GRAY_TEXTURE);
    gray->AddRef();
    m->SetTexture(MatDecal::MV_NORMAL_MAP, gray);
    decal->OnMaterialFinalize(m);
    Variable normals;
    normals.value.i = 1;
    SetNormalMapsSwitch(&normals);
    const gfx::DrawSnapshot* s = DrawOne(decal, PASS_AMBIENT, m);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->textures[1], TextureId(gray));
    normals.value.i = 0;
    s = DrawOne(decal, PASS_AMBIENT, m);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->textures[1], TextureId(system->GetTexture(MV_IDENTNORMALDXT_TEXTURE)));
    SetNormalMapsSwitch(nullptr);
}

TEST_F(DecalTest, BlendingByPass)
{
    const uint alphablend = MaterialEnums::AlphaBlend();
    Material* blended = New("Decal");
    blended->SetBoolean(MatDecal::MV_ZWRITE, false);
    blended->SetInteger(MatDecal::MV_BLEND_MODE, int(alphablend));
    decal->OnMaterialFinalize(blended);
    Material* opaque = Finalized();
    FakeLight light{};
    light.params.type = 3;
    light.params.cone = 0.5f;
    light.params.diffuse = FColor{1, 1, 1, 1};
    const struct {
        Material* m;
        PassType pass;
        uint word;
    } cases[] = {
        {blended, PASS_AMBIENT, alphablend},
        {opaque, PASS_AMBIENT, BlendState::OFF},
        // Light passes add the source-weighted light, or add it whole.
        {blended, PASS_DIFFUSESPECULAR, (alphablend & 31) * 0x10001u | 0x02200220u},
        {opaque, PASS_DIFFUSESPECULAR, MaterialEnums::Additive()},
    };
    for (const auto& c : cases) {
        DrawOne(decal, c.pass, c.m, c.pass == PASS_DIFFUSESPECULAR ? &light : nullptr);
        EXPECT_EQ(renderer->GetBlendState(0).m_iValue, c.word) << c.pass;
    }
    // The spot light's cone terms.
    const gfx::DrawSnapshot* s = DrawOne(decal, PASS_DIFFUSESPECULAR, opaque, &light);
    ASSERT_NE(s, nullptr);
    ExpectRow(s->psFloat[12], 2.0f, -1.0f, 0.0f, 0.0f);
    EXPECT_TRUE(Has(s->pixelShaderLabel, "LTYPE=1")) << s->pixelShaderLabel;
}

TEST_F(DecalTest, AlphaReferenceAndDepthStateOfTheDrawingPasses)
{
    Material* tested = New("Decal");
    tested->SetInteger(MatDecal::MV_ALPHA_TEST, 128);
    decal->OnMaterialFinalize(tested);
    const gfx::DrawSnapshot* s = DrawOne(decal, PASS_AMBIENT, tested);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->renderStates[gfx::RS_ALPHATESTENABLE], 1u);
    EXPECT_EQ(s->renderStates[gfx::RS_ALPHAREF], 128u);
    EXPECT_EQ(s->renderStates[gfx::RS_ALPHAFUNC], uint(CMPFUNC_GREATEREQUAL));

    // The ambient pass writes depth as the material says; the others only
    // test it, and only when it is enabled.
    const struct {
        PassType pass;
        bool zwrite, zenable;
        uint depth;
    } cases[] = {
        {PASS_AMBIENT, false, false, 0},        {PASS_AMBIENT, true, false, 1},
        {PASS_AMBIENT, false, true, 2},         {PASS_AMBIENT, true, true, 3},
        {PASS_DIFFUSESPECULAR, true, false, 0}, {PASS_DIFFUSESPECULAR, true, true, 2},
    };
    FakeLight light{};
    light.params.type = 3;
    light.params.cone = 0.5f;
    light.params.diffuse = FColor{1, 1, 1, 1};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.pass << " zwrite " << c.zwrite << " zenable " << c.zenable);
        Material* m = Finalized();
        m->ClearFlags(MatDecal::FLAG_ZWRITE | MatDecal::FLAG_ZENABLE);
        m->SetFlags((c.zwrite ? MatDecal::FLAG_ZWRITE : 0u) | (c.zenable ? MatDecal::FLAG_ZENABLE : 0u));
        ASSERT_NE(DrawOne(decal, c.pass, m, c.pass == PASS_DIFFUSESPECULAR ? &light : nullptr), nullptr);
        EXPECT_EQ(renderer->GetDepthStencilState(), c.depth);
        EXPECT_EQ(device()->GetSnapshots().back()->renderStates[gfx::RS_ALPHATESTENABLE], 0u);
    }
}

TEST_F(DecalTest, DepthPassesDrawPositionsOnly)
{
    Material* tested = New("Decal");
    tested->SetInteger(MatDecal::MV_ALPHA_TEST, 128);
    decal->OnMaterialFinalize(tested);
    Material* plain = Finalized();
    const struct {
        Material* m;
        PassType pass;
        bool alphaTest, linear;
    } cases[] = {
        {plain, PASS_DEPTH, false, true},
        {tested, PASS_DEPTH, true, true},
        {tested, PASS_SHADOW, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pass);
        const gfx::DrawSnapshot* s = DrawOne(decal, c.pass, c.m);
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(Has(s->pixelShaderLabel, "ALPHATEST"), c.alphaTest) << s->pixelShaderLabel;
        EXPECT_EQ(Has(s->pixelShaderLabel, "LINEAR"), c.linear) << s->pixelShaderLabel;
        EXPECT_EQ(s->renderStates[gfx::RS_ALPHATESTENABLE], c.alphaTest ? 1u : 0u);
        EXPECT_EQ(renderer->GetDepthStencilState(), 3u);
        EXPECT_EQ(renderer->GetBlendState(0).m_iValue, BlendState::OFF);
    }
}

TEST_F(DecalTest, TreeDecalsSendTheInstanceInformation)
{
    const gfx::DrawSnapshot* s = DrawOne(tree, PASS_AMBIENT, Finalized(tree));
    ASSERT_NE(s, nullptr);
    ExpectRow(s->vsFloat[35], 7, 8, 9, 10);
    EXPECT_TRUE(Has(s->vertexShaderLabel, "TREE")) << s->vertexShaderLabel;
}

} // namespace
