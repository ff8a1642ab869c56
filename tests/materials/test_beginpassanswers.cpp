// What BeginPass answers, class by class and pass by pass: 1 where the
// material is set up for drawing, 0 where it draws nothing (the depth and
// shadow passes of particles, refraction outside the ambient passes, the
// human skin in every pass, a dark volumetric light).
#include <gtest/gtest.h>

#include <string>

#include "class_fixture.h"

using namespace class_fixture;

namespace {

class BeginPassAnswers : public SpecialClassTest {
protected:
    void SetUp() override
    {
        SpecialClassTest::SetUp();
        for (const char* row :
             {"MatGeneric", "MatVertexLitPerpixDX9", "MatDoubleSideDX9", "MatVertexLitPerpix2DDX9", "MatGenericSprite",
              "MatSprite", "MatSkinnedPerpixDX9", "MatDoubleSideSkinnedDX9", "MatHumanSkin", "MatFresnelDX9",
              "MatTreeDX9", "MatPlantsDX9", "MatRefract", "MatSimpleRefract", "OceanMat", "OceanMatUnderwater",
              "OceanMatDecal", "MatWaterPool", "MatParticle", "MatParticleSprite", "MatParticlePoint",
              "MatParticleStreak"})
            ASSERT_EQ(RegisterEngineMaterialClass(system, row), ClassRegistration::Registered) << row;
    }
};

TEST_F(BeginPassAnswers, EachClassAnswersPerPass)
{
    // Answers for the passes Depth, Shadow, ShadowOmni, Ambient,
    // AmbientDepth, DiffuseSpecular and Environment.
    const struct {
        const char* cls;
        const char* answers;
    } cases[] = {
        {"Generic", "1111111"},          {"GenericVertexlit", "1111111"}, {"DoubleSide", "1111111"},
        {"Generic2D", "1111111"},        {"GenericSprite", "1111111"},    {"Sprite", "1111111"},
        {"GenericSkinned", "1111111"},   {"DoubleSideSkinned", "1111111"}, {"HumanSkin", "0000000"},
        {"GenericFresnel", "1111111"},   {"Tree", "1111111"},             {"Plants", "1111111"},
        {"Refract", "0001100"},          {"SimpleRefract", "1111111"},    {"Decal", "1111111"},
        {"DecalTree", "1111111"},        {"VolumetricLight", "1111111"},  {"OccluderMat", "1111111"},
        {"OceanMat", "1111111"},         {"OceanMatUnderwater", "1111111"}, {"OceanMatDecal", "1111111"},
        {"WaterPool", "1111111"},        {"Particle", "0001111"},         {"ParticleSprite", "0001111"},
        {"ParticlePoint", "0001111"},    {"ParticleStreak", "0001111"},
    };
    FakeLight light;
    light.params.position = Vector3(1, 2, 3);
    light.params.radius = 10.0f;
    for (const auto& c : cases) {
        MaterialClass* cls = Class(c.cls);
        ASSERT_NE(cls, nullptr) << c.cls;
        Material* m = New(c.cls);
        cls->OnMaterialFinalize(m);
        std::string got;
        for (uint pass = PASS_DEPTH; pass <= PASS_ENVIRONMENT; ++pass) {
            const auto type = static_cast<PassType>(pass);
            void* data = pass == PASS_SHADOWOMNI || pass == PASS_DIFFUSESPECULAR ? &light : nullptr;
            cls->OnSet(host, type);
            cls->SetModel(host, type, &object);
            got += std::to_string(cls->BeginPass(host, type, m, data));
            cls->OnUnset(host, type);
        }
        EXPECT_EQ(got, c.answers) << c.cls;
    }

    // A volumetric light too dark to see draws nothing.
    MaterialClass* volumetric = Class("VolumetricLight");
    Material* dark = New("VolumetricLight");
    dark->SetScalar(volumetric->GetVariableIndex(CStr("intensity")), 0.0f);
    volumetric->OnMaterialFinalize(dark);
    volumetric->OnSet(host, PASS_AMBIENT);
    EXPECT_EQ(volumetric->BeginPass(host, PASS_AMBIENT, dark, nullptr), 0u);
}

} // namespace
