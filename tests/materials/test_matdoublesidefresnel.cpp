// "DoubleSide" and "GenericFresnel" on the headless device: their shader
// sets, finalisation, the back-face and Fresnel registers, the passes they
// keep out of, and their instanced drawing.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "materials/qlr_supershader.h"
#include "render/qlr_rendshader.h"
#include "class_fixture.h"

using namespace qlr;
using namespace class_fixture;

namespace {

using DoubleSideFresnelTest = VertexLitTest;

TEST_F(DoubleSideFresnelTest, TypesCompatibilityAndShaders)
{
    struct Case {
        MaterialClass* cls;
        const char* type;
        bool has;
    } types[] = {
        {doubleSide, "DoubleSide", true}, {doubleSide, "GenericVertexlit", true},
        {doubleSide, "Generic", true},    {fresnel, "GenericFresnel", true},
        {fresnel, "Generic", true},       {fresnel, "GenericVertexlit", false},
    };
    for (const Case& c : types)
        EXPECT_EQ(c.cls->HasType(CStr(c.type)), c.has) << c.cls->GetName() << " " << c.type;
    struct Compat {
        MaterialClass* cls;
        const char* name;
        uint flags;
        bool ok;
    } compat[] = {
        {doubleSide, nullptr, 0, true},
        {doubleSide, nullptr, 0x08, false},
        {doubleSide, "GenericVertexlit", 0, false},
        {fresnel, nullptr, 0x08, true},
        {fresnel, nullptr, 0x04, false},
        {fresnel, "DoubleSide", 0, false},
        {fresnel, "GenericFresnel", 0x1000, true},
    };
    for (const Compat& c : compat) {
        MaterialDescription d{c.name, c.flags};
        EXPECT_EQ(c.cls->IsCompatible(d), c.ok) << c.cls->GetName() << " " << c.flags;
    }
    EXPECT_EQ(doubleSide->GetVariableIndex(CStr("backface_att")), MatDoubleSideDX9::MV_BACKFACE_ATTENUATION);
    EXPECT_EQ(MatDoubleSideDX9::MV_BACKFACE_ATTENUATION, 26u); // after the generic variables
    EXPECT_EQ(fresnel->GetNumVariables(), 26u);

    // Two-sided pixel shaders; the depth writer is the shared plain one.
    ISuperShader* ambient = doubleSide->GetShader(MatVertexLitPerpixDX9::SS_AMBIENT_PS);
    ASSERT_NE(ambient, nullptr);
    EXPECT_EQ(ambient->GetNumPermutations(), 8u);
    ASSERT_TRUE(ambient->_GetPShader(7) && ambient->_GetPShader(7)->GetD3DShader());
    EXPECT_TRUE(Has(ambient->_GetPShader(7)->GetD3DShader()->Label(), "DSIDE"));
    EXPECT_TRUE(SameCounted(doubleSide->GetShader(MatVertexLitPerpixDX9::SS_DEPTHWRITE_PS),
                            lit->GetShader(MatVertexLitPerpixDX9::SS_DEPTHWRITE_PS)));
    EXPECT_FALSE(SameCounted(doubleSide->GetShader(MatVertexLitPerpixDX9::SS_LIGHT_PS),
                             lit->GetShader(MatVertexLitPerpixDX9::SS_LIGHT_PS)));
    EXPECT_TRUE(SameCounted(fresnel->GetShader(MatFresnelDX9::SS_DEPTH_VS),
                            lit->GetShader(MatVertexLitPerpixDX9::SS_DEPTH_VS)));
    for (uint i = 0; i < MatFresnelDX9::NUM_SHADERS; ++i) {
        ASSERT_NE(fresnel->GetShader(i), nullptr) << i;
        EXPECT_GT(fresnel->GetShader(i)->GetNumPermutations(), 0u) << i;
    }
}

TEST_F(DoubleSideFresnelTest, DoubleSideFinaliseAndBackFaceRegister)
{
    Material* m = New(doubleSide);
    doubleSide->OnMaterialFinalize(m);
    EXPECT_FALSE(m->IsCulling());
    EXPECT_EQ(m->GetScalar(MatDoubleSideDX9::MV_BACKFACE_ATTENUATION), 0.5f);
    EXPECT_TRUE(SameCounted(doubleSide->GetDiffuseTexture(m), system->GetTexture(MV_WHITE_TEXTURE)));

    struct Case {
        float normalAtt; // < 0: unset (0.7)
        float backAtt;
        PassType pass;
        float expected[4];
    } cases[] = {
        {0.7f, 0.5f, PASS_AMBIENT, {0.7f, 0.3f, -0.35f, 0.15f}},
        {-1.0f, 0.5f, PASS_DIFFUSESPECULAR, {0.7f, 0.3f, -0.35f, 0.15f}},
        {0.0f, 1.0f, PASS_AMBIENTDEPTH, {0.0f, 1.0f, 0.0f, 1.0f}},
    };
    FakeLight light;
    light.params.type = 2;
    light.params.radius = 1.0f;
    for (const Case& c : cases) {
        Material* d = New(doubleSide);
        if (c.normalAtt >= 0)
            d->SetScalar(MatGeneric::MV_NMAP_ATTENUATION, c.normalAtt);
        d->SetScalar(MatDoubleSideDX9::MV_BACKFACE_ATTENUATION, c.backAtt);
        doubleSide->OnMaterialFinalize(d);
        const gfx::DrawSnapshot* s = DrawOne(doubleSide, c.pass, d, &light);
        ASSERT_NE(s, nullptr);
        ExpectRow(s->psFloat[17], c.expected[0], c.expected[1], c.expected[2], c.expected[3]);
        EXPECT_TRUE(Has(s->pixelShaderLabel, "DSIDE")) << s->pixelShaderLabel;
        EXPECT_EQ(s->renderStates[gfx::RS_CULLMODE], uint(gfx::CULL_NONE));
    }
    // Depth passes leave c17 alone and draw with the plain depth writer.
    device()->SetPixelShaderConstantF(17, std::vector<float>(4, 9.0f).data(), 1);
    const gfx::DrawSnapshot* s = DrawOne(doubleSide, PASS_DEPTH, New(doubleSide));
    ASSERT_NE(s, nullptr);
    ExpectRow(s->psFloat[17], 9, 9, 9, 9);
    EXPECT_FALSE(Has(s->pixelShaderLabel, "DSIDE")) << s->pixelShaderLabel;

    // A shadowed light still finds a shader: the two-sided light shader has
    // no shadow option.
    Material* shadowed = New(doubleSide);
    shadowed->SetFlags(MF_SHADOWRECEIVER);
    doubleSide->OnMaterialFinalize(shadowed);
    light.extras.shadowed = true;
    s = DrawOne(doubleSide, PASS_DIFFUSESPECULAR, shadowed, &light);
    ASSERT_NE(s, nullptr);
    EXPECT_NE(s->pixelShader, 0u);
}

TEST_F(DoubleSideFresnelTest, DoubleSideInstancesInChunks)
{
    Material* m = New(doubleSide);
    doubleSide->OnMaterialFinalize(m);
    std::vector<DrawnObject*> contexts;
    for (FakeObject& o : objects)
        contexts.push_back(&o);
    device()->ClearRecords();
    doubleSide->OnSet(host, PASS_AMBIENT);
    doubleSide->BeginInstanced(host, PASS_AMBIENT, contexts[0], m, &mesh, nullptr);
    doubleSide->RenderInstances(host, PASS_AMBIENT, &mesh, contexts.data(), 120);
    const auto shots = device()->GetSnapshots();
    ASSERT_EQ(shots.size(), 3u);
    const uint sizes[] = {54, 54, 12};
    for (uint k = 0; k < 3; ++k) {
        EXPECT_EQ(shots[k]->streams[0].frequency, gfx::STREAMSOURCE_INDEXEDDATA | sizes[k]);
        ExpectRow(shots[k]->vsFloat[35], float(54 * k), 0.5f, 0.25f, 1.0f);
        ExpectRow(shots[k]->psFloat[17], 0.7f, 0.3f, -0.35f, 0.15f);
    }
    EXPECT_EQ(device()->PeekStream(0).frequency, 1u);
    EXPECT_EQ(device()->PeekStream(1).frequency, 1u);
}

TEST_F(DoubleSideFresnelTest, FresnelFinaliseKeepsItOutOfLightAndShadow)
{
    Material* m = New(fresnel);
    m->SetFlags(MF_SHADOWRECEIVER);                // a file asking for the sun's shadow
    m->SetScalar(MatGeneric::MV_REFLECTION, 0.5f); // no envmap: still no log, the class keeps it
    fresnel->OnMaterialFinalize(m);
    EXPECT_FALSE(m->IsFlagSet(MF_SHADOWRECEIVER));
    EXPECT_FALSE(m->IsPassEnabled(PASS_DIFFUSESPECULAR));
    EXPECT_FALSE(m->IsPassEnabled(PASS_ENVIRONMENT));
    EXPECT_TRUE(m->IsPassEnabled(PASS_AMBIENT));
    EXPECT_EQ(m->GetScalar(MatGeneric::MV_REFLECTION), 0.5f);
    EXPECT_EQ(m->GetScalar(MatGeneric::MV_FRESNEL), 0.0f);
    EXPECT_EQ(m->GetColor(MatGeneric::MV_REFLECTION_TINT).g, 1.0f);
    EXPECT_TRUE(SameCounted(fresnel->GetDiffuseTexture(m), system->GetTexture(MV_WHITE_TEXTURE)));
}

TEST_F(DoubleSideFresnelTest, FresnelAmbientRegisters)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        float fresnel;
        float reflection;
        float c10[4];
        float k;
    } cases[] = {
        {0.25f, 0.5f, {2, -1, 1, 0}, 0.5f},
        {-0.25f, -1.0f, {2, 1, 0, 0}, 1.0f},
        {0.0f, nan, {0, -1, 1, 0}, 1.0f},
    };
    for (const Case& c : cases) {
        Material* m = New(fresnel, MatVertexLitPerpixDX9::FORMAT_TC2);
        m->SetScalar(MatGeneric::MV_FRESNEL, c.fresnel);
        m->SetScalar(MatGeneric::MV_REFLECTION, c.reflection);
        m->SetColor(MatGeneric::MV_REFLECTION_TINT, FColor{1.0f, 0.5f, 0.25f, 1.0f});
        m->SetColor(MatGeneric::MV_COLOR, FColor{1.0f, 1.0f, 1.0f, 1.0f});
        fresnel->OnMaterialFinalize(m);
        const gfx::DrawSnapshot* s = DrawOne(fresnel, PASS_AMBIENT, m, nullptr, &objects[2]);
        ASSERT_NE(s, nullptr);
        ExpectRow(s->psFloat[10], c.c10[0], c.c10[1], c.c10[2], c.c10[3]);
        ExpectRow(s->psFloat[7], c.k, 0.5f * c.k, 0.25f * c.k, c.k);
        ExpectRow(s->psFloat[2], 0.5f, 0.5f, 0.5f, 1.0f);
        for (uint reg = 2; reg <= 7; ++reg)
            for (uint i = 0; i < 4; ++i)
                EXPECT_TRUE(std::isfinite(s->psFloat[reg][i])) << reg;
        EXPECT_TRUE(Has(s->vertexShaderLabel, "TC2")) << s->vertexShaderLabel;
        EXPECT_NE(s->pixelShader, 0u);
        // A single object is one instance with its rows from c32 (no
        // instance information).
        ExpectRow(s->vsFloat[32], 200, 201, 202, 203);
        EXPECT_EQ(s->streams[0].frequency, gfx::STREAMSOURCE_INDEXEDDATA | 1u);
        EXPECT_EQ(s->streams[1].frequency, gfx::STREAMSOURCE_INSTANCEDATA | 1u);
    }
}

