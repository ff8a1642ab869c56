// The values the sky reads of its materials, by their names in material
// files: the number of lightning and glow images in the sky textures, the
// static sky colour map and its texture offset, and a planet's mode (0 the
// sun, else a planet). A material whose class declares no such variable,
// or leaves it unset, answers the default.
#pragma once
#include "common/qlr_memory.h"

namespace qlr {

class Material;

constexpr const char* SKY_LIGHTNINGS_COUNT = "lightnings"; // integer, 8
constexpr const char* SKY_GLOWS_COUNT = "glows";           // integer, 8
constexpr const char* SKY_V_OFFSET = "voffset";            // scalar, 1
constexpr const char* SKY_STATICSKYCOLOR_MAP = "staticskycolormap";
constexpr const char* SKY_PLANET_MODE = "mode"; // integer, 0

QLR_API int SkyMaterialInteger(const Material* material, const char* name, int def);
QLR_API float SkyMaterialScalar(const Material* material, const char* name, float def);
// Whether the texture variable of that name holds a texture.
QLR_API bool SkyMaterialHasTexture(const Material* material, const char* name);

} // namespace qlr
