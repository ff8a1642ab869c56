// "Refract" on the headless device: finalisation (defaults, passes, sort
// group, the missing refraction map), descriptions, the registers and
// samplers of the ambient passes, skinned meshes with their weight mask,
// layouts and bones, the stereo variant, the repaint switch and values
// that would give non-finite constants.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>

#include "materials/qlr_matrefract.h"
#include "plat_gfx9_vendor.h"
#include "render/qlr_irenderer.h"
#include "render/qlr_rendrendertarget.h"
#include "render/qlr_rendshader.h"
#include "render/qlr_rendstate.h"
#include "class_fixture.h"

using namespace class_fixture;

namespace {

class RefractTest : public SpecialClassTest {
protected:
    void SetUp() override
    {
        SpecialClassTest::SetUp();
        ASSERT_EQ(RegisterEngineMaterialClass(system, "MatRefract"), ClassRegistration::Registered);
        refract = dynamic_cast<MatRefract*>(Class("Refract"));
        ASSERT_NE(refract, nullptr);
        // Four bone matrices, twelve rows: row i holds (i, i + 0.25, i + 0.5,
        // i + 0.75).
        world.bonePool.resize(48);
        for (uint i = 0; i < 48; ++i)
            world.bonePool[i] = float(i / 4) + 0.25f * float(i % 4);
        world.target = Vector2(1024.0f, 512.0f);
        RenderViewport viewport{};
        viewport.x = 0;
        viewport.y = 0;
        viewport.width = 512;
        viewport.height = 256;
        viewport.maxZ = 1.0f;
        renderer->SetViewport(viewport);
    }
    Material* Finalized(Material* m = nullptr)
    {
        if (!m)
            m = New("Refract");
        refract->OnMaterialFinalize(m);
        return m;
    }
    // A variant of a fresh material for a mesh format, finalised.
    Material* Variant(uint format)
    {
        Material* source = New("Refract");
        Material* clone = source->CreateClone(format);
        made.push_back(clone);
        return Finalized(clone);
    }
    MatRefract* refract = nullptr;
};

TEST_F(RefractTest, UnsetMatrixAndScaleGetTheirDrawingDefaults)
{
    const struct {
        const char* what;
        bool set0, set1, setScale;
        Vector4 c8, c9;
        float c10;
    } cases[] = {
        {"nothing set", false, false, false, Vector4(0.05f, 0, 0, 0), Vector4(0, 0.05f, 0, 0), 1.0f},
        {"matrix0 only", true, false, false, Vector4(0.02f, 0.01f, 0, 0), Vector4(0, 0.05f, 0, 0), 1.0f},
        {"matrix1 and scale", false, true, true, Vector4(0.05f, 0, 0, 0), Vector4(0.03f, 0.04f, 0, 0), 0.5f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Material* m = New("Refract");
        if (c.set0)
            m->SetVector(MatRefract::MV_REFRACT_MATRIX0, Vector4(0.02f, 0.01f, 0, 0));
        if (c.set1)
            m->SetVector(MatRefract::MV_REFRACT_MATRIX1, Vector4(0.03f, 0.04f, 0, 0));
        if (c.setScale)
            m->SetScalar(MatRefract::MV_REFRACT_SCALE, 0.5f);
        Finalized(m);
        const gfx::DrawSnapshot* s = DrawOne(refract, PASS_AMBIENT, m);
        ASSERT_NE(s, nullptr);
        ExpectRow(s->psFloat[8], c.c8.x, c.c8.y, c.c8.z, c.c8.w);
        ExpectRow(s->psFloat[9], c.c9.x, c.c9.y, c.c9.z, c.c9.w);
        ExpectRow(s->psFloat[10], c.c10, c.c10, c.c10, c.c10);
    }
}

TEST_F(RefractTest, FinalizeMakesAnOverlayMaterialOfTheAmbientPasses)
{
    Material* m = New("Refract");
    m->SetSortType(0);
    Finalized(m);
    EXPECT_EQ(m->GetSortType(), MatRefract::SORT_OVERLAY);
    EXPECT_FALSE(m->IsFlagSet(MatGeneric::FLAG_INSTANCED));
    EXPECT_TRUE(m->IsFlagSet(MatRefract::FLAG_RENDERVIEWBEFORE));
    // Whatever else was asked for, only Ambient and AmbientDepth draw.
    for (uint pass = PASS_DEPTH; pass <= PASS_ENVIRONMENT; ++pass) {
        SCOPED_TRACE(pass);
        const bool ambient = pass == PASS_AMBIENT || pass == PASS_AMBIENTDEPTH;
        EXPECT_EQ(m->IsPassEnabled(pass), ambient);
        const gfx::DrawSnapshot* s = DrawOne(refract, PassType(pass), m);
        EXPECT_EQ(s != nullptr, ambient);
        if (s) {
            EXPECT_EQ(s->call, gfx::Call::DrawIndexedPrimitive);
            EXPECT_EQ(s->args[0], uint(gfx::PT_TRIANGLELIST));
            EXPECT_EQ(s->args[5], 20u);
            EXPECT_EQ(s->indexBuffer, ib->GetD3DBuffer()->GetId());
            EXPECT_EQ(s->streams[0].buffer, vb->GetD3DBuffer()->GetId());
            EXPECT_EQ(s->streams[1].buffer, 0u);
        }
    }
}

TEST_F(RefractTest, AMissingRefractionMapDrawsBlackAndIsReportedOnce)
{
    Material* m = Finalized();
    EXPECT_EQ(log, (std::vector<std::string>{"Material 'materials/test' needs refractmap"}));
    const gfx::DrawSnapshot* s = DrawOne(refract, PASS_AMBIENT, m);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->textures[0], TextureId(system->GetTexture(MV_BLACK_TEXTURE)));
    // Without diffuse maps: white tint, nothing added; the screen copy and
    // the depth stand-in are bound.
    EXPECT_EQ(s->textures[2], TextureId(system->GetTexture(MV_WHITE_TEXTURE)));
    EXPECT_EQ(s->textures[4], TextureId(system->GetTexture(MV_BLACK_TEXTURE)));
    EXPECT_NE(s->textures[1], 0u);
    EXPECT_EQ(s->textures[6], TextureId(system->GetTexture(MV_WHITE_TEXTURE)));
    EXPECT_EQ(s->renderStates[gfx::RS_COLORWRITEENABLE], 15u);
    EXPECT_EQ(s->renderStates[gfx::RS_POINTSPRITEENABLE], 0u);
    // PS c11 places the 512 x 256 viewport in the 1024 x 512 target.
    ExpectRow(s->psFloat[11], 0.5f, 0.5f, 0.5f / 1024.0f, 0.5f / 512.0f);
}

TEST_F(RefractTest, DescriptionsAndTypes)
{
    const struct {
        const char* name;
        uint flags;
        bool ok;
    } cases[] = {
        {nullptr, 0, true},        {nullptr, 0x4, true},        {nullptr, 0x804, true},
        {nullptr, 0x8, false},     {nullptr, 0x40, false},      {"Refract", 0x100, true},
        {"Refract", 0x20, false},  {"Generic", 0, false},       {"SimpleRefract", 0, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(refract->IsCompatible(MaterialDescription{c.name, c.flags}), c.ok)
            << (c.name ? c.name : "-") << " " << c.flags;
    EXPECT_TRUE(refract->IsCompatible(1u << 11));
    for (const char* type : {"Refract", "Generic"})
        EXPECT_TRUE(refract->HasType(CStr(type))) << type;
    for (const char* type : {"refract", "GenericVertexlit", "SimpleRefract"})
        EXPECT_FALSE(refract->HasType(CStr(type))) << type;
    EXPECT_EQ(refract->GetMaxInstances(), 54u);
}

// The shader permutation, layout and weight mask follow the material's
// mesh format; the mask is the refraction shader's own (2 weights: the
// first kept, the rest on the second).
TEST_F(RefractTest, SkinnedMeshesTakeTheirMaskBonesAndLayout)
{
    const struct {
        uint format;
        uint weights;
        Vector4 c4, c5;
        uint elements;      // stream-0 elements of the layout
        uint lastOffset;    // where its last element lies
    } cases[] = {
        {0x000, 0, Vector4(0, 0, 0, 0), Vector4(0, 0, 0, 0), 5, 24},
        {0x100, 0, Vector4(0, 0, 0, 0), Vector4(0, 0, 0, 0), 6, 28},
        {0x004, 1, Vector4(0, 0, 0, 0), Vector4(0, 0, 0, 0), 7, 32},
        {0x004, 2, Vector4(1, 0, 0, 0), Vector4(0, 1, 0, 0), 7, 32},
        {0x004, 3, Vector4(1, 1, 0, 0), Vector4(0, 0, 1, 0), 7, 32},
        {0x104, 4, Vector4(1, 1, 1, 0), Vector4(0, 0, 0, 1), 8, 36},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.format) + " / " + std::to_string(c.weights));
        Material* m = Variant(c.format);
        const bool skinned = (c.format & MatRefract::FORMAT_SKINNED) != 0;
        item.mesh.matrixCount = skinned ? 4 : 0;
        item.mesh.weightsPerVertex = uchar(c.weights);
        world.lastBoneCount = 0;
        for (uint r = 4; r < 6; ++r)
            renderer->SetVertexShaderConstantF(r, std::array<float, 4>{9, 9, 9, 9}.data(), 1);
        const gfx::DrawSnapshot* s = DrawOne(refract, PASS_AMBIENTDEPTH, m);
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(Has(s->vertexShaderLabel, "SKIN"), skinned) << s->vertexShaderLabel;
        EXPECT_EQ(Has(s->vertexShaderLabel, "TC2"), (c.format & MatRefract::FORMAT_UV2) != 0) << s->vertexShaderLabel;
        EXPECT_FALSE(Has(s->vertexShaderLabel, "SPECULAR")) << s->vertexShaderLabel;
        const gfx::VertexDeclaration* declaration = device()->PeekDeclaration();
        ASSERT_NE(declaration, nullptr);
        uint count = 0, last = 0;
        for (const gfx::VertexElement& e : declaration->Elements())
            if (e.stream == 0) {
                ++count;
                last = e.offset > last ? e.offset : last;
            }
        EXPECT_EQ(count, c.elements);
        EXPECT_EQ(last, c.lastOffset);
        if (skinned) {
            ExpectRow(s->vsFloat[4], c.c4.x, c.c4.y, c.c4.z, c.c4.w);
            ExpectRow(s->vsFloat[5], c.c5.x, c.c5.y, c.c5.z, c.c5.w);
            EXPECT_EQ(world.lastBoneCount, 4u);
            ExpectRow(s->vsFloat[36], 0, 0.25f, 0.5f, 0.75f);
            ExpectRow(s->vsFloat[47], 11, 11.25f, 11.5f, 11.75f);
        } else {
            // Static meshes leave the mask and the bones alone.
            ExpectRow(s->vsFloat[4], 9, 9, 9, 9);
            EXPECT_EQ(world.lastBoneCount, 0u);
        }
    }
}

// More bone matrices than the vertex shader's registers hold are cut to
// what fits; a mesh without indices draws its vertices in order.
TEST_F(RefractTest, MeshesPastTheRegistersOrWithoutIndicesStillDrawSafely)
{
    Material* m = Variant(MatRefract::FORMAT_SKINNED);
    item.mesh.matrixCount = 200;
    item.mesh.weightsPerVertex = 4;
    const gfx::DrawSnapshot* s = DrawOne(refract, PASS_AMBIENT, m);
    ASSERT_NE(s, nullptr);
    // c36 + 3 x 73 = c255, the last register.
    EXPECT_EQ(world.lastBoneCount, 73u);

    item.mesh.matrixCount = 0;
    item.mesh.indexBuffer = nullptr;
    item.mesh.baseVertex = 3;
    s = DrawOne(refract, PASS_AMBIENT, m);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->call, gfx::Call::DrawPrimitive);
    EXPECT_EQ(s->args[1], 3u);
    EXPECT_EQ(s->args[2], 20u);
    EXPECT_EQ(s->indexBuffer, 0u);
}

