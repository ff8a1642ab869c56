// "SimpleRefract" on the headless device: descriptions, finalisation (the
// grey stand-in map, no blending, alpha test or depth writes, the overlay
// group), chromatic aberration, the second map, the viewport clamp, soft
// fading, the render-state bookkeeping and a renderer refusing the sprite
// buffers.
#include <gtest/gtest.h>

#include <cmath>

#include "render/qlr_rendshader.h"
#include "render/qlr_rendstate.h"
#include "render/qlr_texture.h"
#include "class_fixture.h"

using namespace class_fixture;

namespace {

class SimpleRefractTest : public SpriteClassTest {
protected:
    Material* WithMaps(std::initializer_list<Value> values = {})
    {
        Material* m = New("SimpleRefract");
        Texture* white = system->GetTexture(MV_WHITE_TEXTURE);
        white->AddRef();
        m->SetTexture(MatSimpleRefract::MV_REFRACT_MAP, white);
        for (const Value& v : values) {
            const uint index = refract->GetVariableIndex(CStr(v.name));
            if (refract->GetVariableType(index) == DVT_INT)
                m->SetInteger(index, int(v.value));
            else if (refract->GetVariableType(index) == DVT_BOOL)
                m->SetBoolean(index, v.value != 0.0f);
            else
                m->SetScalar(index, v.value);
        }
        refract->OnMaterialFinalize(m);
        return m;
    }
};

TEST_F(SimpleRefractTest, DescriptionsNameTheClassItself)
{
    const struct {
        const char* name;
        uint flags;
        bool ok;
    } cases[] = {
        {nullptr, 0, true},        {"SimpleRefract", 0x80, true}, {"MatGenericSprite", 0, false},
        {nullptr, 0x04, false},    {nullptr, 0x20, false},        {nullptr, 0x103, true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(refract->IsCompatible(MaterialDescription{c.name, c.flags}), c.ok)
            << (c.name ? c.name : "-") << " " << c.flags;
    EXPECT_FALSE(refract->IsCompatible(0x800u));
    EXPECT_EQ(refract->GetVariableIndex(CStr("diffusemap")), 11u);
    EXPECT_EQ(refract->GetVariableIndex(CStr("pixeldist")), 17u);
    EXPECT_FALSE(refract->DirtiesAfterDraw());
    EXPECT_TRUE(sprite->DirtiesAfterDraw());
}

TEST_F(SimpleRefractTest, FinalizeNeverBlendsTestsOrWritesDepth)
{
    Material* m = New("SimpleRefract");
    m->SetInteger(MatGenericSprite::MV_BLEND_MODE, int(MaterialEnums::Additive()));
    m->SetBoolean(MatGenericSprite::MV_ZWRITE, true);
    m->SetInteger(MatGenericSprite::MV_ALPHA_TEST, 100);
    log.clear();
    refract->OnMaterialFinalize(m);
    // No refraction map: the grey built-in and one line naming the material.
    const TextureMap* map = m->GetTextureMap(MatSimpleRefract::MV_REFRACT_MAP, nullptr, nullptr);
    ASSERT_NE(map, nullptr);
    EXPECT_TRUE(SameCounted(map->texture, system->GetTexture(MV_GRAY_TEXTURE)));
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0], "Material 'materials/test' needs refractmap");
    EXPECT_EQ(m->GetSortType(), uint(SORT_OVERLAY));
    EXPECT_FALSE(m->IsFlagSet(MatGenericSprite::FLAG_ZWRITE));
    EXPECT_FALSE(m->IsFlagSet(MatGenericSprite::FLAG_ALPHATEST));
    EXPECT_TRUE(m->IsFlagSet(MatGenericSprite::FLAG_INSTANCED));
    EXPECT_FLOAT_EQ(m->GetScalar(MatSimpleRefract::MV_REFRACT_SCALE), 0.01f);

    const gfx::DrawSnapshot* s = DrawOne(refract, PASS_AMBIENT, m);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->renderStates[gfx::RS_ALPHABLENDENABLE], 0u);
    EXPECT_EQ(s->renderStates[gfx::RS_ALPHATESTENABLE], 0u);
    EXPECT_EQ(renderer->GetDepthStencilState(), 2u); // test only
    EXPECT_EQ(s->textures[0], TextureId(system->GetTexture(MV_GRAY_TEXTURE)));
    EXPECT_EQ(s->textures[2], TextureId(system->GetRenderViewTexture()));
    EXPECT_EQ(s->vertexShaderLabel.rfind("vs_sprite", 0), 0u) << s->vertexShaderLabel;
    EXPECT_TRUE(Has(s->vertexShaderLabel, "REFR")) << s->vertexShaderLabel;
    EXPECT_EQ(s->pixelShaderLabel.rfind("ps_simplerefract", 0), 0u) << s->pixelShaderLabel;
}

