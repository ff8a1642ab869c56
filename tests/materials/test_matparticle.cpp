// The particle classes on the headless device: names, types and
// descriptions, finalisation (defaults, depth never written, tiles below 1,
// far camera blends), the tile and camera-fade registers, the passes they
// draw in, the shader choice of each kind, the ambient constants, the axes
// and point-sprite state of each kind, and the draws of batches as the
// particle system fills them (instanced quads and strips, point lists),
// bounded by the buffers they read.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "materials/qlr_matparticle.h"
#include "render/qlr_rendindexbuffer.h"
#include "class_fixture.h"
#include "particles/qlr_emitordef.h"
#include "particles/qlr_emitortexturegraph.h"
#include "particles/qlr_particlesystem.h"

using namespace class_fixture;

namespace {

using ParticleBatchKind = ParticleSystem::BatchKind;

class ParticleTest : public SpecialClassTest {
protected:
    void SetUp() override
    {
        SpecialClassTest::SetUp();
        for (const char* row : {"MatParticle", "MatParticleSprite", "MatParticlePoint", "MatParticleStreak"})
            ASSERT_EQ(RegisterEngineMaterialClass(system, row), ClassRegistration::Registered) << row;
        particle = dynamic_cast<MatParticle*>(Class("Particle"));
        sprite = dynamic_cast<MatParticleSprite*>(Class("ParticleSprite"));
        point = dynamic_cast<MatParticlePoint*>(Class("ParticlePoint"));
        streak = dynamic_cast<MatParticleStreak*>(Class("ParticleStreak"));
        ASSERT_TRUE(particle && sprite && point && streak);

        graph = new EmitorTextureGraph(renderer);
        // A batch's emitter: its parameter texture from the test's pages.
        world.particleEmitter = [this](const void* record, Texture** parameters, float values[3]) {
            const auto* e = static_cast<const ParticleBatchEmitor*>(record);
            *parameters = graph->GetTexture(e->GetParamRow());
            values[0] = e->GetShaderParm();
            values[1] = e->GetSize();
            values[2] = e->GetStretch();
            return true;
        };
        world.camera = Matrix43(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12);
        world.target = Vector2(800.0f, 600.0f);

        // 32 records of the largest kind.
        batch = renderer->CreateVertexBuffer(0, 32, 32, CStr("test_particles"));
        ASSERT_NE(batch, nullptr);
        system->SetScalar(MV_NEARPLANE, 1.0f);
        system->SetScalar(MV_DEPTH_RANGE, 6400.0f);
    }
    void TearDown() override
    {
        if (batch)
            batch->Release();
        emitor.rowId = EmitorTextureGraph::NO_ROW;
        delete graph;
        SpecialClassTest::TearDown();
    }

    // The record of a batch as the particle system fills it.
    void Fill(ParticleBatchKind kind, uint position, uint count)
    {
        ParticleSystem::FillBatchMesh(item.mesh, kind, batch, position, count);
        item.user = static_cast<ParticleBatchEmitor*>(&emitor);
    }
    static float Bits(uint word)
    {
        float f;
        std::memcpy(&f, &word, sizeof f);
        return f;
    }
    uint RenderState(uint state) const
    {
        uint value = 0;
        device()->GetRenderState(state, &value);
        return value;
    }

