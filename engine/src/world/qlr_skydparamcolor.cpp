#include "world/qlr_skydparamcolor.h"

namespace qlr {

namespace {

using SkyColorRecord = SkyDomeParameters;
constexpr float kSkyFogAngle = 1.0471976f; // 60 degrees

} // namespace

const SkyParamInfo SkyDParamColor::Params[kNumParams] = {
    {"Turbidity", SkyColorRecord::Turbidity, false, false},
    {"ColorRedMult", SkyColorRecord::ColorRedMult, false, false},
    {"SkyLuminanceMul", SkyColorRecord::SkyLuminanceMul, false, false},
    {"HeightTranslation", SkyColorRecord::HeightTranslation, false, false},
    {"FogStart", SkyColorRecord::FogStart, false, false},
    {"FogEnd", SkyColorRecord::FogEnd, false, false},
    {"FogDensity", SkyColorRecord::FogDensity, false, false},
    {"FogHeightDensity", SkyColorRecord::FogHeightDensity, false, false},
    {"FogOffset", SkyColorRecord::FogOffset, false, false},
    {"GammaMult", SkyColorRecord::GammaMult, false, false},
    {"HDRMul", SkyColorRecord::HDRMul, false, false},
    {"SkyFogMin", SkyColorRecord::SkyFogMin, false, true},
    {"SkyFogMax", SkyColorRecord::SkyFogMax, false, true},
    {"SkyFogDensity", SkyColorRecord::SkyFogDensity, false, false},
    {"GlobAmbIntensity", SkyColorRecord::GlobAmbIntensity, false, false},
    {"GlobDirIntensity", SkyColorRecord::GlobDirIntensity, false, false},
    {"SkyColorMod", SkyColorRecord::SkyColorMod, true, false},
    {"FogColor", SkyColorRecord::FogColor, true, false},
    {"FogColorBack", SkyColorRecord::FogColorBack, true, false},
    {"StaticCloudOpacity", SkyColorRecord::StaticCloudOpacity, false, false},
    {"StarsOpacity", SkyColorRecord::StarsOpacity, false, false},
    {"GodRays", SkyColorRecord::GodRays, false, false},
    {"GodRaysOverburn", SkyColorRecord::GodRaysOverburn, false, false},
    {"PlanetOpacity", SkyColorRecord::PlanetOpacity, false, false},
    {"SpecularMul", SkyColorRecord::SpecularMul, false, false},
    {"SunGlow", SkyColorRecord::SunGlow, false, false},
    {"Rainbow", SkyColorRecord::Rainbow, false, false},
    {"GlobAmbColor", SkyColorRecord::GlobAmbColor, true, false},
    {"GlobDirColor", SkyColorRecord::GlobDirColor, true, false},
    {"GlobBottomColor", SkyColorRecord::GlobBottomColor, true, false},
    {"StaticCloudColor", SkyColorRecord::StaticCloudColor, true, false},
    {"GlobPlanetColor", SkyColorRecord::GlobPlanetColor, true, false},
    {"GlobSunColor", SkyColorRecord::GlobSunColor, true, false},
    {"OceanIntensity", SkyColorRecord::OceanIntensity, false, false},
    {"OceanSpecular", SkyColorRecord::OceanSpecular, false, false},
    {"OceanColor", SkyColorRecord::OceanColor, true, false},
    {"DistribCoeffA", SkyColorRecord::DistribCoeffA, false, false},
    {"DistribCoeffB", SkyColorRecord::DistribCoeffB, false, false},
    {"DistribCoeffC", SkyColorRecord::DistribCoeffC, false, false},
    {"DistribCoeffD", SkyColorRecord::DistribCoeffD, false, false},
    {"DistribCoeffE", SkyColorRecord::DistribCoeffE, false, false},
};

const StatVar SkyDParamColor::RecParams[kNumParams] = {
    {14.1f, 1.9f},         // Turbidity
    {3.9f, 0.1f},          // ColorRedMult
    {3.9f, 0.1f},          // SkyLuminanceMul
    {20000.0f, -10000.0f}, // HeightTranslation
    {300000.0f, 0.0f},     // FogStart
    {300000.0f, 0.0f},     // FogEnd
    {0.02f, 0.000001f},    // FogDensity
    {0.05f, 0.0001f},      // FogHeightDensity
    {10.0f, -5.0f},        // FogOffset
    {3.5f, 0.5f},          // GammaMult
    {2.0f, 0.0f},          // HDRMul
    {kSkyFogAngle, 0.0f},  // SkyFogMin
    {kSkyFogAngle, 0.0f},  // SkyFogMax
    {4.99f, 0.01f},        // SkyFogDensity
    {4.0f, 0.0f},          // GlobAmbIntensity
    {8.0f, 0.0f},          // GlobDirIntensity
    {0.0f, 0.0f},          // SkyColorMod
    {0.0f, 0.0f},          // FogColor
    {0.0f, 0.0f},          // FogColorBack
    {1.0f, 0.0f},          // StaticCloudOpacity
    {1.0f, 0.0f},          // StarsOpacity
    {1.0f, 0.0f},          // GodRays
    {1.0f, 0.0f},          // GodRaysOverburn
    {1.0f, 0.0f},          // PlanetOpacity
    {5.0f, 0.0f},          // SpecularMul
    {1.0f, 0.0f},          // SunGlow
    {1.0f, 0.0f},          // Rainbow
    {0.0f, 0.0f},          // GlobAmbColor
    {0.0f, 0.0f},          // GlobDirColor
    {0.0f, 0.0f},          // GlobBottomColor
    {0.0f, 0.0f},          // StaticCloudColor
    {0.0f, 0.0f},          // GlobPlanetColor
    {0.0f, 0.0f},          // GlobSunColor
    {4.0f, 0.0f},          // OceanIntensity
    {4.0f, 0.0f},          // OceanSpecular
    {0.0f, 0.0f},          // OceanColor
    {4.9f, 0.1f},          // DistribCoeffA
    {4.9f, 0.1f},          // DistribCoeffB
    {4.9f, 0.1f},          // DistribCoeffC
    {4.9f, 0.1f},          // DistribCoeffD
    {4.9f, 0.1f},          // DistribCoeffE
};

} // namespace qlr