TEST_F(RefractTest, SpecularFromTheAmbientLightAndNoFogWithoutBlending)
{
    const struct {
        const char* what;
        bool specular;
        bool blended;
    } cases[] = {{"plain", false, false}, {"specular", true, false}, {"blended", false, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Material* m = New("Refract");
        m->SetColor(MatGeneric::MV_COLOR, FColor{0.5f, 0.25f, 1, 1});
        m->SetColor(MatGeneric::MV_EMISSIVE, FColor{0.1f, 0.2f, 0.3f, 0});
        if (c.specular) {
            m->SetScalar(MatGeneric::MV_SPECULAR, 0.5f);
            m->SetScalar(MatGeneric::MV_SPECULAR_BIAS, 0.25f);
        }
        if (c.blended)
            m->SetInteger(MatGeneric::MV_BLEND_MODE, int(MaterialEnums::Additive()));
        Finalized(m);
        const gfx::DrawSnapshot* s = DrawOne(refract, PASS_AMBIENT, m);
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(Has(s->vertexShaderLabel, "SPECULAR"), c.specular) << s->vertexShaderLabel;
        EXPECT_EQ(Has(s->pixelShaderLabel, "SPECULAR"), c.specular) << s->pixelShaderLabel;
        EXPECT_EQ(Has(s->pixelShaderLabel, "NOFOG"), !c.blended) << s->pixelShaderLabel;
        EXPECT_FALSE(Has(s->pixelShaderLabel, "STEREO"));
        ExpectRow(s->psFloat[2], 0.5f, 0.25f, 1, 1);
        ExpectRow(s->psFloat[3], 0.1f, 0.2f, 0.3f, 0);
        ExpectRow(s->psFloat[4], 0, 0, 0, 0);
        if (c.specular) {
            // Specular 0.5 times the ambient light's specular 2, exponent 32.
            ExpectRow(s->psFloat[5], 1, 1, 1, 32);
            ExpectRow(s->psFloat[6], 0.25f, 0.25f, 0.25f, 0.25f);
            EXPECT_NE(s->textures[3], 0u);
        } else {
            ExpectRow(s->psFloat[5], 0, 0, 0, 0);
            ExpectRow(s->psFloat[6], 0, 0, 0, 0);
        }
    }
}

TEST_F(RefractTest, OnlyASetRepaintSwitchMarksTheScreenCopyStale)
{
    const struct {
        const char* what;
        int repaint; // -1 unset
        bool dirty;
    } cases[] = {{"unset", -1, false}, {"false", 0, false}, {"true", 1, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Material* m = New("Refract");
        if (c.repaint >= 0)
            m->SetBoolean(MatRefract::MV_FORCE_REPAINT, c.repaint != 0);
        Finalized(m);
        refract->OnSet(host, PASS_AMBIENT);
        refract->SetModel(host, PASS_AMBIENT, &object);
        refract->BeginPass(host, PASS_AMBIENT, m, nullptr);
        system->SetCurrentRender(7);
        refract->RenderPass(host, PASS_AMBIENT, m, &item.mesh, nullptr);
        EXPECT_EQ(system->GetCurrentRender() != 7, c.dirty);
        // Leaving the class always does.
        system->SetCurrentRender(7);
        refract->OnUnset(host, PASS_AMBIENT);
        EXPECT_NE(system->GetCurrentRender(), 7u);
    }
}

// Values that are not finite numbers and a target of no size would give
// registers that are not numbers: they are clamped, and the material is
// reported once.
TEST_F(RefractTest, NonFiniteValuesAndEmptyTargetsKeepEveryRegisterFinite)
{
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    Material* m = New("Refract");
    m->SetTexture(MatRefract::MV_REFRACT_MAP, system->GetTexture(MV_GRAY_TEXTURE));
    system->GetTexture(MV_GRAY_TEXTURE)->AddRef();
    m->SetScalar(MatRefract::MV_REFRACT_SCALE, inf);
    m->SetVector(MatRefract::MV_REFRACT_MATRIX0, Vector4(nan, 0, inf, 0));
    m->SetVector(MatRefract::MV_REFRACT_MATRIX1, Vector4(0, -inf, 0, 0));
    Finalized(m);
    EXPECT_EQ(log.size(), 1u);
    EXPECT_EQ(m->GetScalar(MatRefract::MV_REFRACT_SCALE), 10.0f);
    world.target = Vector2(0.0f, -1.0f);
    const gfx::DrawSnapshot* s = DrawOne(refract, PASS_AMBIENT, m);
    ASSERT_NE(s, nullptr);
    EXPECT_TRUE(AllFinite(s));
    ExpectRow(s->psFloat[10], 10, 10, 10, 10);
}

// With the vendor library's stereo on, the pixel shader reads the stereo
// parameters: the STEREO variant, the parameter texture on sampler 5 and
// the viewport's share of the target in PS c10.z.
class RefractStereoTest : public class_fixture::WithStereo<RefractTest> {};

TEST_F(RefractStereoTest, StereoTakesTheStereoShaderAndTheViewportShare)
{
    ASSERT_TRUE(renderer->IsStereoEnabled());
    ASSERT_NE(renderer->GetStereoTarget(), nullptr);
    Material* m = New("Refract");
    m->SetScalar(MatRefract::MV_REFRACT_SCALE, 2.0f);
    Finalized(m);
    const gfx::DrawSnapshot* s = DrawOne(refract, PASS_AMBIENT, m);
    ASSERT_NE(s, nullptr);
    EXPECT_TRUE(Has(s->pixelShaderLabel, "STEREO")) << s->pixelShaderLabel;
    EXPECT_EQ(s->textures[5], TextureId(renderer->GetStereoTarget()));
    const float share = float(renderer->GetViewport().width) / float(renderer->GetTargetWidth());
    ExpectRow(s->psFloat[10], 2, 2, share, 2);
}

} // namespace
