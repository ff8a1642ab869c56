// What "vs_widget" and "ps_yuv2rgb" (data/shaders) compute, vertex by
// vertex and pixel by pixel.
#include "widgets/qlr_widgetshading.h"

#include <mutex>

#include "plat_gfx9_shading.h"

namespace qlr {

namespace {

using plat::gfx9::PixelInputs;
using plat::gfx9::VertexInputs;

// "vs_widget": c0 holds the viewport (x, y, width, height); with XFORM the
// widget transform rows c1 and c2 and the stereo shift c4 move the point
// first. XDEPTH puts the quad at depth 0, else 0.5.
void WidgetShadeVertex(const VertexInputs& in, float position[4], float texcoord[2])
{
    float p[4], uv[4];
    in.Element(plat::gfx9::DECLUSAGE_POSITION, 0, p);
    in.Element(plat::gfx9::DECLUSAGE_TEXCOORD, 0, uv);
    float x = p[0], y = p[1];
    if (in.Defines("XFORM")) {
        const float* r0 = in.Constant(1);
        const float* r1 = in.Constant(2);
        const float* stereo = in.Constant(4);
        const float tx = r0[0] * x + r0[1] * y + r0[3];
        const float ty = r1[0] * x + r1[1] * y + r1[3];
        x = tx + stereo[0];
        y = ty + stereo[1];
    }
    const float* viewport = in.Constant(0);
    const float u = viewport[2] != 0.0f ? (x - viewport[0]) / viewport[2] : 0.0f;
    const float v = viewport[3] != 0.0f ? (y - viewport[1]) / viewport[3] : 0.0f;
    position[0] = u * 2.0f - 1.0f;
    position[1] = 1.0f - v * 2.0f;
    position[2] = in.Defines("XDEPTH") ? 0.0f : 0.5f;
    position[3] = 1.0f;
    texcoord[0] = uv[0];
    texcoord[1] = uv[1];
}

// "ps_yuv2rgb": luminance from stage 0, the colour differences from stages
// 1 and 2.
void WidgetShadeYUV(const PixelInputs& in, float u, float v, float out[4])
{
    float y[4], cu[4], cv[4];
    in.Sample(0, u, v, y);
    in.Sample(1, u, v, cu);
    in.Sample(2, u, v, cv);
    const float l = y[0] - 0.0625f, du = cu[0] - 0.5f, dv = cv[0] - 0.5f;
    out[0] = 1.164f * l + 1.596f * dv;
    out[1] = 1.164f * l - 0.392f * du - 0.813f * dv;
    out[2] = 1.164f * l + 2.017f * du;
    out[3] = 1.0f;
}

} // namespace

void RegisterWidgetShadingFunctions()
{
    static std::once_flag once;
    std::call_once(once, [] {
        plat::gfx9::RegisterVertexFunction("vs_widget", WidgetShadeVertex);
        plat::gfx9::RegisterPixelFunction("ps_yuv2rgb", WidgetShadeYUV);
    });
}

} // namespace qlr
