// A colour texture laid over a terrain by tools and the game (a terrain
// keeps up to eight). The handle is the terrain's; -1 while the record is
// not in a terrain.
#pragma once

#include "qlr_api.h"

namespace qlr {

class Texture;

struct DebugOverlayDesc {
    uint handle = 0xFFFFFFFFu;
    unsigned char locked = 0;
    unsigned char enabled = 1;
    // The part of the texture the terrain covers.
    float uScale = 1.0f;
    float vScale = 1.0f;
    // 32-bit colour, power-of-two sides; one reference held.
    Texture* texture = nullptr;
    // Handed to the drawing code with the overlay.
    unsigned char flag = 1;
};

} // namespace qlr
