// The post-process material base and the screen-pass steps on the headless
// device: the shaders each flag set asks for, the material defaults, the
// screen quad in the pipeline's ring, temporary target sizes, sample grids,
// clamp rectangles, corner coordinates, down-sizing, the blur and its
// weights, and what a repeated pass sequence sends to the device; the FXAA
// class's shaders and its effect, which draws nothing.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>

#include "files/qlr_xml.h"
#include "materials/class_fixture.h"
#include "materials/material_identity.h"
#include "materials/qlr_postprocessclasses.h"
#include "particles/qlr_fxaaeffect.h"
#include "particles/qlr_postprocesseffectdx9.h"
#include "particles/qlr_postprocessmanager.h"
#include "particles/qlr_postprocesspasses.h"
#include "render/qlr_rendrendertarget.h"
#include "render/qlr_vcache.h"
#include "world/plain_world.h"
#include "world/qlr_pipeline.h"

namespace {

using namespace qlr;
using class_fixture::ExpectRow;
using class_fixture::Has;
namespace fs = std::filesystem;
namespace gfx = plat::gfx9;

// A post-process class of its own name with the shaders the flags ask for.
class ProbeClass : public MatPostprocess {
public:
    ProbeClass(MaterialSystem* system, uint flags) : MatPostprocess(system) { InitPostprocessShaders(flags); }
    const char* GetName() const override { return "ProbeEffect"; }
    bool IsAbstract() const override { return false; }
};

class ProbeEffect : public PostProcessEffectDX9 {
public:
    ProbeEffect() : PostProcessEffectDX9(0) {}
};

class ScreenPassTest : public ::testing::Test, protected ShaderRoot {
protected:
    void SetUp() override
    {
        ShaderRoot::MakeWithRepositoryShaders();
        system = CreateMaterialSystem(renderer, nullptr, false);
        ASSERT_NE(system, nullptr);
        PipelineDescription description;
        description.dynamicVertexBytes = 256; // sixteen vertices of a quad's size
        pipeline = std::make_unique<Pipeline>(renderer, description);
        device()->SetSnapshotCapacity(16);
        renderer->BeginScene();
    }
    void TearDown() override
    {
        if (renderer)
            renderer->EndScene();
        for (Texture* t : textures)
            t->Release();
        pipeline.reset();
        delete system;
        Free();
    }
    gfx::Device* device() const { return renderer->GetDXDevice(); }
    Texture* NewTarget(uint w, uint h)
    {
        RenderTarget* t = renderer->CreateRenderTarget(w, h, 21, 0, 0, 0, 0, 0, CStr("pp_test"));
        EXPECT_NE(t, nullptr);
        textures.push_back(t);
        return t;
    }
    std::vector<float> VS(uint reg)
    {
        float row[4];
        device()->GetVertexShaderConstantF(reg, row, 1);
        return {row[0], row[1], row[2], row[3]};
    }
    std::vector<float> PS(uint reg)
    {
        float row[4];
        device()->GetPixelShaderConstantF(reg, row, 1);
        return {row[0], row[1], row[2], row[3]};
    }
    void FillPS(uint reg, uint count, float value)
    {
        for (uint i = 0; i < count; ++i) {
            const float row[4] = {value, value, value, value};
            device()->SetPixelShaderConstantF(reg + i, row, 1);
        }
    }
    uint64_t StateCalls() const
    {
        return device()->GetCallCount(gfx::Call::SetRenderState) + device()->GetCallCount(gfx::Call::SetSamplerState);
    }
    const gfx::DrawSnapshot* LastDraw() const
    {
        auto shots = device()->GetSnapshots();
        return shots.empty() ? nullptr : shots.back();
    }

