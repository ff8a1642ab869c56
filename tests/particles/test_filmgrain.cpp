// Film grain on the headless device: when its noise moves (a table of frame
// lengths against "Frequency"), the carried time, the texel offsets, the
// sharpening permutation, the intensity that draws nothing, a material
// without noise, and the two modes' states and shaders.
#include <gtest/gtest.h>

#include <cmath>

#include "effect_fixture.h"
#include "materials/material_identity.h"
#include "materials/qlr_matfilmgrain.h"
#include "math/qlr_random.h"
#include "particles/qlr_filmgraineffect.h"
#include "render/qlr_rendstate.h"
#include "world/plain_world.h"

namespace {

using namespace qlr;
using effect_fixture::EffectTest;
namespace gfx = plat::gfx9;

class FilmGrainTest : public EffectTest {
protected:
    void SetUp() override
    {
        EffectTest::SetUp();
        cls = std::make_unique<MatFilmGrain>(system);
        material = NewMaterial(cls.get(), "postprocess/grain");
        material->SetTexture(MatFilmGrain::MV_NOISE_MAP, NewTexture("noise64", 64, 64));
        effect = new FilmGrainEffect();
    }
    void TearDown() override
    {
        effect->Release();
        ReleaseMaterials();
        cls.reset();
        EffectTest::TearDown();
    }
    // One frame of `ms` milliseconds; true when the noise moved (two draws
    // from the shared generator).
    bool Frame(double ms)
    {
        world.UpdateTimer(ms / 1000.0, 0.0);
        const uint32_t before = GetRandomState();
        effect->Render(PPSTAGE_FIRST, pipeline.get(), 0, &world, nullptr, material);
        const uint32_t after = GetRandomState();
        if (before == after)
            return false;
        SetRandomState(before);
        NextRandom();
        NextRandom();
        EXPECT_EQ(GetRandomState(), after) << "the noise takes exactly two draws";
        SetRandomState(after);
        return true;
    }
    float Gathered() const { return material->GetScalar(MatFilmGrain::MV_TEMP_LAST_TIME); }

