// The record of one sky planet: where it stands, how large it looks, its
// ambient colour and opacities, and the draw record its material
// (SkyDomePlanet) receives as the mesh item's user data.
#pragma once
#include "math/qlr_matrix.h"
#include "math/qlr_vector.h"

namespace qlr {

struct SkyDomePlanetParams {
    float azimuth = 0.0f;
    float zenith = 0.0f;
    float distance = 0.0f;
    float angleSize = 0.0f; // the apparent diameter
    Vector3 position = Vector3(0.0f, 0.0f, 0.0f);
    float ambientColor[3] = {0.0f, 0.0f, 0.0f};
    float reserved = 0.0f;
    float opacity = 1.0f;
    float glowOpacity = 0.0f;
    // The draw record.
    float heightTranslation = 0.0f;
    float skyFogScale = 0.0f;
    float skyFogOffset = 0.0f;
    float skyFogDensity = 0.0f;
    float drawReserved = 0.0f;
    float quadHalfSize = 1.0f;
    float drawOpacity = 0.0f;
    Vector3 axes[3] = {Vector3(0.0f, 0.0f, 0.0f), Vector3(0.0f, 0.0f, 0.0f), Vector3(0.0f, 0.0f, 0.0f)};
    Matrix34 model = Matrix34(1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0);
    FColor color{1.0f, 1.0f, 1.0f, 1.0f};
    bool planetMode = false;
    float sunGlow = 0.0f;
    Vector3 worldPosition = Vector3(0.0f, 0.0f, 0.0f);
};

} // namespace qlr
