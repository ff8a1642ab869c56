// Depth of field on the headless device: the class's variables and shader
// set; the taps of the full mode at level 0 and above; the simple mode's
// blurred copy (from the current-frame copy, down-sized first, or not at
// all) with its bounded size and passes; the clamp permutation by the
// viewport; the focus and clamp constants.
#include <cmath>

#include "materials/material_identity.h"
#include "materials/qlr_matdepthoffield.h"
#include "occlusion_fixture.h"
#include "particles/qlr_depthoffieldeffect.h"

namespace {

using namespace occlusion_fixture;
using class_fixture::ExpectRow;
using class_fixture::Has;

class DepthOfFieldTest : public OcclusionEffectTest {
protected:
    void SetUp() override
    {
        OcclusionEffectTest::SetUp();
        effect = static_cast<DepthOfFieldEffect*>(manager.FindOrCreate(CStr("DepthOfFieldEffect")));
        ASSERT_NE(effect, nullptr);
        material = New("DepthOfFieldEffect");
        cls = static_cast<MatDepthOfField*>(material->GetMaterialClass());
        SetViewport(0, 0, kWidth, kHeight);
        pipeline->SetTargetExtents(float(kWidth), float(kHeight));
    }
    void TearDown() override
    {
        if (effect)
            effect->Release();
        OcclusionEffectTest::TearDown();
    }
    // The draws of one pass of the effect, pixel registers 2-13 filled with
    // a mark before it.
    std::vector<const gfx::DrawSnapshot*> Draw(const Material* m = nullptr)
    {
        const float mark[12][4] = {{7, 7, 7, 7}, {7, 7, 7, 7}, {7, 7, 7, 7}, {7, 7, 7, 7}, {7, 7, 7, 7}, {7, 7, 7, 7},
                                   {7, 7, 7, 7}, {7, 7, 7, 7}, {7, 7, 7, 7}, {7, 7, 7, 7}, {7, 7, 7, 7}, {7, 7, 7, 7}};
        device()->SetPixelShaderConstantF(2, mark[0], 12);
        const size_t before = DrawCount();
        effect->Render(PPSTAGE_FIRST, pipeline.get(), 0, &world, nullptr, m ? m : material);
        return DrawsSince(before);
    }
    void Simple(bool on, int size, int gauss)
    {
        material->SetBoolean(MatDepthOfField::MV_SIMPLE_DOF, on);
        material->SetInteger(MatDepthOfField::MV_SIMPLE_SIZE, size);
        material->SetInteger(MatDepthOfField::MV_SIMPLE_GAUSS, gauss);
    }

