// Screen-space ambient occlusion on the headless device: the class's
// variables, shaders and finalisation; the item the effect queues inside
// the scene; when nothing is drawn; the constants of the occlusion pass for
// a known camera and fog, with the values kept away from zero; the blur
// passes and their targets at full and half resolution; the final multiply.
#include <cmath>

#include "materials/material_identity.h"
#include "materials/qlr_matssao.h"
#include "occlusion_fixture.h"
#include "particles/qlr_ssaoeffect.h"
#include "world/pipeline_fixture.h"

namespace {

using namespace occlusion_fixture;
using class_fixture::ExpectRow;
using class_fixture::Has;
using material_identity::ShaderId;

class SSAOTest : public OcclusionEffectTest {
protected:
    void SetUp() override
    {
        OcclusionEffectTest::SetUp();
        effect = static_cast<SSAOEffect*>(manager.FindOrCreate(CStr("SSAOEffect")));
        ASSERT_NE(effect, nullptr);
        material = New("SSAOEffect");
        cls = static_cast<MatSSAO*>(material->GetMaterialClass());
        SetViewport(0, 0, kWidth, kHeight);
    }
    void TearDown() override
    {
        if (effect)
            effect->Release();
        OcclusionEffectTest::TearDown();
    }
    // One frame: the item queued, then drawn as the pipeline draws its
    // group; the draws it made.
    std::vector<const gfx::DrawSnapshot*> Frame(Material* m = nullptr)
    {
        m = m ? m : material;
        // Beginning the frame sets the world camera's matrices.
        pipeline->BeginFrame(&world, RENDER_NORMAL, 0, ViewFrustum());
        if (knownCamera)
            SetCamera();
        effect->BeforeRender(pipeline.get(), 0, &world, nullptr, m);
        const size_t before = DrawCount();
        for (const SetEntry& entry : pipeline->GetAmbientSet(MatSSAO::SORT_GROUP).entries)
            entry.mesh->material->GetMaterialClass()->RenderPass(pipeline.get(), PASS_AMBIENT, entry.mesh->material,
                                                                 entry.mesh, nullptr);
        // A material of another class given straight to the pass.
        if (pipeline->GetAmbientSet(MatSSAO::SORT_GROUP).entries.Count() == 0 &&
            material_identity::ClassName(m->GetMaterialClass()) != material_identity::ClassName(cls)) {
            MeshItem item = {};
            item.userData = static_cast<SSAOPassSource*>(effect);
            cls->RenderPass(pipeline.get(), PASS_AMBIENT, m, &item, nullptr);
        }
        return DrawsSince(before);
    }
    void SetCamera()
    {
        // A left-handed perspective (x times 2, y times 4, near 1, far
        // 100) and a view turned a quarter about z, moved away.
        const float q = 100.0f / 99.0f;
        system->SetMatrix(MV_PROJECT_MATRIX, Matrix44(2, 0, 0, 0, 0, 4, 0, 0, 0, 0, q, 1, 0, 0, -q, 0));
        system->SetMatrix(MV_VIEW_MATRIX, Matrix44(0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, 30, -40, 50, 1));
        system->SetScalar(MV_FARPLANE, 100.0f);
        system->SetScalar(MV_DEPTH_RANGE, 6400.0f);
        system->SetVector(MV_EYE_POS, Vector4(7.0f, 8.0f, 96.0f, 1.0f));
    }

