#include "particles/qlr_hdrmeasure.h"

#include <cmath>

#include "materials/qlr_materialsystem.h"
#include "materials/qlr_matsmartgamma.h"
#include "render/qlr_materialtextures.h"
#include "render/qlr_renderer.h"
#include "render/qlr_rendrendertarget.h"
#include "render/qlr_texture.h"

namespace qlr {

namespace {

// A8R8G8B8 in the device's numbering.
constexpr uint kMeasureFormat = 21;
constexpr uint kMeasureWidth = MatSmartGamma::GRADIENT_WIDTH;
constexpr uint kMeasureHeight = 4;
// Levels whose smaller side falls below this are averaged with point
// filtering.
constexpr uint kSmallLevel = 101;

// How much of one side is cut away on each end.
int MeasureCropOf(int side, float border)
{
    // Below 20 texels the limit of side / 2 - 10 does not hold; a border
    // beyond 1 still leaves no rectangle of negative size.
    const float limit = static_cast<float>(side < 20 ? side / 2 : side / 2 - 10);
    float cut = static_cast<float>(side) * 0.5f * border;
    if (cut > limit)
        cut = limit;
    // A border outside 0..1 (or none at all) cuts nothing away rather than
    // reading past the image.
    if (!(cut > 0.0f))
        return 0;
    return static_cast<int>(cut);
}

uint MeasureQuarter(uint side)
{
    const uint q = side / 4;
    return q < 2 ? 1 : q;
}

} // namespace

PPRect HDRMeasureRect(const PPRect& viewport, float border)
{
    const int cx = MeasureCropOf(viewport.w, border);
    const int cy = MeasureCropOf(viewport.h, border);
    if (cx == 0 && cy == 0)
        return viewport;
    return PPRect{viewport.x + cx, viewport.y + cy, viewport.w - 2 * cx, viewport.h - 2 * cy};
}

uint PlanHDRReduction(uint width, uint height, HDRReductionLevel levels[HDR_MAX_LEVELS])
{
    uint count = 0;
    uint w = width, h = height;
    DownsizeMode previous = DOWNSIZE_MODE1;
    while (count < HDR_MAX_LEVELS && !(w < 2 && h < 2)) {
        HDRReductionLevel& level = levels[count];
        level.width = MeasureQuarter(w);
        level.height = MeasureQuarter(h);
        const bool small = level.width < kSmallLevel || level.height < kSmallLevel;
        if (count == 0)
            level.mode = DOWNSIZE_MODE1;
        else if (small)
            level.mode = previous == DOWNSIZE_MODE0 || previous == DOWNSIZE_MODE1 ? DOWNSIZE_MODE3 : DOWNSIZE_MODE2;
        else
            level.mode = DOWNSIZE_MODE0;
        level.linear = count == 0 || !small;
        level.samples = (w / level.width >= 3 || h / level.height >= 3) ? 4 : 2;
        previous = level.mode;
        w = level.width;
        h = level.height;
        ++count;
    }
    return count;
}

void MeasureHDR(const HDRMeasureSource& source, float border, HDRAdaptation& adaptation,
                ViewCamera::Aperture& record, uint frame, uint camera)
{
    Renderer* r = g_pRender;
    MaterialSystem* materials = source.materials;
    if (!r || !materials || !source.cls || !source.image)
        return;
    const PPRect measured = HDRMeasureRect(source.viewport, border);
    HDRReductionLevel plan[HDR_MAX_LEVELS];
    const uint count = PlanHDRReduction(static_cast<uint>(measured.w > 0 ? measured.w : 0),
                                        static_cast<uint>(measured.h > 0 ? measured.h : 0), plan);
    uint ids[HDR_MAX_LEVELS] = {};
    Texture* last = source.image;
    PPRect lastRect = measured;
    for (uint i = 0; i < count; ++i) {
        const HDRReductionLevel& level = plan[i];
        Texture* target = GetScaledRenderTarget(materials, source.screenHeight, level.width, level.height,
                                                source.screenWidth, &ids[i]);
        if (!target)
            break;
        const PPRect targetRect = {0, 0, static_cast<int>(level.width), static_cast<int>(level.height)};
        DownsizePass(level.linear, lastRect, source.effect, source.cls, last, target, level.samples, targetRect,
                     level.mode);
        last = target;
        lastRect = targetRect;
    }

    int average = static_cast<int>(std::lround(adaptation.avgHistory.latest));
    int minimum = static_cast<int>(std::lround(adaptation.minHistory.latest));
    int maximum = static_cast<int>(std::lround(adaptation.maxHistory.latest));
    uint measureId = 0;
    RenderTarget* measure =
        materials->GetRenderTarget(kMeasureWidth, kMeasureHeight, kMeasureFormat, 0, 0, 0, 0, &measureId, 0);
    const RenderViewport saved = r->GetViewport();
    if (measure && r->PushRenderTarget(0, measure, 0, 0)) {
        r->SetViewport(RenderViewport{0, 0, kMeasureWidth, kMeasureHeight, 0.0f, 1.0f});
        r->SetVertexShader(source.cls->GetScreenSpaceVS(1));
        r->SetPixelShader(source.cls->GetHDRMeasurePS());
        r->SetTexture(0, source.cls->GetGradTexture());
        r->SetSamplerFilterState(0, SAMPLERFILTER_POINT);
        r->SetSamplerAddressState(0, SAMPLERADDRESS_CLAMP);
        const PPRect* rects[1] = {&lastRect};
        Texture* textures[1] = {last};
        SetScreenTexCoords(rects, textures, 1, false, 1, nullptr);
        const float w = static_cast<float>(last->GetWidth() ? last->GetWidth() : 1u);
        const float h = static_cast<float>(last->GetHeight() ? last->GetHeight() : 1u);
        const float texel[4] = {0.5f / w, 0.5f / w, 0.5f / w, 0.5f / h};
        r->SetPixelShaderConstantF(1, texel, 1);
        average = adaptation.avgMeasure.Measure(r, source.effect, last, average);
        minimum = adaptation.minMeasure.Measure(r, source.effect, last, minimum);
        maximum = adaptation.maxMeasure.Measure(r, source.effect, last, maximum);
        r->PopRenderTarget(0);
        r->SetViewport(saved);
    }
    if (measure)
        materials->ReleaseRenderTarget(measureId);
    for (uint i = 0; i < count; ++i)
        if (ids[i])
            materials->ReleaseRenderTarget(ids[i]);
    adaptation.Update(record, static_cast<float>(average), static_cast<float>(minimum), static_cast<float>(maximum),
                      frame, camera);
}

} // namespace qlr