    MaterialSystem* system = nullptr;
    std::unique_ptr<Pipeline> pipeline;
    std::vector<Texture*> textures;
};

TEST_F(ScreenPassTest, EachFlagSetAsksForExactlyItsShaders)
{
    struct Case {
        uint flags;
        bool declaration, downsize, gauss, screenSpace;
        uint pixelShaders, vertexShaders; // compiled anew
    };
    // The cache answers a repeated request with the same shader, so the
    // later rows compile nothing new.
    const Case cases[] = {
        {9, true, false, false, true, 0, 5},
        {11, true, true, false, true, 32, 0},
        {15, true, true, true, true, 2, 0},
    };
    for (const Case& c : cases) {
        const uint64_t ps = device()->GetCallCount(gfx::Call::CreatePixelShader);
        const uint64_t vs = device()->GetCallCount(gfx::Call::CreateVertexShader);
        ProbeClass probe(system, c.flags);
        EXPECT_EQ(device()->GetCallCount(gfx::Call::CreatePixelShader) - ps, c.pixelShaders) << c.flags;
        EXPECT_EQ(device()->GetCallCount(gfx::Call::CreateVertexShader) - vs, c.vertexShaders) << c.flags;
        EXPECT_EQ(probe.GetVertexDeclaration() != 0, c.declaration);
        for (uint n = 0; n < MatPostprocess::SCREEN_SPACE_SHADERS; ++n)
            EXPECT_EQ(probe.GetScreenSpaceVS(n) != nullptr, c.screenSpace) << c.flags << " " << n;
        for (uint s = 0; s < MatPostprocess::DOWNSIZE_SIZES; ++s)
            for (uint m = 0; m < DOWNSIZE_MODES; ++m)
                for (bool clamp : {false, true})
                    EXPECT_EQ(probe.GetDownSizePS(s, DownsizeMode(m), clamp) != nullptr, c.downsize && s > 0)
                        << c.flags << " " << s << " " << m;
        EXPECT_EQ(probe.GetGaussPS(false) != nullptr, c.gauss);
        EXPECT_EQ(probe.GetGaussPS(true) != nullptr, c.gauss);
    }
    // Nothing to build without a renderer.
    ProbeClass bare(nullptr, 15);
    EXPECT_EQ(bare.GetVertexDeclaration(), 0u);
    EXPECT_EQ(bare.GetGaussPS(false), nullptr);
}

TEST_F(ScreenPassTest, QuadIsRewrittenOnlyWhenTheRingMayHaveOverwrittenIt)
{
    ProbeClass cls(system, MatPostprocess::PP_DECLARATION);
    ProbeEffect effect;
    VCache* ring = pipeline->GetDynamicCache();
    ASSERT_NE(ring->GetVertexBuffer(), nullptr);
    VCacheEntry other;
    ASSERT_NE(ring->Alloc(0, 4, 16, &other), nullptr); // bytes 0-63: someone else's
    ring->EndAlloc();

    ASSERT_TRUE(BindScreenQuad(pipeline.get(), &effect, cls.GetVertexDeclaration()));
    const PostProcessEffectDX9::ScreenQuad first = effect.GetScreenQuad();
    EXPECT_EQ(first.byteOffset, 64u);
    EXPECT_EQ(first.startVertex, 4);
    EXPECT_EQ(ring->GetWritePos(0), 128u);
    // Bound again: nothing written.
    ASSERT_TRUE(BindScreenQuad(pipeline.get(), &effect, cls.GetVertexDeclaration()));
    EXPECT_EQ(ring->GetWritePos(0), 128u);
    EXPECT_EQ(effect.GetScreenQuad().byteOffset, 64u);

    // The ring wraps, but its cursor stays before the quad: still there.
    ASSERT_NE(ring->Alloc(0, 8, 16, &other), nullptr); // 128-255
    ring->EndAlloc();
    ASSERT_NE(ring->Alloc(0, 1, 16, &other), nullptr); // wraps to 0-15
    ring->EndAlloc();
    EXPECT_NE(other.id, static_cast<uint>(first.generation));
    ASSERT_TRUE(BindScreenQuad(pipeline.get(), &effect, cls.GetVertexDeclaration()));
    EXPECT_EQ(effect.GetScreenQuad().byteOffset, 64u);
    EXPECT_EQ(ring->GetWritePos(0), 16u);
    // The cursor passes the quad: rewritten behind it, and drawn from there.
    ASSERT_NE(ring->Alloc(0, 4, 16, &other), nullptr); // 16-79
    ring->EndAlloc();
    ASSERT_TRUE(BindScreenQuad(pipeline.get(), &effect, cls.GetVertexDeclaration()));
    EXPECT_EQ(effect.GetScreenQuad().byteOffset, 80u);
    EXPECT_EQ(effect.GetScreenQuad().startVertex, 5);
    EXPECT_EQ(effect.GetScreenQuad().generation, static_cast<int>(other.id));

    // The quad drawn: four vertices of the strip, corners 0 to 3.
    SetFullscreenStates();
    DrawScreenQuad(&effect);
    const gfx::DrawSnapshot* draw = LastDraw();
    ASSERT_NE(draw, nullptr);
    EXPECT_EQ(draw->args[0], uint(gfx::PT_TRIANGLESTRIP));
    EXPECT_EQ(draw->args[1], 5u);
    EXPECT_EQ(draw->args[2], 2u);
    ASSERT_GE(draw->vertices.size(), 64u);
    const float* v = reinterpret_cast<const float*>(draw->vertices.data());
    const float expected[16] = {-1, -1, 1, 0, -1, 1, 1, 1, 1, -1, 1, 2, 1, 1, 1, 3};
    for (int i = 0; i < 16; ++i)
        EXPECT_FLOAT_EQ(v[i], expected[i]) << i;
    EXPECT_EQ(draw->renderStates[gfx::RS_CULLMODE], 1u);
    EXPECT_EQ(draw->renderStates[gfx::RS_ZENABLE], 0u);

    // A pipeline without a ring binds nothing.
    Pipeline bare(nullptr, PipelineDescription());
    ProbeEffect lone;
    EXPECT_FALSE(BindScreenQuad(&bare, &lone, cls.GetVertexDeclaration()));
    EXPECT_EQ(lone.GetScreenQuad().startVertex, -1);
}

TEST_F(ScreenPassTest, TemporaryTargetsAreTheScreenDividedByPowersOfTwo)
{
    struct Case {
        uint requested, size;
    };
    const Case cases[] = {{960, 960}, {700, 960}, {1920, 1920}, {2500, 1920}, {0, 1}, {1, 1}, {481, 960}, {480, 480}};
    for (const Case& c : cases)
        EXPECT_EQ(ScaledTargetSize(1920, c.requested), c.size) << c.requested;
    uint id = 0;
    Texture* target = GetScaledRenderTarget(system, 600, 300, 100, 800, &id);
    ASSERT_NE(target, nullptr);
    EXPECT_NE(id, 0u);
    EXPECT_EQ(target->GetWidth(), 400u);
    EXPECT_EQ(target->GetHeight(), 150u);
    EXPECT_TRUE(target->HasType(RenderTarget::TYPE_ID));
    system->ReleaseRenderTarget(id);
    EXPECT_EQ(GetScaledRenderTarget(nullptr, 600, 300, 100, 800, &id), nullptr);
    EXPECT_EQ(id, 0u);
}

TEST_F(ScreenPassTest, ConstantsOfGridsClampRectanglesAndCorners)
{
    Texture* texture = NewTarget(8, 4);
    // A 3 x 3 grid from -1: five registers, the last ending in zeros.
    FillPS(2, 6, 7.0f);
    SetSampleGrid(texture, 3, 2, -1);
    const float tu = 1.0f / 8, tv = 1.0f / 4;
    ExpectRow(PS(2).data(), -tu, -tv, 0, -tv);
    ExpectRow(PS(3).data(), tu, -tv, -tu, 0);
    ExpectRow(PS(4).data(), 0, 0, tu, 0);
    ExpectRow(PS(5).data(), -tu, tv, 0, tv);
    ExpectRow(PS(6).data(), tu, tv, 0, 0);
    ExpectRow(PS(7).data(), 7, 7, 7, 7);

    SetClampRect(PPRect{2, 1, 4, 2}, texture, 5);
    ExpectRow(PS(5).data(), 5.5f / 8, 2.5f / 4, 2.5f / 8, 1.5f / 4);

    // Corners of a rectangle, half a texel in; a corner copy beside them.
    const PPRect rect = {2, 1, 4, 2};
    const PPRect* rects[1] = {&rect};
    Texture* list[2] = {texture, texture};
    float copy[2][8] = {};
    SetScreenTexCoords(rects, list, 2, false, 1, nullptr, copy);
    const float ulo = 2.5f / 8, uhi = 6.5f / 8, vlo = 1.5f / 4, vhi = 3.5f / 4;
    const float u[4] = {ulo, ulo, uhi, uhi};
    const float v[4] = {vhi, vlo, vhi, vlo};
    for (uint corner = 0; corner < 4; ++corner) {
        EXPECT_FLOAT_EQ(VS(corner)[0], u[corner]) << corner;
        EXPECT_FLOAT_EQ(VS(4 + corner)[0], v[corner]) << corner;
        EXPECT_FLOAT_EQ(copy[0][corner], u[corner]);
        EXPECT_FLOAT_EQ(copy[0][4 + corner], v[corner]);
        // The second texture has no rectangle: the whole of it.
        EXPECT_FLOAT_EQ(VS(corner)[1], corner < 2 ? 0.5f / 8 : 1.0f + 0.5f / 8);
        EXPECT_FLOAT_EQ(VS(4 + corner)[1], corner % 2 ? 0.5f / 4 : 1.0f + 0.5f / 4);
        EXPECT_FLOAT_EQ(VS(corner)[2], 0.0f);
    }
    // A reference rectangle of another size trims the rectangle: to its
    // multiple when smaller, by a texel when larger.
    struct Trim {
        int refW, refH;
        float uhi, vhi; // whole texels, before the offset
    };
    const Trim trims[] = {{3, 2, 5, 3}, {5, 3, 5, 2}, {4, 2, 6, 3}, {2, 1, 6, 3}};
    for (const Trim& t : trims) {
        const PPRect reference = {0, 0, t.refW, t.refH};
        SetScreenTexCoords(rects, list, 1, true, 1, &reference);
        EXPECT_FLOAT_EQ(VS(2)[0], t.uhi / 8 + 1.0f / 8) << t.refW;
        EXPECT_FLOAT_EQ(VS(4)[0], t.vhi / 4 + 1.0f / 4) << t.refH;
    }
    // One texture of a given size, half a texel in, in x only.
    SetRectTexCoords(&rect, 8, 4);
    EXPECT_FLOAT_EQ(VS(0)[0], ulo);
    EXPECT_FLOAT_EQ(VS(3)[0], uhi);
    EXPECT_FLOAT_EQ(VS(5)[0], vlo);
    EXPECT_FLOAT_EQ(VS(4)[0], vhi);
    EXPECT_FLOAT_EQ(VS(0)[1], 0.0f);
    SetRectTexCoords(nullptr, 0, 0); // a size of 0 counts as 1
    EXPECT_FLOAT_EQ(VS(2)[0], 1.5f);
}

TEST_F(ScreenPassTest, DownsizePassesPickPlainOrClampedShaders)
{
    ProbeClass cls(system, MatPostprocess::PP_ALL);
    ProbeEffect effect;
    Texture* source = NewTarget(16, 8);
    Texture* target = NewTarget(4, 2);
    ASSERT_TRUE(BindScreenQuad(pipeline.get(), &effect, cls.GetVertexDeclaration()));
    SetFullscreenStates();
    struct Case {
        bool linear;
        PPRect rect;
        uint samples;
        DownsizeMode mode;
        bool clamped;
        const char* samp; // the shader's sample count
        const char* mode_;
    };
    const Case cases[] = {
        {false, {0, 0, 16, 8}, 4, DOWNSIZE_MODE0, false, "SAMP=4", "COL"},
        {true, {0, 0, 16, 8}, 4, DOWNSIZE_MODE2, false, "SAMP=3", "AVG"},
        {false, {2, 2, 8, 4}, 2, DOWNSIZE_MODE1, true, "SAMP=2", "COLLUM"},
        {true, {0, 0, 12, 8}, 3, DOWNSIZE_MODE3, true, "SAMP=2", "AVGLUM"},
    };
    for (const Case& c : cases) {
        FillPS(0, 1, 9.0f);
        const size_t before = device()->GetSnapshots().size();
        DownsizePass(c.linear, c.rect, &effect, &cls, source, target, c.samples, PPRect{0, 0, 4, 2}, c.mode);
        ASSERT_EQ(device()->GetSnapshots().size(), before + 1) << c.samp;
        const gfx::DrawSnapshot* draw = LastDraw();
        EXPECT_TRUE(Has(draw->pixelShaderLabel, c.samp)) << draw->pixelShaderLabel;
        EXPECT_TRUE(Has(draw->pixelShaderLabel, c.mode_)) << draw->pixelShaderLabel;
        EXPECT_EQ(Has(draw->pixelShaderLabel, "CLAMP"), c.clamped) << draw->pixelShaderLabel;
        EXPECT_TRUE(Has(draw->vertexShaderLabel, "OUT_TEX=1")) << draw->vertexShaderLabel;
        if (c.clamped)
            ExpectRow(draw->psFloat[0], (c.rect.x + c.rect.w - 0.5f) / 16, (c.rect.y + c.rect.h - 0.5f) / 8,
                      (c.rect.x + 0.5f) / 16, (c.rect.y + 0.5f) / 8);
        else
            ExpectRow(draw->psFloat[0], 9, 9, 9, 9);
        const uint filter = c.linear ? 2u : 1u;
        EXPECT_EQ(draw->samplerStates[0][gfx::SAMP_MINFILTER], filter);
        EXPECT_EQ(draw->samplerStates[0][gfx::SAMP_MAGFILTER], filter);
        EXPECT_EQ(draw->viewport.width, 4u);
        EXPECT_EQ(draw->viewport.height, 2u);
    }
    // A missing source or target draws nothing.
    const size_t before = device()->GetSnapshots().size();
    DownsizePass(false, PPRect{0, 0, 16, 8}, &effect, &cls, nullptr, target, 2, PPRect{0, 0, 4, 2}, DOWNSIZE_MODE0);
    DownsizePass(false, PPRect{0, 0, 16, 8}, &effect, &cls, source, nullptr, 2, PPRect{0, 0, 4, 2}, DOWNSIZE_MODE0);
    EXPECT_EQ(device()->GetSnapshots().size(), before);
}

TEST_F(ScreenPassTest, GaussBlurRunsTwoPassesWithNormalisedWeights)
{
    float w[9];
    ComputeGaussWeights9(w, 0.0f, 2.75f);
    float sum = 0.0f;
    for (int i = 0; i < 9; ++i) {
        sum += w[i];
        EXPECT_FLOAT_EQ(w[i], w[8 - i]) << i;
        if (i < 4) {
            EXPECT_LT(w[i], w[i + 1]);
        }
    }
    EXPECT_NEAR(sum, 1.0f, 1e-6f);
    EXPECT_NEAR(w[4], 1.0f / (1.0f + 2.0f * (std::exp(-1.0f / 15.125f) + std::exp(-4.0f / 15.125f) +
                                                   std::exp(-9.0f / 15.125f) + std::exp(-16.0f / 15.125f))),
                1e-6f);
    float shifted[9];
    ComputeGaussWeights9(shifted, 1.0f, 2.75f);
    EXPECT_GT(shifted[5], shifted[4]);
    EXPECT_FLOAT_EQ(shifted[4], shifted[6]);
    // Values that leave no finite weight give the centre tap alone.
    const float nan = std::nanf("");
    const float inf = std::numeric_limits<float>::infinity();
    struct Odd {
        float offset, deviation;
        bool centre;
    };
    for (const Odd& o : {Odd{nan, 2.75f, true}, Odd{0.0f, nan, true}, Odd{1e30f, 2.75f, true},
                         Odd{0.5f, 0.0f, true}, Odd{inf, 1.0f, true}, Odd{0.0f, inf, false}}) {
        float out[9];
        ComputeGaussWeights9(out, o.offset, o.deviation);
        float total = 0.0f;
        for (float x : out) {
            EXPECT_TRUE(std::isfinite(x)) << o.offset << " " << o.deviation;
            total += x;
        }
        EXPECT_NEAR(total, 1.0f, 1e-5f);
        if (o.centre) {
            EXPECT_FLOAT_EQ(out[4], 1.0f) << o.offset << " " << o.deviation;
        }
    }

    ProbeClass cls(system, MatPostprocess::PP_ALL);
    ProbeEffect effect;
    Texture* image = NewTarget(32, 16);
    ASSERT_TRUE(BindScreenQuad(pipeline.get(), &effect, cls.GetVertexDeclaration()));
    SetFullscreenStates();
    for (bool whole : {true, false}) {
        const PPRect rect = whole ? PPRect{0, 0, 32, 16} : PPRect{0, 0, 16, 8};
        const size_t before = device()->GetSnapshots().size();
        GaussBlur9(system, w, &effect, &cls, image, rect, 32, 16, nullptr);
        const auto shots = device()->GetSnapshots();
        ASSERT_EQ(shots.size(), before + 2);
        const gfx::DrawSnapshot* across = shots[shots.size() - 2];
        const gfx::DrawSnapshot* down = shots.back();
        for (int k = 0; k < 9; ++k) {
            ExpectRow(across->psFloat[k], (k - 4) / 32.0f, 0, 0, w[k]);
            ExpectRow(down->psFloat[k], 0, (k - 4) / 16.0f, 0, w[k]);
        }
        EXPECT_EQ(Has(across->pixelShaderLabel, "CLAMP"), !whole) << across->pixelShaderLabel;
        EXPECT_EQ(down->pixelShaderLabel, across->pixelShaderLabel);
        if (!whole)
            ExpectRow(down->psFloat[10], 15.5f / 32, 7.5f / 16, 0.5f / 32, 0.5f / 16);
        // The second pass draws back into the image.
        EXPECT_EQ(down->renderTargets[0], across->textures[0] == down->textures[0] ? 0u : down->renderTargets[0]);
        EXPECT_NE(across->renderTargets[0], down->renderTargets[0]);
    }
}

TEST_F(ScreenPassTest, RepeatedPassSequenceSendsAlmostNoStateAgain)
{
    ProbeClass cls(system, MatPostprocess::PP_ALL);
    ProbeEffect effect;
    Texture* image = NewTarget(64, 32);
    Texture* small = NewTarget(16, 8);
    float w[9];
    ComputeGaussWeights9(w, 0.0f, 2.75f);
    auto frame = [&] {
        SetFullscreenStates();
        ASSERT_TRUE(BindScreenQuad(pipeline.get(), &effect, cls.GetVertexDeclaration()));
        DownsizePass(true, PPRect{0, 0, 64, 32}, &effect, &cls, image, small, 4, PPRect{0, 0, 16, 8}, DOWNSIZE_MODE0);
        GaussBlur9(system, w, &effect, &cls, small, PPRect{0, 0, 16, 8}, 64, 32, nullptr);
    };
    const uint64_t start = StateCalls();
    frame();
    const uint64_t first = StateCalls() - start;
    frame();
    const uint64_t second = StateCalls() - start - first;
    EXPECT_GT(first, 0u);
    EXPECT_LE(second * 10, first) << first << " then " << second;
}

TEST_F(ScreenPassTest, PostprocessMaterialsTakeTheirClassDefaults)
{
    class Tunable : public ProbeClass {
    public:
        explicit Tunable(MaterialSystem* system) : ProbeClass(system, 0)
        {
            AddVarDef(MaterialVarDef(DVT_FLOAT, "strength", "0.75", "slider", "0 1 0.01", "", nullptr));
            AddVarDef(MaterialVarDef(DVT_INT, "steps", "3", "slider", "1 8 1", "", nullptr));
        }
    };
    Tunable cls(system);
    auto* material = new Material(system, "postprocess/probe");
    ASSERT_TRUE(material->SetMaterialClass(&cls));
    EXPECT_FALSE(material->IsVariableSet(0));
    material->SetInteger(1, 9);
    cls.OnMaterialFinalize(material);
    EXPECT_FLOAT_EQ(material->GetScalar(0), 0.75f);
    EXPECT_EQ(material->GetInteger(1), 9); // a value of its own stays
    cls.OnMaterialFinalize(nullptr);
    material->Release();
}

TEST_F(ScreenPassTest, FxaaClassCompilesItsPermutationsAndTheScreenQuadOnly)
{
    MatFXAA cls(system);
    EXPECT_NE(cls.GetVertexDeclaration(), 0u);
    for (uint n = 0; n < MatPostprocess::SCREEN_SPACE_SHADERS; ++n)
        EXPECT_NE(cls.GetScreenSpaceVS(n), nullptr) << n;
    EXPECT_EQ(cls.GetDownSizePS(1, DOWNSIZE_MODE0, false), nullptr);
    EXPECT_EQ(cls.GetGaussPS(false), nullptr);
    struct Case {
        bool full, debug;
    };
    for (const Case c : {Case{false, false}, Case{true, false}, Case{false, true}, Case{true, true}}) {
        PixelShader* shader = cls.GetPixelShader(c.full, c.debug);
        ASSERT_NE(shader, nullptr) << c.full << c.debug;
        ASSERT_NE(material_identity::ShaderId(shader), 0u) << c.full << c.debug;
        for (const Case other : {Case{false, false}, Case{true, false}, Case{false, true}, Case{true, true}})
            if (other.full != c.full || other.debug != c.debug) {
                EXPECT_NE(material_identity::ShaderId(cls.GetPixelShader(other.full, other.debug)),
                          material_identity::ShaderId(shader));
            }
    }
    EXPECT_TRUE(cls.HasType(CStr("FXAAEffect")) && cls.HasType(CStr("PostprocessEffect")));
    EXPECT_FALSE(cls.IsAbstract());
}

TEST_F(ScreenPassTest, FxaaEffectInASlotChangesNothingItDraws)
{
    PostProcessManager manager;
    auto settings = std::make_unique<TiXmlElement>("config");
    TiXmlElement* render = settings->FindOrCreateChildElement("render");
    render->SetAttribute("postprocess", "3");
    render->SetAttribute("fxaa", "2");
    auto* fxaa = static_cast<FXAAEffect*>(manager.FindOrCreate(CStr("FXAAEffect")));
    ASSERT_NE(fxaa, nullptr);
    EXPECT_TRUE(manager.OnChangeSettings(settings.get()));
    EXPECT_EQ(fxaa->GetFXAALevel(), 1);
    EXPECT_TRUE(fxaa->IsLevelReached());

    MatFXAA cls(system);
    auto* material = new Material(system, "postprocess/fxaa");
    ASSERT_TRUE(material->SetMaterialClass(&cls));
    EXPECT_TRUE(fxaa->CanRender(material));
    PlainWorld world;
    world.SetPostprocessEffect(4, fxaa, 1u, material);
    material->Release();
    fxaa->Release();
    const gfx::Counters before = device()->GetCounters();
    PostProcessEffect* held = world.GetPostprocessEffect(0, 4);
    const Material* heldMaterial = world.GetPostprocessMaterial(0, 4);
    ASSERT_TRUE(material_identity::SameCounted(held, fxaa));
    for (PPStage stage : {PPSTAGE_FIRST, PPSTAGE_MIDDLE, PPSTAGE_LAST}) {
        held->BeforeRender(pipeline.get(), 0, &world, nullptr, heldMaterial);
        held->Render(stage, pipeline.get(), 0, &world, nullptr, heldMaterial);
    }
    const gfx::Counters after = device()->GetCounters();
    for (size_t i = 0; i < sizeof before.calls / sizeof before.calls[0]; ++i)
        EXPECT_EQ(after.calls[i], before.calls[i]) << "call " << i;
    world.SetPostprocessEffect(4, nullptr, 1u, nullptr);
}

} // namespace