    SSAOEffect* effect = nullptr;
    Material* material = nullptr;
    MatSSAO* cls = nullptr;
    bool knownCamera = false;
};

TEST_F(SSAOTest, ClassHasItsVariablesShadersAndFinalisation)
{
    struct Row {
        uint index;
        const char* name;
        DataVarType type;
        const char* value;
    };
    const Row rows[] = {
        {MatSSAO::MV_INTENSITY, "intensity", DVT_FLOAT, "1.0"},
        {MatSSAO::MV_TRESHOLD0, "treshold0", DVT_FLOAT, "0.2"},
        {MatSSAO::MV_RADIUS_NEAR, "nearradius", DVT_INT, "50"},
        {MatSSAO::MV_FAR_DIST, "fardist", DVT_FLOAT, "640"},
        {MatSSAO::MV_BLUR_PASSES, "blurpasses", DVT_INT, "2"},
        {MatSSAO::MV_SSAO_PASSES, "ssaopasses", DVT_INT, "2"},
        {MatSSAO::MV_DEPTH_TEST, "depthtest", DVT_BOOL, "true"},
        {MatSSAO::MV_BLURHALF_RES, "blurhalfres", DVT_BOOL, "false"},
        {MatSSAO::MV_USER_INTENSITY, "", DVT_FLOAT, "1"},
    };
    ASSERT_EQ(cls->GetNumVariables(), 18u);
    for (uint i = 0; i < 18; ++i)
        EXPECT_EQ(cls->GetVariableDef(i)->m_iIndex, i);
    for (const Row& row : rows) {
        const MaterialVarDef* def = cls->GetVariableDef(row.index);
        ASSERT_NE(def, nullptr) << row.name;
        EXPECT_STREQ(def->m_Name ? def->m_Name : "", row.name);
        EXPECT_EQ(def->Type(), row.type) << row.name;
        EXPECT_STREQ(def->m_Default, row.value) << row.name;
    }
    EXPECT_EQ(MatSSAO::MV_USER_INTENSITY, 17u);
    // The unnamed variable is no name a file could give.
    EXPECT_EQ(cls->GetVariableIndex(CStr("")), 0xFFFFFFFFu);
    EXPECT_FLOAT_EQ(material->GetScalar(MatSSAO::MV_USER_INTENSITY), 1.0f);
    EXPECT_TRUE(material->GetBoolean(MatSSAO::MV_DEPTH_TEST));

    // Eight occlusion shaders, the blur set, the finals, both vertex shaders.
    for (uint n = 0; n < MatSSAO::SSAO_SHADERS; ++n) {
        ASSERT_NE(cls->GetSSAOPS(n), nullptr) << n;
        if (n) {
            EXPECT_NE(ShaderId(cls->GetSSAOPS(n)), ShaderId(cls->GetSSAOPS(n - 1)));
        }
    }
    EXPECT_EQ(cls->GetSSAOPS(MatSSAO::SSAO_SHADERS), nullptr);
    std::vector<PixelShader*> blur;
    for (int i = 0; i < 8; ++i) {
        PixelShader* shader = cls->GetSSAOBlurPS(i & 1, i & 2, i & 4);
        ASSERT_NE(shader, nullptr) << i;
        ASSERT_NE(ShaderId(shader), 0u) << i;
        for (PixelShader* other : blur)
            EXPECT_NE(ShaderId(shader), ShaderId(other));
        blur.push_back(shader);
    }
    EXPECT_NE(cls->GetSSAOFinalPS(false), nullptr);
    EXPECT_NE(cls->GetSSAOFinalPS(true), nullptr);
    EXPECT_NE(ShaderId(cls->GetSSAOFinalPS(false)), ShaderId(cls->GetSSAOFinalPS(true)));
    EXPECT_NE(cls->GetSSAOVS(), nullptr);
    EXPECT_NE(cls->GetSSAOVSBlur(), nullptr);
    EXPECT_NE(ShaderId(cls->GetSSAOVS()), ShaderId(cls->GetSSAOVSBlur()));
    EXPECT_NE(cls->GetDownSizePS(1, DOWNSIZE_MODE0, false), nullptr);
    EXPECT_NE(cls->GetScreenSpaceVS(1), nullptr);
    EXPECT_EQ(cls->GetGaussPS(false), nullptr);

    // Finalised: passes 0, 4 and 8-15 only, in the group of dynamic decals.
    EXPECT_EQ(material->GetPassMask(), 0xFF11);
    EXPECT_EQ(material->GetSortType(), 3u);
    EXPECT_TRUE(cls->HasType(CStr("SSAOEffect")) && cls->HasType(CStr("PostprocessEffect")));
}

TEST_F(SSAOTest, BeforeRenderQueuesOneItemInsideTheScene)
{
    struct Case {
        RenderType type;
        bool ownClass;
        bool queued;
    };
    Material* other = New("FXAAEffect");
    for (const Case c : {Case{RENDER_NORMAL, true, true}, Case{RENDER_REFLECTION, true, true},
                         Case{RENDER_ENVMAP, true, false}, Case{RENDER_NORMAL, false, false}}) {
        pipeline->BeginFrame(&world, c.type, 0, ViewFrustum());
        ModelContext* object = pipeline->BeginObject(nullptr, 0, nullptr, 0, 0);
        effect->BeforeRender(pipeline.get(), 0, &world, nullptr, c.ownClass ? material : other);
        uint items = 0;
        for (uint g = 0; g < Pipeline::MAX_SORT_NUM; ++g)
            items += pipeline->GetAmbientSet(g).entries.Count();
        ASSERT_EQ(items, c.queued ? 1u : 0u) << c.type;
        if (!c.queued)
            continue;
        const SetEntry& entry = pipeline->GetAmbientSet(3).entries[0];
        const MeshItem* mesh = entry.mesh;
        EXPECT_EQ(entry.key, Pipeline::MakeSortKey(material, 0x60000000));
        EXPECT_EQ(entry.key, mesh->sortKey);
        EXPECT_TRUE(pipeline_fixture::IsSameModelContext(entry.object, object));
        EXPECT_EQ(mesh->primitiveType, 5u);
        EXPECT_EQ(mesh->vertexCount, 4);
        EXPECT_EQ(mesh->primitiveCount, 4);
        EXPECT_EQ(mesh->meshFlags, 8u);
        EXPECT_EQ(mesh->baseVertex, 0);
        EXPECT_EQ(mesh->startIndex, 0);
        EXPECT_EQ(mesh->vertexBuffer, nullptr);
        EXPECT_TRUE(material_identity::SameCounted(mesh->material, material));
        ASSERT_NE(mesh->userData, nullptr);
        EXPECT_TRUE(
            material_identity::SameCounted(dynamic_cast<SSAOEffect*>(static_cast<SSAOPassSource*>(mesh->userData)),
                                           effect));
        EXPECT_EQ(pipeline->GetUsedGroups(), 1u << 3);
    }
}

TEST_F(SSAOTest, NothingIsDrawnBelowLevelTwoForAnotherClassOrAWeakStrength)
{
    ASSERT_FALSE(Frame().empty());
    struct Case {
        const char* what;
        uint level;
        bool ownClass;
        float intensity, user;
        bool draws;
    };
    const Case cases[] = {
        {"level 1", 1, true, 1.0f, 1.0f, false},
        {"another class", 2, false, 1.0f, 1.0f, false},
        {"strength 0.0009", 2, true, 0.9f, 0.001f, false},
        {"user intensity 0", 2, true, 5.0f, 0.0f, false},
        {"strength not a number", 2, true, std::nanf(""), 1.0f, false},
        {"strength 0.001", 2, true, 1.0f, 0.001f, true},
        {"level 10", 10, true, 1.0f, 1.0f, true},
    };
    Material* other = New("FXAAEffect");
    for (const Case& c : cases) {
        SetLevel(c.level);
        material->SetScalar(MatSSAO::MV_INTENSITY, c.intensity);
        material->SetScalar(MatSSAO::MV_USER_INTENSITY, c.user);
        const uint64_t targets = device()->GetCallCount(gfx::Call::SetRenderTarget);
        EXPECT_EQ(!Frame(c.ownClass ? material : other).empty(), c.draws) << c.what;
        if (!c.draws) {
            EXPECT_EQ(device()->GetCallCount(gfx::Call::SetRenderTarget), targets) << c.what;
        }
    }
}

TEST_F(SSAOTest, OcclusionPassConstantsForAKnownCameraAndFog)
{
    knownCamera = true;
    material->SetInteger(MatSSAO::MV_RADIUS_NEAR, 40);
    material->SetInteger(MatSSAO::MV_RADIUS_FAR, 8);
    material->SetScalar(MatSSAO::MV_NEAR_DIST, 3.0f);
    material->SetScalar(MatSSAO::MV_FAR_DIST, 320.0f);
    material->SetScalar(MatSSAO::MV_ANGLE_MAX_CLIP, 0.75f);
    material->SetScalar(MatSSAO::MV_ANGLE_MIN_CLIP, 0.25f);
    material->SetScalar(MatSSAO::MV_TRESHOLD0, 0.2f);
    material->SetScalar(MatSSAO::MV_TRESHOLD1, 0.7f);
    material->SetScalar(MatSSAO::MV_INTENSITY, 2.0f);
    material->SetScalar(MatSSAO::MV_USER_INTENSITY, 0.5f);
    material->SetInteger(MatSSAO::MV_SSAO_PASSES, 3);
    const auto draws = Frame();
    ASSERT_EQ(draws.size(), 2u); // "depthtest" by default: no blur
    const gfx::DrawSnapshot* ao = draws[0];
    EXPECT_TRUE(Has(ao->pixelShaderLabel, "PASSES=3")) << ao->pixelShaderLabel;
    EXPECT_EQ(ao->viewport.width, kWidth);
    EXPECT_EQ(ao->viewport.height, kHeight);

    // Rays through the far corners: (+-50, +-25, 100) in view space, times
    // the depth range over the far plane (64); turned back by the view's
    // quarter turn (view y is world x, view x is world -y), no translation.
    const float s = 64.0f;
    const float corners[4][2] = {{-1, -1}, {1, -1}, {-1, 1}, {1, 1}};
    for (uint i = 0; i < 4; ++i) {
        const float x = 50.0f * corners[i][0], y = 25.0f * corners[i][1];
        for (uint k = 0; k < 3; ++k) {
            const float view[3] = {x * s, y * s, 100.0f * s};
            const float turned[3] = {y * s, -x * s, 100.0f * s};
            EXPECT_NEAR(ao->psFloat[10 + i][k], view[k], 0.05f) << i << " " << k;
            EXPECT_NEAR(ao->vsFloat[10 + i][k], turned[k], 0.05f) << i << " " << k;
        }
        EXPECT_FLOAT_EQ(ao->psFloat[10 + i][3], 0.0f);
        EXPECT_FLOAT_EQ(ao->vsFloat[10 + i][3], 0.0f);
    }
    // The depth texture (800 x 600) over the rotation texture (4 x 4).
    ExpectRow(ao->vsFloat[8], 200.0f, 150.0f, 0.125f, 0.125f);
    // Texture coordinates of the depth over the viewport.
    EXPECT_FLOAT_EQ(ao->vsFloat[0][0], 0.5f / 800);
    EXPECT_FLOAT_EQ(ao->vsFloat[4][0], 1.0f + 0.5f / 600);

    ExpectRow(ao->psFloat[0], 1.0f / 800, 0, 0, 1.0f / 600);
    ExpectRow(ao->psFloat[1], 320, 32, 8, 0);
    const float falloff = 320.0f / 6400.0f;
    ExpectRow(ao->psFloat[2], 20.0f, 3.0f / 6400.0f, 0.975f / (falloff * falloff * 0.025f), 0);
    ExpectRow(ao->psFloat[3], 2.0f, -0.4f, 1.0f, 0);
    ExpectRow(ao->psFloat[4], kFogLerp.x, kFogLerp.y, kFogLerp.z, 0);
    ExpectRow(ao->psFloat[5], kFogColor.w, kHeightFog, 96.0f, 6400.0f);
    EXPECT_FLOAT_EQ(pipeline->heightAsked, 96.0f);
    ExpectRow(ao->psFloat[6], 2.0f, -0.5f, 0, 0);
    ExpectRow(ao->psFloat[9], 320.0f, 3.0f, 8.0f, 40.0f);
    // Stages: depth, rotation; border, clamp and wrap.
    EXPECT_EQ(ao->samplerStates[0][gfx::SAMP_ADDRESSU], 4u);
    EXPECT_EQ(ao->samplerStates[2][gfx::SAMP_ADDRESSU], 1u);
    EXPECT_EQ(ao->samplerStates[2][gfx::SAMP_MINFILTER], 1u);
    EXPECT_EQ(ao->samplerStates[0][gfx::SAMP_MINFILTER], 2u);
}

TEST_F(SSAOTest, ValuesAtTheirEdgesKeepEveryConstantFinite)
{
    knownCamera = true;
    struct Case {
        const char* what;
        float farDist, nearDist, angleMax, angleMin, t0, t1;
        float c2x, c2y;     // Z / F, min(F - 1, near) / Z
        float c6x, c3x;     // 1 / angle range, 1 / d
        float c9x;          // "fardist" as set
    };
    const Case cases[] = {
        {"fardist 0", 0.0f, 5.0f, 1.0f, 0.0f, 0.2f, 0.8f, 3200.0f, 1.0f / 6400, 1.0f, 1.0f / 0.6f, 0.0f},
        {"fardist 1", 1.0f, 0.5f, 1.0f, 0.0f, 0.2f, 0.8f, 3200.0f, 0.5f / 6400, 1.0f, 1.0f / 0.6f, 1.0f},
        {"equal angles", 640.0f, 1.0f, 0.5f, 0.5f, 0.2f, 0.8f, 10.0f, 1.0f / 6400, 1000.0f, 1.0f / 0.6f, 640.0f},
        {"tresholds crossed", 640.0f, 1.0f, 1.0f, 0.0f, 0.8f, 0.3f, 10.0f, 1.0f / 6400, 1.0f, 1000.0f, 640.0f},
        {"tresholds equal", 640.0f, 1.0f, 1.0f, 0.0f, 0.5f, 0.5f, 10.0f, 1.0f / 6400, 1.0f, 1000.0f, 640.0f},
    };
    for (const Case& c : cases) {
        material->SetScalar(MatSSAO::MV_FAR_DIST, c.farDist);
        material->SetScalar(MatSSAO::MV_NEAR_DIST, c.nearDist);
        material->SetScalar(MatSSAO::MV_ANGLE_MAX_CLIP, c.angleMax);
        material->SetScalar(MatSSAO::MV_ANGLE_MIN_CLIP, c.angleMin);
        material->SetScalar(MatSSAO::MV_TRESHOLD0, c.t0);
        material->SetScalar(MatSSAO::MV_TRESHOLD1, c.t1);
        const auto draws = Frame();
        ASSERT_FALSE(draws.empty()) << c.what;
        const gfx::DrawSnapshot* ao = draws[0];
        EXPECT_FLOAT_EQ(ao->psFloat[2][0], c.c2x) << c.what;
        EXPECT_FLOAT_EQ(ao->psFloat[2][1], c.c2y) << c.what;
        EXPECT_NEAR(ao->psFloat[6][0], c.c6x, c.c6x * 1e-3f) << c.what;
        EXPECT_NEAR(ao->psFloat[3][0], c.c3x, c.c3x * 1e-3f) << c.what;
        EXPECT_FLOAT_EQ(ao->psFloat[9][0], c.c9x) << c.what;
    }

    // A far plane of 0 and a bilateral bias of 0 give no division by zero:
    // the divisors stay 0.001 away from it.
    knownCamera = false;
    system->SetScalar(MV_FARPLANE, 0.0f);
    material->SetBoolean(MatSSAO::MV_DEPTH_TEST, false);
    material->SetInteger(MatSSAO::MV_BLUR_PASSES, 1);
    material->SetScalar(MatSSAO::MV_BLUR_BILATERAL_DEPTH_BIAS, 0.0f);
    for (const gfx::DrawSnapshot* draw : Frame())
        for (uint reg = 0; reg < 16; ++reg)
            for (uint k = 0; k < 4; ++k) {
                EXPECT_TRUE(std::isfinite(draw->psFloat[reg][k])) << reg << " " << draw->pixelShaderLabel;
                EXPECT_TRUE(std::isfinite(draw->vsFloat[reg][k])) << reg << " " << draw->vertexShaderLabel;
            }
    system->SetScalar(MV_FARPLANE, 100.0f);
    const auto blurred = Frame();
    ASSERT_EQ(blurred.size(), 4u);
    // b0 = 32 / 100, b2 = 0 / 100 + b0: the divisor b0 - b2 becomes 0.001.
    ExpectRow(blurred[1]->psFloat[3], 1000.0f, -0.32f * 1000.0f, 0, 0);
}

TEST_F(SSAOTest, PassCountsAreBoundedAndDepthTestSkipsTheNormalBlur)
{
    struct Case {
        const char* what;
        int ssao, blur, depthBlur;
        bool depthTest;
        const char* passes;
        uint normalSteps, depthSteps;
    };
    const Case cases[] = {
        {"depth test, 2 blur, 0 depth", 2, 2, 0, true, "PASSES=2", 0, 0},
        {"depth test, 2 blur, 1 depth", 2, 2, 1, true, "PASSES=2", 0, 2},
        {"2 blur, 1 depth", 1, 2, 1, false, "PASSES=1", 4, 2},
        {"ssaopasses 0", 0, 0, 0, false, "PASSES=1", 0, 0},
        {"ssaopasses 12", 12, 0, 0, false, "PASSES=8", 0, 0},
        {"ssaopasses negative", -7, 0, 0, false, "PASSES=1", 0, 0},
        {"blurpasses 1000000", 2, 1000000, 0, false, "PASSES=2", 16, 0},
        {"depthblurpasses 1000000", 2, 0, 1000000, true, "PASSES=2", 0, 16},
        {"negative blurs", 2, -3, -1000000, false, "PASSES=2", 0, 0},
    };
    for (const Case& c : cases) {
        material->SetInteger(MatSSAO::MV_SSAO_PASSES, c.ssao);
        material->SetInteger(MatSSAO::MV_BLUR_PASSES, c.blur);
        material->SetInteger(MatSSAO::MV_DEPTH_BLUR_PASSES, c.depthBlur);
        material->SetBoolean(MatSSAO::MV_DEPTH_TEST, c.depthTest);
        device()->ClearRecords();
        const auto draws = Frame();
        ASSERT_EQ(draws.size(), 2 + c.normalSteps + c.depthSteps) << c.what;
        EXPECT_TRUE(Has(draws[0]->pixelShaderLabel, c.passes)) << c.what << draws[0]->pixelShaderLabel;
        for (uint i = 0; i < c.normalSteps + c.depthSteps; ++i) {
            const gfx::DrawSnapshot* step = draws[1 + i];
            EXPECT_EQ(Has(step->pixelShaderLabel, "DEPTH"), i >= c.normalSteps) << c.what << " " << i;
            EXPECT_EQ(Has(step->pixelShaderLabel, "VERT"), i % 2 == 0) << c.what << " " << i;
            EXPECT_TRUE(Has(step->vertexShaderLabel, "BLUR")) << step->vertexShaderLabel;
        }
        EXPECT_TRUE(Has(draws.back()->pixelShaderLabel, "FINAL")) << draws.back()->pixelShaderLabel;
    }
}

TEST_F(SSAOTest, HalfResolutionsPickTargetsDownsizeAndViewports)
{
    material->SetBoolean(MatSSAO::MV_DEPTH_TEST, false);
    material->SetInteger(MatSSAO::MV_BLUR_PASSES, 2);
    struct Case {
        bool half, blurHalf;
        uint occlusionW;   // the occlusion pass's viewport width
        bool downsize;     // a down-size pass after it
        uint verticalW;    // viewport of the steps into Tb
        uint horizontalW;  // and back into the image
        float firstStepU;  // c0.x of the first vertical step (k / image width)
        bool newImage;     // the blur writes a target other than the occlusion's
    };
    const Case cases[] = {
        {false, false, 800, false, 800, 800, 1.0f / 800, false},
        {true, true, 400, false, 400, 400, 1.0f / 400, false},
        {false, true, 800, true, 400, 400, 1.0f / 400, true},
        {true, false, 400, false, 800, 800, 0.5f / 400, true},
    };
    for (const Case& c : cases) {
        material->SetBoolean(MatSSAO::MV_HALF_RES, c.half);
        material->SetBoolean(MatSSAO::MV_BLURHALF_RES, c.blurHalf);
        device()->ClearRecords();
        const auto draws = Frame();
        const size_t steps = 4;
        ASSERT_EQ(draws.size(), 2 + steps + (c.downsize ? 1 : 0)) << c.half << c.blurHalf;
        const gfx::DrawSnapshot* ao = draws[0];
        EXPECT_EQ(ao->viewport.width, c.occlusionW);
        EXPECT_EQ(ao->viewport.height, c.occlusionW * 3 / 4);
        size_t at = 1;
        // Surfaces written: the occlusion's, the down-size's.
        uint written = ao->renderTargets[0];
        if (c.downsize) {
            const gfx::DrawSnapshot* down = draws[at++];
            EXPECT_TRUE(Has(down->pixelShaderLabel, "SAMP=1")) << down->pixelShaderLabel;
            EXPECT_EQ(down->viewport.width, 400u);
            EXPECT_NE(down->renderTargets[0], written);
            written = down->renderTargets[0];
        }
        const gfx::DrawSnapshot* firstVertical = draws[at];
        EXPECT_FLOAT_EQ(firstVertical->psFloat[0][0], c.firstStepU) << c.half << c.blurHalf;
        const uint tb = firstVertical->renderTargets[0];
        const uint tbTexture = draws[at + 1]->textures[1];
        EXPECT_NE(tb, written);
        for (size_t i = 0; i < steps; ++i) {
            const gfx::DrawSnapshot* step = draws[at + i];
            const bool vertical = i % 2 == 0;
            EXPECT_EQ(step->viewport.width, vertical ? c.verticalW : c.horizontalW) << i;
            EXPECT_EQ(Has(step->pixelShaderLabel, "CLAMP"), false) << step->pixelShaderLabel;
            if (vertical) {
                EXPECT_EQ(step->renderTargets[0], tb);
                EXPECT_NE(step->textures[1], tbTexture);
            } else {
                EXPECT_EQ(step->textures[1], tbTexture);
                // Back into the occlusion (or down-sized) image, or into Tc
                // when the occlusion was half size and the blur is not.
                EXPECT_EQ(step->renderTargets[0] == written, !(c.half && !c.blurHalf)) << i;
                EXPECT_NE(step->renderTargets[0], tb);
            }
        }
        // After the first vertical step at half resolution the blur goes on
        // at full size; the later steps read what the horizontal ones wrote.
        if (c.half && !c.blurHalf) {
            EXPECT_FLOAT_EQ(draws[at + 1]->psFloat[0][0], 1.0f / 800);
        }
        EXPECT_EQ(draws[at + 2]->textures[1], draws.back()->textures[1]);
        const gfx::DrawSnapshot* final = draws.back();
        EXPECT_EQ(final->viewport.width, kWidth);
        EXPECT_NE(final->renderTargets[0], written);
        EXPECT_NE(final->renderTargets[0], tb);
        EXPECT_NE(final->renderTargets[0], draws[at + 1]->renderTargets[0]);
    }

    // With the half-size image and no blur the final pass reads the image
    // over the rectangle it was written to, not past it.
    material->SetBoolean(MatSSAO::MV_HALF_RES, false);
    material->SetBoolean(MatSSAO::MV_BLURHALF_RES, true);
    material->SetInteger(MatSSAO::MV_BLUR_PASSES, 0);
    const auto unblurred = Frame();
    ASSERT_EQ(unblurred.size(), 3u);
    EXPECT_LE(unblurred.back()->vsFloat[2][0], 1.0f + 1.0f / 400);
}

TEST_F(SSAOTest, FinalPassMultipliesTheScene)
{
    const auto draws = Frame();
    ASSERT_EQ(draws.size(), 2u);
    const gfx::DrawSnapshot* ao = draws[0];
    const gfx::DrawSnapshot* final = draws[1];
    EXPECT_EQ(ao->renderStates[gfx::RS_ALPHABLENDENABLE], 0u);
    EXPECT_EQ(final->renderStates[gfx::RS_ALPHABLENDENABLE], 1u);
    EXPECT_EQ(final->renderStates[gfx::RS_SRCBLEND], 1u);  // zero
    EXPECT_EQ(final->renderStates[gfx::RS_BLENDOP], 1u);   // add
    EXPECT_EQ(final->renderStates[gfx::RS_DESTBLEND], 3u); // source colour
    EXPECT_TRUE(Has(final->vertexShaderLabel, "OUT_TEX=1")) << final->vertexShaderLabel;
    EXPECT_NE(final->renderTargets[0], ao->renderTargets[0]);
    EXPECT_EQ(final->renderStates[gfx::RS_ZENABLE], 0u);
    // The current-frame copy is stale after the pass.
    system->SetCurrentRender(7);
    Frame();
    EXPECT_EQ(system->GetCurrentRender(), MaterialSystem::NO_RENDER);
}

} // namespace
