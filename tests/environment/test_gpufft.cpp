// The GPU Fourier transform on the headless device: the half conversion,
// its tables, its passes, and what its emulated passes compute against
// FFTW.
#include <gtest/gtest.h>

#include <fftw3.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstring>
#include <limits>
#include <random>
#include <set>
#include <vector>

#include "environment/qlr_gpufft.h"
#include "environment/qlr_halffloat.h"
#include "ocean_fixture.h"
#include "plat_gfx9_shading.h"
#include "render/qlr_rendvertexbuffer.h"
#include "support/render_fixture.h"

using namespace qlr;
using namespace ocean_fixture;

namespace {

float Bits(uint32_t bits)
{
    float f;
    std::memcpy(&f, &bits, 4);
    return f;
}

TEST(HalfFloat, ConversionTruncates)
{
    const struct {
        float value;
        uint16_t half;
    } cases[] = {
        {1.0f, 0x3C00},
        {-2.0f, 0xC000},
        {65504.0f, 0x7BFF},
        {65536.0f, 0x7C00},
        {65519.0f, 0x7BFF}, // would round up to infinity
        {std::ldexp(1.0f, -24), 0x0001},
        {std::ldexp(1.0f, -14), 0x0400},
        {std::ldexp(3.0f, -16), 0x0300}, // a denormal half
        {0.1f, 0x2E66},
        {1e-10f, 0x0000},
        {-1e-10f, 0x0000}, // no negative zero below the denormals
        {1.0f + 3.0f * std::ldexp(1.0f, -12), 0x3C00},
        {-0.0f, 0x0000},
        {INFINITY, 0x7C00},
        {-INFINITY, 0xFC00},
        {Bits(0x7F800001u), 0x7C01}, // a NaN whose kept bits are zero stays a NaN
        {Bits(0x7FC00000u), 0x7E00},
        {Bits(0xFFC00000u), 0xFE00},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FloatToHalf(c.value), c.half) << c.value;
}

TEST(GPUFFTTables, StagesBitReversalAndTwiddles)
{
    EXPECT_EQ(GPU_FFT::Passes(256), 8u);
    EXPECT_EQ(GPU_FFT::Passes(8), 3u);
    EXPECT_EQ(GPU_FFT::Passes(1), 0u);
    std::vector<uint> bitReverse;
    std::vector<std::vector<Vector2>> twiddles;
    GPU_FFT::RecomputeInternals(8, bitReverse, twiddles);
    EXPECT_EQ(bitReverse, (std::vector<uint>{0, 4, 2, 6, 1, 5, 3, 7}));
    ASSERT_EQ(twiddles.size(), 3u);
    for (uint j = 0; j < 4; ++j) {
        EXPECT_EQ(twiddles[0][2 * j].x, 1.0f);
        EXPECT_EQ(twiddles[0][2 * j].y, -0.0f);
        EXPECT_EQ(twiddles[0][2 * j + 1].x, -1.0f);
        EXPECT_EQ(twiddles[0][2 * j + 1].y, 0.0f);
    }
    // Stage 2, j = 1: a = 2 pi / 8 on column 1, its negation on column 5.
    const float a = float(1.0 * double(6.2831855f) / 8.0);
    EXPECT_EQ(twiddles[2][1].x, std::cos(a));
    EXPECT_EQ(twiddles[2][1].y, -std::sin(a));
    EXPECT_EQ(twiddles[2][5].x, -std::cos(a));
    EXPECT_EQ(twiddles[2][5].y, std::sin(a));

    GPU_FFT::RecomputeInternals(256, bitReverse, twiddles);
    std::set<uint> seen(bitReverse.begin(), bitReverse.end());
    EXPECT_EQ(seen.size(), 256u);
    for (uint i = 0; i < 256; ++i) {
        uint r = 0;
        for (uint b = 0; b < 8; ++b)
            r |= ((i >> b) & 1u) << (7 - b);
        EXPECT_EQ(bitReverse[i], r) << i;
    }
}

class GPUFFTTest : public OceanTest {
protected:
    // A G16R16F target of N x N with the complex values of `field` (row
    // major, stored as halves).
    RenderTarget* Field(uint N, const std::vector<std::complex<float>>& field)
    {
        RenderTarget* t = renderer->CreateRenderTarget(N, N, gfx::FMT_G16R16F, 0, 0, 0, 0, 0, CStr("Ocean"));
        EXPECT_NE(t, nullptr);
        gfx::Surface* s = TopLevel(t);
        for (uint y = 0; y < N; ++y)
            for (uint x = 0; x < N; ++x) {
                const uint16_t pair[2] = {FloatToHalf(field[y * N + x].real()), FloatToHalf(field[y * N + x].imag())};
                std::memcpy(s->Bits() + size_t(y) * s->Pitch() + x * 4, pair, 4);
            }
        return t;
    }
    // What the caller of iFFT sets up.
    void Prepare(uint N)
    {
        const float texel[4] = {1.0f / float(N), 1.0f / float(N), 0.0f, 0.0f};
        renderer->SetVertexShaderConstantF(70, texel, 1);
        for (uint stage = 0; stage < 5; ++stage) {
            renderer->SetSamplerAddressState(stage, 0);
            renderer->SetSamplerFilterState(stage, 0x11);
        }
    }
};

TEST_F(GPUFFTTest, TablesOfSizeEight)
{
    GPU_FFT fft(8);
    ASSERT_NE(fft.GetAngleTexture(), nullptr);
    EXPECT_EQ(fft.GetPassesWidth(), 3u);
    EXPECT_EQ(fft.GetPassesHeight(), 3u);
    const float angles[8] = {0.5f, 4.5f, 2.5f, 6.5f, 1.5f, 5.5f, 3.5f, 7.5f};
    for (uint x = 0; x < 8; ++x)
        EXPECT_FLOAT_EQ(Texel(fft.GetAngleTexture(), x, 0, 0), angles[x] / 8.0f) << x;
    // Stage 0: pairs (2j, 2j + 1), twiddles 1 and -1, both lookups naming
    // the pair (green first, red second).
    for (uint j = 0; j < 4; ++j) {
        EXPECT_EQ(Texel(fft.GetTwiddleRealTexture(), 2 * j, 0, 0), 1.0f);
        EXPECT_EQ(Texel(fft.GetTwiddleRealTexture(), 2 * j + 1, 0, 0), -1.0f);
        EXPECT_EQ(Texel(fft.GetTwiddleImaginaryTexture(), 2 * j, 0, 0), 0.0f);
        for (uint x : {2 * j, 2 * j + 1}) {
            EXPECT_EQ(RawHalf(fft.GetLookupTexture(), x, 0, 1), FloatToHalf((2.0f * j + 0.5f) / 8.0f)) << x;
            EXPECT_EQ(RawHalf(fft.GetLookupTexture(), x, 0, 0), FloatToHalf((2.0f * j + 1.5f) / 8.0f)) << x;
        }
    }
    // Stage 2 pairs columns j and j + 4.
    for (uint j = 0; j < 4; ++j)
        for (uint x : {j, j + 4}) {
            EXPECT_FLOAT_EQ(Texel(fft.GetLookupTexture(), x, 2, 1), (j + 0.5f) / 8.0f);
            EXPECT_FLOAT_EQ(Texel(fft.GetLookupTexture(), x, 2, 0), (j + 4.5f) / 8.0f);
        }
    EXPECT_EQ(fft.GetSource()->GetFormat(), gfx::FMT_G16R16F);
    EXPECT_EQ(fft.GetLookupTexture()->GetFormat(), gfx::FMT_G16R16F);
    EXPECT_EQ(fft.GetTwiddleRealTexture()->GetHeight(), 3u);
    // Two quads: the second with u and v exchanged.
    const auto* v = reinterpret_cast<const float*>(fft.GetVertexBuffer()->GetD3DBuffer()->Bits());
    const float quads[8][5] = {{-1, 1, 0, 0, 0}, {-1, -1, 0, 0, 1}, {1, 1, 0, 1, 0}, {1, -1, 0, 1, 1},
                               {-1, 1, 0, 0, 0}, {-1, -1, 0, 1, 0}, {1, 1, 0, 0, 1}, {1, -1, 0, 1, 1}};
    for (uint i = 0; i < 8; ++i)
        for (uint c = 0; c < 5; ++c)
            EXPECT_EQ(v[i * 5 + c], quads[i][c]) << i << " " << c;
}

TEST_F(GPUFFTTest, PassesAndCirculatingTargets)
{
    GPU_FFT fft(256);
    EXPECT_EQ(fft.GetPassesWidth(), 8u);
    EXPECT_EQ(fft.GetLookupTexture()->GetWidth(), 256u);
    EXPECT_EQ(fft.GetLookupTexture()->GetHeight(), 8u);
    Prepare(256);
    RenderTarget* own = Field(256, std::vector<std::complex<float>>(256 * 256));
    // The caller's texture and the object's two circulate; the result is
    // in another one each frame.
    // Each told by the id of its device texture.
    const auto id = [](RenderTarget* t) { return t ? render_fixture::IdOf(t->GetD3DTexture()) : 0u; };
    const std::set<uint32_t> three = {id(own), id(fft.GetSource()), id(fft.GetDestination())};
    EXPECT_EQ(three.size(), 3u);
    EXPECT_FALSE(three.count(0u));
    RenderTarget* target = own;
    const uint64_t shaded = gfx::GetShadedDrawCount();
    for (int frame = 0; frame < 2; ++frame) {
        const uint32_t before = id(target);
        const uint64_t draws = device()->GetCallCount(gfx::Call::DrawPrimitive);
        fft.iFFT(&target);
        EXPECT_EQ(device()->GetCallCount(gfx::Call::DrawPrimitive) - draws, 21u);
        EXPECT_NE(id(target), before) << frame;
        EXPECT_TRUE(three.count(id(target))) << frame;
        std::set<uint32_t> now = {id(target), id(fft.GetSource()), id(fft.GetDestination())};
        EXPECT_EQ(now, three) << frame;
    }
    EXPECT_EQ(gfx::GetShadedDrawCount() - shaded, 42u);
    EXPECT_EQ(device()->CountFlags(gfx::Flag::UnboundInput), 0u);
    EXPECT_EQ(device()->CountFlags(gfx::Flag::DrawRange), 0u);
    target->Release();
}

// The transform of random fields equals FFTW's unnormalised backward
// transform with its imaginary part negated, within what halves keep.
TEST_F(GPUFFTTest, MatchesTheConjugatedBackwardTransform)
{
    std::mt19937 random(88);
    std::uniform_real_distribution<float> value(-1.0f, 1.0f);
    for (uint N : {8u, 16u, 64u}) {
        SCOPED_TRACE(N);
        std::vector<std::complex<float>> field(N * N);
        for (auto& c : field)
            c = {HalfToFloat(FloatToHalf(value(random))), HalfToFloat(FloatToHalf(value(random)))};
        std::vector<fftw_complex> in(N * N), out(N * N);
        for (uint i = 0; i < N * N; ++i) {
            in[i][0] = field[i].real();
            in[i][1] = field[i].imag();
        }
        fftw_plan plan = fftw_plan_dft_2d(int(N), int(N), in.data(), out.data(), FFTW_BACKWARD, FFTW_ESTIMATE);
        fftw_execute(plan);
        fftw_destroy_plan(plan);

        GPU_FFT fft(N);
        Prepare(N);
        RenderTarget* own = Field(N, field);
        RenderTarget* target = own;
        fft.iFFT(&target);
        double largest = 0.0, worst = 0.0;
        for (uint i = 0; i < N * N; ++i)
            largest = std::max(largest, std::hypot(out[i][0], out[i][1]));
        for (uint y = 0; y < N; ++y)
            for (uint x = 0; x < N; ++x) {
                const double re = Texel(target, x, y, 0), im = Texel(target, x, y, 1);
                worst = std::max(worst, std::hypot(re - out[y * N + x][0], im + out[y * N + x][1]));
            }
        // Each of the 2 log2 N + 5 passes rounds to a half (2^-11 of the
        // value); the error stays well within 1% of the largest value.
        EXPECT_LT(worst, 0.01 * largest) << "largest " << largest;
        target->Release();
    }
}

// The passes' row forms shade what their pixel forms shade, byte for byte:
// with the passes' own sampler states, where the butterflies run over whole
// rows, and with others, where each row form takes its general way.
TEST_F(GPUFFTTest, RowFormsShadeWhatThePixelFormsShade)
{
    const char* const passes[] = {"ps_fft", "ps_fft_angle", "ps_fft_conjugation", "ps_fft_transpose"};
    GPU_FFT warm(8); // registers the functions
    gfx::RowFunction rows[4];
    for (int i = 0; i < 4; ++i) {
        rows[i] = gfx::FindRowFunction(passes[i]);
        ASSERT_NE(rows[i], nullptr) << passes[i];
    }
    const auto register_rows = [&](bool on) {
        for (int i = 0; i < 4; ++i)
            gfx::RegisterRowFunction(passes[i], on ? rows[i] : nullptr);
    };
    const struct {
        const char* name;
        uint32_t state, value;
    } setups[] = {
        {"point, clamped", gfx::SAMP_MAGFILTER, 1},
        {"point, wrapped", gfx::SAMP_ADDRESSU, 1},
        {"point, bordered", gfx::SAMP_ADDRESSU, 4},
        {"linear", gfx::SAMP_MAGFILTER, 2},
    };
    std::mt19937 random(151);
    std::uniform_real_distribution<float> value(-1.0f, 1.0f);
    for (uint N : {8u, 64u, 128u})
        for (const auto& setup : setups) {
            SCOPED_TRACE(testing::Message() << N << ", " << setup.name);
            std::vector<std::complex<float>> field(N * N);
            for (auto& c : field)
                c = {value(random), value(random)};
            GPU_FFT fft(N);
            std::vector<uint8_t> result[2];
            for (int form = 0; form < 2; ++form) {
                register_rows(form == 1);
                Prepare(N);
                for (uint stage = 0; stage < 5; ++stage) {
                    device()->SetSamplerState(stage, gfx::SAMP_BORDERCOLOR, 0x80FF4020u);
                    device()->SetSamplerState(stage, setup.state, setup.value);
                }
                RenderTarget* own = Field(N, field);
                RenderTarget* target = own;
                fft.iFFT(&target);
                const gfx::Surface* s = TopLevel(target);
                for (uint y = 0; y < N; ++y)
                    result[form].insert(result[form].end(), s->Bits() + size_t(y) * s->Pitch(),
                                        s->Bits() + size_t(y) * s->Pitch() + size_t(N) * 4);
                target->Release();
            }
            EXPECT_TRUE(result[0] == result[1]);
        }
    register_rows(true);
}

} // namespace