    std::unique_ptr<MatFilmGrain> cls;
    Material* material = nullptr;
    FilmGrainEffect* effect = nullptr;
    PlainWorld world;
};

TEST_F(FilmGrainTest, FinalisingDefaultsTheVariablesAndClearsTheAnimation)
{
    EXPECT_FLOAT_EQ(material->GetScalar(MatFilmGrain::MV_INTENSITY), 0.1f);
    EXPECT_FLOAT_EQ(material->GetScalar(MatFilmGrain::MV_FREQUENCY), 50.0f);
    EXPECT_TRUE(material->GetBoolean(MatFilmGrain::MV_MONOCHROMATIC));
    EXPECT_FALSE(material->GetBoolean(MatFilmGrain::MV_SIMPLE));
    EXPECT_EQ(cls->GetVariableIndex(CStr("NoiseMap")), MatFilmGrain::MV_NOISE_MAP);
    EXPECT_EQ(cls->GetVariableDef(MatFilmGrain::MV_NOISE_MAP)->m_iUsage, 8u);
    EXPECT_EQ(cls->GetNumVariables(), 11u);
    material->SetScalar(MatFilmGrain::MV_TEMP_LAST_TIME, 33.0f);
    material->SetVector(MatFilmGrain::MV_TEMP_LAST_VAL, Vector4(5, 6, 7, 8));
    material->Finalize();
    EXPECT_EQ(Gathered(), 0.0f);
    const Vector4 v = material->GetVector(MatFilmGrain::MV_TEMP_LAST_VAL);
    EXPECT_EQ(std::vector<float>({v.x, v.y, v.z, v.w}), std::vector<float>({0, 0, 0, 0}));
    // Every permutation of the three flags is a shader of its own.
    for (uint i = 0; i < 8; ++i)
        for (uint k = 0; k < 8; ++k)
            if (i != k) {
                EXPECT_NE(material_identity::ShaderId(cls->GetPixelShader(i & 1, i & 2, i & 4)),
                          material_identity::ShaderId(cls->GetPixelShader(k & 1, k & 2, k & 4)));
            }
}

TEST_F(FilmGrainTest, TheNoiseMovesOnlyWhenMoreThanTheFrequencyHasGathered)
{
    struct Case {
        double frame;              // ms
        std::vector<int> changes;  // frames 1..8 that move the noise
        std::vector<float> carried; // the gathered time after each frame
    };
    const Case cases[] = {
        // 60 gathered in frame 3 (10 carried); 50 in frame 5 is not more.
        {20.0, {3, 6, 8}, {20, 40, 10, 30, 50, 20, 40, 10}},
        // Longer frames move it every frame and the excess grows.
        {70.0, {1, 2, 3, 4, 5, 6, 7, 8}, {20, 40, 60, 80, 100, 120, 140, 160}},
    };
    for (const Case& c : cases) {
        material->Finalize();
        std::vector<int> changes;
        for (int frame = 1; frame <= 8; ++frame) {
            if (Frame(c.frame))
                changes.push_back(frame);
            EXPECT_NEAR(Gathered(), c.carried[frame - 1], 1e-3) << c.frame << " frame " << frame;
        }
        EXPECT_EQ(changes, c.changes) << c.frame;
    }
    // Short frames after long ones keep moving it until the carried time
    // has run down below the frequency: 160 + 10 - 50 = 120, 80, 40, then
    // 50 is not more than 50.
    std::vector<bool> moved;
    for (int frame = 0; frame < 4; ++frame)
        moved.push_back(Frame(10.0));
    EXPECT_EQ(moved, (std::vector<bool>{true, true, true, false}));
    EXPECT_NEAR(Gathered(), 50.0f, 1e-3);
}

TEST_F(FilmGrainTest, OffsetsAreWholeTexelsOfTheNoiseAndTheirCentresGoToC1)
{
    material->SetScalar(MatFilmGrain::MV_FREQUENCY, 1.0f);
    SetRandomState(12345);
    for (int frame = 0; frame < 200; ++frame) {
        const uint32_t state = GetRandomState();
        ASSERT_TRUE(Frame(20.0));
        // x = 64 r1 / 32768 and y = 64 r2 / 32768 in whole numbers.
        SetRandomState(state);
        const int x = 64 * NextRandom() / 32768;
        const int y = 64 * NextRandom() / 32768;
        const Vector4 v = material->GetVector(MatFilmGrain::MV_TEMP_LAST_VAL);
        ASSERT_EQ(v.x, float(x));
        ASSERT_EQ(v.y, float(y));
        ASSERT_TRUE(x >= 0 && x <= 63 && y >= 0 && y <= 63);
        ASSERT_EQ(PS(1), (std::vector<float>{1.0f / 64, 1.0f / 64, (x + 0.5f) / 64, (y + 0.5f) / 64}));
    }
}

TEST_F(FilmGrainTest, AWeakGrainDrawsNothingAndHoldsItsAnimation)
{
    material->SetScalar(MatFilmGrain::MV_INTENSITY, 0.0009f);
    device()->ClearRecords();
    EXPECT_FALSE(Frame(80.0));
    EXPECT_EQ(Gathered(), 0.0f);
    EXPECT_TRUE(Draws().empty());
    material->SetScalar(MatFilmGrain::MV_INTENSITY, 0.001f);
    EXPECT_TRUE(Frame(80.0));
    EXPECT_EQ(Draws().size(), 1u);
    EXPECT_EQ(PS(2), (std::vector<float>{0.001f, 1.0f, 0.0f, 0.0f}));
    EXPECT_EQ(PS(3), (std::vector<float>{0.9f, 0.1f, 0.0f, 0.0f}));
}

TEST_F(FilmGrainTest, SharpnessNearOneTakesThePermutationWithoutSharpening)
{
    for (const auto& [sharpness, sharpened] : {std::pair{1.005f, false}, std::pair{1.02f, true},
                                               std::pair{0.98f, true}, std::pair{1.0f, false}}) {
        material->SetScalar(MatFilmGrain::MV_SHARPNESS, sharpness);
        device()->ClearRecords();
        Frame(20.0);
        ASSERT_EQ(Draws().size(), 1u);
        const std::string label = Draws().back()->pixelShaderLabel;
        EXPECT_EQ(label.find("USE_SHARPNESS") != std::string::npos, sharpened) << sharpness << " " << label;
        EXPECT_NE(label.find("MONOCHROMATIC"), std::string::npos);
    }
}

TEST_F(FilmGrainTest, WithoutNoiseStageOneIsEmptyAndC1Untouched)
{
    material->SetTexture(MatFilmGrain::MV_NOISE_MAP, static_cast<Texture*>(nullptr));
    FillPS(1, 7.0f);
    device()->ClearRecords();
    EXPECT_FALSE(Frame(80.0));
    ASSERT_EQ(Draws().size(), 1u);
    EXPECT_EQ(Draws().back()->textures[1], 0u);
    EXPECT_EQ(PS(1), (std::vector<float>{7, 7, 7, 7}));
    EXPECT_EQ(Gathered(), 0.0f);
}

TEST_F(FilmGrainTest, TheSimpleModeBlendsTheNoiseWithoutReadingThePicture)
{
    for (bool simple : {false, true}) {
        material->SetBoolean(MatFilmGrain::MV_SIMPLE, simple);
        device()->ClearRecords();
        Frame(20.0);
        ASSERT_EQ(Draws().size(), 1u) << simple;
        const gfx::DrawSnapshot* draw = Draws().back();
        EXPECT_EQ(draw->renderStates[gfx::RS_ALPHABLENDENABLE], simple ? 1u : 0u);
        if (simple) {
            EXPECT_EQ(draw->renderStates[gfx::RS_SRCBLEND], uint(BLEND_SRCALPHA));
            EXPECT_EQ(draw->renderStates[gfx::RS_DESTBLEND], uint(BLEND_INVSRCALPHA));
            EXPECT_EQ(draw->textures[0], 0u);
        } else {
            EXPECT_NE(draw->textures[0], 0u); // the copy of the picture
        }
        EXPECT_NE(draw->textures[1], 0u);
        EXPECT_NE(draw->vertexShaderLabel.find(simple ? "OUT_TEX=0" : "OUT_TEX=1"), std::string::npos)
            << draw->vertexShaderLabel;
        EXPECT_EQ(draw->pixelShaderLabel.find("SIMPLE") != std::string::npos, simple);
    }
}

TEST_F(FilmGrainTest, OnlyItsOwnClassDraws)
{
    EXPECT_TRUE(effect->IsMaterialCompatible(material));
    EXPECT_FALSE(effect->IsMaterialCompatible(nullptr));
    EXPECT_EQ(effect->GetTypeID(), 7007u);
}

} // namespace