    MatParticle* particle = nullptr;
    MatParticleSprite* sprite = nullptr;
    MatParticlePoint* point = nullptr;
    MatParticleStreak* streak = nullptr;
    EmitorTextureGraph* graph = nullptr;
    VertexBuffer* batch = nullptr;
    EmitorDef emitor{};
};

TEST_F(ParticleTest, TypesDescriptionsAndRegistrationOrder)
{
    const Array<MaterialClass*>& list = system->GetMaterialClassList();
    const uint n = list.Count();
    ASSERT_GE(n, 4u);
    const char* names[] = {"Particle", "ParticleSprite", "ParticlePoint", "ParticleStreak"};
    for (uint i = 0; i < 4; ++i)
        EXPECT_STREQ(list[n - 4 + i]->GetName(), names[i]);
    EXPECT_TRUE(particle->IsAbstract());
    EXPECT_FALSE(streak->IsAbstract());

    const struct {
        MaterialClass* cls;
        const char* type;
        bool has;
    } types[] = {
        {streak, "ParticleStreak", true}, {streak, "ParticleSprite", true}, {streak, "Particle", true},
        {point, "Particle", true},        {point, "ParticleSprite", false}, {sprite, "ParticleStreak", false},
        {particle, "ParticleSprite", false}, {sprite, "particle", false},
    };
    for (const auto& t : types)
        EXPECT_EQ(t.cls->HasType(CStr(t.type)), t.has) << t.cls->GetName() << " " << t.type;

    for (uint flags : {0x10u, 0x20u, 0x40u, 0x7Fu})
        EXPECT_TRUE(particle->IsCompatible(flags)) << flags;
    for (uint flags : {0x0u, 0x0Fu, 0x80u, 0x800u})
        EXPECT_FALSE(particle->IsCompatible(flags)) << flags;

    const struct {
        MaterialClass* cls;
        const char* name;
        uint flags;
        bool ok;
    } descriptions[] = {
        {sprite, nullptr, 0x10, true},
        {sprite, "", 0x10, true},
        {sprite, "ParticleSprite", 0x10, true},
        {sprite, "ParticleSprite", 0x20, false}, // bit 4 clear
        {sprite, "ParticleStreak", 0x10, false},
        {point, nullptr, 0x20, true},
        {point, nullptr, 0x50, false},
        {streak, "ParticleStreak", 0x40, true},
        {streak, nullptr, 0x10, false},
        {particle, nullptr, 0x70, false},
    };
    for (const auto& d : descriptions) {
        MaterialDescription description;
        description.className = d.name;
        description.creationFlags = d.flags;
        EXPECT_EQ(d.cls->IsCompatible(description), d.ok)
            << d.cls->GetName() << " " << (d.name ? d.name : "null") << " " << d.flags;
    }
}

TEST_F(ParticleTest, BlendModesAreTheFirstThreeSharedWords)
{
    const MaterialVarDef* def = particle->GetVariableDef(MatParticle::MV_BLEND_MODE);
    ASSERT_NE(def, nullptr);
    int word = 0;
    ASSERT_TRUE(def->FindEnumInteger("colormodulate", word));
    EXPECT_EQ(uint(word), MaterialEnums::ColorModulate());
    ASSERT_TRUE(def->FindEnumInteger("additive_alphamodulate", word));
    EXPECT_EQ(uint(word), MaterialEnums::AdditiveAlphaModulate());
    ASSERT_TRUE(def->FindEnumInteger("alphablend", word));
    EXPECT_EQ(uint(word), MaterialEnums::AlphaBlend());
    EXPECT_FALSE(def->FindEnumInteger("additive", word));
    EXPECT_FALSE(def->FindEnumInteger("replace_alphamodulate", word));
    EXPECT_FALSE(def->FindEnumInteger("", word));
    // The subclasses read the same variables at the same indices.
    EXPECT_EQ(streak->GetVariableIndex(CStr("scaley")), MatParticle::MV_SCALEY);
    EXPECT_EQ(point->GetVariableDef(CStr("diffusemap"))->m_iTextureParam, 100);
}

TEST_F(ParticleTest, FinaliseFillsDefaultsAndNeverWritesDepth)
{
    Material* plain = New("ParticleSprite");
    plain->SetFlags(MatParticle::FLAG_INSTANCED);
    sprite->OnMaterialFinalize(plain);
    EXPECT_FALSE(plain->IsFlagSet(MatParticle::FLAG_ZWRITE));
    EXPECT_TRUE(plain->IsFlagSet(MatParticle::FLAG_ZENABLE));
    EXPECT_FALSE(plain->IsFlagSet(MatParticle::FLAG_INSTANCED));
    EXPECT_FALSE(plain->IsFlagSet(MatParticle::FLAG_ALPHATEST));
    EXPECT_EQ(uint(plain->GetInteger(MatParticle::MV_BLEND_MODE)), MaterialEnums::AlphaBlend());
    ASSERT_NE(plain->GetTexture(MatParticle::MV_DIFFUSE_MAP), nullptr);
    const TextureMap* diffuse = plain->GetTextureMap(MatParticle::MV_DIFFUSE_MAP, nullptr, nullptr);
    ASSERT_NE(diffuse, nullptr);
    EXPECT_TRUE(SameCounted(diffuse->texture, system->GetTexture(MV_WHITE_TEXTURE)));
    EXPECT_FALSE(plain->IsPassEnabled(PASS_DIFFUSESPECULAR));
    EXPECT_FALSE(plain->IsPassEnabled(PASS_ENVIRONMENT));
    EXPECT_TRUE(plain->IsPassEnabled(PASS_AMBIENT));
    EXPECT_TRUE(plain->IsPassEnabled(PASS_AMBIENTDEPTH));
    EXPECT_FALSE(plain->IsVariableSet(MatParticle::MV_DEPTH_SCALE)); // no softness, no depth scale

    const struct {
        const char* label;
        std::initializer_list<Value> values;
        bool zenable, alphatest;
        uint tileU, tileV;
    } cases[] = {
        {"defaults", {}, true, false, 1, 1},
        {"zenable off", {{"zenable", 0}}, false, false, 1, 1},
        {"alphatest 0", {{"alphatest", 0}}, true, false, 1, 1},
        {"alphatest 100", {{"alphatest", 100}}, true, true, 1, 1},
        {"tiles 4 2", {{"tileu", 4}, {"tilev", 2}}, true, false, 4, 2},
        {"tiles 0 -3", {{"tileu", 0}, {"tilev", -3}}, true, false, 1, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        Material* m = Finalized(point, c.values);
        EXPECT_EQ(m->IsFlagSet(MatParticle::FLAG_ZENABLE), c.zenable);
        EXPECT_EQ(m->IsFlagSet(MatParticle::FLAG_ALPHATEST), c.alphatest);
        EXPECT_FALSE(m->IsFlagSet(MatParticle::FLAG_ZWRITE));
        uint u = 0, v = 0;
        point->GetTilesCount(m, u, v);
        EXPECT_EQ(u, c.tileU);
        EXPECT_EQ(v, c.tileV);
    }
    Material* soft = Finalized(sprite, {{"softness", 0.5f}});
    EXPECT_TRUE(soft->IsVariableSet(MatParticle::MV_DEPTH_SCALE));
    EXPECT_TRUE(log.empty());
}

TEST_F(ParticleTest, TileAndCameraFadeRegisters)
{
    const struct {
        const char* label;
        float tileU, tileV, nearPlane, blend0, blend1, lightScale;
        float c38[4], c41[4];
    } cases[] = {
        {"tiles 4 2", 4, 2, 1, 0, 1, 0.25f, {0.25f, 0.5f, 4, 8}, {1, -1, 0.75f, 256}},
        {"tileu 0 becomes 1", 0, 1, 1, 0, 1, 1, {1, 1, 1, 1}, {1, -1, 0, 256}},
        {"a long fade", 1, 1, 1, 0, 100, 1, {1, 1, 1, 1}, {0.01f, -0.01f, 0, 256}},
        {"equal blends span one unit", 1, 1, 2, 10, 10, 1, {1, 1, 1, 1}, {1, -12, 0, 256}},
        {"blend1 before blend0", 1, 1, 0, 100, 50, 0, {1, 1, 1, 1}, {1, -100, 1, 256}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        system->SetScalar(MV_NEARPLANE, c.nearPlane);
        Material* m = Finalized(sprite, {{"tileu", c.tileU},
                                         {"tilev", c.tileV},
                                         {"camerablend0", c.blend0},
                                         {"camerablend1", c.blend1},
                                         {"lightscale", c.lightScale}});
        Fill(ParticleBatchKind::Sprite, 0, 2);
        const gfx::DrawSnapshot* s = DrawOne(sprite, PASS_AMBIENT, m);
        ASSERT_NE(s, nullptr);
        ExpectRow(s->vsFloat[38], c.c38[0], c.c38[1], c.c38[2], c.c38[3]);
        ExpectRow(s->vsFloat[41], c.c41[0], c.c41[1], c.c41[2], c.c41[3]);
    }
}

TEST_F(ParticleTest, FarCameraBlendsAreClampedAndLoggedOnce)
{
    // At 1e30 a float cannot tell a from a + 1: the fade would divide by 0.
    Material* m = Finalized(streak, {{"camerablend0", 1e30f}, {"camerablend1", -1e30f}, {"softness", NAN}});
    EXPECT_EQ(m->GetScalar(MatParticle::MV_CAMERA_BLEND0), MatParticle::MAX_CAMERA_BLEND);
    EXPECT_EQ(m->GetScalar(MatParticle::MV_CAMERA_BLEND1), -MatParticle::MAX_CAMERA_BLEND);
    EXPECT_EQ(m->GetScalar(MatParticle::MV_SOFTNESS), 0.0f);
    EXPECT_EQ(log.size(), 1u);
    Fill(ParticleBatchKind::Streak, 0, 6);
    const gfx::DrawSnapshot* s = DrawOne(streak, PASS_AMBIENT, m);
    ASSERT_NE(s, nullptr);
    EXPECT_TRUE(AllFinite(s));
    EXPECT_FLOAT_EQ(s->vsFloat[41][0], 1.0f);

    // The fade stays finite for any near plane the pipeline publishes.
    float row[4];
    MatParticle::CameraFadeRow(3e38f, 1e6f, 1e6f, 1.0f, row);
    for (float v : row)
        EXPECT_TRUE(std::isfinite(v));
}

TEST_F(ParticleTest, OnlyTheAmbientPassesDraw)
{
    namespace g = plat::gfx9;
    const struct {
        PassType pass;
        uint colourWrites;
        uint answer;
        bool draws;
    } passes[] = {
        {PASS_DEPTH, 15, 0, false},      {PASS_SHADOW, 0, 0, false},     {PASS_SHADOWOMNI, 15, 0, false},
        {PASS_AMBIENT, 15, 1, true},     {PASS_AMBIENTDEPTH, 15, 1, true},
    };
    const struct {
        MatParticle* cls;
        ParticleBatchKind kind;
        uint count;
    } kinds[] = {{sprite, ParticleBatchKind::Sprite, 4},
                 {streak, ParticleBatchKind::Streak, 12},
                 {point, ParticleBatchKind::Point, 5}};
    for (const auto& k : kinds) {
        Material* m = Finalized(k.cls);
        Fill(k.kind, 0, k.count);
        for (const auto& p : passes) {
            SCOPED_TRACE(std::string(k.cls->GetName()) + " pass " + std::to_string(p.pass));
            renderer->SetRenderState(g::RS_COLORWRITEENABLE, 0);
            const gfx::DrawSnapshot* s = DrawOne(k.cls, p.pass, m);
            EXPECT_EQ(RenderState(g::RS_COLORWRITEENABLE), p.colourWrites);
            EXPECT_EQ(answer, p.answer);
            EXPECT_EQ(s != nullptr, p.draws);
        }
    }
}

TEST_F(ParticleTest, ShaderChoiceOfEachKind)
{
    const uint modulate = MaterialEnums::ColorModulate(), additive = MaterialEnums::AdditiveAlphaModulate();
    const struct {
        const char* label;
        MatParticle* cls;
        ParticleBatchKind kind;
        uint count;
        uint blend;
        float softness;
        bool receiver;
        const char* vsHas;
        const char* vsLacks;
        const char* psHas;
        const char* psLacks;
    } cases[] = {
        {"sprite modulate", sprite, ParticleBatchKind::Sprite, 2, modulate, 0, false, "", "STREAK", "MODULATE", "SOFT"},
        {"sprite soft", sprite, ParticleBatchKind::Sprite, 2, additive, 1, false, "SOFT", "SHADOW", "SOFT", "MODULATE"},
        {"sprite shadow", sprite, ParticleBatchKind::Sprite, 2, additive, 0, true, "SHADOW", "SOFT", "SHADOW", "NRM"},
        {"streak modulate", streak, ParticleBatchKind::Streak, 6, modulate, 0, false, "STREAK", "POINT", "MODULATE",
         "SOFT"},
        {"streak soft shadow", streak, ParticleBatchKind::Streak, 6, additive, 1, true, "SOFT", "POINT", "SHADOW",
         "MODULATE"},
        {"point modulate", point, ParticleBatchKind::Point, 3, modulate, 0, false, "POINT", "SHADOW", "MODULATE",
         "SOFT"},
        {"point shadow", point, ParticleBatchKind::Point, 3, additive, 1, true, "SHADOW", "SOFT", "POINT", "MODULATE"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        Material* m = Finalized(c.cls, {{"blendmode", double(c.blend)}, {"softness", c.softness}});
        if (c.receiver)
            m->SetFlags(MF_SHADOWRECEIVER);
        else
            m->ClearFlags(MF_SHADOWRECEIVER);
        Fill(c.kind, 0, c.count);
        const gfx::DrawSnapshot* s = DrawOne(c.cls, PASS_AMBIENT, m);
        ASSERT_NE(s, nullptr);
        if (*c.vsHas) {
            EXPECT_TRUE(Has(s->vertexShaderLabel, c.vsHas)) << s->vertexShaderLabel;
        }
        EXPECT_FALSE(Has(s->vertexShaderLabel, c.vsLacks)) << s->vertexShaderLabel;
        EXPECT_TRUE(Has(s->pixelShaderLabel, c.psHas)) << s->pixelShaderLabel;
        EXPECT_FALSE(Has(s->pixelShaderLabel, c.psLacks)) << s->pixelShaderLabel;
    }
}

TEST_F(ParticleTest, AmbientConstantsOfTheMaterial)
{
    Material* m = Finalized(sprite, {{"softness", 1.0f},
                                     {"depthscale", 2.0f},
                                     {"normlightscale", 0.5f},
                                     {"scalex", 2.0f},
                                     {"scaley", 3.0f},
                                     {"centerx", 0.25f},
                                     {"centery", -0.5f},
                                     {"blendmode", double(MaterialEnums::ColorModulate())}});
    m->SetColor(MatParticle::MV_COLOR, FColor{1, 0.5f, 2, 1});
    m->SetColor(MatParticle::MV_AMBIENT, FColor{2, 2, 2, 2});
    m->SetColor(MatParticle::MV_EMISSIVE, FColor{0.5f, 0, 0, 0});
    Fill(ParticleBatchKind::Sprite, 0, 2);
    const gfx::DrawSnapshot* s = DrawOne(sprite, PASS_AMBIENTDEPTH, m);
    ASSERT_NE(s, nullptr);
    // The object's light gives diffuse 0.5 and ambient 0.25 (alpha 1).
    ExpectRow(s->psFloat[2], 0.5f, 0.25f, 1.0f, 1.0f);
    ExpectRow(s->psFloat[3], 1.0f, 0.5f, 0.5f, 2.0f);
    ExpectRow(s->psFloat[8], 1.0f / 6400.0f, 2.0f / 6400.0f, 0, 0);
    ExpectRow(s->psFloat[9], 1.0f / 800.0f, 1.0f / 600.0f, 0.5f / 800.0f, 0.5f / 600.0f);
    ExpectRow(s->psFloat[10], 0.25f, 0.75f, 0, 0);
    ExpectRow(s->vsFloat[42], 2, 3, 0.25f, -0.5f);
    ExpectRow(s->vsFloat[39], 1.0f / 512, 3.0f / 512, 5.0f / 512, 1.0f / 256);
    ExpectRow(s->vsFloat[12], 0, 0, -1, 0);
    // Colour-modulating particles fog towards white.
    ExpectRow(s->vsFloat[0], 1, 1, 1, 0);
    EXPECT_EQ(s->renderStates[plat::gfx9::RS_CULLMODE], uint(plat::gfx9::CULL_NONE));
    EXPECT_EQ(s->textures[1], TextureId(system->GetTexture(MV_IDENTNORMAL_TEXTURE)));

    // A target without a size: one pixel, never a division by 0.
    world.target = Vector2(0.0f, 0.0f);
    s = DrawOne(sprite, PASS_AMBIENT, m);
    ASSERT_NE(s, nullptr);
    ExpectRow(s->psFloat[9], 1, 1, 0.5f, 0.5f);
    EXPECT_TRUE(AllFinite(s));
}

TEST_F(ParticleTest, AxesAndPointSpritesOfEachKind)
{
    namespace g = plat::gfx9;
    Matrix44 inverseView;
    inverseView.SetIdentity();
    inverseView.m[0] = Vector4(1, 2, 3, 0);
    inverseView.m[2] = Vector4(4, 5, 6, 0);
    system->SetMatrix(MV_INVVIEW_MATRIX, inverseView);

    sprite->OnSet(host, PASS_AMBIENT);
    EXPECT_EQ(RenderState(g::RS_POINTSPRITEENABLE), 0u);
    ExpectRow(device()->PeekVertexConstant(36), 4, 5, -6, 0);
    ExpectRow(device()->PeekVertexConstant(37), 7, 8, -9, 0);

    streak->OnSet(host, PASS_AMBIENT);
    ExpectRow(device()->PeekVertexConstant(36), -1, -2, -3, 0);
    ExpectRow(device()->PeekVertexConstant(37), 4, 5, -6, 0);

    system->SetVector(MV_EYE_POS, Vector4(10, 20, 30, 1));
    point->OnSet(host, PASS_AMBIENT);
    EXPECT_EQ(RenderState(g::RS_POINTSPRITEENABLE), 1u);
    EXPECT_EQ(Bits(RenderState(g::RS_POINTSIZE_MIN)), 1.0f);
    const float most = renderer->GetMaxPointSize();
    EXPECT_EQ(Bits(RenderState(g::RS_POINTSIZE_MAX)), most < 1024.0f ? most : 1024.0f);
    ExpectRow(device()->PeekVertexConstant(32), 10, 20, 30, float(renderer->GetTargetHeight()));

    // The sprite kind switches point sprites off again.
    sprite->OnSet(host, PASS_AMBIENTDEPTH);
    EXPECT_EQ(RenderState(g::RS_POINTSPRITEENABLE), 0u);
}

TEST_F(ParticleTest, BatchesDrawAsTheParticleSystemFillsThem)
{
    namespace g = plat::gfx9;
    const uint texels[EmitorTextureGraph::ROW_TEXELS] = {};
    emitor.rowId = graph->WriteRow(EmitorTextureGraph::NO_ROW, 0, texels);
    Texture* parameters = graph->GetTexture(emitor.rowId);
    ASSERT_NE(parameters, nullptr);
    emitor.rowCoord = 0.5f;
    emitor.sizeMul = 7.0f;
    emitor.stretchMul = 2.0f;

    const struct {
        MatParticle* cls;
        ParticleBatchKind kind;
        uint position, count;
        uint stride, instances, vertices, primitives;
        uint drawType;
    } cases[] = {
        {sprite, ParticleBatchKind::Sprite, 48, 10, 24, 5, 4, 2, g::PT_TRIANGLELIST},
        {streak, ParticleBatchKind::Streak, 64, 18, 32, 3, 8, 6, g::PT_TRIANGLELIST},
        {point, ParticleBatchKind::Point, 4, 9, 20, 0, 0, 9, g::PT_POINTLIST},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.cls->GetName());
        Material* m = Finalized(c.cls);
        Fill(c.kind, c.position, c.count);
        EXPECT_EQ(item.mesh.vertexStride, c.stride);
        const gfx::DrawSnapshot* s = DrawOne(c.cls, PASS_AMBIENT, m);
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->args[0], c.drawType);
        ExpectRow(s->vsFloat[40], 0.5f, 7.0f, 2.0f, 0.0f);
        EXPECT_EQ(s->textures[g::PIXEL_SAMPLERS + 0], TextureId(parameters));
        const uint batchId = batch->GetD3DBuffer()->GetId();
        if (c.kind == ParticleBatchKind::Point) {
            EXPECT_EQ(s->call, g::Call::DrawPrimitive);
            EXPECT_EQ(s->args[1], c.position); // from the base vertex
            EXPECT_EQ(s->args[2], c.primitives);
            EXPECT_EQ(s->streams[0].buffer, batchId);
            EXPECT_EQ(s->streams[0].offset, 0u);
            EXPECT_EQ(s->streams[0].stride, c.stride);
            continue;
        }
        auto* kind = static_cast<MatParticleSprite*>(c.cls);
        VertexBuffer* corners = c.kind == ParticleBatchKind::Streak ? streak->GetStripVB() : kind->GetQuadVB();
        ASSERT_NE(corners, nullptr);
        EXPECT_EQ(s->call, g::Call::DrawIndexedPrimitive);
        EXPECT_EQ(s->args[3], c.vertices);
        EXPECT_EQ(s->args[5], c.primitives);
        EXPECT_EQ(s->streams[0].buffer, corners->GetD3DBuffer()->GetId());
        EXPECT_EQ(s->streams[0].stride, 4u);
        EXPECT_EQ(s->streams[0].frequency, g::STREAMSOURCE_INDEXEDDATA | c.instances);
        EXPECT_EQ(s->streams[1].buffer, batchId);
        EXPECT_EQ(s->streams[1].offset, c.position);
        EXPECT_EQ(s->streams[1].stride, c.stride);
        EXPECT_EQ(s->streams[1].frequency, g::STREAMSOURCE_INSTANCEDATA | 1u);
        // Afterwards the instance stream is gone and both run once again.
        EXPECT_EQ(device()->PeekStream(1).buffer, 0u);
        EXPECT_EQ(device()->PeekStream(0).frequency, 1u);
        EXPECT_EQ(device()->PeekStream(1).frequency, 1u);
    }
    EXPECT_EQ(device()->CountFlags(g::Flag::DrawRange), 0u);

    // Without a parameter texture the sampler is emptied.
    graph->ReleaseRow(emitor.rowId);
    emitor.rowId = EmitorTextureGraph::NO_ROW;
    Fill(ParticleBatchKind::Sprite, 0, 2);
    const gfx::DrawSnapshot* s = DrawOne(sprite, PASS_AMBIENT, Finalized(sprite));
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->textures[g::PIXEL_SAMPLERS + 0], 0u);
}

TEST_F(ParticleTest, DrawsNeverReadPastTheirBuffers)
{
    namespace g = plat::gfx9;
    const struct {
        const char* label;
        MatParticle* cls;
        ParticleBatchKind kind;
        uint position, count;
        int primitives, vertices;
        bool draws;
        uint instances, drawn;
    } cases[] = {
        // 32 x 32 bytes hold 42 sprite records, 32 streak records and 51 points.
        {"sprites past the buffer", sprite, ParticleBatchKind::Sprite, 0, 2000, 2, 4, true, 42, 2},
        {"sprites from an offset", sprite, ParticleBatchKind::Sprite, 240, 2000, 2, 4, true, 32, 2},
        {"streaks past the buffer", streak, ParticleBatchKind::Streak, 0, 6000, 6, 8, true, 32, 6},
        {"more triangles than the quad", sprite, ParticleBatchKind::Sprite, 0, 4, 20, 64, true, 2, 2},
        {"instance stream past the end", sprite, ParticleBatchKind::Sprite, 4096, 4, 2, 4, false, 0, 0},
        {"points past the buffer", point, ParticleBatchKind::Point, 40, 500, -1, -1, true, 0, 11},
        {"points from past the end", point, ParticleBatchKind::Point, 60, 5, -1, -1, false, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        Material* m = Finalized(c.cls);
        Fill(c.kind, c.position, c.count);
        if (c.primitives >= 0)
            item.mesh.primitiveCount = c.primitives;
        if (c.vertices >= 0)
            item.mesh.vertexCount = c.vertices;
        const gfx::DrawSnapshot* s = DrawOne(c.cls, PASS_AMBIENT, m);
        ASSERT_EQ(s != nullptr, c.draws);
        if (!s)
            continue;
        if (c.kind == ParticleBatchKind::Point) {
            EXPECT_EQ(s->args[2], c.drawn);
        } else {
            EXPECT_EQ(s->args[5], c.drawn);
            EXPECT_EQ(s->streams[0].frequency, g::STREAMSOURCE_INDEXEDDATA | c.instances);
        }
    }
    EXPECT_EQ(device()->CountFlags(g::Flag::DrawRange), 0u);
}

TEST_F(ParticleTest, CornerBuffersHoldTheCornerNumbersAndTheirIndices)
{
    const struct {
        VertexBuffer* vb;
        IndexBuffer* ib;
        std::vector<ushort> indices;
    } cases[] = {
        {sprite->GetQuadVB(), sprite->GetQuadIB(), {0, 1, 2, 2, 1, 3}},
        {streak->GetStripVB(), streak->GetStripIB(), {0, 1, 2, 2, 1, 3, 2, 3, 4, 4, 3, 5, 4, 5, 6, 6, 5, 7}},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(c.vb && c.ib);
        const uint corners = c.vb->GetNumVerts();
        EXPECT_EQ(corners, c.indices.back() + 1u);
        const auto* v = static_cast<const short*>(c.vb->Lock(0, corners, 0));
        ASSERT_NE(v, nullptr);
        for (uint i = 0; i < corners; ++i) {
            EXPECT_EQ(v[2 * i], short(i));
            EXPECT_EQ(v[2 * i + 1], short(i));
        }
        c.vb->Unlock();
        const auto* idx = static_cast<const ushort*>(c.ib->Lock(0, uint(c.indices.size()), 0));
        ASSERT_NE(idx, nullptr);
        EXPECT_EQ(std::vector<ushort>(idx, idx + c.indices.size()), c.indices);
        c.ib->Unlock();
    }
    // The streak kind draws its strip; the sprite buffers it inherits stay empty.
    EXPECT_EQ(streak->GetQuadVB(), nullptr);
    EXPECT_EQ(streak->GetQuadIB(), nullptr);
}

TEST_F(ParticleTest, MaterialsSortByBlendPriorityThenValues)
{
    Material* additive = Finalized(sprite, {{"blendmode", double(MaterialEnums::AdditiveAlphaModulate())}});
    Material* modulate = Finalized(sprite, {{"blendmode", double(MaterialEnums::ColorModulate())}});
    Material* blend = Finalized(sprite, {{"blendmode", double(MaterialEnums::AlphaBlend())}});
    EXPECT_LT(sprite->CompareMaterials(additive, modulate), 0);
    EXPECT_LT(sprite->CompareMaterials(modulate, blend), 0);
    EXPECT_GT(sprite->CompareMaterials(blend, additive), 0);
    Material* softer = Finalized(sprite, {{"softness", 1.0f}});
    Material* sharper = Finalized(sprite, {{"softness", 0.5f}});
    EXPECT_NE(sprite->CompareMaterials(softer, sharper), 0);
    EXPECT_EQ(sprite->CompareMaterials(softer, softer), 0);
}

} // namespace
