// "GenericSprite" and "Sprite" on the headless device: types, descriptions
// and lists, the quad's buffers, finalisation and its clamps, the soft
// alpha test, soft fading, the shadow choice, the per-object rows, the
// instanced batches, lighting and what a renderer refusing the buffers
// leaves.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "render/qlr_rendshader.h"
#include "render/qlr_rendstate.h"
#include "class_fixture.h"

using namespace class_fixture;

namespace {

using SpriteTest = SpriteClassTest;

TEST_F(SpriteTest, TypesDescriptionsAndLists)
{
    EXPECT_TRUE(generic->IsAbstract());
    EXPECT_FALSE(sprite->IsAbstract());
    const struct {
        MaterialClass* cls;
        const char* type;
        bool has;
    } types[] = {
        {sprite, "Sprite", true},          {sprite, "GenericSprite", true}, {sprite, "Generic", false},
        {generic, "GenericSprite", true},  {generic, "Sprite", false},      {refract, "GenericSprite", true},
        {refract, "SimpleRefract", true},  {refract, "Sprite", false},
    };
    for (const auto& t : types)
        EXPECT_EQ(t.cls->HasType(CStr(t.type)), t.has) << t.cls->GetName() << " " << t.type;

    // The sprite test names the generic class, not a registered name.
    const struct {
        const char* name;
        uint flags;
        bool ok;
    } descriptions[] = {
        {nullptr, 0, true},   {"MatGenericSprite", 0x80, true}, {"Sprite", 0, false}, {"GenericSprite", 0, false},
        {nullptr, 0x04, false}, {nullptr, 0x40, false},           {nullptr, 0x103, true},
    };
    for (const auto& d : descriptions) {
        EXPECT_EQ(sprite->IsCompatible(MaterialDescription{d.name, d.flags}), d.ok)
            << (d.name ? d.name : "-") << " " << d.flags;
    }
    EXPECT_FALSE(sprite->IsCompatible(0xFFFFFFFFu));
    EXPECT_EQ(sprite->GetMaxInstances(), 54u);

    const ParmEnum* const* blend = sprite->GetVariableDef(CStr("blendmode"))->m_pEnums;
    ASSERT_NE(blend, nullptr);
    EXPECT_STREQ(blend[0]->name, "none");
    EXPECT_EQ(blend[0]->value.i, 0);
    EXPECT_STREQ(blend[4]->name, "additive");
    EXPECT_EQ(uint(blend[4]->value.i), MaterialEnums::Additive());
    EXPECT_EQ(blend[6], nullptr);
    const ParmEnum* const* modes = sprite->GetVariableDef(CStr("spritemode"))->m_pEnums;
    ASSERT_NE(modes, nullptr);
    EXPECT_STREQ(modes[4]->name, "projection");
    EXPECT_EQ(modes[4]->value.i, MatGenericSprite::MODE_PROJECTION);
    // "Sprite" appends its two variables after the generic eleven.
    EXPECT_EQ(sprite->GetVariableIndex(CStr("colormap")), 11u);
    EXPECT_EQ(sprite->GetVariableIndex(CStr("light")), 12u);
}

TEST_F(SpriteTest, QuadAndInstanceBuffersHoldTheUnitQuad)
{
    IndexBuffer* indices = sprite->GetQuadIndices();
    VertexBuffer* vertices = sprite->GetQuadVertices();
    VertexBuffer* instances = sprite->GetInstanceIndices();
    ASSERT_TRUE(indices && vertices && instances);
    const auto* idx = static_cast<const unsigned short*>(indices->Lock(0, 6, 0));
    ASSERT_NE(idx, nullptr);
    const unsigned short wanted[6] = {0, 1, 3, 2, 0, 3};
    EXPECT_EQ(std::memcmp(idx, wanted, sizeof wanted), 0);
    indices->Unlock();

    struct V {
        float x, y, z;
        short u, v;
    };
    const auto* quad = static_cast<const V*>(vertices->Lock(0, 4, 0));
    ASSERT_NE(quad, nullptr);
    const V corners[4] = {{0, -1, -1, 0, 1024}, {0, -1, 1, 0, 0}, {0, 1, -1, 1024, 1024}, {0, 1, 1, 1024, 0}};
    for (uint i = 0; i < 4; ++i) {
        EXPECT_EQ(quad[i].x, corners[i].x) << i;
        EXPECT_EQ(quad[i].y, corners[i].y) << i;
        EXPECT_EQ(quad[i].z, corners[i].z) << i;
        EXPECT_EQ(quad[i].u, corners[i].u) << i;
        EXPECT_EQ(quad[i].v, corners[i].v) << i;
    }
    vertices->Unlock();

    const auto* bytes = static_cast<const unsigned char*>(instances->Lock(0, 216, 0));
    ASSERT_NE(bytes, nullptr);
    for (uint i = 0; i < 216; ++i)
        ASSERT_EQ(bytes[i], i / 4) << i;
    instances->Unlock();
    EXPECT_NE(sprite->GetDeclaration(), 0u);
    EXPECT_NE(sprite->GetColorPS(), nullptr);
}

TEST_F(SpriteTest, FinalizeDerivesFlagsAndPasses)
{
    const uint zwrite = MatGenericSprite::FLAG_ZWRITE, ztest = MatGenericSprite::FLAG_ZENABLE;
    const struct {
        const char* what;
        std::initializer_list<Value> values;
        bool zwrite, ztest, alphaTested;
    } cases[] = {
        {"defaults", {}, true, true, false},
        {"no depth writes", {{"zwrite", 0}}, false, true, false},
        {"no depth test", {{"zenable", 0}}, true, false, false},
        {"alpha tested", {{"alphatest", 100}}, true, true, true},
        {"alpha test zero", {{"alphatest", 0}}, true, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Material* m = Finalized(sprite, c.values);
        EXPECT_EQ(m->IsFlagSet(zwrite), c.zwrite);
        EXPECT_EQ(m->IsFlagSet(ztest), c.ztest);
        EXPECT_EQ(m->IsFlagSet(MatGenericSprite::FLAG_ALPHATEST), c.alphaTested);
        EXPECT_TRUE(m->IsFlagSet(MatGenericSprite::FLAG_INSTANCED));
        for (uint pass : {PASS_DEPTH, PASS_DIFFUSESPECULAR, PASS_ENVIRONMENT})
            EXPECT_FALSE(m->IsPassEnabled(pass)) << pass;
        for (uint pass : {PASS_AMBIENT, PASS_AMBIENTDEPTH})
            EXPECT_TRUE(m->IsPassEnabled(pass)) << pass;
        for (const char* name : {"spritemode", "color", "emissive", "alphabias", "alphasofttest", "softdistance",
                                 "softbias", "light"})
            EXPECT_TRUE(m->IsVariableSet(sprite->GetVariableIndex(CStr(name)))) << name;
        // The depth state follows the two flags.
        ASSERT_NE(DrawOne(sprite, PASS_AMBIENT, m), nullptr);
        EXPECT_EQ(renderer->GetDepthStencilState(), (c.zwrite ? 1u : 0u) + (c.ztest ? 2u : 0u));
    }
}

TEST_F(SpriteTest, SoftAlphaTestSetsTheEdgeAndReference)
{
    const float t100 = 100.0f / 255.0f, t40 = 40.0f / 255.0f;
    const struct {
        int test, soft;
        int reference; // the device's alpha reference, 0: alpha test off
        bool edge;
        float c12[4];
        bool salpha;
    } cases[] = {
        {100, 40, 1, true, {2.5f, -1.5f * t100, t100, t40}, true},
        {40, 100, 1, true, {1.0f, 0.0f, t40, t40}, true},
        {100, 100, 1, true, {1.0f, 0.0f, t100, t100}, true},
        {100, 0, 100, false, {}, false},
        {0, 40, 0, false, {}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.test) + " " + std::to_string(c.soft));
        Material* m = Finalized(sprite, {{"alphatest", float(c.test)}, {"alphasofttest", float(c.soft)}});
        const float sentinel[4] = {-7, -7, -7, -7};
        renderer->SetPixelShaderConstantF(12, sentinel, 1);
        const gfx::DrawSnapshot* s = DrawOne(sprite, PASS_AMBIENT, m);
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(sprite->GetAlphaReference(), c.reference);
        EXPECT_EQ(s->renderStates[gfx::RS_ALPHATESTENABLE], c.reference ? 1u : 0u);
        if (c.reference) {
            EXPECT_EQ(s->renderStates[gfx::RS_ALPHAREF], uint(c.reference));
            EXPECT_EQ(s->renderStates[gfx::RS_ALPHAFUNC], uint(CMPFUNC_GREATEREQUAL));
        }
        if (c.edge)
            ExpectRow(s->psFloat[12], c.c12[0], c.c12[1], c.c12[2], c.c12[3]);
        else
            ExpectRow(s->psFloat[12], -7, -7, -7, -7);
        EXPECT_EQ(Has(s->pixelShaderLabel, "SALPHA"), c.salpha) << s->pixelShaderLabel;
    }
}

// The editor lets the soft edge reach 512: an edge wider than 255 is taken
// as 255, and the whole set-up runs, so the sprite never draws with the
// blend, depth and alpha-test states a previous material left.
TEST_F(SpriteTest, EdgeWiderThan255IsTakenAs255)
{
    const float t = 100.0f / 255.0f;
    for (int soft : {256, 300, 512}) {
        SCOPED_TRACE(soft);
        Material* m = Finalized(sprite, {{"alphatest", 100}, {"alphasofttest", float(soft)}});
        renderer->SetBlendState(0, BlendState(MaterialEnums::Additive()));
        renderer->SetDepthStencilState(DEPTHSTENCIL_NONE, 0);
        renderer->SetRenderState(gfx::RS_ALPHATESTENABLE, 0);
        const float sentinel[4] = {-7, -7, -7, -7};
        renderer->SetPixelShaderConstantF(4, sentinel, 1);
        const gfx::DrawSnapshot* s = DrawOne(sprite, PASS_AMBIENT, m);
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(answer, 1u);
        EXPECT_EQ(renderer->GetBlendState(0).m_iValue, BlendState::OFF);
        EXPECT_EQ(renderer->GetDepthStencilState(), uint(DEPTHSTENCIL_TESTWRITE));
        EXPECT_EQ(s->renderStates[gfx::RS_ALPHATESTENABLE], 1u);
        EXPECT_EQ(s->renderStates[gfx::RS_ALPHAREF], 1u);
        ExpectRow(s->psFloat[12], 1.0f, 0.0f, t, t); // the edge of 255
        ExpectRow(s->psFloat[4], 0, 0, 0, 0);
        EXPECT_TRUE(Has(s->pixelShaderLabel, "SALPHA")) << s->pixelShaderLabel;
        EXPECT_EQ(generic->BeginPass(nullptr, PASS_AMBIENT, m, nullptr), 1u);
    }
}

TEST_F(SpriteTest, AlphaReferenceAbove255DrawsNothing)
{
    Material* m = Finalized(sprite, {{"alphatest", 300}});
    EXPECT_EQ(DrawOne(sprite, PASS_AMBIENT, m), nullptr);
    std::vector<FakeObject> objects(3, object);
    EXPECT_TRUE(DrawBatch(sprite, m, objects).empty());
}

TEST_F(SpriteTest, SoftDistanceSelectsTheSoftShadersAndFactors)
{
    // Soft distance 0: sampler 1 keeps what was bound before.
    Texture* before = system->GetTexture(MV_WHITE_TEXTURE);
    renderer->SetTexture(1, before);
    const gfx::DrawSnapshot* s = DrawOne(sprite, PASS_AMBIENT, Finalized(sprite, {{"softdistance", 0}}));
    ASSERT_NE(s, nullptr);
    EXPECT_FALSE(Has(s->vertexShaderLabel, "SOFT")) << s->vertexShaderLabel;
    EXPECT_FALSE(Has(s->pixelShaderLabel, "SOFT")) << s->pixelShaderLabel;
    EXPECT_EQ(s->textures[1], TextureId(before));

    // a = 100, b = 10, range 6400: g = 1 / (100 / 6400) = 64, -f g = -0.1.
    s = DrawOne(sprite, PASS_AMBIENT, Finalized(sprite, {{"softdistance", 100}, {"softbias", 10}}));
    ASSERT_NE(s, nullptr);
    EXPECT_TRUE(Has(s->vertexShaderLabel, "SOFT")) << s->vertexShaderLabel;
    EXPECT_TRUE(Has(s->pixelShaderLabel, "SOFT")) << s->pixelShaderLabel;
    EXPECT_EQ(s->textures[1], TextureId(world.depthTexture));
    EXPECT_NEAR(s->psFloat[11][0], 64.0f, 1e-3f);
    EXPECT_NEAR(s->psFloat[11][1], -0.1f, 1e-6f);
    EXPECT_EQ(s->samplerStates[1][gfx::SAMP_MAGFILTER], 1u);
}

TEST_F(SpriteTest, ShadowNeedsReceiverAndObjectAndNoProjection)
{
    const struct {
        const char* what;
        bool receiver;
        int mode;
        bool objectReceives;
        bool shadow;
    } cases[] = {
        {"receiver", true, 0, true, true},         {"ground", true, 2, true, true},
        {"projection", true, 4, true, false},     {"not a receiver", false, 0, true, false},
        {"object receives none", true, 0, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        object.flags = c.objectReceives ? MATERIAL_OBJECT_SHADOWRECEIVER : 0u;
        Material* m = New("Sprite");
        m->SetInteger(MatGenericSprite::MV_SPRITE_MODE, c.mode);
        if (c.receiver)
            m->SetFlags(MF_SHADOWRECEIVER);
        sprite->OnMaterialFinalize(m);
        const gfx::DrawSnapshot* s = DrawOne(sprite, PASS_AMBIENT, m);
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(Has(s->vertexShaderLabel, "SHADOW"), c.shadow) << s->vertexShaderLabel;
        EXPECT_EQ(Has(s->pixelShaderLabel, "SHADOW"), c.shadow) << s->pixelShaderLabel;
        EXPECT_FLOAT_EQ(s->vsFloat[13][0], float(c.mode));
    }
}

TEST_F(SpriteTest, ObjectRowsScaleByTheSizeOrAlignToTheAxes)
{
    world.spriteSize = Vector2(2.0f, 3.0f);
    // World rows r * 10 + c.
    const struct {
        const char* what;
        Vector4 info;
        float rows[4][4];
    } cases[] = {
        {"rotated",
         Vector4(7, 8, 9, 10),
         {{0, 2, 6, 3}, {10, 22, 36, 13}, {20, 42, 66, 23}, {7, 8, 9, 10}}},
        {"rotated at w 0",
         Vector4(7, 8, 9, 0),
         {{0, 2, 6, 3}, {10, 22, 36, 13}, {20, 42, 66, 23}, {7, 8, 9, 0}}},
        // The direction (1, 2, 0) turned by the rotation rows.
        {"axis-aligned at w 1",
         Vector4(1, 2, 0, 1),
         {{1, 0, 0, 3}, {0, 2, 0, 13}, {0, 0, 3, 23}, {2, 32, 62, 0}}},
    };
    Material* m = Finalized(sprite);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        object.info = c.info;
        const gfx::DrawSnapshot* s = DrawOne(sprite, PASS_AMBIENT, m);
        ASSERT_NE(s, nullptr);
        for (uint r = 0; r < 4; ++r)
            ExpectRow(s->vsFloat[32 + r], c.rows[r][0], c.rows[r][1], c.rows[r][2], c.rows[r][3]);
        // The quad from the class's own buffers, one instance.
        EXPECT_EQ(s->call, gfx::Call::DrawIndexedPrimitive);
        EXPECT_EQ(s->indexBuffer, sprite->GetQuadIndices()->GetD3DBuffer()->GetId());
        EXPECT_EQ(s->streams[0].buffer, sprite->GetQuadVertices()->GetD3DBuffer()->GetId());
        EXPECT_EQ(s->streams[0].stride, 16u);
        EXPECT_EQ(s->streams[0].frequency, gfx::STREAMSOURCE_INDEXEDDATA | 1u);
        EXPECT_EQ(s->streams[1].buffer, sprite->GetInstanceIndices()->GetD3DBuffer()->GetId());
        EXPECT_EQ(s->streams[1].frequency, gfx::STREAMSOURCE_INSTANCEDATA | 1u);
        EXPECT_NE(s->declaration, 0u);
    }
}

TEST_F(SpriteTest, BatchesSplitIntoDrawsOf54)
{
    Material* m = Finalized(sprite);
    const struct {
        uint count;
        std::vector<uint> draws;
    } cases[] = {{1, {1}}, {54, {54}}, {55, {54, 1}}, {109, {54, 54, 1}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.count);
        std::vector<FakeObject> objects(c.count, object);
        for (uint i = 0; i < c.count; ++i)
            objects[i].rows[0][3] = float(i);
        const auto draws = DrawBatch(sprite, m, objects);
        ASSERT_EQ(draws.size(), c.draws.size());
        uint first = 0;
        for (size_t d = 0; d < draws.size(); ++d) {
            const gfx::DrawSnapshot* s = draws[d];
            EXPECT_EQ(s->streams[0].frequency, gfx::STREAMSOURCE_INDEXEDDATA | c.draws[d]);
            EXPECT_EQ(s->streams[1].frequency, gfx::STREAMSOURCE_INSTANCEDATA | 1u);
            EXPECT_EQ(s->args[4], 0u); // start index
            EXPECT_EQ(s->args[5], 2u); // two triangles
            // Each object's translation at the start of its block.
            for (uint i = 0; i < c.draws[d]; ++i)
                ASSERT_FLOAT_EQ(s->vsFloat[32 + 4 * i][3], float(first + i)) << d << " " << i;
            first += c.draws[d];
        }
    }
}

TEST_F(SpriteTest, LightTintsTheColourAndDrawsDirtyTheRender)
{
    // Ambient 0.25 + half the diffuse 0.5: the colour is halved.
    const gfx::DrawSnapshot* s = DrawOne(sprite, PASS_AMBIENT, Finalized(sprite, {{"light", 1}}));
    ASSERT_NE(s, nullptr);
    ExpectRow(s->psFloat[2], 0.5f, 0.5f, 0.5f, 1.0f);
    s = DrawOne(sprite, PASS_AMBIENT, Finalized(sprite, {{"light", 0}}));
    ASSERT_NE(s, nullptr);
    ExpectRow(s->psFloat[2], 1, 1, 1, 1);

    // Sprites draw over the render: the screen copy is stale afterwards.
    Material* m = Finalized(sprite);
    system->SetCurrentRender(5);
    ASSERT_NE(DrawOne(sprite, PASS_AMBIENT, m), nullptr);
    EXPECT_NE(system->GetCurrentRender(), 5u);
}

TEST_F(SpriteTest, BlendModesSetBlendingAndFog)
{
    const struct {
        const char* what;
        int word; // -1 unset
        bool blended;
        float c0rgb;  // -1: the fog colour
    } cases[] = {
        {"unset", -1, false, -1},
        {"none", 0, false, -1},
        {"colormodulate", int(MaterialEnums::ColorModulate()), true, 1},
        {"additive", int(MaterialEnums::Additive()), true, 0},
        {"alphablend", int(MaterialEnums::AlphaBlend()), true, -1},
    };
    world.fog = MaterialFogParams{Vector4(0.25f, 0.25f, 0.25f, 0.5f), Vector4(0.75f, 0.75f, 0.75f, 0),
                                  Vector4(1, 2, 3, 4), Vector4(0, 0, 1, 0)};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Material* m = New("Sprite");
        if (c.word >= 0)
            m->SetInteger(MatGenericSprite::MV_BLEND_MODE, c.word);
        sprite->OnMaterialFinalize(m);
        const gfx::DrawSnapshot* s = DrawOne(sprite, PASS_AMBIENT, m);
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->renderStates[gfx::RS_ALPHABLENDENABLE], c.blended ? 1u : 0u);
        const float rgb = c.c0rgb < 0 ? 0.25f : c.c0rgb;
        ExpectRow(s->vsFloat[0], rgb, rgb, rgb, 0.5f);
        ExpectRow(s->vsFloat[2], 1, 2, 3, 0);
    }
}

