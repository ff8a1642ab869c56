// The widget pass's shaders on the headless device: C++ functions with the
// arithmetic of the vertex shader "vs_widget" (screen pixels, through the
// widget transform, into clip space) and of the pixel shader "ps_yuv2rgb"
// (a video picture's Y, U and V planes into red, green and blue),
// registered with the device's vertex and pixel stages so that the pictures
// a video widget draws reach the render target there. The device passes no
// vertex colour to the pixel stage: the picture is drawn as if the widget's
// colour were white.
#pragma once
#include "qlr_api.h"

namespace qlr {

// Registers the functions (once per process; later calls do nothing).
QLR_API void RegisterWidgetShadingFunctions();

} // namespace qlr
