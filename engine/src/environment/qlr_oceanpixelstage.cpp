// What the ocean's pixel shaders compute, texel by texel. Samplers and
// constants are those the passes bind (see GPU_FFT and
// TessendorfSimulation).
#include "environment/qlr_oceanpixelstage.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <mutex>
#include <vector>

#include <emmintrin.h>

#include "plat_gfx9_shading.h"

namespace qlr {

namespace {

using plat::gfx9::PixelInputs;
using plat::gfx9::PixelRow;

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

// The same passes a row at a time: what each pixel function gives each
// pixel of the row, with the samples of a stage taken together.

void OceanRowConjugation(const PixelInputs& in, const PixelRow& row, float (*out)[4])
{
    in.SampleRun(0, row.u, row.v, row.count, out);
    for (uint32_t i = 0; i < row.count; ++i) {
        out[i][1] = -out[i][1];
        out[i][2] = out[i][3] = 0.0f;
    }
}

void OceanRowTranspose(const PixelInputs& in, const PixelRow& row, float (*out)[4])
{
    in.SampleRun(0, row.u, row.v, row.count, out);
    for (uint32_t i = 0; i < row.count; ++i)
        out[i][2] = out[i][3] = 0.0f;
}

void OceanRowBitReversal(const PixelInputs& in, const PixelRow& row, float (*out)[4])
{
    std::vector<float> coordinates(size_t(row.count) * 5);
    float* half = coordinates.data();
    float* columns = half + row.count;
    std::fill(half, half + row.count, 0.5f);
    auto* entries = reinterpret_cast<float(*)[4]>(columns);
    in.SampleRun(1, row.u, half, row.count, entries);
    // The first channel of each entry, in place.
    for (uint32_t i = 0; i < row.count; ++i)
        columns[i] = entries[i][0];
    in.SampleRun(0, columns, row.v, row.count, out);
}

// What the butterfly rows of one draw share, derived from its tables at the
// draw's first row: when the lookup texture pairs every column x with
// columns (a, a + h) of the source, a = x without bit h, and the twiddle of
// the column with bit h is the negated twiddle of the one without, each row
// is a set of butterflies over the whole source row: with t = W(a) in(a + h),
// out(a) = in(a) + t and out(a + h) = in(a) - t, which are the same numbers
// as in(a) + W(x) in(a + h) for both columns, the negation being exact.
struct ButterflyPlan : plat::gfx9::RowState {
    enum : uint32_t { GENERAL = 1, BUTTERFLIES = 2 };
    uint32_t kind = GENERAL;
    uint32_t width = 0;
    uint32_t half = 0;
    // The twiddles' real and imaginary parts of every column, and room for
    // one row in and one out, real and imaginary parts apart.
    std::vector<float> floats;
    // Room for a row's texel rows and columns.
    std::vector<int64_t> texels;
    float* Floats() { return floats.data(); }
    std::vector<int64_t>& Texels(uint32_t count)
    {
        if (texels.size() < size_t(count) * 2)
            texels.resize(size_t(count) * 2);
        return texels;
    }
};

uint32_t FloatBits(float f)
{
    uint32_t bits;
    std::memcpy(&bits, &f, 4);
    return bits;
}

ButterflyPlan& PlanButterflies(const PixelInputs& in)
{
    std::unique_ptr<plat::gfx9::RowState>& state = in.DrawState();
    if (state)
        return static_cast<ButterflyPlan&>(*state);
    const uint32_t n = in.StageWidth(0);
    auto* made = new ButterflyPlan;
    state.reset(made);
    ButterflyPlan& plan = *made;
    plan.width = n;
    plan.floats.assign(size_t(n) * 6, 0.0f);
    for (uint32_t stage = 0; stage < 5; ++stage)
        if (stage != 1 && (!in.IsPointSampled(stage) || in.StageWidth(stage) != n))
            return plan;
    const float row = in.Constant(0)[0];
    const float* pairs = in.DecodedRow(2, in.PointRow(2, row));
    const float* real = in.DecodedRow(3, in.PointRow(3, row));
    const float* imaginary = in.DecodedRow(4, in.PointRow(4, row));
    if (!n || !pairs || !real || !imaginary)
        return plan;
    const int64_t h = in.PointColumn(0, pairs[0]) - in.PointColumn(0, pairs[1]);
    if (h <= 0 || h >= int64_t(n) || (h & (h - 1)))
        return plan;
    for (uint32_t x = 0; x < n; ++x) {
        const int64_t a = x & ~uint32_t(h);
        if (in.PointColumn(0, pairs[4 * x + 1]) != a || in.PointColumn(0, pairs[4 * x]) != a + h)
            return plan;
        if ((x & h) && (FloatBits(real[4 * x]) != (FloatBits(real[4 * a]) ^ 0x80000000u) ||
                        FloatBits(imaginary[4 * x]) != (FloatBits(imaginary[4 * a]) ^ 0x80000000u)))
            return plan;
    }
    float* wr = plan.Floats();
    float* wi = wr + n;
    for (uint32_t x = 0; x < n; ++x) {
        wr[x] = real[4 * x];
        wi[x] = imaginary[4 * x];
    }
    plan.half = uint32_t(h);
    plan.kind = ButterflyPlan::BUTTERFLIES;
    return plan;
}

// The butterflies of one source row, real and imaginary parts apart; four
// at a time where a half span holds four.
void Butterflies(const float* wr, const float* wi, const float* re, const float* im, uint32_t n, uint32_t h,
                 float* outRe, float* outIm)
{
    for (uint32_t base = 0; base < n; base += 2 * h) {
        uint32_t a = base;
        for (; h >= 4 && a < base + h; a += 4) {
            const uint32_t b = a + h;
            const __m128 w0 = _mm_loadu_ps(wr + a), w1 = _mm_loadu_ps(wi + a);
            const __m128 b0 = _mm_loadu_ps(re + b), b1 = _mm_loadu_ps(im + b);
            const __m128 a0 = _mm_loadu_ps(re + a), a1 = _mm_loadu_ps(im + a);
            const __m128 t0 = _mm_sub_ps(_mm_mul_ps(w0, b0), _mm_mul_ps(w1, b1));
            const __m128 t1 = _mm_add_ps(_mm_mul_ps(w0, b1), _mm_mul_ps(w1, b0));
            _mm_storeu_ps(outRe + a, _mm_add_ps(a0, t0));
            _mm_storeu_ps(outIm + a, _mm_add_ps(a1, t1));
            _mm_storeu_ps(outRe + b, _mm_sub_ps(a0, t0));
            _mm_storeu_ps(outIm + b, _mm_sub_ps(a1, t1));
        }
        for (; a < base + h; ++a) {
            const uint32_t b = a + h;
            const float t0 = wr[a] * re[b] - wi[a] * im[b];
            const float t1 = wr[a] * im[b] + wi[a] * re[b];
            outRe[a] = re[a] + t0;
            outIm[a] = im[a] + t1;
            outRe[b] = re[a] - t0;
            outIm[b] = im[a] - t1;
        }
    }
}

void OceanRowButterfly(const PixelInputs& in, const PixelRow& row, float (*out)[4])
{
    ButterflyPlan& plan = PlanButterflies(in);
    const uint32_t n = plan.width;
    // The butterflies read the row's pixels as the table columns of their
    // own columns, and one source row.
    bool whole = plan.kind == ButterflyPlan::BUTTERFLIES && row.count;
    int64_t sourceRow = -1;
    if (whole) {
        std::vector<int64_t>& texels = plan.Texels(row.count);
        int64_t* rows = texels.data();
        int64_t* columns = rows + row.count;
        in.PointRows(0, row.v, row.count, rows);
        sourceRow = rows[0];
        for (uint32_t stage = 2; stage <= 4 && whole; ++stage) {
            in.PointColumns(stage, row.u, row.count, columns);
            for (uint32_t i = 0; i < row.count && whole; ++i)
                whole = rows[i] == sourceRow && columns[i] == int64_t(row.x) + i;
        }
    }
    const float* source = whole ? in.DecodedRow(0, sourceRow) : nullptr;
    if (!source) {
        for (uint32_t i = 0; i < row.count; ++i)
            OceanShadeButterfly(in, row.u[i], row.v[i], out[i]);
        return;
    }
    float* wr = plan.Floats();
    float* wi = wr + n;
    float* re = wi + n;
    float* im = re + n;
    float* outRe = im + n;
    float* outIm = outRe + n;
    for (uint32_t x = 0; x < n; ++x) {
        re[x] = source[4 * x];
        im[x] = source[4 * x + 1];
    }
    Butterflies(wr, wi, re, im, n, plan.half, outRe, outIm);
    for (uint32_t i = 0; i < row.count; ++i) {
        out[i][0] = outRe[row.x + i];
        out[i][1] = outIm[row.x + i];
        out[i][2] = out[i][3] = 0.0f;
    }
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
        plat::gfx9::RegisterRowFunction("ps_fft_conjugation", OceanRowConjugation);
        plat::gfx9::RegisterRowFunction("ps_fft_angle", OceanRowBitReversal);
        plat::gfx9::RegisterRowFunction("ps_fft", OceanRowButterfly);
        plat::gfx9::RegisterRowFunction("ps_fft_transpose", OceanRowTranspose);
        plat::gfx9::RegisterPixelFunction("ps_ocean_tess", OceanShadeEvolution);
        plat::gfx9::RegisterPixelFunction("ps_ocean_normal", OceanShadeHeightAndNormal);
    });
}

} // namespace qlr
