#include "particles/qlr_depthoffieldeffect.h"

#include <algorithm>

#include "materials/qlr_matdepthoffield.h"
#include "materials/qlr_material.h"
#include "materials/qlr_materialsystem.h"
#include "particles/qlr_postprocesspasses.h"
#include "particles/qlr_ppconstants.h"
#include "render/qlr_materialtextures.h"
#include "render/qlr_renderer.h"
#include "render/qlr_texture.h"
#include "world/qlr_pipeline.h"
#include "world/qlr_postprocessmanagerbase.h"

namespace qlr {

namespace {

// The tap radius at level 0, where only four taps are gathered.
constexpr float kLowRadius = 1.25f;

float Size(uint texels)
{
    return static_cast<float>(texels ? texels : 1u);
}

} // namespace

const float DepthOfFieldEffect::TAP_DIRECTIONS[TAPS][2] = {
    {0.707f, 0.707f},  {-0.707f, 0.707f}, {0.707f, -0.707f}, {-0.707f, -0.707f},
    {0.95f, 0.25f},    {0.95f, -0.25f},   {-0.95f, 0.25f},   {-0.95f, -0.25f},
    {0.25f, 0.95f},    {0.25f, -0.95f},   {-0.25f, 0.95f},   {-0.25f, -0.95f},
};

DepthOfFieldEffect::DepthOfFieldEffect() : PostProcessEffectDX9(REQUIRED_LEVEL)
{
    ComputeGaussWeights9(m_GaussWeights, 0.0f, 2.75f);
}

bool DepthOfFieldEffect::IsMaterialCompatible(const Material* material) const
{
    return HasMaterialClass(material, "DepthOfFieldEffect");
}

void DepthOfFieldEffect::Render(PPStage, Pipeline* pipeline, uint, BaseWorld*, void*, const Material* material)
{
    Renderer* r = g_pRender;
    if (!r || !pipeline || !IsMaterialCompatible(material))
        return;
    const auto* cls = dynamic_cast<const MatDepthOfField*>(material->GetMaterialClass());
    MaterialSystem* materials = material->GetMaterialSystem();
    if (!cls || !materials)
        return;
    Texture* copy = materials->GetViewTexture();
    if (!copy)
        return;
    const uint cw = copy->GetWidth(), ch = copy->GetHeight();
    const float fw = Size(cw), fh = Size(ch);
    Texture* depth = pipeline->DepthTexture();
    const PostProcessManagerBase* manager = GetManager();
    const bool low = !manager || manager->GetRenderSettings() == 0;
    float k = material->GetScalar(MatDepthOfField::MV_BLUR_FACTOR);
    uint taps = TAPS;
    if (low) {
        taps = LOW_TAPS;
        k *= kLowRadius;
    }
    if (!BindScreenQuad(pipeline, this, cls->GetVertexDeclaration()))
        return;
    SetFullscreenStates();
    for (uint stage = 0; stage < 2; ++stage) {
        r->SetSamplerAddressState(stage, SAMPLERADDRESS_CLAMP);
        r->SetSamplerFilterState(stage, SAMPLERFILTER_LINEAR);
    }

    // The copy's divisor and its blur passes stay within their editor
    // ranges: 0 would divide by zero, larger sizes have no down-size shader.
    const int n = std::clamp(material->GetInteger(MatDepthOfField::MV_SIMPLE_SIZE), 1, MAX_SIMPLE_SIZE);
    const int gauss = std::clamp(material->GetInteger(MatDepthOfField::MV_SIMPLE_GAUSS), 0, MAX_SIMPLE_GAUSS);
    const bool simple = material->GetBoolean(MatDepthOfField::MV_SIMPLE_DOF) && (n != 1 || gauss != 0);
    const RenderViewport viewport = r->GetViewport();
    const PPRect view = {static_cast<int>(viewport.x), static_cast<int>(viewport.y),
                         static_cast<int>(viewport.width), static_cast<int>(viewport.height)};
    uint blurredId = 0;
    Texture* blurred = nullptr;
    if (simple) {
        const uint w = std::max(viewport.width / static_cast<uint>(n), 1u);
        const uint h = std::max(viewport.height / static_cast<uint>(n), 1u);
        const PPRect small = {0, 0, static_cast<int>(w), static_cast<int>(h)};
        blurred = GetScaledRenderTarget(materials, ch, w, h, cw, &blurredId);
        if (!blurred)
            return;
        if (n != 1)
            DownsizePass(true, view, this, cls, copy, blurred, static_cast<uint>(n), small, DOWNSIZE_MODE0);
        for (int i = 0; i < gauss; ++i)
            GaussBlur9(materials, m_GaussWeights, this, cls, blurred, small, cw, ch,
                       n == 1 && i == 0 ? copy : nullptr);
        r->SetTexture(2, blurred);
        r->SetSamplerAddressState(2, SAMPLERADDRESS_CLAMP);
        r->SetSamplerFilterState(2, SAMPLERFILTER_LINEAR);
        const PPRect* rects[2] = {&view, &small};
        Texture* textures[2] = {copy, blurred};
        SetScreenTexCoords(rects, textures, 2, false, 2, &view);
    } else {
        SetRectTexCoords(&view, static_cast<uint>(pipeline->GetTargetWidth()),
                         static_cast<uint>(pipeline->GetTargetHeight()));
    }

    float rows[TAPS][4] = {};
    for (uint i = 0; i < taps; ++i) {
        rows[i][0] = TAP_DIRECTIONS[i][0] * k / fw;
        rows[i][1] = TAP_DIRECTIONS[i][1] * k / fh;
        if (simple && i > 0) {
            rows[i][2] = rows[i - 1][0];
            rows[i][3] = rows[i - 1][1];
        }
    }
    SendFinitePS(2, rows, taps);
    r->SetTexture(0, copy);
    r->SetTexture(1, depth);
    SendFinitePS(0, material->GetScalar(MatDepthOfField::MV_FOCAL_DISTANCE),
                 material->GetScalar(MatDepthOfField::MV_FOCAL_LENGTH),
                 material->GetScalar(MatDepthOfField::MV_FOCAL_LENGTH_NEAR), 0.0f);
    const float x = static_cast<float>(viewport.x), y = static_cast<float>(viewport.y);
    SendFinitePS(1, (x + 0.5f) / fw, (y + 0.5f) / fh, (x + static_cast<float>(viewport.width) - 0.5f) / fw,
                 (y + static_cast<float>(viewport.height) - 0.5f) / fh);
    const bool clampUV = viewport.x != 0 || viewport.y != 0 || cw != viewport.width || ch != viewport.height;
    r->SetVertexShader(cls->GetScreenSpaceVS(simple ? 2 : 1));
    r->SetPixelShader(cls->GetPixelShader(low, clampUV, simple));
    DrawScreenQuad(this);
    materials->DirtyCurrentRender();
    if (blurred)
        materials->ReleaseRenderTarget(blurredId);
}

} // namespace qlr
