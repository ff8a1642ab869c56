// The skinned lit classes ("GenericSkinned", "DoubleSideSkinned",
// "HumanSkin") and the lit pass set-up they share: type chains and class
// choice, bone-weight masks and bone matrices, one draw per object, the
// double-sided and skin registers, and the material, light and
// environment registers of the lit passes.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "materials/qlr_matplants.h"
#include "materials/qlr_matskinned.h"
#include "class_fixture.h"

using namespace qlr;
using class_fixture::FakeLight;
using class_fixture::FakeObject;
using material_identity::SameCounted;

namespace {

TEST(SkinnedClassTypes, TypeChainsAndClassChoice)
{
    StaticBuffer* saved = g_pStatic;
    StaticBuffer* pool = CreateStaticBuffer(1 << 16, SBF_THREADSAFE);
    g_pStatic = pool;
    {
        IMaterialSystem system(nullptr);
        MatSkinnedPerpixDX9 skinned(&system);
        MatDoubleSideSkinnedDX9 doubleSide(&system);
        MatHumanSkin skin(&system);
        MatPlantsDX9 plants(&system);
        struct TypeCase {
            MaterialClass* cls;
            const char* type;
            bool expected;
        } types[] = {
            {&skinned, "GenericSkinned", true},
            {&skinned, "GenericVertexlit", true},
            {&skinned, "Generic", true},
            {&skinned, "genericskinned", false},
            {&skinned, "HumanSkin", false},
            {&doubleSide, "DoubleSideSkinned", true},
            {&doubleSide, "GenericSkinned", true},
            {&doubleSide, "HumanSkin", false},
            {&skin, "HumanSkin", true},
            {&skin, "GenericSkinned", true},
            {&skin, "GenericVertexlit", true},
            {&skin, "DoubleSideSkinned", false},
            {&plants, "Plants", true},
            {&plants, "Tree", true},
            {&plants, "GenericVertexlit", true},
            {&plants, "Generic", true},
            {&plants, "GenericSkinned", false},
        };
        for (const TypeCase& c : types)
            EXPECT_EQ(c.cls->HasType(CStr(c.type)), c.expected) << c.cls->GetName() << " " << c.type;

        struct ChoiceCase {
            MaterialClass* cls;
            const char* name;
            uint flags;
            bool expected;
        } choices[] = {
            {&skinned, nullptr, 0x4, true},
            {&skinned, nullptr, 0x800, true},
            {&skinned, nullptr, 0x804 | 0x8, false},
            {&skinned, nullptr, 0, false},
            {&skinned, "GenericSkinned", 0x4, true},
            {&skinned, "HumanSkin", 0x4, false},
            {&doubleSide, nullptr, 0x4 | 0x8, true},
            {&doubleSide, nullptr, 0x1000, false},
            {&doubleSide, "GenericSkinned", 0x4, false},
            {&skin, "HumanSkin", 0x800, true},
            {&plants, nullptr, 0, true},
            {&plants, nullptr, 0x800, true},
            {&plants, nullptr, 0x4, false},
            {&plants, "Tree", 0, false},
        };
        for (const ChoiceCase& c : choices)
            EXPECT_EQ(c.cls->IsCompatible(MaterialDescription{c.name, c.flags}), c.expected)
                << c.cls->GetName() << " " << (c.name ? c.name : "-") << " " << c.flags;
        EXPECT_FALSE(skinned.IsAbstract());
        EXPECT_TRUE(plants.CanCrossfade());
        EXPECT_FALSE(skinned.CanCrossfade());
    }
    g_pStatic = saved;
    delete pool;
}

using SkinnedTest = class_fixture::LitClassTest<MatSkinnedPerpixDX9>;

TEST_F(SkinnedTest, WeightMaskByWeightsPerVertex)
{
    struct Case {
        uint weights;
        float c4[4];
        float c5[4];
    } cases[] = {
        {1, {1, 0, 0, 0}, {0, 0, 0, 0}}, {2, {1, 1, 0, 0}, {0, 0, 0, 0}}, {3, {1, 1, 1, 0}, {0, 0, 0, 0}},
        {4, {1, 1, 1, 0}, {0, 0, 0, 1}}, {0, {1, 0, 0, 0}, {0, 0, 0, 0}}, {9, {1, 1, 1, 0}, {0, 0, 0, 1}},
    };
    for (const Case& c : cases) {
        cls->SendWeightMask(c.weights);
        ExpectRow(VS(4), c.c4[0], c.c4[1], c.c4[2], c.c4[3]);
        ExpectRow(VS(5), c.c5[0], c.c5[1], c.c5[2], c.c5[3]);
    }
}

TEST_F(SkinnedTest, OneObjectReadsItsBonesAndDrawsOnce)
{
    FakeObject object;
    object.firstMatrix = 100;
    object.rows[0][3] = 7.0f;
    object.info.w = 0.25f;
    mesh.firstMatrix = 5;
    Material* m = Make();
    cls->OnMaterialFinalize(m);
    cls->SetModel(host, PASS_AMBIENT, &object);
    cls->BeginPass(host, PASS_AMBIENT, m, nullptr);
    ExpectRow(VS(32), 1, 0, 0, 7.0f);
    ExpectRow(VS(35), 0, 0, 0, 0.25f);
    cls->RenderPass(host, PASS_AMBIENT, m, &mesh, nullptr);

    EXPECT_EQ(world.lastBoneIndex, 105u);
    ExpectRow(VS(36), 105, 105, 105, 105);
    ExpectRow(VS(39), 106, 106, 106, 106);
    ExpectRow(VS(4), 1, 1, 1, 0);
    ExpectRow(VS(5), 0, 0, 0, 1);
    const auto draws = Draws();
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_EQ(draws[0]->call, plat::gfx9::Call::DrawIndexedPrimitive);
    EXPECT_EQ(draws[0]->streams[0].frequency, plat::gfx9::STREAMSOURCE_INDEXEDDATA | 1u);
    EXPECT_EQ(draws[0]->streams[1].frequency, plat::gfx9::STREAMSOURCE_INSTANCEDATA | 1u);
    EXPECT_EQ(LastFrequency(0), 1u);
    EXPECT_EQ(LastFrequency(1), 1u);

    // More bones than the registers hold: only what fits is sent.
    mesh.firstMatrix = 0;
    object.firstMatrix = 0;
    mesh.matrixCount = 200;
    cls->RenderPass(host, PASS_AMBIENT, m, &mesh, nullptr);
    ExpectRow(VS(36 + 3 * (MatSkinnedPerpixDX9::MAX_BONES - 1)), float(MatSkinnedPerpixDX9::MAX_BONES - 1),
              float(MatSkinnedPerpixDX9::MAX_BONES - 1), float(MatSkinnedPerpixDX9::MAX_BONES - 1),
              float(MatSkinnedPerpixDX9::MAX_BONES - 1));
    EXPECT_EQ(device()->CountFlags(plat::gfx9::Flag::ConstantRange), 0u);
}

TEST_F(SkinnedTest, BatchesDrawObjectByObject)
{
    FakeObject objects[3];
    for (uint i = 0; i < 3; ++i) {
        objects[i].firstMatrix = 10 * (i + 1);
        objects[i].rows[0][3] = float(i);
    }
    DrawnObject* contexts[3] = {&objects[0], &objects[1], &objects[2]};
    mesh.weightsPerVertex = 2;
    Material* m = Make();
    cls->OnMaterialFinalize(m);
    cls->BeginInstanced(host, PASS_AMBIENT, contexts[0], m, &mesh, nullptr);
    ExpectRow(VS(4), 1, 1, 0, 0);
    cls->RenderInstances(host, PASS_AMBIENT, &mesh, contexts, 3);
    const auto draws = Draws();
    ASSERT_EQ(draws.size(), 3u);
    for (uint i = 0; i < 3; ++i) {
        EXPECT_EQ(draws[i]->vsFloat[32][3], float(i));
        EXPECT_EQ(draws[i]->vsFloat[36][0], float(10 * (i + 1)));
        EXPECT_EQ(draws[i]->streams[1].buffer, 0u); // no instance stream
        EXPECT_LE(draws[i]->streams[0].frequency & 0xFFFF, 1u);
    }
}

TEST_F(SkinnedTest, AmbientAndLightRegisters)
{
    Material* plain = Make("plain");
    cls->OnMaterialFinalize(plain);
    // Without a diffuse map the material draws white.
    ASSERT_NE(plain->GetTexture(MatGeneric::MV_DIFFUSE_MAP), nullptr);
    EXPECT_TRUE(SameCounted(plain->GetTexture(MatGeneric::MV_DIFFUSE_MAP)->Entry(0)->texture,
                            system->GetTexture(MV_WHITE_TEXTURE)));

    FakeObject object;
    cls->SetModel(host, PASS_AMBIENT, &object);
    cls->BeginPass(host, PASS_AMBIENT, plain, nullptr);
    ExpectRow(PS(2), 0.5f, 0.5f, 0.5f, 1.0f);    // colour x the object's diffuse light
    ExpectRow(PS(3), 0.25f, 0.25f, 0.25f, 1.0f); // ambient x its ambient light
    ExpectRow(PS(4), 0, 0, 0, 0);
    ExpectRow(PS(5), 0, 0, 0, 0); // no specular
    EXPECT_EQ(Bound(0), IdOf(MV_WHITE_TEXTURE));

    Material* shiny = Make("shiny");
    shiny->SetScalar(MatGeneric::MV_SPECULAR, 0.5f);
    shiny->SetScalar(MatGeneric::MV_SPECULAR_BIAS, 0.125f);
    cls->OnMaterialFinalize(shiny);
    cls->BeginPass(host, PASS_AMBIENT, shiny, nullptr);
    ExpectRow(PS(5), 0.5f, 0.5f, 0.5f, 32.0f);
    ExpectRow(PS(6), 0.125f, 0.125f, 0.125f, 0.125f);

    struct LightCase {
        uint type;
        float cone;
        bool spot;
        float c12x, c12y;
    } lights[] = {{3, 0.5f, true, 2.0f, -1.0f}, {3, 1.0f, true, 0.0f, 0.0f}, {2, 0.5f, false, 0, 0}};
    for (const LightCase& c : lights) {
        device()->SetPixelShaderConstantF(12, std::vector<float>(4, 9.0f).data(), 1);
        FakeLight light{};
        light.params.type = c.type;
        light.params.cone = c.cone;
        light.params.radius = 4.0f;
        light.params.direction = Vector3(0, 0, -1);
        light.params.diffuse = FColor{1.0f, 0.5f, 0.25f, 1.0f};
        light.params.specular = FColor{2.0f, 2.0f, 2.0f, 1.0f};
        cls->BeginPass(host, PASS_DIFFUSESPECULAR, shiny, &light);
        ExpectRow(PS(2), 1.0f, 0.5f, 0.25f, 1.0f);
        ExpectRow(PS(5), 1.0f, 1.0f, 1.0f, 32.0f);
        if (c.spot) {
            ExpectRow(PS(11), 0, 0, -1, 0);
            ExpectRow(PS(12), c.c12x, c.c12y, 0, 0);
        } else {
            ExpectRow(PS(12), 9, 9, 9, 9);
        }
    }

    // A light with a projected texture binds it to sampler 4 with its rows.
    FakeLight point{};
    point.params.type = 2;
    point.extras.projected = system->GetTexture(MV_GRAY_TEXTURE);
    point.extras.projection[2][3] = 5.0f;
    cls->BeginPass(host, PASS_DIFFUSESPECULAR, shiny, &point);
    EXPECT_EQ(Bound(4), IdOf(MV_GRAY_TEXTURE));
    EXPECT_EQ(renderer->GetSamplerAddressState(4), 3u);
    ExpectRow(PS(15), 0, 0, 0, 5.0f);
}

TEST_F(SkinnedTest, NormalTextureAndEnvironmentRegisters)
{
    struct Case {
        int normalMaps;
        bool asmap;
        uint expected; // global texture bound to sampler 1
    } cases[] = {{0, true, MV_IDENTNORMALDXT_TEXTURE}, {0, false, MV_IDENTNORMAL_TEXTURE}};
    for (const Case& c : cases) {
        normalMaps.value.i = c.normalMaps;
        Material* m = Make("normals");
        SetTextureName(m, MatGeneric::MV_NORMAL_MAP, "textures/skin_n");
        if (c.asmap)
            SetTextureName(m, MatGeneric::MV_AS_MAP, "textures/skin_as");
        cls->OnMaterialFinalize(m);
        cls->BeginPass(host, PASS_AMBIENT, m, nullptr);
        EXPECT_EQ(Bound(1), IdOf(c.expected)) << c.asmap;
    }
    normalMaps.value.i = 1;

    struct EnvCase {
        float reflection;
        float fresnel; // 0: unset
        Vector4 c7;
    } envs[] = {
        {-1.0f, 0.0f, Vector4(0.5f, 0.25f, 1.0f, 1.0f)},
        {std::numeric_limits<float>::quiet_NaN(), 0.0f, Vector4(0.5f, 0.25f, 1.0f, 1.0f)},
        {0.5f, 0.25f, Vector4(0.25f, 0.125f, 0.5f, 0.5f)},
    };
    for (const EnvCase& c : envs) {
        Material* m = Make("reflective");
        SetTextureName(m, MatGeneric::MV_NORMAL_MAP, "textures/skin_n");
        SetTextureName(m, MatGeneric::MV_ENVIRONMENT_MAP, "$nearestcube");
        m->SetScalar(MatGeneric::MV_REFLECTION, c.reflection);
        m->SetColor(MatGeneric::MV_REFLECTION_TINT, FColor{0.5f, 0.25f, 1.0f, 1.0f});
        if (c.fresnel != 0)
            m->SetScalar(MatGeneric::MV_FRESNEL, c.fresnel);
        cls->OnMaterialFinalize(m);
        device()->SetPixelShaderConstantF(10, std::vector<float>(4, 9.0f).data(), 1);
        cls->BeginPass(host, PASS_ENVIRONMENT, m, nullptr);
        ExpectRow(PS(7), c.c7.x, c.c7.y, c.c7.z, c.c7.w);
        if (c.fresnel > 0)
            ExpectRow(PS(10), c.fresnel, c.fresnel, c.fresnel, c.fresnel);
        else
            ExpectRow(PS(10), 9, 9, 9, 9);
    }
}

using DoubleSideSkinnedTest = class_fixture::LitClassTest<MatDoubleSideSkinnedDX9>;

TEST_F(DoubleSideSkinnedTest, BackFaceAttenuation)
{
    struct Case {
        float normalAtt; // <0: unset
        float backface;  // <0: unset
        Vector4 c17;
    } cases[] = {
        {-1, 0.5f, Vector4(0.7f, 0.3f, -0.35f, 0.15f)},
        {-1, -1, Vector4(0.7f, 0.3f, -0.35f, 0.15f)},
        {0.5f, 1.0f, Vector4(0.5f, 0.5f, -0.5f, 0.5f)},
    };
    for (const Case& c : cases) {
        Material* m = Make("twosided");
        if (c.normalAtt >= 0)
            m->SetScalar(MatGeneric::MV_NMAP_ATTENUATION, c.normalAtt);
        if (c.backface >= 0)
            m->SetScalar(MatDoubleSideSkinnedDX9::MV_BACKFACE_ATTENUATION, c.backface);
        cls->OnMaterialFinalize(m);
        EXPECT_FALSE(m->IsCulling());
        EXPECT_TRUE(m->IsVariableSet(MatDoubleSideSkinnedDX9::MV_BACKFACE_ATTENUATION));
        for (PassType pass : {PASS_AMBIENT, PASS_AMBIENTDEPTH, PASS_DIFFUSESPECULAR}) {
            device()->SetPixelShaderConstantF(17, std::vector<float>(4, 9.0f).data(), 1);
            FakeLight light{};
            cls->BeginPass(host, pass, m, &light);
            ExpectRow(PS(17), c.c17.x, c.c17.y, c.c17.z, c.c17.w);
        }
        device()->SetPixelShaderConstantF(17, std::vector<float>(4, 9.0f).data(), 1);
        cls->BeginPass(host, PASS_DEPTH, m, nullptr);
        ExpectRow(PS(17), 9, 9, 9, 9);
    }
}

using HumanSkinTest = class_fixture::LitClassTest<MatHumanSkin>;

TEST_F(HumanSkinTest, SkinVariablesRegistersAndPasses)
{
    // The skin's variables arrive with OnInit, after the generic ones.
    MatHumanSkin fresh(system);
    EXPECT_EQ(fresh.GetNumVariables(), 26u);
    EXPECT_EQ(cls->GetNumVariables(), 34u);
    EXPECT_EQ(cls->GetVariableIndex(CStr("rimpower")), 26u);
    EXPECT_EQ(cls->GetVariableIndex(CStr("subdermal")), 33u);
    EXPECT_EQ(cls->GetVariableDef(CStr("debugsss"))->Type(), DVT_INT);
    // A second OnInit declares nothing twice.
    ASSERT_EQ(cls->OnInit(nullptr), 0);
    EXPECT_EQ(cls->GetNumVariables(), 34u);

    Material* m = Make("skin");
    m->SetScalar(MatHumanSkin::MV_RIM_POWER, 0.3f);
    cls->OnMaterialFinalize(m);
    EXPECT_FALSE(m->IsPassEnabled(PASS_ENVIRONMENT));
    EXPECT_TRUE(m->IsPassEnabled(PASS_AMBIENT));
    EXPECT_TRUE(m->IsVariableSet(MatHumanSkin::MV_DEBUG_MODE));
    EXPECT_TRUE(m->IsVariableSet(MatHumanSkin::MV_LAMBERT_BIAS));

    cls->BeginPass(host, PASS_AMBIENT, m, nullptr);
    ExpectRow(PS(20), 3.0f, 0.2f, 0.2f, 0.2f);
    ExpectRow(PS(21), 2.0f, 0.2f, 0, 0);
    EXPECT_EQ(Bound(8), IdOf(MV_BLACK_TEXTURE)); // no subdermal texture
    // The skin shaders are never bound in the environment pass.
    EXPECT_EQ(cls->GetShader(MatVertexLitPerpixDX9::SS_ENV_PS), nullptr);
}

} // namespace
