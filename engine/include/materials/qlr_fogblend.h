// The fog block the material classes send in vertex registers c0 to c3,
// shaped by the blend a pass draws with.
#pragma once

#include "materials/qlr_materialhost.h"
#include "qlr_api.h"

namespace qlr {

// Fills the four rows of a pass's fog block: the fog colour with its bias,
// the back colour with the height fog at the eye, the linear fog terms
// (scale, offset, fall-off, 0) and the main direction. A pass that
// modulates what lies below it (MaterialEnums::ColorModulate) fogs towards
// white, an additive one (Additive, AdditiveAlphaModulate) towards black,
// so that the fog never tints what the blend keeps; any other blend word,
// 0 among them, keeps the fog's colours.
QLR_API void BlendFogRows(const MaterialFogParams& fog, float heightFog, uint blendWord, Vector4 rows[4]);

} // namespace qlr
