// The graphics device and surfaces that video recording and screenshots use
// are the gfx9 ones (plat_gfx9_device.h): these names stay for the code that
// only needs a back buffer, plain surfaces and render-target read-back.
#pragma once
#include "plat_gfx9_device.h"

namespace plat {

using GraphicsDevice = gfx9::Device;
using Surface = gfx9::Surface;
using gfx9::FMT_A8R8G8B8;
using gfx9::FMT_X8R8G8B8;

} // namespace plat
