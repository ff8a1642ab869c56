// What the sky material receives with the colour dome (the mesh item's
// user data): the sky fog, the colour model's constants, the sun, the
// static sky colour map's light and the colour modifiers. Counted from 1
// in the comments below.
#pragma once
#include "math/qlr_vector.h"

namespace qlr {

struct SkyDomeRenderParams {
    float heightTranslation = 0.0f;                                  // 1
    float skyFog[3] = {0.0f, 0.0f, 0.0f};                            // 2-4 scale, offset, density
    float projection = 0.0f;                                         // 5
    float redMult = 0.0f;                                            // 6
    float skyLumFactor = 0.0f;                                       // 7
    float lumScale = 0.0f;                                           // 8
    float skyExponent = 0.0f;                                        // 9
    float skyGamma = 0.0f;                                           // 10
    float farDistance = 0.0f;                                        // 11
    float worldAmbient = 0.0f;                                       // 12
    float one = 0.0f;                                                // 13
    float zenith[4] = {0.0f, 0.0f, 0.0f, 0.0f};                      // 14-17 scaled x, y, Y and 0
    Vector3 sunDirection = Vector3(0.0f, 0.0f, 0.0f);                // 18-20
    float overcast = 0.0f;                                           // 21
    float staticCloud[4] = {0.0f, 0.0f, 0.0f, 0.0f};                 // 22-25 colour, opacity
    float diffuse[4] = {0.0f, 0.0f, 0.0f, 0.0f};                     // 26-29 final diffuse, texture offset
    float ambient[4] = {0.0f, 0.0f, 0.0f, 0.0f};                     // 30-33 final ambient
    float coeffs[4][4] = {};                                         // 34-49 A-D of x, y, Y; E of x, y, Y, 0
    FColor colorMod{1.0f, 1.0f, 1.0f, 1.0f};                         // 50-53
    FColor bottomColor{0.0f, 0.0f, 0.0f, 0.0f};                      // 54-57
    bool staticSkyColorMap = false;                                  // 58
};

static_assert(sizeof(float) * 57 + 4 == sizeof(SkyDomeRenderParams), "57 floats and the map flag");

} // namespace qlr
