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
// The layers' textures: night sky, static clouds, the two dynamic clouds.
constexpr const char* SKY_NIGHTSKY_MAP = "nightskymap";
constexpr const char* SKY_STATICSKY_MAP = "staticskymap";
constexpr const char* SKY_DYNCLOUD_MAP1 = "diffusemap1";
constexpr const char* SKY_DYNCLOUD_MAP2 = "diffusemap2";
// The star field's settings (defaults after each).
constexpr const char* SKY_STAR_SIZE = "starsize";              // scalar, 4
constexpr const char* SKY_STAR_NOISE_BLINK = "starnoiseblink"; // scalar, 0
constexpr const char* SKY_STAR_REAL = "starreal";              // boolean, false
constexpr const char* SKY_STAR_SEED = "starrandseed";          // integer, 1000
constexpr const char* SKY_STAR_COUNT = "starcount";            // integer, 10000
constexpr const char* SKY_STAR_BLINK_SPEED = "starblinkspeed"; // scalar, 0.01
constexpr const char* SKY_STAR_SIZE_MAG = "starsizemag";       // scalar, 2.512
constexpr const char* SKY_STAR_SIZE_OPA = "starsizeopa";       // scalar, 0.5
constexpr const char* SKY_STARS_GAMMA = "starsgamma";          // scalar, 1
constexpr const char* SKY_STARS_GLOW_GAMMA = "starsglowgamma"; // scalar, 1
constexpr const char* SKY_STARS_GLOW_SCALE = "starsglowscale"; // scalar, 1
constexpr const char* SKY_STARS_GLOW_LUM = "starsglowlum";     // scalar, 1

QLR_API int SkyMaterialInteger(const Material* material, const char* name, int def);
QLR_API float SkyMaterialScalar(const Material* material, const char* name, float def);
QLR_API bool SkyMaterialBoolean(const Material* material, const char* name, bool def);
// Whether the texture variable of that name holds a texture.
QLR_API bool SkyMaterialHasTexture(const Material* material, const char* name);

} // namespace qlr
