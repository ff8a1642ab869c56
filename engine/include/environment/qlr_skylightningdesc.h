// How the game describes one lightning of a storm to the sky dome
// (SkyDomeRenderer::AddLightning).
#pragma once
#include "common/qlr_memory.h"
#include "math/qlr_vector.h"

namespace qlr {

struct SkyLightningDesc {
    enum Kind : int { FLASH = 1, BOLT = 2, GLOW = 3 };
    enum Flags : uint { THUNDER = 1 };

    int kind = FLASH;
    uint flags = 0;
    float start = 0.0f;    // milliseconds from now until it begins
    float duration = 0.0f; // milliseconds from begin to end
    float peak = 0.5f;     // where in the duration it is brightest, 0 to 1
    float size = 0.0f;     // distance of the drawn quad from the viewer
    float zenith = 0.0f;   // radians
    float azimuth = 0.0f;  // radians
    float distance = 0.0f; // for the thunder's delay, and sent with it
    FColor color{1.0f, 1.0f, 1.0f, 1.0f};
    float intensity = 1.0f;
    uint image = 0;             // image in the lightning or glow texture
    float angle = 0.0f;         // half width of a bolt, radius of a glow, degrees
    float glowIntensity = 1.0f; // brightness of the drawn bolt or glow
};

} // namespace qlr
