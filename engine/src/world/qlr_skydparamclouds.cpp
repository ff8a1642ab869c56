#include "world/qlr_skydparamclouds.h"

namespace qlr {

namespace {

using SkyCloudRecord = SkyDomeLayerDynParams;
constexpr float kZAlphaAngle = 1.9198622f; // 110 degrees

} // namespace

const SkyParamInfo SkyDParamClouds::Params[kNumParams] = {
    {"Opacity", SkyCloudRecord::Opacity, false, false},
    {"Coverage", SkyCloudRecord::Coverage, false, false},
    {"Intensity", SkyCloudRecord::Intensity, false, false},
    {"Color", SkyCloudRecord::Color, true, false},
    {"Plasticity", SkyCloudRecord::Plasticity, false, false},
    {"TraceDist", SkyCloudRecord::TraceDist, false, false},
    {"BasicTurbulence", SkyCloudRecord::BasicTurbulence, false, false},
    {"ModifTurbulence", SkyCloudRecord::ModifTurbulence, false, false},
    {"CloudSize1", SkyCloudRecord::CloudSize1, false, false},
    {"CloudSize2", SkyCloudRecord::CloudSize2, false, false},
    {"CloudSpeed1", SkyCloudRecord::CloudSpeed1, false, false},
    {"CloudSpeed2", SkyCloudRecord::CloudSpeed2, false, false},
    {"NoiseSize", SkyCloudRecord::NoiseSize, false, false},
    {"NoiseSpeed", SkyCloudRecord::NoiseSpeed, false, false},
    {"ZAlphaMin", SkyCloudRecord::ZAlphaMin, false, false},
    {"ZAlphaMax", SkyCloudRecord::ZAlphaMax, false, false},
    {"SunAlphaSize", SkyCloudRecord::SunAlphaSize, false, false},
    {"SunAlphaAdd", SkyCloudRecord::SunAlphaAdd, false, false},
    {"SunColorPower", SkyCloudRecord::SunColorPower, false, false},
};

const StatVar SkyDParamClouds::RecParams[kNumParams] = {
    {2.0f, 0.0f},         // Opacity
    {2.0f, 0.0f},         // Coverage
    {8.0f, -4.0f},        // Intensity
    {0.0f, 0.0f},         // Color
    {4.0f, -2.0f},        // Plasticity
    {10.0f, 0.5f},        // TraceDist
    {0.2f, -0.1f},        // BasicTurbulence
    {0.2f, -0.1f},        // ModifTurbulence
    {25.0f, 0.0f},        // CloudSize1
    {25.0f, 0.0f},        // CloudSize2
    {25.0f, 0.0f},        // CloudSpeed1
    {25.0f, 0.0f},        // CloudSpeed2
    {25.0f, 0.0f},        // NoiseSize
    {25.0f, 0.0f},        // NoiseSpeed
    {kZAlphaAngle, 0.0f}, // ZAlphaMin
    {kZAlphaAngle, 0.0f}, // ZAlphaMax
    {2.0f, 0.0f},         // SunAlphaSize
    {20.0f, 0.0f},        // SunAlphaAdd
    {40.0f, -20.0f},      // SunColorPower
};

} // namespace qlr