    DepthOfFieldEffect* effect = nullptr;
    Material* material = nullptr;
    MatDepthOfField* cls = nullptr;
};

TEST_F(DepthOfFieldTest, ClassHasItsVariablesAndShaderSet)
{
    ASSERT_EQ(cls->GetNumVariables(), 7u);
    struct Row {
        uint index;
        const char* name;
        const char* value;
    };
    for (const Row& row : {Row{MatDepthOfField::MV_FOCAL_DISTANCE, "focal_distance", "0.2"},
                           Row{MatDepthOfField::MV_FOCAL_LENGTH, "hyper_focal", "5.0"},
                           Row{MatDepthOfField::MV_BLUR_FACTOR, "blur_factor", "3.0"},
                           Row{MatDepthOfField::MV_SIMPLE_DOF, "simpledof", "false"},
                           Row{MatDepthOfField::MV_SIMPLE_SIZE, "simpledof_size", "1"},
                           Row{MatDepthOfField::MV_SIMPLE_GAUSS, "simpledof_gauss", "1"},
                           Row{MatDepthOfField::MV_FOCAL_LENGTH_NEAR, "hyper_focal_near", "5.0"}}) {
        const MaterialVarDef* def = cls->GetVariableDef(row.index);
        ASSERT_NE(def, nullptr) << row.name;
        EXPECT_STREQ(def->m_Name, row.name);
        EXPECT_STREQ(def->m_Default, row.value);
    }
    EXPECT_STREQ(cls->GetVariableDef(MatDepthOfField::MV_FOCAL_LENGTH)->m_Label, "Length of blur change ");
    std::vector<PixelShader*> seen;
    for (int i = 0; i < 8; ++i) {
        PixelShader* shader = cls->GetPixelShader(i & 1, i & 2, i & 4);
        ASSERT_NE(shader, nullptr) << i;
        ASSERT_NE(material_identity::ShaderId(shader), 0u) << i;
        for (PixelShader* other : seen)
            EXPECT_NE(material_identity::ShaderId(shader), material_identity::ShaderId(other));
        seen.push_back(shader);
    }
    EXPECT_NE(cls->GetGaussPS(false), nullptr);
    EXPECT_NE(cls->GetDownSizePS(3, DOWNSIZE_MODE0, false), nullptr);
    EXPECT_NE(cls->GetScreenSpaceVS(2), nullptr);
    EXPECT_TRUE(cls->HasType(CStr("DepthOfFieldEffect")) && cls->HasType(CStr("PostprocessEffect")));
    EXPECT_FALSE(cls->HasType(CStr("SSAOEffect")));
}

TEST_F(DepthOfFieldTest, FullModeTapsByLevel)
{
    material->SetScalar(MatDepthOfField::MV_BLUR_FACTOR, 4.0f);
    Simple(false, 1, 1);
    for (uint level : {0u, 3u}) {
        SetLevel(level);
        const auto draws = Draw();
        ASSERT_EQ(draws.size(), 1u) << level;
        const gfx::DrawSnapshot* d = draws[0];
        Texture* copy = system->GetViewTexture();
        ASSERT_NE(copy, nullptr);
        const float cw = float(copy->GetWidth()), ch = float(copy->GetHeight());
        const uint taps = level == 0 ? 4 : 12;
        const float k = level == 0 ? 5.0f : 4.0f;
        for (uint i = 0; i < 12; ++i) {
            if (i < taps)
                ExpectRow(d->psFloat[2 + i], DepthOfFieldEffect::TAP_DIRECTIONS[i][0] * k / cw,
                          DepthOfFieldEffect::TAP_DIRECTIONS[i][1] * k / ch, 0, 0);
            else
                ExpectRow(d->psFloat[2 + i], 7, 7, 7, 7);
        }
        EXPECT_EQ(Has(d->pixelShaderLabel, "LOW"), level == 0) << d->pixelShaderLabel;
        EXPECT_FALSE(Has(d->pixelShaderLabel, "SIMPLE"));
        EXPECT_TRUE(Has(d->vertexShaderLabel, "OUT_TEX=1")) << d->vertexShaderLabel;
    }
    // The first tap table entries as given.
    EXPECT_FLOAT_EQ(DepthOfFieldEffect::TAP_DIRECTIONS[4][0], 0.95f);
    EXPECT_FLOAT_EQ(DepthOfFieldEffect::TAP_DIRECTIONS[11][1], -0.95f);
}

TEST_F(DepthOfFieldTest, SimpleModeBlursACopyOrFallsBackToTheFullMode)
{
    SetLevel(3);
    struct Case {
        const char* what;
        bool simpledof;
        int size, gauss;
        bool simple;
        bool downsize;
        const char* samples; // the down-size shader's sample count
        uint blurs;          // Gaussian passes (two draws each)
        uint copyWidth;      // of the blurred copy's rectangle
    };
    const Case cases[] = {
        {"off", false, 2, 2, false, false, "", 0, 0},
        {"size 1, gauss 0", true, 1, 0, false, false, "", 0, 0},
        {"size 1, gauss 2", true, 1, 2, true, false, "", 2, 800},
        {"size 2, gauss 1", true, 2, 1, true, true, "SAMP=1", 1, 400},
        {"size 2, gauss 0", true, 2, 0, true, true, "SAMP=1", 0, 400},
        {"size 0 counts as 1", true, 0, 1, true, false, "", 1, 800},
        {"size 9 counts as 4", true, 9, 1, true, true, "SAMP=3", 1, 200},
        {"gauss 1000000 counts as 4", true, 1, 1000000, true, false, "", 4, 800},
        {"gauss -3 counts as 0", true, 1, -3, false, false, "", 0, 0},
    };
    for (const Case& c : cases) {
        Simple(c.simpledof, c.size, c.gauss);
        device()->ClearRecords();
        const auto draws = Draw();
        ASSERT_EQ(draws.size(), 1 + (c.downsize ? 1 : 0) + 2 * c.blurs) << c.what;
        const gfx::DrawSnapshot* last = draws.back();
        EXPECT_EQ(Has(last->pixelShaderLabel, "SIMPLE"), c.simple) << c.what << last->pixelShaderLabel;
        EXPECT_TRUE(Has(last->vertexShaderLabel, c.simple ? "OUT_TEX=2" : "OUT_TEX=1")) << c.what;
        if (!c.simple)
            continue;
        size_t at = 0;
        if (c.downsize) {
            const gfx::DrawSnapshot* down = draws[at++];
            EXPECT_TRUE(Has(down->pixelShaderLabel, c.samples)) << c.what << down->pixelShaderLabel;
            EXPECT_TRUE(Has(down->pixelShaderLabel, "COL")) << down->pixelShaderLabel;
            EXPECT_EQ(down->textures[0], last->textures[0]) << c.what; // from the copy
            EXPECT_EQ(down->viewport.width, c.copyWidth) << c.what;
        }
        for (uint b = 0; b < c.blurs; ++b) {
            const gfx::DrawSnapshot* across = draws[at + 2 * b];
            const gfx::DrawSnapshot* back = draws[at + 2 * b + 1];
            EXPECT_EQ(across->viewport.width, c.copyWidth) << c.what;
            // With size 1 the first blur reads the current-frame copy, the
            // others the blurred copy in place.
            const bool fromCopy = !c.downsize && b == 0;
            EXPECT_EQ(across->textures[0] == last->textures[0], fromCopy) << c.what << " " << b;
            EXPECT_EQ(back->renderTargets[0], draws[at + 1]->renderTargets[0]) << c.what;
        }
        // The blurred copy on stage 2; taps carry the previous tap in z, w.
        EXPECT_NE(last->textures[2], 0u);
        EXPECT_NE(last->textures[2], last->textures[0]);
        Texture* copy = system->GetViewTexture();
        const float cw = float(copy->GetWidth()), ch = float(copy->GetHeight());
        const float k = 3.0f;
        ExpectRow(last->psFloat[2], 0.707f * k / cw, 0.707f * k / ch, 0, 0);
        for (uint i = 1; i < 12; ++i) {
            EXPECT_FLOAT_EQ(last->psFloat[2 + i][2], last->psFloat[1 + i][0]) << i;
            EXPECT_FLOAT_EQ(last->psFloat[2 + i][3], last->psFloat[1 + i][1]) << i;
        }
    }
}

TEST_F(DepthOfFieldTest, ClampPermutationAndFocusConstants)
{
    material->SetScalar(MatDepthOfField::MV_FOCAL_DISTANCE, 0.4f);
    material->SetScalar(MatDepthOfField::MV_FOCAL_LENGTH, 6.0f);
    material->SetScalar(MatDepthOfField::MV_FOCAL_LENGTH_NEAR, 2.5f);
    Simple(false, 1, 1);
    const auto whole = Draw();
    ASSERT_EQ(whole.size(), 1u);
    Texture* copy = system->GetViewTexture();
    ASSERT_NE(copy, nullptr);
    const float cw = float(copy->GetWidth()), ch = float(copy->GetHeight());
    EXPECT_EQ(Has(whole[0]->pixelShaderLabel, "CLAMPUV"), copy->GetWidth() != kWidth || copy->GetHeight() != kHeight)
        << whole[0]->pixelShaderLabel;
    ExpectRow(whole[0]->psFloat[0], 0.4f, 6.0f, 2.5f, 0);
    ExpectRow(whole[0]->psFloat[1], 0.5f / cw, 0.5f / ch, (kWidth - 0.5f) / cw, (kHeight - 0.5f) / ch);
    // Colour on stage 0, depth on stage 1.
    EXPECT_NE(whole[0]->textures[0], 0u);
    EXPECT_NE(whole[0]->textures[1], 0u);

    // An offset viewport clamps.
    SetViewport(100, 50, 400, 300);
    const auto offset = Draw();
    ASSERT_EQ(offset.size(), 1u);
    Texture* offsetCopy = system->GetViewTexture();
    const float ow = float(offsetCopy->GetWidth()), oh = float(offsetCopy->GetHeight());
    EXPECT_TRUE(Has(offset[0]->pixelShaderLabel, "CLAMPUV")) << offset[0]->pixelShaderLabel;
    ExpectRow(offset[0]->psFloat[1], 100.5f / ow, 50.5f / oh, 499.5f / ow, 349.5f / oh);
    // The full mode's coordinates cover the viewport in the recorded target.
    EXPECT_FLOAT_EQ(offset[0]->vsFloat[0][0], 100.5f / kWidth);
    EXPECT_FLOAT_EQ(offset[0]->vsFloat[3][0], 500.5f / kWidth);
}

TEST_F(DepthOfFieldTest, NothingForAnotherClassAndTheCopyIsStaleAfterwards)
{
    Material* other = New("SSAOEffect");
    EXPECT_TRUE(Draw(other).empty());
    const size_t before = DrawCount();
    effect->Render(PPSTAGE_LAST, pipeline.get(), 0, &world, nullptr, nullptr);
    EXPECT_EQ(DrawCount(), before);
    system->GetViewTexture();
    EXPECT_NE(system->GetCurrentRender(), MaterialSystem::NO_RENDER);
    EXPECT_EQ(Draw().size(), 1u);
    EXPECT_EQ(system->GetCurrentRender(), MaterialSystem::NO_RENDER);
}

} // namespace