// Values that are no numbers or give no sensible fade are clamped at
// finalisation, with one log line, and every constant stays finite.
TEST_F(SpriteTest, OutOfRangeValuesAreClampedOnce)
{
    const float nan = std::nanf(""), inf = INFINITY;
    const struct {
        const char* name;
        float value;
        float kept;
    } cases[] = {
        {"alphabias", nan, 0.0f},           {"alphabias", inf, 2.0f},
        {"softdistance", -1.0f, 0.0f},      {"softdistance", 2e9f, 1e6f},
        {"softbias", -2e9f, -1e6f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        log.clear();
        Material* m = Finalized(sprite, {{c.name, c.value}});
        const uint index = sprite->GetVariableIndex(CStr(c.name));
        const float kept =
            sprite->GetVariableType(index) == DVT_INT ? float(m->GetInteger(index)) : m->GetScalar(index);
        EXPECT_FLOAT_EQ(kept, c.kept);
        EXPECT_EQ(log.size(), 1u);
        const gfx::DrawSnapshot* s = DrawOne(sprite, PASS_AMBIENT, m);
        ASSERT_NE(s, nullptr);
        EXPECT_TRUE(AllFinite(s));
    }
    // A depth range of 0 gives no finite fade either: sent as 0.
    system->SetScalar(MV_DEPTH_RANGE, 0.0f);
    const gfx::DrawSnapshot* s = DrawOne(sprite, PASS_AMBIENT, Finalized(sprite, {{"softdistance", 100}}));
    ASSERT_NE(s, nullptr);
    EXPECT_TRUE(AllFinite(s));
}

TEST_F(SpriteTest, RefusedBuffersKeepSpriteOut)
{
    for (gfx::CreateKind kind : {gfx::CreateKind::VertexBuffer, gfx::CreateKind::IndexBuffer}) {
        MatSprite cls(system);
        device()->FailCreate(kind, 1, gfx::ERR_INVALIDCALL);
        EXPECT_EQ(cls.OnInit(nullptr), 4);
    }
}

} // namespace
