// One image of an image set: its name (pooled, so it lives as long as the
// program), its tiling bits, the texture coordinates of the centres of its
// first and last texel, its size in pixels and its offset (a cursor's hot
// spot).
#pragma once
#include "qlr_api.h"

namespace qlr {

enum : uint {
    IMAGE_TILE_H = 1,
    IMAGE_TILE_V = 2,
};

struct ImageDef {
    const char* name = nullptr;
    uint flags = 0;
    float ua = 0.0f, va = 0.0f; // left u, top v
    float ub = 0.0f, vb = 0.0f; // right u, bottom v
    float width = 0.0f, height = 0.0f;
    float xOffset = 0.0f, yOffset = 0.0f;
};

} // namespace qlr
