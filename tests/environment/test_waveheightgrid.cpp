// The one-dimensional transform of the CPU wave grid against hand values
// and FFTW, and the grid's queries: wrapping, period, lazily transformed
// columns and the mapping from the ocean material.
#include <gtest/gtest.h>

#include <fftw3.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstring>
#include <random>
#include <utility>
#include <vector>

#include "environment/qlr_complexfft.h"
#include "environment/qlr_waveheightgrid.h"
#include "ocean_fixture.h"

using namespace qlr;
using namespace ocean_fixture;

namespace {

using Complex = std::complex<float>;

TEST(ComplexFFT, SmallTransformsByHand)
{
    const struct {
        std::vector<Complex> in;
        int inverse;
        std::vector<Complex> out;
    } cases[] = {
        {{1, 2, 3, 4}, 0, {{2.5f, 0}, {-0.5f, 0.5f}, {-0.5f, 0}, {-0.5f, -0.5f}}},
        {{1, 2, 3, 4}, 1, {{10, 0}, {-2, -2}, {-2, 0}, {-2, 2}}},
        {{1, 0, 0, 0}, 0, {0.25f, 0.25f, 0.25f, 0.25f}},
        {{1, 0, 0, 0}, 1, {1, 1, 1, 1}},
        {{0, 1}, 0, {0.5f, -0.5f}},
    };
    for (const auto& c : cases) {
        std::vector<Complex> v = c.in;
        ComplexFFT(v.data(), int(v.size()), c.inverse);
        for (size_t i = 0; i < v.size(); ++i) {
            EXPECT_NEAR(v[i].real(), c.out[i].real(), 1e-6) << c.inverse << " " << i;
            EXPECT_NEAR(v[i].imag(), c.out[i].imag(), 1e-6) << c.inverse << " " << i;
        }
    }
    // Lengths that are no power of two are left alone.
    std::vector<Complex> three = {1, 2, 3};
    ComplexFFT(three.data(), 3, 0);
    EXPECT_EQ(three[1], Complex(2, 0));
}

// The transform as the plain loops write it: bit reversal, then each stage's
// butterflies group by group with the twiddle factor advanced by half-angle
// square roots, in doubles, every value rounded back to single precision.
void PlainFFT(std::vector<Complex>& values, int inverse)
{
    const int n = int(values.size());
    int stages = 0;
    for (int k = n; k > 1; k >>= 1)
        ++stages;
    for (int i = 0, j = 0; i < n - 1; ++i) {
        if (i < j)
            std::swap(values[size_t(i)], values[size_t(j)]);
        int k = n / 2;
        while (k <= j) {
            j -= k;
            k /= 2;
        }
        j += k;
    }
    double c1 = -1.0, c2 = 0.0;
    for (int stage = 0, l2 = 1; stage < stages; ++stage) {
        const int l1 = l2;
        l2 <<= 1;
        double u1 = 1.0, u2 = 0.0;
        for (int k = 0; k < l1; ++k) {
            for (int i = k; i < n; i += l2) {
                Complex& upper = values[size_t(i)];
                Complex& lower = values[size_t(i + l1)];
                const double t1 = u1 * lower.real() - u2 * lower.imag();
                const double t2 = u1 * lower.imag() + u2 * lower.real();
                lower = {float(upper.real() - t1), float(upper.imag() - t2)};
                upper = {float(upper.real() + t1), float(upper.imag() + t2)};
            }
            const double z = u1 * c1 - u2 * c2;
            u2 = u1 * c2 + u2 * c1;
            u1 = z;
        }
        c2 = std::sqrt((1.0 - c1) / 2.0);
        if (inverse == 0)
            c2 = -c2;
        c1 = std::sqrt((1.0 + c1) / 2.0);
    }
    if (inverse == 0)
        for (Complex& v : values)
            v = {float(v.real() / double(n)), float(v.imag() / double(n))};
}

bool SameBits(const Complex& a, const Complex& b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}

// The transform gives the plain loops' values to the bit, for every length
// from 2 up (past the lengths whose factors are kept), both directions, and
// again on a second call of the same length; signed zeros, huge and tiny
// values included.
TEST(ComplexFFT, SameBitsAsThePlainLoops)
{
    std::mt19937 random(146);
    std::uniform_real_distribution<float> value(-1.0f, 1.0f);
    const float specials[] = {0.0f, -0.0f, 1e30f, -1e-30f, 1e-40f, 3.0f};
    for (int n = 2; n <= 32768; n *= 2)
        for (int inverse : {0, 1})
            for (int call = 0; call < 2; ++call) {
                SCOPED_TRACE(::testing::Message() << "n " << n << " inverse " << inverse << " call " << call);
                std::vector<Complex> in(static_cast<size_t>(n));
                for (size_t i = 0; i < in.size(); ++i)
                    in[i] = i % 7 == 3 ? Complex(specials[i % 6], specials[(i + 1) % 6])
                                       : Complex(value(random), value(random));
                std::vector<Complex> want = in;
                PlainFFT(want, inverse);
                ComplexFFT(in.data(), n, inverse);
                size_t differ = 0;
                for (size_t i = 0; i < in.size(); ++i)
                    differ += SameBits(in[i], want[i]) ? 0 : 1;
                EXPECT_EQ(differ, 0u);
            }
}

// The grid's full transform (rows, then columns) equals FFTW's
// two-dimensional one: backward and unscaled with the inverse direction,
// forward and divided by n on each axis without it.
TEST(ComplexFFT, RowsAndColumnsAgreeWithFFTW)
{
    std::mt19937 random(153);
    std::uniform_real_distribution<float> value(-1.0f, 1.0f);
    for (int n : {64, 128, 256}) {
        for (int inverse : {0, 1}) {
            SCOPED_TRACE(::testing::Message() << n << " inverse " << inverse);
            std::vector<Vector4> amplitudes(size_t(n) * n);
            std::vector<float> zero(size_t(n) * n, 0.0f);
            for (Vector4& a : amplitudes)
                a = Vector4(value(random), value(random), 0.0f, 0.0f);
            WaveHeightGrid grid(n, inverse);
            grid.SetFrequencies(zero.data(), n);
            grid.SetAmplitudes(amplitudes.data(), n);
            grid.Advance(0.0f); // the field is h0 itself
            std::vector<fftw_complex> in(size_t(n) * n), out(size_t(n) * n);
            for (size_t i = 0; i < in.size(); ++i) {
                in[i][0] = amplitudes[i].x;
                in[i][1] = amplitudes[i].y;
            }
            fftw_plan plan =
                fftw_plan_dft_2d(n, n, in.data(), out.data(), inverse ? FFTW_BACKWARD : FFTW_FORWARD, FFTW_ESTIMATE);
            fftw_execute(plan);
            fftw_destroy_plan(plan);
            const double scale = inverse ? 1.0 : 1.0 / (double(n) * n);
            grid.Transform();
            double largest = 0.0, worst = 0.0;
            for (size_t i = 0; i < in.size(); ++i) {
                const std::complex<double> want(out[i][0] * scale, out[i][1] * scale);
                largest = std::max(largest, std::abs(want));
                worst = std::max(worst, std::abs(std::complex<double>(grid.GetField()[i]) - want));
            }
            EXPECT_LT(worst, 1e-5 * largest) << "largest " << largest;
        }
    }
}

class WaveGridTest : public OceanMaterialTest {
protected:
    // A grid of 8 cells whose waves are random, mapped by a sea of patch
    // size 2 and wave scale 0.5 (a period of 32 units), height offset 3 and
    // correction 0.5 (scale 10).
    void MakeGrid(bool zeroAmplitudes = false)
    {
        std::mt19937 random(8);
        std::uniform_real_distribution<float> value(-1.0f, 1.0f);
        std::vector<Vector4> amplitudes(64);
        std::vector<float> frequencies(64);
        for (size_t i = 0; i < 64; ++i) {
            amplitudes[i] = zeroAmplitudes ? Vector4(0, 0, 0, 0)
                                           : Vector4(value(random), value(random), value(random), value(random));
            frequencies[i] = value(random) * 3.0f;
        }
        for (WaveHeightGrid* g : {&grid, &full}) {
            g->SetFrequencies(frequencies.data(), 8);
            g->SetAmplitudes(amplitudes.data(), 8);
            g->SetMapping(Sea({{OceanMat::MV_OCEAN_PATCHSIZE, 2.0},
                               {OceanMat::MV_OCEAN_WAVEUV_SCALE, 0.5},
                               {OceanMat::MV_OCEAN_HEIGHT_OFFS, 3.0},
                               {OceanMat::MV_OCEAN_HEIGHT_SCALE, 0.5}}));
            g->Advance(1.25f);
        }
        full.Transform();
    }
    std::vector<int> DoneColumns() const
    {
        std::vector<int> done;
        for (int c = 0; c < 8; ++c)
            if (grid.IsColumnDone(c))
                done.push_back(c);
        return done;
    }
    // The height from the fully transformed copy, interpolated by hand.
    float Expected(float pu, float pv) const
    {
        const int c0 = int(pu), r0 = int(pv), c1 = std::min(c0 + 1, 7), r1 = std::min(r0 + 1, 7);
        const float fu = pu - c0, fv = pv - r0;
        auto A = [&](int r, int c) { return std::fabs(full.GetField()[size_t(r) * 8 + c].real()); };
        const float v = ((1 - fu) * A(r0, c0) + fu * A(r0, c1)) * (1 - fv) + ((1 - fu) * A(r1, c0) + fu * A(r1, c1)) * fv;
        return 3.0f - v * 10.0f;
    }

