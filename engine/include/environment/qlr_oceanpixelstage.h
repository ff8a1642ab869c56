// The pixel stage of the ocean's passes on the headless device: C++
// functions with the arithmetic of the shaders "ps_fft", "ps_fft_angle",
// "ps_fft_transpose", "ps_fft_conjugation", "ps_ocean_tess" and
// "ps_ocean_normal", registered with the device's pixel stage so that the
// wave simulation and its Fourier transform produce real fields there.
#pragma once
#include "qlr_api.h"

namespace qlr {

// Registers the functions (once per process; later calls do nothing).
QLR_API void RegisterOceanPixelFunctions();

} // namespace qlr
