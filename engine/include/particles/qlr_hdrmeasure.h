// The brightness measurement of smart gamma: the current image, optionally
// cropped to its centre, is reduced on the graphics card in quarter steps
// to a few texels; one pass over a 256 x 4 target compares them with the
// gradient texture, and the three occlusion-query measures of the camera's
// adaptation count how many columns the average, minimum and maximum
// brightness reach. The counts arrive one or two frames later, so nothing
// is read back.
#pragma once

#include "particles/qlr_hdradaptation.h"
#include "particles/qlr_postprocesspasses.h"

namespace qlr {

class MaterialSystem;
class MatSmartGamma;
class PostProcessEffectDX9;

// The rectangle of the viewport that is measured: `border` (0 to 1) of
// each half is cut away, but at least 20 texels of each side stay (a side
// below 20 texels has no such limit, yet is never cut past its middle).
QLR_API PPRect HDRMeasureRect(const PPRect& viewport, float border);

// One level of the reduction chain: the size it reduces to, how it
// combines its samples, with what filter and how many samples a side.
struct HDRReductionLevel {
    uint width, height;
    DownsizeMode mode;
    bool linear;
    uint samples;
};
constexpr uint HDR_MAX_LEVELS = 8;
// The levels that bring a w x h rectangle below 2 x 2 texels (at most
// eight); answers their number.
QLR_API uint PlanHDRReduction(uint width, uint height, HDRReductionLevel levels[HDR_MAX_LEVELS]);

// What the measurement draws with and where the image is.
struct HDRMeasureSource {
    const PostProcessEffectDX9* effect;
    const MatSmartGamma* cls;
    MaterialSystem* materials;
    Texture* image;        // the current-frame copy
    PPRect viewport;       // of the image
    uint screenWidth;      // the render target's size
    uint screenHeight;
};

// Measures the image and feeds the adaptation of the camera's record for
// the engine frame `frame`.
QLR_API void MeasureHDR(const HDRMeasureSource& source, float border, HDRAdaptation& adaptation,
                        ViewCamera::Aperture& record, uint frame, uint camera);

} // namespace qlr