    WaveHeightGrid grid{8, 1};
    WaveHeightGrid full{8, 1};
};

TEST_F(WaveGridTest, MappingFromTheMaterial)
{
    grid.SetMapping(nullptr);
    EXPECT_EQ(grid.GetXScale(), 0.0f);
    MakeGrid();
    EXPECT_FLOAT_EQ(grid.GetXScale(), 1.0f / 32.0f);
    EXPECT_FLOAT_EQ(grid.GetZScale(), 1.0f / 32.0f);
    EXPECT_FLOAT_EQ(grid.GetHeightOffset(), 3.0f);
    EXPECT_FLOAT_EQ(grid.GetHeightScale(), 10.0f);
    grid.SetMapping(nullptr); // keeps the mapping
    EXPECT_FLOAT_EQ(grid.GetHeightScale(), 10.0f);
}

TEST_F(WaveGridTest, QueriesWrapAndTransformOnlyWhatTheyTouch)
{
    MakeGrid();
    EXPECT_TRUE(DoneColumns().empty());
    EXPECT_FALSE(grid.AreRowsDone());
    const struct {
        const char* what;
        float x, z;
        float pu, pv;             // where the query lands, in cells
        std::vector<int> columns; // the columns it transforms after an Advance
    } cases[] = {
        {"origin: columns 0 and 1", 0.0f, 0.0f, 0.0f, 0.0f, {0, 1}},
        {"a quarter period", 8.0f, 4.0f, 1.75f, 0.875f, {1, 2}},
        {"one period on", 40.0f, 36.0f, 1.75f, 0.875f, {1, 2}},
        {"negative x wraps: -0.25 is 0.75", -8.0f, 0.0f, 5.25f, 0.0f, {5, 6}},
        {"between n - 2 and n - 1: never column 0", 30.0f, 0.0f, 6.5625f, 0.0f, {6, 7}},
        {"-1 / scale lands on u = 1: the last column alone", -32.0f, 0.0f, 7.0f, 0.0f, {7}},
        {"-0 also", -0.0f, 0.0f, 7.0f, 0.0f, {7}},
        {"not a number reads as 0", NAN, 0.0f, 0.0f, 0.0f, {0, 1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        grid.Advance(1.25f);
        EXPECT_TRUE(DoneColumns().empty());
        const float h = grid.GetHeight(c.x, c.z);
        EXPECT_NEAR(h, Expected(c.pu, c.pv), 1e-4f);
        EXPECT_EQ(DoneColumns(), c.columns);
        EXPECT_EQ(grid.GetColumnsDone(), int(c.columns.size()));
        EXPECT_TRUE(grid.AreRowsDone());
        // The same query again transforms nothing more.
        EXPECT_EQ(grid.GetHeight(c.x, c.z), h);
        EXPECT_EQ(grid.GetColumnsDone(), int(c.columns.size()));
        EXPECT_LE(h, 3.0f);
    }
    // Integer cells wrap modulo n - 1.
    EXPECT_EQ(grid.GetValue(7, 0), grid.GetValue(0, 0));
    EXPECT_EQ(grid.GetValue(-1, -1), grid.GetValue(6, 6));
    EXPECT_EQ(grid.GetValue(3, 2), full.GetField()[2 * 8 + 3]);
    const Complex mid = grid.GetValueBilinear(2.5f, 3.0f);
    const Complex want = (full.GetField()[3 * 8 + 2] + full.GetField()[3 * 8 + 3]) * 0.5f;
    EXPECT_NEAR(mid.real(), want.real(), 1e-5f);
    EXPECT_NEAR(mid.imag(), want.imag(), 1e-5f);
}

TEST_F(WaveGridTest, QuietSeasAndGridsWithoutAField)
{
    WaveHeightGrid empty(8, 1);
    EXPECT_EQ(empty.GetHeight(5.0f, 5.0f), 0.0f);
    EXPECT_EQ(empty.GetValue(1, 1), Complex(0, 0));
    EXPECT_EQ(empty.GetValueBilinear(1.5f, 1.5f), Complex(0, 0));
    empty.SetMapping(Sea({{OceanMat::MV_OCEAN_HEIGHT_OFFS, 4.0}}));
    EXPECT_EQ(empty.GetHeight(5.0f, 5.0f), 4.0f);
    // Advancing without waves set gives a calm field.
    empty.Advance(2.0f);
    EXPECT_EQ(empty.GetHeight(5.0f, 5.0f), 4.0f);

    MakeGrid(true);
    for (float x : {0.0f, 3.5f, -17.0f, 1000.0f})
        EXPECT_EQ(grid.GetHeight(x, x * 0.5f), 3.0f) << x;
}

} // namespace