TEST_F(SimpleRefractTest, ChromaticAberrationAndScale)
{
    const float share = float(renderer->GetViewport().width) / float(renderer->GetTargetWidth());
    const struct {
        float aberration;
        bool chroma;
        float z, w;
    } cases[] = {
        {0.0f, false, 1.0f, 1.0f},
        {0.0009f, false, float(1.0 - double(0.45f) * double(0.0009f)), float(1.0 - 0.9 * double(0.0009f))},
        {0.001f, true, float(1.0 - double(0.45f) * double(0.001f)), float(1.0 - 0.9 * double(0.001f))},
        {1.0f, true, 0.55f, 0.1f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.aberration);
        const gfx::DrawSnapshot* s =
            DrawOne(refract, PASS_AMBIENT, WithMaps({{"chromaberation", c.aberration}, {"refscale", 0.5f}}));
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(Has(s->pixelShaderLabel, "CHROMA"), c.chroma) << s->pixelShaderLabel;
        EXPECT_FLOAT_EQ(s->psFloat[10][0], share * 0.5f);
        // Single precision exactly as the shaders get them.
        EXPECT_EQ(s->psFloat[10][2], c.z);
        EXPECT_EQ(s->psFloat[10][3], c.w);
    }
}

TEST_F(SimpleRefractTest, SecondMapNeedsAScaleAboveATenThousandth)
{
    Texture* black = system->GetTexture(MV_BLACK_TEXTURE);
    Texture* white = system->GetTexture(MV_WHITE_TEXTURE);
    const struct {
        float scale;
        bool map2;
    } cases[] = {{0.0001f, false}, {-0.0001f, false}, {0.0f, false}, {0.00011f, true}, {-0.2f, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.scale);
        Material* m = New("SimpleRefract");
        black->AddRef();
        m->SetTexture(MatSimpleRefract::MV_REFRACT_MAP2, black);
        m->SetScalar(MatSimpleRefract::MV_REFRACT_MAP2_SCALE, c.scale);
        refract->OnMaterialFinalize(m);
        renderer->SetTexture(3, white);
        const gfx::DrawSnapshot* s = DrawOne(refract, PASS_AMBIENT, m);
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(Has(s->pixelShaderLabel, "MAP2"), c.map2) << s->pixelShaderLabel;
        EXPECT_EQ(s->textures[3], TextureId(c.map2 ? black : white));
        ExpectRow(s->psFloat[15], c.scale, c.scale, c.scale, 0);
        // The filter of OnSet stays either way.
        EXPECT_EQ(s->samplerStates[3][gfx::SAMP_MAGFILTER], 2u);
    }
    // A colour texture turns COLOR on and goes to sampler 4.
    Material* m = New("SimpleRefract");
    black->AddRef();
    m->SetTexture(MatSimpleRefract::MV_DIFFUSE_MAP, black);
    refract->OnMaterialFinalize(m);
    const gfx::DrawSnapshot* s = DrawOne(refract, PASS_AMBIENT, m);
    ASSERT_NE(s, nullptr);
    EXPECT_TRUE(Has(s->pixelShaderLabel, "COLOR")) << s->pixelShaderLabel;
    EXPECT_EQ(s->textures[4], TextureId(black));
}