TEST_F(DoubleSideFresnelTest, FresnelInstancesCarryNoInstanceInformation)
{
    Material* m = New(fresnel);
    m->SetInteger(MatGeneric::MV_ALPHA_TEST, 64);
    fresnel->OnMaterialFinalize(m);
    std::vector<DrawnObject*> contexts;
    for (FakeObject& o : objects)
        contexts.push_back(&o);
    device()->ClearRecords();
    fresnel->OnSet(host, PASS_DEPTH);
    fresnel->BeginInstanced(host, PASS_DEPTH, contexts[0], m, &mesh, nullptr);
    fresnel->RenderInstances(host, PASS_DEPTH, &mesh, contexts.data(), 55);
    const auto shots = device()->GetSnapshots();
    ASSERT_EQ(shots.size(), 2u);
    EXPECT_EQ(shots[0]->streams[0].frequency, gfx::STREAMSOURCE_INDEXEDDATA | 54u);
    EXPECT_EQ(shots[1]->streams[0].frequency, gfx::STREAMSOURCE_INDEXEDDATA | 1u);
    ExpectRow(shots[0]->vsFloat[32 + 4 * 53], 5300, 5301, 5302, 5303);
    ExpectRow(shots[0]->vsFloat[35 + 4 * 53], 0, 0, 0, 0);
    ExpectRow(shots[1]->vsFloat[32], 5400, 5401, 5402, 5403);
    ExpectRow(shots[1]->vsFloat[35], 0, 0, 0, 0);
    EXPECT_TRUE(Has(shots[0]->pixelShaderLabel, "ALPHATEST")) << shots[0]->pixelShaderLabel;
    EXPECT_TRUE(Has(shots[0]->pixelShaderLabel, "LINEAR")) << shots[0]->pixelShaderLabel;
    EXPECT_EQ(device()->PeekStream(0).frequency, 1u);
}

} // namespace
