// The texture helpers of gfx9 that stand in for the D3DX ones the renderer
// uses: building mip levels (FilterTexture) and copying one surface into
// another with scaling and format conversion (LoadSurfaceFromSurface). Both
// lock the surfaces through the device like the originals did.
#pragma once
#include "plat_gfx9_resources.h"

namespace plat::gfx9 {

// Filters, numbered like the D3DX ones.
enum : uint32_t {
    FILTER_NONE = 1,
    FILTER_POINT = 2,
    FILTER_LINEAR = 3,
    FILTER_TRIANGLE = 4, // filtered as box
    FILTER_BOX = 5,
    FILTER_MIRROR_U = 0x10000,
    FILTER_MIRROR_V = 0x20000,
    FILTER_MIRROR_W = 0x40000,
    FILTER_MIRROR = 0x70000,
    FILTER_DITHER = 0x80000,
    FILTER_DEFAULT = 0xFFFFFFFFu, // box
};

// Builds every level below `sourceLevel` (FILTER_DEFAULT: level 0) from the
// level above it, on every face. Point takes the nearest texel, linear
// interpolates (edges wrap, or mirror with the mirror bits), box averages
// the texels each target texel covers, rounding to nearest. Block formats
// copy the nearest 4x4 block. Every level must be lockable.
Result FilterTexture(BaseTexture* texture, const void* palette, uint32_t sourceLevel, uint32_t filter);

// Copies a rectangle of `source` into a rectangle of `dest` (null: the whole
// surfaces). Equal sizes and formats copy the bytes; otherwise the pixels
// are converted and scaled (FILTER_NONE and FILTER_POINT nearest,
// FILTER_LINEAR interpolated, box and the default averaged). Block formats
// copy only unscaled into the same format. Colour keys are not supported
// (a non-zero key is refused).
Result LoadSurfaceFromSurface(Surface* dest, const void* destPalette, const Rect* destRect, Surface* source,
                              const void* sourcePalette, const Rect* sourceRect, uint32_t filter, uint32_t colorKey);

} // namespace plat::gfx9