TEST_F(SimpleRefractTest, ViewportSmallerThanTheTargetClamps)
{
    Material* m = WithMaps({{"pixeldist", 0.25f}, {"spritemode", 2}});
    const float sentinel[4] = {-7, -7, -7, -7};
    renderer->SetPixelShaderConstantF(16, sentinel, 1);
    const gfx::DrawSnapshot* s = DrawOne(refract, PASS_AMBIENT, m);
    ASSERT_NE(s, nullptr);
    EXPECT_FALSE(Has(s->pixelShaderLabel, "CLAMP")) << s->pixelShaderLabel;
    ExpectRow(s->psFloat[16], -7, -7, -7, -7);
    ExpectRow(s->psFloat[14], 1.0f / 800, 1.0f / 600, 0.5f / 800, 0.5f / 600);
    ExpectRow(s->vsFloat[13], 2, 0.25f, 0, 0);

    renderer->SetViewport(RenderViewport{100, 50, 400, 300, 0.0f, 1.0f});
    s = DrawOne(refract, PASS_AMBIENT, m);
    ASSERT_NE(s, nullptr);
    EXPECT_TRUE(Has(s->pixelShaderLabel, "CLAMP")) << s->pixelShaderLabel;
    ExpectRow(s->psFloat[16], 100.5f / 800, 50.5f / 600, 499.5f / 800, 349.5f / 600);
    EXPECT_FLOAT_EQ(s->psFloat[10][0], 0.5f * 0.01f);
}

TEST_F(SimpleRefractTest, SoftFadeTakesTheDepthTexture)
{
    const gfx::DrawSnapshot* s = DrawOne(refract, PASS_AMBIENT, WithMaps({{"softdistance", 64}}));
    ASSERT_NE(s, nullptr);
    EXPECT_TRUE(Has(s->pixelShaderLabel, "SOFT")) << s->pixelShaderLabel;
    EXPECT_TRUE(Has(s->vertexShaderLabel, "SOFT")) << s->vertexShaderLabel;
    EXPECT_EQ(s->textures[1], TextureId(world.depthTexture));
    EXPECT_FLOAT_EQ(s->psFloat[11][0], 100.0f);
}

// The refraction sprites read the screen copy: their own draws leave it
// valid, and only leaving the class marks it stale (unless forced).
TEST_F(SimpleRefractTest, DrawsKeepTheScreenCopyUntilUnset)
{
    Material* m = WithMaps();
    ASSERT_NE(DrawOne(refract, PASS_AMBIENT, m), nullptr);
    const uint copy = system->GetCurrentRender();
    ASSERT_NE(copy, MaterialSystem::NO_RENDER);
    std::vector<FakeObject> objects(60, object);
    EXPECT_EQ(DrawBatch(refract, m, objects).size(), 2u);
    EXPECT_EQ(system->GetCurrentRender(), copy);
    refract->OnUnset(host, PASS_AMBIENT);
    EXPECT_EQ(system->GetCurrentRender(), MaterialSystem::NO_RENDER);
}

// A renderer that refuses the sprite buffers keeps "Sprite" out, but the
// refraction sprites still register; without buffers they draw nothing,
// singly or in batches, and set up their passes without harm.
TEST_F(SimpleRefractTest, RefusedBuffersRegisterButDrawNothing)
{
    MaterialSystem* other = CreateMaterialSystem(renderer, nullptr, false);
    ASSERT_NE(other, nullptr);
    device()->FailCreate(gfx::CreateKind::VertexBuffer, 1, gfx::ERR_INVALIDCALL);
    EXPECT_EQ(RegisterEngineMaterialClass(other, "MatSprite"), ClassRegistration::Refused);
    device()->FailCreate(gfx::CreateKind::IndexBuffer, 1, gfx::ERR_INVALIDCALL);
    EXPECT_EQ(RegisterEngineMaterialClass(other, "MatSimpleRefract"), ClassRegistration::Registered);
    auto* cls = dynamic_cast<MatSimpleRefract*>(other->FindMaterialClass(CStr("SimpleRefract")));
    ASSERT_NE(cls, nullptr);
    EXPECT_EQ(cls->GetQuadIndices(), nullptr);
    EXPECT_EQ(other->FindMaterialClass(CStr("Sprite")), nullptr);

    auto* m = new Material(other, "materials/refused");
    ASSERT_TRUE(m->SetMaterialClass(cls));
    cls->OnMaterialFinalize(m);
    EXPECT_EQ(DrawOne(cls, PASS_AMBIENT, m), nullptr);
    std::vector<FakeObject> objects(3, object);
    EXPECT_TRUE(DrawBatch(cls, m, objects).empty());
    m->Release();
    delete other;
}

} // namespace
