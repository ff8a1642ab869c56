// Smart gamma's class and effect on the headless device: the preset
// variables and the shaders the class compiles, the constants of the final
// pass for two presets with and without lens distortion, the final shader
// each FXAA, bloom and HDR combination chooses, the bloom chain at each
// resolution, divisors that would divide by zero, HDR switched off, and
// the "fxaa" setting.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "files/qlr_xml.h"
#include "materials/material_identity.h"
#include "materials/qlr_postprocessclasses.h"
#include "plat_gfx9_resources.h"
#include "render/qlr_rendshader.h"
#include "render/qlr_texture.h"
#include "smartgamma_fixture.h"

namespace {

using namespace smartgamma_fixture;

void ExpectRegister(const float* got, float x, float y, float z, float w, const char* what)
{
    const float want[4] = {x, y, z, w};
    for (int i = 0; i < 4; ++i)
        EXPECT_NEAR(got[i], want[i], 1e-4 * std::fmax(1.0, std::fabs(want[i]))) << what << " component " << i;
}

TEST_F(SmartGammaTest, ClassRegistersThePresetVariablesInOrder)
{
    struct Row {
        const char* name;
        DataVarType type;
        const char* def;
        const char* range;
        uint index;
    };
    const Row rows[] = {
        {"disable_fxaa", DVT_BOOL, "false", nullptr, MatSmartGamma::MV_DISABLE_FXAA},
        {"disable_hdr", DVT_BOOL, "false", nullptr, MatSmartGamma::MV_DISABLE_HDR},
        {"hdr_maxaperture", DVT_FLOAT, "4.0", "0 16 0.01", MatSmartGamma::MV_HDR_MAX_APERTURE},
        {"hdr_screenborder", DVT_FLOAT, "0.0", "0 1 0.01", MatSmartGamma::MV_HDR_BORDER},
        {"hdr_maxworldlight", DVT_FLOAT, "2.0", "0 4 0.01", MatSmartGamma::MV_HDR_MAX_WORLDLIGHT},
        {"hdr_apclose", DVT_FLOAT, "40.0", "0 200 0.1", MatSmartGamma::MV_HDR_APERTURE_CLOSE},
        {"hdr_apopen", DVT_FLOAT, "20.0", "0 200 0.1", MatSmartGamma::MV_HDR_APERTURE_OPEN},
        {"hdr_wantedbrightness", DVT_FLOAT, "160", "1 255 1", MatSmartGamma::MV_HDR_WANTBRIGHTNESS},
        {"hdr_avgmaxlerp", DVT_FLOAT, "0.3", "0 1 0.001", MatSmartGamma::MV_HDR_AVGMAX_LERP},
        {"hdr_enlargemax", DVT_FLOAT, "1.5", "0.01 4 0.001", MatSmartGamma::MV_HDR_ENLARGE_TOMAX},
        {"hdr_enlargemin", DVT_FLOAT, "1.5", "0.01 4 0.001", MatSmartGamma::MV_HDR_ENLARGE_TOMIN},
        {"bloom_multiplier", DVT_FLOAT, "1.0", "0 2 0.01", MatSmartGamma::MV_BLOOM_MULTIPLIER},
        {"bloom_brightpass", DVT_FLOAT, "0.65", "0 0.99 0.01", MatSmartGamma::MV_BLOOM_BRIGHTPASS},
        {"bloom_overbright", DVT_FLOAT, "0.0", "0 1 0.001", MatSmartGamma::MV_BLOOM_OVERBRIGHT},
        {"bloom_darkareas", DVT_FLOAT, "0.75", "0.01 2 0.01", MatSmartGamma::MV_BLOOM_DARKAREAS},
        {"bloom_res", DVT_INT, "3", "1 3 1", MatSmartGamma::MV_BLOOM_RES},
        {"p1", DVT_FLOAT, "1.0", "0 2 0.001", MatSmartGamma::MV_P1},
        {"p2", DVT_FLOAT, "1.0", "0 2 0.001", MatSmartGamma::MV_P2},
        {"p3", DVT_FLOAT, "1.0", "0 2 0.001", MatSmartGamma::MV_P3},
        {"p4", DVT_FLOAT, "1.0", "0 2 0.001", MatSmartGamma::MV_P4},
        {"colorize", DVT_COLOR, "0.5 0.5 0.5 0", nullptr, MatSmartGamma::MV_COLORIZE},
        {"original_multiplier", DVT_FLOAT, "1.0", "0 1 0.01", MatSmartGamma::MV_ORIGINAL_MULTIPLIER},
        {"desaturation", DVT_FLOAT, "1.0", "0 1 0.01", MatSmartGamma::MV_DESATURATION},
        {"shadows", DVT_COLOR, "0.5 0.5 0.5 1.0", nullptr, MatSmartGamma::MV_SHADOWS},
        {"midtones", DVT_COLOR, "0.5 0.5 0.5 1.0", nullptr, MatSmartGamma::MV_MIDTONES},
        {"highlights", DVT_COLOR, "0.5 0.5 0.5 1.0", nullptr, MatSmartGamma::MV_HIGHLIGHTS},
        {"bleach_bypass", DVT_FLOAT, "0.0", "0 1 0.01", MatSmartGamma::MV_BLEACH},
        {"chroma", DVT_FLOAT, "0.0", "0 1 0.01", MatSmartGamma::MV_CHROMA_POWER},
        {"lensdistort", DVT_FLOAT, "0.0", "-4 4 0.01", MatSmartGamma::MV_LENS_DISTORT},
        {"vignette", DVT_FLOAT, "1.0", "0 1 0.01", MatSmartGamma::MV_VIGNETTE_POWER},
        {"screen_addition", DVT_FLOAT, "0.0", "0 1 0.01", MatSmartGamma::MV_SCREEN_ADDITION},
    };
    ASSERT_EQ(cls->GetNumVariables(), sizeof rows / sizeof rows[0]);
    for (uint i = 0; i < cls->GetNumVariables(); ++i) {
        const MaterialVarDef* def = cls->GetVariableDef(i);
        ASSERT_NE(def, nullptr);
        EXPECT_STREQ(def->m_Name, rows[i].name);
        EXPECT_EQ(rows[i].index, i) << rows[i].name;
        EXPECT_EQ(def->Type(), rows[i].type) << rows[i].name;
        EXPECT_STREQ(def->m_Default, rows[i].def) << rows[i].name;
        if (rows[i].range) {
            EXPECT_STREQ(def->m_EditorParams, rows[i].range) << rows[i].name;
        }
    }
    // The defaults as a finalised preset holds them.
    EXPECT_EQ(material->GetInteger(MatSmartGamma::MV_BLOOM_RES), 3);
    EXPECT_FLOAT_EQ(material->GetScalar(MatSmartGamma::MV_BLOOM_BRIGHTPASS), 0.65f);
    EXPECT_FLOAT_EQ(material->GetColor(MatSmartGamma::MV_HIGHLIGHTS).a, 1.0f);
    EXPECT_FALSE(material->GetBoolean(MatSmartGamma::MV_DISABLE_HDR));
    EXPECT_TRUE(cls->HasType(CStr("SmartGammaEffect")) && cls->HasType(CStr("PostprocessEffect")));
    EXPECT_FALSE(cls->HasType(CStr("FXAAEffect")));
}

TEST_F(SmartGammaTest, ClassCompilesItsShadersAndTheGradient)
{
    auto label = [](PixelShader* shader) -> std::string {
        return shader && shader->GetD3DShader() ? shader->GetD3DShader()->Label() : std::string("null");
    };
    struct Final {
        uint mode;
        bool hdr;
        std::set<std::string> macros;
    };
    const Final finals[] = {
        {MatSmartGamma::FINAL_NORMAL, true, {}},
        {MatSmartGamma::FINAL_NOBLOOM, true, {"NOBLOOM"}},
        {MatSmartGamma::FINAL_ORIGINAL, true, {"DORIG"}},
        {MatSmartGamma::FINAL_BLOOM, true, {"DBLOOM"}},
        {MatSmartGamma::FINAL_APERTURE, true, {"DAPERT"}},
        {MatSmartGamma::FINAL_NORMAL, false, {"NOHDR"}},
        {MatSmartGamma::FINAL_NOBLOOM, false, {"NOHDR", "NOBLOOM"}},
        {MatSmartGamma::FINAL_ORIGINAL, false, {"NOHDR", "DORIG"}},
        {MatSmartGamma::FINAL_BLOOM, false, {"NOHDR", "DBLOOM"}},
        {MatSmartGamma::FINAL_APERTURE, false, {"NOHDR", "DAPERT"}},
    };
    for (const Final& f : finals) {
        const std::string l = label(cls->GetNoFXAAShader(f.mode, f.hdr));
        EXPECT_EQ(ShaderName(l), "ps_sgfinal") << l;
        EXPECT_EQ(MacroSet(l), f.macros) << l;
    }
    EXPECT_EQ(cls->GetNoFXAAShader(MatSmartGamma::FINAL_MODES, true), nullptr);
    struct Fxaa {
        bool full, bloom, hdr;
        std::set<std::string> macros;
    };
    const Fxaa fxaas[] = {
        {false, true, false, {"NOHDR", "FXAA"}},
        {false, true, true, {"FXAA"}},
        {false, false, false, {"NOHDR", "FXAA", "NOBLOOM"}},
        {false, false, true, {"FXAA", "NOBLOOM"}},
        {true, true, false, {"NOHDR", "FXAAFULL"}},
        {true, true, true, {"FXAAFULL"}},
        {true, false, false, {"NOHDR", "FXAAFULL", "NOBLOOM"}},
        {true, false, true, {"FXAAFULL", "NOBLOOM"}},
    };
    for (const Fxaa& f : fxaas) {
        const std::string l = label(cls->GetFXAAShader(f.full, f.bloom, f.hdr));
        EXPECT_EQ(MacroSet(l), f.macros) << l;
    }
    EXPECT_EQ(ShaderName(label(cls->GetDownSizeBrightPS(false))), "ps_sgdownsize4bright");
    EXPECT_EQ(MacroSet(label(cls->GetDownSizeBrightPS(true))), std::set<std::string>{"CLAMP"});
    EXPECT_EQ(ShaderName(label(cls->GetDiletatePS(false))), "ps_sgdiletate");
    EXPECT_EQ(MacroSet(label(cls->GetDiletatePS(true))), std::set<std::string>{"CLAMP"});
    EXPECT_EQ(label(cls->GetHDRMeasurePS()).find("ps_hdr_measure"), 0u);
    EXPECT_EQ(cls->GetCopyColorPS(), nullptr);
    // The screen-pass shaders of the base are there too.
    EXPECT_NE(cls->GetDownSizePS(3, DOWNSIZE_MODE1, false), nullptr);
    EXPECT_NE(cls->GetGaussPS(true), nullptr);
    EXPECT_NE(cls->GetScreenSpaceVS(2), nullptr);

    Texture* gradient = cls->GetGradTexture();
    ASSERT_NE(gradient, nullptr);
    ASSERT_EQ(gradient->GetWidth(), 256u);
    ASSERT_EQ(gradient->GetHeight(), 1u);
    LockedRect locked{};
    ASSERT_TRUE(gradient->Lock(0, nullptr, locked, nullptr, true));
    const auto* texels = static_cast<const uint32_t*>(locked.pBits);
    for (uint i = 0; i < 256; ++i)
        ASSERT_EQ(texels[i], i * 0x01010101u) << i;
    gradient->Unlock(0);

    // A copy shares every handle.
    MatSmartGamma copy(*cls);
    ASSERT_NE(material_identity::TextureId(gradient), 0u);
    EXPECT_EQ(material_identity::TextureId(copy.GetGradTexture()), material_identity::TextureId(gradient));
    ASSERT_NE(material_identity::ShaderId(cls->GetFXAAShader(true, false, true)), 0u);
    EXPECT_EQ(material_identity::ShaderId(copy.GetFXAAShader(true, false, true)),
              material_identity::ShaderId(cls->GetFXAAShader(true, false, true)));
}

// The values of the second preset.
void Warm(Material* m)
{
    m->SetBoolean(MatSmartGamma::MV_DISABLE_HDR, true);
    m->SetScalar(MatSmartGamma::MV_DESATURATION, 0.8f);
    m->SetScalar(MatSmartGamma::MV_ORIGINAL_MULTIPLIER, 0.9f);
    m->SetScalar(MatSmartGamma::MV_BLEACH, 0.3f);
    m->SetScalar(MatSmartGamma::MV_SCREEN_ADDITION, 0.05f);
    m->SetColor(MatSmartGamma::MV_COLORIZE, FColor{0.6f, 0.5f, 0.4f, 0.0f});
    m->SetScalar(MatSmartGamma::MV_VIGNETTE_POWER, 0.7f);
    m->SetColor(MatSmartGamma::MV_SHADOWS, FColor{0.45f, 0.5f, 0.55f, 1.0f});
    m->SetColor(MatSmartGamma::MV_MIDTONES, FColor{0.6f, 0.5f, 0.4f, 1.0f});
    m->SetColor(MatSmartGamma::MV_HIGHLIGHTS, FColor{0.5f, 0.6f, 0.7f, 1.0f});
    m->SetScalar(MatSmartGamma::MV_CHROMA_POWER, 0.2f);
    m->SetScalar(MatSmartGamma::MV_BLOOM_OVERBRIGHT, 0.5f);
    m->SetScalar(MatSmartGamma::MV_BLOOM_DARKAREAS, 0.5f);
    m->SetScalar(MatSmartGamma::MV_BLOOM_MULTIPLIER, 1.2f);
}

TEST_F(SmartGammaTest, FinalPassConstantsOfTwoPresetsWithAndWithoutLensDistortion)
{
    struct Case {
        const char* name;
        bool warm;
        float lens;
        float c[18][4];
        int b[3];
        uint stage0Filter; // minification filter of the image
    };
    // The screen is 800 x 600; bloom is at an eighth (100 x 75), whose
    // rectangle is trimmed by a texel against the viewport.
    const Case cases[] = {
        {"default",
         false,
         0.0f,
         {{1, 1, 0, 0},
          {1, 1, 1, 1},
          {0, 0, 0, -0.5f},
          {1, 1, 1, 0.5f},
          {1, 1, 1, 2},
          {1, 1, 0, 0},
          {1000.5f, 0.001f, 0, 1},
          {1, -1.333333f, 1, 0},
          {-0.00125f, 0.0016667f, 0.00125f, 0.0016667f},
          {-0.00125f, -0.0016667f, 0.00125f, -0.0016667f},
          {-0.00125f, 0, 0.00125f, 0},
          {0, -0.0016667f, 0, 0.0016667f},
          {1, 1, 0, 0},
          {1, 1, 0, 0},
          {0, 0, 1, 1},
          {1, 1, 0, 0},
          {1, 1, 0, 0},
          {0, 0, 1, 1}},
         {0, 0, 0},
         1},
        {"default, lens 0.005",
         false,
         0.005f,
         {{1, 1, 0, 0},
          {1, 1, 1, 1},
          {0, 0, 0, -0.5f},
          {1, 1, 1, 0.5f},
          {1, 1, 1, 2},
          {1, 1, 0, 0},
          {1000.5f, 0.001f, 0.0049875f, 0.9975062f},
          {1, -1.333333f, 1, 0.005f},
          {-0.00125f, 0.0016667f, 0.00125f, 0.0016667f},
          {-0.00125f, -0.0016667f, 0.00125f, -0.0016667f},
          {-0.00125f, 0, 0.00125f, 0},
          {0, -0.0016667f, 0, 0.0016667f},
          {1, 1, 0, 0},
          {1, 1, 0, 0},
          {0, 0, 1, 1},
          {1, 1, 0, 0},
          {1, 1, 0, 0},
          {0, 0, 1, 1}},
         {0, 0, 0},
         2},
        {"warm, lens 0.5",
         true,
         0.5f,
         {{0.8f, 0.9f, 0.3f, 0.05f},
          {1.2f, 1.0f, 0.8f, 0.7f},
          {0.05f, 0, -0.05f, -0.5f},
          {0.9f, 1.0f, 1.1f, 0.5f},
          {1, 1.111111f, 1.25f, 2},
          {1, 1, 0.5f, 0.2f},
          {1000.5f, 0.001f, 0.4f, 0.8f},
          {5.0625f, -2, 1.2f, 0.5f},
          {-0.00125f, 0.0016667f, 0.00125f, 0.0016667f},
          {-0.00125f, -0.0016667f, 0.00125f, -0.0016667f},
          {-0.00125f, 0, 0.00125f, 0},
          {0, -0.0016667f, 0, 0.0016667f},
          {1, 1, 0.000625f, 0.00083333f},
          {1, 1, 0.000625f, 0.00083333f},
          {0.000625f, 0.00083333f, 1.000625f, 1.00083333f},
          {0.99f, 0.98666667f, 0.00495f, 0.00657778f},
          {0.99f, 0.98666667f, 0.005f, 0.00666667f},
          {0.005f, 0.00666667f, 0.995f, 0.99333333f}},
         {1, 1, 1},
         2},
        {"warm, lens -0.005",
         true,
         -0.005f,
         {{0.8f, 0.9f, 0.3f, 0.05f},
          {1.2f, 1.0f, 0.8f, 0.7f},
          {0.05f, 0, -0.05f, -0.5f},
          {0.9f, 1.0f, 1.1f, 0.5f},
          {1, 1.111111f, 1.25f, 2},
          {1, 1, 0.5f, 0.2f},
          {1000.5f, 0.001f, -0.0050016f, 1.0003126f},
          {5.0625f, -2, 1.2f, -0.005f},
          {-0.00125f, 0.0016667f, 0.00125f, 0.0016667f},
          {-0.00125f, -0.0016667f, 0.00125f, -0.0016667f},
          {-0.00125f, 0, 0.00125f, 0},
          {0, -0.0016667f, 0, 0.0016667f},
          {1, 1, 0, 0},
          {1, 1, 0, 0},
          {0, 0, 1, 1},
          {1, 1, 0, 0},
          {1, 1, 0, 0},
          {0, 0, 1, 1}},
         {1, 1, 0},
         2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        cls->OnMaterialFinalize(material);
        for (uint i = 0; i < cls->GetNumVariables(); ++i)
            material->SetDefaultValue(i);
        if (c.warm)
            Warm(material);
        material->SetScalar(MatSmartGamma::MV_LENS_DISTORT, c.lens);
        // A fresh camera: its first frame starts from the neutral aperture.
        world = std::make_unique<PlainWorld>();
        const gfx::DrawSnapshot* draw = Final(Frame());
        ASSERT_NE(draw, nullptr);
        for (uint reg = 0; reg < 18; ++reg) {
            const std::string what = "c" + std::to_string(reg);
            ExpectRegister(draw->psFloat[reg], c.c[reg][0], c.c[reg][1], c.c[reg][2], c.c[reg][3], what.c_str());
        }
        for (uint i = 0; i < 3; ++i)
            EXPECT_EQ(draw->psBool[i] != 0, c.b[i] != 0) << "b" << i;
        EXPECT_EQ(draw->samplerStates[0][gfx::SAMP_MINFILTER], c.stage0Filter);
        EXPECT_EQ(draw->samplerStates[1][gfx::SAMP_MINFILTER], 2u);
        EXPECT_EQ(draw->samplerStates[2][gfx::SAMP_MINFILTER], 2u);
        EXPECT_EQ(draw->samplerStates[3][gfx::SAMP_MINFILTER], 1u);
        EXPECT_EQ(MacroSet(draw->pixelShaderLabel).count("NOHDR"), c.warm ? 1u : 0u);
        EXPECT_TRUE(MacroSet(draw->vertexShaderLabel).count("OUT_TEX=2")) << draw->vertexShaderLabel;
        // The pass leaves no shader bound, and the next effect copies the
        // new image.
        EXPECT_EQ(system->GetCurrentRender(), MaterialSystem::NO_RENDER);
    }
}

TEST_F(SmartGammaTest, FinalShaderByFxaaLevelBloomAndHdr)
{
    struct Case {
        const char* fxaa; // the settings attribute
        bool disable, bloom, hdr;
        const char* macros;
    };
    const Case cases[] = {
        {"0", false, true, true, ""},
        {"0", false, true, false, "NOHDR"},
        {"0", false, false, true, "NOBLOOM"},
        {"0", false, false, false, "NOBLOOM NOHDR"},
        {"0", true, true, true, ""},
        {"0", true, false, false, "NOBLOOM NOHDR"},
        {"1", false, true, true, "FXAA"},
        {"1", false, true, false, "FXAA NOHDR"},
        {"1", false, false, true, "FXAA NOBLOOM"},
        {"1", false, false, false, "FXAA NOBLOOM NOHDR"},
        {"1", true, true, true, ""},
        {"1", true, true, false, "NOHDR"},
        {"1", true, false, true, "NOBLOOM"},
        {"1", true, false, false, "NOBLOOM NOHDR"},
        {"2", false, true, true, "FXAAFULL"},
        {"2", false, true, false, "FXAAFULL NOHDR"},
        {"2", false, false, true, "FXAAFULL NOBLOOM"},
        {"2", false, false, false, "FXAAFULL NOBLOOM NOHDR"},
        {"2", true, true, true, ""},
        {"2", true, true, false, "NOHDR"},
        {"2", true, false, true, "NOBLOOM"},
        {"2", true, false, false, "NOBLOOM NOHDR"},
    };
    for (const Case& c : cases) {
        TiXmlElement root("config");
        root.FindOrCreateChildElement("render")->SetAttribute("fxaa", c.fxaa);
        ASSERT_TRUE(effect->OnChangeSettings(&root));
        material->SetBoolean(MatSmartGamma::MV_DISABLE_FXAA, c.disable);
        material->SetScalar(MatSmartGamma::MV_BLOOM_MULTIPLIER, c.bloom ? 1.0f : 0.0f);
        material->SetBoolean(MatSmartGamma::MV_DISABLE_HDR, !c.hdr);
        const auto draws = Frame();
        const gfx::DrawSnapshot* draw = Final(draws);
        ASSERT_NE(draw, nullptr);
        std::string got;
        for (const std::string& m : MacroSet(draw->pixelShaderLabel))
            got += (got.empty() ? "" : " ") + m;
        EXPECT_EQ(got, c.macros) << "fxaa " << c.fxaa << " disable " << c.disable << " bloom " << c.bloom << " hdr "
                                 << c.hdr;
        EXPECT_EQ(Count(draws, "ps_sgfinal"), 1u);
    }
}

TEST_F(SmartGammaTest, BloomChainAtEachResolution)
{
    material->SetBoolean(MatSmartGamma::MV_DISABLE_HDR, true);
    struct Pass {
        const char* shader;
        const char* macros;
        uint w, h; // the viewport it draws
    };
    struct Case {
        int res;
        RenderViewport viewport;
        std::vector<Pass> passes;
    };
    const Case cases[] = {
        {0, {0, 0, 800, 600, 0, 1},
         {{"ps_sgdownsize4bright", "", 400, 300}, {"ps_sgdiletate", "", 400, 300},
          {"ps_sggaussblur", "", 400, 300}, {"ps_sggaussblur", "", 400, 300}}},
        {1, {0, 0, 800, 600, 0, 1},
         {{"ps_sgdownsize4bright", "", 400, 300}, {"ps_sgdiletate", "", 400, 300},
          {"ps_sggaussblur", "", 400, 300}, {"ps_sggaussblur", "", 400, 300}}},
        {2, {0, 0, 800, 600, 0, 1},
         {{"ps_sgdownsize4bright", "", 400, 300}, {"ps_sgdownsize", "COL SAMP=1", 200, 150},
          {"ps_sgdiletate", "", 200, 150}, {"ps_sggaussblur", "", 200, 150}, {"ps_sggaussblur", "", 200, 150}}},
        {3, {0, 0, 800, 600, 0, 1},
         {{"ps_sgdownsize4bright", "", 400, 300}, {"ps_sgdownsize", "COL SAMP=3", 100, 75},
          {"ps_sgdiletate", "", 100, 75}, {"ps_sggaussblur", "", 100, 75}, {"ps_sggaussblur", "", 100, 75}}},
        {7, {0, 0, 800, 600, 0, 1},
         {{"ps_sgdownsize4bright", "", 400, 300}, {"ps_sgdownsize", "COL SAMP=3", 100, 75},
          {"ps_sgdiletate", "", 100, 75}, {"ps_sggaussblur", "", 100, 75}, {"ps_sggaussblur", "", 100, 75}}},
        // A viewport smaller than the target: the image and the scaled
        // targets are larger than what they hold, so both passes clamp.
        {1, {0, 0, 640, 480, 0, 1},
         {{"ps_sgdownsize4bright", "CLAMP", 320, 240}, {"ps_sgdiletate", "CLAMP", 320, 240},
          {"ps_sggaussblur", "CLAMP", 320, 240}, {"ps_sggaussblur", "CLAMP", 320, 240}}},
        {3, {0, 0, 640, 480, 0, 1},
         {{"ps_sgdownsize4bright", "CLAMP", 320, 240}, {"ps_sgdownsize", "CLAMP COL SAMP=3", 80, 60},
          {"ps_sgdiletate", "CLAMP", 80, 60}, {"ps_sggaussblur", "CLAMP", 80, 60},
          {"ps_sggaussblur", "CLAMP", 80, 60}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("bloom_res " + std::to_string(c.res) + " viewport " + std::to_string(c.viewport.width));
        renderer->SetViewport(c.viewport);
        material->SetInteger(MatSmartGamma::MV_BLOOM_RES, c.res);
        const auto draws = Frame();
        ASSERT_EQ(draws.size(), c.passes.size() + 1);
        for (size_t i = 0; i < c.passes.size(); ++i) {
            const gfx::DrawSnapshot* d = draws[i];
            EXPECT_EQ(ShaderName(d->pixelShaderLabel), c.passes[i].shader) << i;
            std::string got;
            for (const std::string& m : MacroSet(d->pixelShaderLabel))
                got += (got.empty() ? "" : " ") + m;
            EXPECT_EQ(got, c.passes[i].macros) << i << " " << d->pixelShaderLabel;
            EXPECT_EQ(d->viewport.width, c.passes[i].w) << i;
            EXPECT_EQ(d->viewport.height, c.passes[i].h) << i;
        }
        const gfx::DrawSnapshot* bright = draws[0];
        // The 2 x 2 grid of the image from register 0, point filtered.
        ExpectRegister(bright->psFloat[0], 0, 0, 1.0f / 800, 0, "grid");
        ExpectRegister(bright->psFloat[1], 0, 1.0f / 600, 1.0f / 800, 1.0f / 600, "grid");
        EXPECT_EQ(bright->samplerStates[0][gfx::SAMP_MINFILTER], 1u);
        ExpectRegister(bright->psFloat[7], 1 / 0.35f, -0.65f / 0.35f, 0, 0, "threshold");
        if (c.viewport.width != 800)
            ExpectRegister(bright->psFloat[8], 639.5f / 800, 479.5f / 600, 0.5f / 800, 0.5f / 600, "clamp");
        // The dilate grid starts one texel before the pixel.
        const gfx::DrawSnapshot* dilate = draws[c.passes.size() - 3];
        EXPECT_EQ(ShaderName(dilate->pixelShaderLabel), "ps_sgdiletate");
        EXPECT_LT(dilate->psFloat[2][0], 0.0f);
        EXPECT_LT(dilate->psFloat[2][1], 0.0f);
        EXPECT_EQ(dilate->samplerStates[0][gfx::SAMP_MINFILTER], 1u);
        // The final pass reads the blurred bloom on stage 1.
        const gfx::DrawSnapshot* last = draws.back();
        EXPECT_EQ(ShaderName(last->pixelShaderLabel), "ps_sgfinal");
        EXPECT_NE(last->textures[1], 0u);
        EXPECT_NE(last->textures[1], last->textures[0]);
        EXPECT_EQ(last->viewport.width, c.viewport.width);
    }

    // A multiplier below 0.001 skips the chain.
    renderer->SetViewport(RenderViewport{0, 0, 800, 600, 0, 1});
    material->SetScalar(MatSmartGamma::MV_BLOOM_MULTIPLIER, 0.0009f);
    const auto draws = Frame();
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_TRUE(MacroSet(draws[0]->pixelShaderLabel).count("NOBLOOM"));
    EXPECT_EQ(draws[0]->textures[1], 0u);
    EXPECT_FLOAT_EQ(draws[0]->psFloat[7][2], 0.0009f);
}

TEST_F(SmartGammaTest, DivisorsFromPresetValuesStayFinite)
{
    struct Case {
        float brightpass, darkareas, highlight;
        float c7x, c7y; // of the bright pass
        float dark, high; // c7.y and c4.x of the final pass
    };
    const Case cases[] = {
        {1.0f, 0.0f, 1.5f, 1000.0f, -1000.0f, -1000.0f, 1000.0f},
        {1.0005f, -0.0005f, 1.5005f, -1000.0f, 1000.5f, 1000.0f, -1000.0f},
        // Inside the editor ranges nothing changes.
        {0.99f, 0.01f, 1.0f, 100.0f, -99.0f, -100.0f, 2.0f},
    };
    for (const Case& c : cases) {
        material->SetScalar(MatSmartGamma::MV_BLOOM_BRIGHTPASS, c.brightpass);
        material->SetScalar(MatSmartGamma::MV_BLOOM_DARKAREAS, c.darkareas);
        material->SetColor(MatSmartGamma::MV_HIGHLIGHTS, FColor{c.highlight, 0.5f, 0.5f, 1.0f});
        const auto draws = Frame();
        ASSERT_GE(draws.size(), 2u);
        for (const gfx::DrawSnapshot* d : draws)
            for (const auto& row : d->psFloat)
                for (float v : row)
                    ASSERT_TRUE(std::isfinite(v)) << d->pixelShaderLabel;
        EXPECT_NEAR(draws[0]->psFloat[7][0], c.c7x, 0.01f);
        EXPECT_NEAR(draws[0]->psFloat[7][1], c.c7y, 0.01f);
        const gfx::DrawSnapshot* last = Final(draws);
        EXPECT_NEAR(last->psFloat[7][1], c.dark, 0.01f);
        EXPECT_NEAR(last->psFloat[4][0], c.high, 0.01f);
    }
}

TEST_F(SmartGammaTest, WithoutHdrTheSunIsHeldAtOneAndTheExposureIsNeutral)
{
    world->UpdateWorldLight(2.5f);
    ASSERT_FLOAT_EQ(world->GetWorldLight()->GetGlobalHDRBrightness(), 2.5f);
    material->SetBoolean(MatSmartGamma::MV_DISABLE_HDR, true);
    const auto draws = Frame();
    EXPECT_FLOAT_EQ(world->GetWorldLight()->GetGlobalHDRBrightness(), 1.0f);
    EXPECT_EQ(Record().adaptation, nullptr);
    EXPECT_EQ(Count(draws, "ps_hdr_measure"), 0u);
    const gfx::DrawSnapshot* last = Final(draws);
    ASSERT_NE(last, nullptr);
    ExpectRegister(last->psFloat[5], 1, 1, 0.5f, 0, "c5");
    EXPECT_FLOAT_EQ(last->psFloat[6][1], 0.001f);

    // With HDR the camera gets its adaptation; switched off again the
    // adaptation stays and keeps its values.
    material->SetBoolean(MatSmartGamma::MV_DISABLE_HDR, false);
    Frame();
    HDRAdaptation* adaptation = Adaptation();
    ASSERT_NE(adaptation, nullptr);
    EXPECT_FLOAT_EQ(Record().wantedBrightness, 160.0f);
    material->SetBoolean(MatSmartGamma::MV_DISABLE_HDR, true);
    const uint stamp = adaptation->frameStamp;
    Frame();
    EXPECT_TRUE(IsSameAdaptation(Adaptation(), adaptation));
    EXPECT_EQ(adaptation->frameStamp, stamp);
}

TEST_F(SmartGammaTest, MaterialOfAnotherClassDrawsNothing)
{
    MatFXAA other(system);
    auto* foreign = new Material(system, "postprocess/fxaa");
    ASSERT_TRUE(foreign->SetMaterialClass(&other));
    device()->ClearRecords();
    effect->Render(PPSTAGE_FIRST, pipeline.get(), 0, world.get(), nullptr, foreign);
    effect->Render(PPSTAGE_FIRST, pipeline.get(), 0, world.get(), nullptr, nullptr);
    EXPECT_TRUE(device()->GetSnapshots().empty());
    EXPECT_EQ(Record().adaptation, nullptr);
    foreign->Release();
}

TEST_F(SmartGammaTest, FxaaSettingIsReadAsACheckedNumber)
{
    struct Case {
        const char* text; // null: missing
        int level;
        const char* stored;
    };
    const Case cases[] = {
        {nullptr, 1, "1"}, {"0", 0, "0"},   {"2", 2, "2"},   {"7", 2, "7"},
        {"-1", 0, "-1"},   {"abc", 0, "abc"}, {"2x", 2, "2x"}, {"99999999999999999999", 2, "99999999999999999999"},
    };
    for (const Case& c : cases) {
        TiXmlElement root("config");
        TiXmlElement* render = root.FindOrCreateChildElement("render");
        if (c.text)
            render->SetAttribute("fxaa", c.text);
        ASSERT_TRUE(effect->OnChangeSettings(&root));
        EXPECT_EQ(effect->GetFXAALevel(), c.level) << (c.text ? c.text : "missing");
        EXPECT_STREQ(render->Attribute("fxaa", static_cast<const char*>(nullptr)).cstr(), c.stored);
    }
}

} // namespace
