// What the ocean's pixel shaders compute, texel by texel. Samplers and
// constants are those the passes bind (see GPU_FFT and
// TessendorfSimulation).
#include "environment/qlr_oceanpixelstage.h"

#include <cmath>
#include <mutex>

#include "plat_gfx9_shading.h"

namespace qlr {

namespace {

using plat::gfx9::PixelInputs;

// "ps_fft_conjugation": the complex conjugate of stage 0.
void OceanShadeConjugation(const PixelInputs& in, float u, float v, float out[4])
{
    float t[4];
    in.Sample(0, u, v, t);
    out[0] = t[0];
    out[1] = -t[1];
    out[2] = out[3] = 0.0f;
}

// "ps_fft_angle": the row's texel at the bit-reversed column that the
// angle table (stage 1) gives for this column.
void OceanShadeBitReversal(const PixelInputs& in, float u, float v, float out[4])
{
    float column[4];
    in.Sample(1, u, 0.5f, column);
    in.Sample(0, column[0], v, out);
}

// "ps_fft": one radix-2 stage. The lookup table (stage 2) names the two
// inputs (green the first, red the second), the twiddle tables (stages 3
// and 4) the factor W: out = first + W * second. c0.x is the stage's row.
void OceanShadeButterfly(const PixelInputs& in, float u, float v, float out[4])
{
    const float row = in.Constant(0)[0];
    float pair[4], wr[4], wi[4], a[4], b[4];
    in.Sample(2, u, row, pair);
    in.Sample(3, u, row, wr);
    in.Sample(4, u, row, wi);
    in.Sample(0, pair[1], v, a);
    in.Sample(0, pair[0], v, b);
    out[0] = a[0] + (wr[0] * b[0] - wi[0] * b[1]);
    out[1] = a[1] + (wr[0] * b[1] + wi[0] * b[0]);
    out[2] = out[3] = 0.0f;
}

// "ps_fft_transpose": a plain copy; the transposing quad swaps the texture
// coordinates.
void OceanShadeTranspose(const PixelInputs& in, float u, float v, float out[4])
{
    in.Sample(0, u, v, out);
    out[2] = out[3] = 0.0f;
}

// "ps_ocean_tess": the spectrum at time c0.x, h0(k) e^(i w t) +
// conj(h0(k')) e^(-i w t), from the amplitudes (stage 0, times the scale
// c0.y) and the frequencies (stage 1).
void OceanShadeEvolution(const PixelInputs& in, float u, float v, float out[4])
{
    const float* c0 = in.Constant(0);
    float h[4], w[4];
    in.Sample(0, u, v, h);
    in.Sample(1, u, v, w);
    const float scale = c0[1];
    const float a = h[0] * scale, b = h[1] * scale, a2 = h[2] * scale, b2 = h[3] * scale;
    const float phase = w[0] * c0[0];
    const float s = std::sin(phase), c = std::cos(phase);
    out[0] = (a2 * c - b2 * s) + (a * c - b * s);
    out[1] = (-a2 * s - b2 * c) + (b * c + a * s);
    out[2] = out[3] = 0.0f;
}

// The height of texel (x, y) of the spatial field on stage 0: its real part
// with the sign (-1)^(x + y) that the centred spectrum leaves taken off.
float OceanFieldHeight(const PixelInputs& in, int64_t x, int64_t y)
{
    const int64_t w = in.StageWidth(0), h = in.StageHeight(0);
    if (!w || !h)
        return 0.0f;
    x = ((x % w) + w) % w;
    y = ((y % h) + h) % h;
    float t[4];
    in.Fetch(0, x, y, t);
    return ((x + y) & 1) ? -t[0] : t[0];
}

// "ps_ocean_normal": red the height, green and blue the surface normal's x
// and y (z up, unit length), alpha the foam. Foam grows where the slope
// along the wind (c1.xy) is steep: saturate(slope * c1.w)^c1.z less c0.z.
void OceanShadeHeightAndNormal(const PixelInputs& in, float u, float v, float out[4])
{
    const float* c0 = in.Constant(0);
    const float* c1 = in.Constant(1);
    const int64_t x = int64_t(std::floor(double(u) * in.StageWidth(0)));
    const int64_t y = int64_t(std::floor(double(v) * in.StageHeight(0)));
    const float height = OceanFieldHeight(in, x, y);
    const float dx = 0.5f * (OceanFieldHeight(in, x + 1, y) - OceanFieldHeight(in, x - 1, y));
    const float dy = 0.5f * (OceanFieldHeight(in, x, y + 1) - OceanFieldHeight(in, x, y - 1));
    const float length = std::sqrt(dx * dx + dy * dy + 1.0f);
    const float slope = std::fabs(dx * c1[0] + dy * c1[1]);
    float steep = slope * c1[3];
    steep = steep < 0.0f ? 0.0f : steep > 1.0f ? 1.0f : steep;
    float foam = std::pow(steep, c1[2]) - c0[2];
    foam = foam > 0.0f ? (foam < 1.0f ? foam : 1.0f) : 0.0f;
    out[0] = height;
    out[1] = -dx / length;
    out[2] = -dy / length;
    out[3] = std::isfinite(foam) ? foam : 0.0f;
}

} // namespace

void RegisterOceanPixelFunctions()
{
    static std::once_flag once;
    std::call_once(once, [] {
        plat::gfx9::RegisterPixelFunction("ps_fft_conjugation", OceanShadeConjugation);
        plat::gfx9::RegisterPixelFunction("ps_fft_angle", OceanShadeBitReversal);
        plat::gfx9::RegisterPixelFunction("ps_fft", OceanShadeButterfly);
        plat::gfx9::RegisterPixelFunction("ps_fft_transpose", OceanShadeTranspose);
        plat::gfx9::RegisterPixelFunction("ps_ocean_tess", OceanShadeEvolution);
        plat::gfx9::RegisterPixelFunction("ps_ocean_normal", OceanShadeHeightAndNormal);
    });
}

} // namespace qlr
