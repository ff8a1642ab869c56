// The Tessendorf ocean simulation: the spectrum's arithmetic against
// reference values, its textures, when the ocean material makes it rebuild,
// the height map the headless device's pixel stage produces, the CPU grid's
// agreement with it, and the format choice.
#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <cstring>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "core/qlr_logseam.h"
#include "core/qlr_timer.h"
#include "environment/qlr_gpufft.h"
#include "environment/qlr_tessendorfsimulation.h"
#include "environment/qlr_waveheightgrid.h"
#include "ocean_fixture.h"
#include "plat_gfx9_device.h"

using namespace qlr;
using namespace ocean_fixture;

namespace {

// The simulation, its transform and its grid own what they hold: none of
// them can be copied.
static_assert(!std::is_copy_constructible_v<TessendorfSimulation> && !std::is_copy_assignable_v<TessendorfSimulation>);
static_assert(!std::is_copy_constructible_v<GPU_FFT> && !std::is_copy_assignable_v<GPU_FFT>);
static_assert(!std::is_copy_constructible_v<WaveHeightGrid> && !std::is_copy_assignable_v<WaveHeightGrid>);

TEST(TessendorfSpectrum, GeneratorAndDeviates)
{
    uint32_t state = 1;
    for (int expected : {41, 18467, 6334, 26500, 19169, 15724, 11478})
        EXPECT_EQ(TessendorfSimulation::NextRandom(state), expected);
    state = 1;
    for (float expected : {-0.05902f, 1.93928f, 0.51416f, 0.03268f, -2.54419f})
        EXPECT_NEAR(TessendorfSimulation::NormalDeviate(state, 1.0f), expected, 1e-5f);
    // Timer seeds: microseconds, low 32 bits, also past the hour.
    EXPECT_EQ(TessendorfSimulation::TimerSeed(1.0), 1000u);
    EXPECT_EQ(TessendorfSimulation::TimerSeed(2.5e-4), 0u);
    EXPECT_EQ(TessendorfSimulation::TimerSeed(3.0e6), 3000000000u);                    // 50 minutes
    EXPECT_EQ(TessendorfSimulation::TimerSeed(3.6e7), uint32_t(36000000000ull));      // ten hours
    EXPECT_EQ(TessendorfSimulation::TimerSeed(NAN), 0u);
    // Sigma scales the deviate.
    state = 1;
    EXPECT_NEAR(TessendorfSimulation::NormalDeviate(state, 2.0f), -0.11804f, 2e-5f);
}

TEST(TessendorfSpectrum, PhillipsAndFrequencies)
{
    OceanWaveParameters p;
    p.amplitude = 0.2f;
    p.windSpeed = 10.0f;
    p.gravity = 9.8f;
    p.patchSize = 128.0f;
    p.perpendicularPower = 2.0f;
    p.perpendicularWaves = 0.05f;
    const float dk = 6.2831855f / 128.0f;
    const struct {
        float factor;
        float i, j;
        double expected;
    } cases[] = {
        {0.0f, 1, 0, 6.4252e-6}, {0.0f, 0, 1, 0.0},        {0.0f, -1, 0, 1.6063e-8}, {0.0f, 3, 4, 1.6985e-7},
        {1.0f, 1, 0, 4.9995e-6}, {1.0f, 0, 1, 0.0},        {1.0f, -1, 0, 1.2499e-8}, {1.0f, 3, 4, 3.2065e-10},
        {1.0f, 0, 0, 0.0},       {1.0f, 0.001f, 0, 0.0}, // below |k| = 0.01
    };
    for (const auto& c : cases) {
        p.smallWaveLength = c.factor;
        const double got = TessendorfSimulation::PhillipsSpectrum(p, dk * c.i, dk * c.j);
        EXPECT_NEAR(got, c.expected, c.expected * 1e-4 + 1e-15) << c.factor << " (" << c.i << ", " << c.j << ")";
    }
    EXPECT_NEAR(TessendorfSimulation::AngularFrequency(9.8f, dk, 0.0f), 0.693582f, 1e-6f);
    EXPECT_EQ(TessendorfSimulation::AngularFrequency(9.8f, 0.0f, 0.0f), 0.0f);

    // Values that make no number give no wave.
    const struct {
        const char* what;
        float OceanWaveParameters::*field;
        float value;
    } broken[] = {
        {"gravity 0 without damping", &OceanWaveParameters::gravity, 0.0f},
        {"wind 0", &OceanWaveParameters::windSpeed, 0.0f},
        {"amplitude NaN", &OceanWaveParameters::amplitude, NAN},
        {"amplitude huge", &OceanWaveParameters::amplitude, 3e38f},
        {"power NaN", &OceanWaveParameters::perpendicularPower, NAN},
    };
    for (const auto& b : broken) {
        OceanWaveParameters q = p;
        q.smallWaveLength = 0.0f;
        q.*b.field = b.value;
        const float P = TessendorfSimulation::PhillipsSpectrum(q, dk, 0.0f);
        EXPECT_TRUE(std::isfinite(P) && P >= 0.0f) << b.what << ": " << P;
    }
    EXPECT_EQ(TessendorfSimulation::AngularFrequency(9.8f, INFINITY, NAN), 0.0f);
}

class TessendorfTest : public OceanMaterialTest {
protected:
    // A sea with the reference waves and a fixed instance.
    Material* Waves(int instance = 7)
    {
        return Sea({{OceanMat::MV_OCEAN_AMPLITUDE, 0.2},
                    {OceanMat::MV_OCEAN_WIND, 10.0},
                    {OceanMat::MV_OCEAN_PATCHSIZE, 128.0},
                    {OceanMat::MV_OCEAN_SMALLWAVELENGTH, 0.01},
                    {OceanMat::MV_OCEAN_GAUSS_INSTANCE, double(instance)}});
    }
    // Every half of the amplitude texture, as floats.
    static std::vector<float> Amplitudes(const TessendorfSimulation& s)
    {
        std::vector<float> v;
        const uint N = s.GetWaterRes();
        for (uint y = 0; y < N; ++y)
            for (uint x = 0; x < N; ++x)
                for (uint c = 0; c < 4; ++c)
                    v.push_back(Texel(s.GetAmplitudeTexture(), x, y, c));
        return v;
    }
    static std::vector<uint8_t> Bytes(Texture* t)
    {
        gfx::Surface* s = TopLevel(t);
        return std::vector<uint8_t>(s->Bits(), s->Bits() + s->GetMemorySize());
    }
};

TEST_F(TessendorfTest, SizesTexturesAndTheirFormats)
{
    const struct {
        uint res, lod, N, shift;
    } cases[] = {{64, 0, 64, 0}, {256, 1, 128, 1}, {64, 5, 16, 2}, {48, 0, 32, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.res << " " << c.lod);
        TessendorfSimulation s(c.res, c.lod, nullptr);
        EXPECT_EQ(s.GetWaterRes(), c.N);
        EXPECT_EQ(s.GetWaterResLOD(), c.shift);
        ASSERT_NE(s.GetHeightMap(), nullptr);
        EXPECT_EQ(s.GetHeightMap()->GetFormat(), gfx::FMT_A16B16G16R16F);
        EXPECT_EQ(s.GetHeightMap()->GetWidth(), c.N);
        EXPECT_EQ(s.GetAmplitudeTexture()->GetFormat(), gfx::FMT_A16B16G16R16F);
        EXPECT_EQ(s.GetFrequencyTexture()->GetFormat(), gfx::FMT_R32F);
        EXPECT_EQ(s.GetSpectrumTexture()->GetFormat(), gfx::FMT_G16R16F);
        EXPECT_EQ(s.GetFFT()->GetWidth(), c.N);
        EXPECT_EQ(s.GetHeight(10.0f, 20.0f), 0.0f); // no CPU grid
    }
}

TEST_F(TessendorfTest, SpectrumTexturesAndTheirScale)
{
    TessendorfSimulation s(64, 0, nullptr);
    s.TestMaterial(Waves());
    const uint N = 64;
    // Frequencies: sqrt(g |k|) with k = dk (row - N/2, column - N/2).
    const float dk = 6.2831855f / 128.0f;
    for (uint y : {0u, 5u, 32u, 63u})
        for (uint x : {0u, 17u, 32u})
            EXPECT_FLOAT_EQ(Texel(s.GetFrequencyTexture(), x, y, 0),
                            TessendorfSimulation::AngularFrequency(9.8f, dk * (float(y) - 32), dk * (float(x) - 32)));
    // The amplitude scale is a power of two and every stored half lies
    // strictly between -1 and 1, the largest above a half.
    int e = 0;
    EXPECT_EQ(std::frexp(s.GetAmplitudeScale(), &e), 0.5f);
    float largest = 0.0f;
    for (float v : Amplitudes(s)) {
        ASSERT_LT(std::fabs(v), 1.0f);
        largest = std::max(largest, std::fabs(v));
    }
    EXPECT_GE(largest, 0.5f);
    // The cell of k = 0 has no wave; its partner is the cell beside the
    // mirror, (N - 1 - x, N - 1 - y).
    EXPECT_EQ(Texel(s.GetAmplitudeTexture(), N / 2, N / 2, 0), 0.0f);
    EXPECT_EQ(Texel(s.GetAmplitudeTexture(), N / 2, N / 2, 1), 0.0f);
    for (uint x : {3u, 40u})
        for (uint y : {9u, 50u})
            for (uint c = 0; c < 2; ++c)
                EXPECT_EQ(Texel(s.GetAmplitudeTexture(), x, y, c + 2),
                          Texel(s.GetAmplitudeTexture(), N - 1 - x, N - 1 - y, c));

    // Amplitudes beyond the float range's powers of two keep a finite,
    // non-zero scale and no NaN.
    for (double sigma : {1e-38, 1e37}) {
        s.TestMaterial(Sea({{OceanMat::MV_OCEAN_AMPLITUDE, 5.0},
                            {OceanMat::MV_OCEAN_WIND, 10.0},
                            {OceanMat::MV_OCEAN_GAUSS_SIGMA, sigma},
                            {OceanMat::MV_OCEAN_GAUSS_INSTANCE, 3.0}}));
        EXPECT_TRUE(std::isfinite(s.GetAmplitudeScale()) && s.GetAmplitudeScale() > 0.0f) << sigma;
        for (float v : Amplitudes(s))
            ASSERT_TRUE(std::isfinite(v) && std::fabs(v) < 2.0f) << sigma;
    }

    // A sea without waves: all zeros, scale 1.
    s.TestMaterial(Sea({{OceanMat::MV_OCEAN_AMPLITUDE, 0.0}, {OceanMat::MV_OCEAN_WIND, 0.0}}));
    EXPECT_EQ(s.GetAmplitudeScale(), 1.0f);
    for (float v : Amplitudes(s))
        ASSERT_EQ(v, 0.0f);
}

TEST_F(TessendorfTest, InstancesAndQualityShifts)
{
    Material* sea = Waves(7);
    TessendorfSimulation a(64, 0, nullptr), b(64, 0, nullptr);
    a.TestMaterial(sea);
    b.TestMaterial(sea);
    EXPECT_EQ(Bytes(a.GetAmplitudeTexture()), Bytes(b.GetAmplitudeTexture()));
    // Instance 0 seeds from the timer: every rebuild makes new waves.
    if (!Timer::IsInitialized())
        Timer::Init();
    Material* random = Waves(0);
    a.TestMaterial(random);
    const std::vector<uint8_t> first = Bytes(a.GetAmplitudeTexture());
    a.TestMaterial(sea);
    a.TestMaterial(random);
    EXPECT_NE(Bytes(a.GetAmplitudeTexture()), first);

    // A lower quality keeps the centre of the full spectrum.
    TessendorfSimulation full(256, 0, nullptr), half(256, 1, nullptr);
    full.TestMaterial(sea);
    half.TestMaterial(sea);
    ASSERT_EQ(half.GetWaterRes(), 128u);
    for (uint y = 0; y < 128; y += 5)
        for (uint x = 0; x < 128; x += 3)
            for (uint c = 0; c < 4; ++c) {
                const float want = Texel(full.GetAmplitudeTexture(), x + 64, y + 64, c) * full.GetAmplitudeScale();
                const float got = Texel(half.GetAmplitudeTexture(), x, y, c) * half.GetAmplitudeScale();
                ASSERT_NEAR(got, want, std::fabs(want) * 2e-3f + 1e-12f) << x << "," << y << " " << c;
            }
}

TEST_F(TessendorfTest, WhatMakesTheMaterialRebuild)
{
    TessendorfSimulation s(16, 0, nullptr);
    Material* sea = Waves();
    s.TestMaterial(sea);
    ASSERT_FLOAT_EQ(s.GetParameters().amplitude, 0.2f);
    ASSERT_EQ(s.GetParameters().gaussInstance, 7);
    // The parameters are copied only when a rebuild happens.
    const struct {
        const char* what;
        uint index;
        double delta;
        bool rebuilds;
    } cases[] = {
        {"wind angle by 0.00005", OceanMat::MV_OCEAN_WINDANGLE, 0.00005, false},
        {"wind angle by 0.001", OceanMat::MV_OCEAN_WINDANGLE, 0.001, true},
        {"patch size by 0.005", OceanMat::MV_OCEAN_PATCHSIZE, 0.005, false},
        {"patch size by 0.02", OceanMat::MV_OCEAN_PATCHSIZE, 0.02, true},
        {"wind speed by 0.005", OceanMat::MV_OCEAN_WIND, 0.005, false},
        {"amplitude by 0.001", OceanMat::MV_OCEAN_AMPLITUDE, 0.001, true},
        {"gravity by 0.001", OceanMat::MV_OCEAN_GRAVITY, 0.001, true},
        {"sigma by 0.001", OceanMat::MV_OCEAN_GAUSS_SIGMA, 0.001, true},
        {"perpendicular power by 0.001", OceanMat::MV_OCEAN_PERPWAVESPOWER01, 0.001, true},
        {"time multiplier", OceanMat::MV_OCEAN_TIMEMUL, 1.5, false},
        {"instance by one", OceanMat::MV_OCEAN_GAUSS_INSTANCE, 1.0, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const OceanWaveParameters before = s.GetParameters();
        const float old = c.index == OceanMat::MV_OCEAN_GAUSS_INSTANCE ? float(sea->GetInteger(c.index))
                                                                        : sea->GetScalar(c.index);
        Set(sea, {{c.index, double(old) + c.delta}});
        s.TestMaterial(sea);
        const OceanWaveParameters& after = s.GetParameters();
        const bool copied = std::memcmp(&before, &after, offsetof(OceanWaveParameters, timeMultiplier)) != 0 ||
                            before.gaussSigma != after.gaussSigma || before.gaussInstance != after.gaussInstance;
        EXPECT_EQ(copied, c.rebuilds);
    }
    // The time multiplier is copied every time.
    EXPECT_FLOAT_EQ(s.GetParameters().timeMultiplier, sea->GetScalar(OceanMat::MV_OCEAN_TIMEMUL));
    s.TestMaterial(nullptr);
}

// The height map from the device's pixel stage agrees with the CPU grid:
// both invert the same evolved spectrum, the map with the sign of the
// centred spectrum taken off, the grid as magnitudes.
TEST_F(TessendorfTest, HeightMapAgreesWithTheCPUGrid)
{
    Material* sea = Waves();
    Set(sea, {{OceanMat::MV_OCEAN_TIMEMUL, 2.0},
              {OceanMat::MV_OCEAN_HEIGHT_SCALE, 1.0},
              {OceanMat::MV_OCEAN_HEIGHT_OFFS, 0.0},
              {OceanMat::MV_OCEAN_WAVEUV_SCALE, 1.0}});
    const uint N = 32;
    TessendorfSimulation s(N, 0, sea);
    s.TestMaterial(sea);
    s.EnableHeightGrid(N);
    ASSERT_NE(s.GetHeightGrid(), nullptr);
    const uint64_t draws = device()->GetCallCount(gfx::Call::DrawPrimitive);
    s.SimulateOcean(1.5f);
    // Evolution, the transform's 2 log2 N + 5 passes, height and normal.
    EXPECT_EQ(device()->GetCallCount(gfx::Call::DrawPrimitive) - draws, 2u + 2 * 5 + 5);
    EXPECT_FALSE(s.AreTexturesInvalid());

    WaveHeightGrid& grid = *s.GetHeightGrid();
    float largest = 0.0f;
    for (uint y = 0; y + 1 < N; ++y)
        for (uint x = 0; x + 1 < N; ++x)
            largest = std::max(largest, std::fabs(grid.GetValue(int(x), int(y)).real()));
    ASSERT_GT(largest, 0.0f);
    Texture* map = s.GetHeightMap();
    for (uint y = 0; y + 1 < N; ++y)
        for (uint x = 0; x + 1 < N; ++x) {
            const float cpu = std::fabs(grid.GetValue(int(x), int(y)).real());
            const float gpu = Texel(map, x, y, 0);
            ASSERT_NEAR(std::fabs(gpu), cpu, 0.01f * largest) << x << "," << y;
            // Normals have unit length, foam lies in [0, 1].
            const float nx = Texel(map, x, y, 1), ny = Texel(map, x, y, 2);
            ASSERT_LE(nx * nx + ny * ny, 1.0f);
            ASSERT_GE(Texel(map, x, y, 3), 0.0f);
            ASSERT_LE(Texel(map, x, y, 3), 1.0f);
        }
    // The centred spectrum's sign alternates over the field; the map takes
    // it off, so neighbouring heights do not flip sign wholesale.
    int flips = 0, pairs = 0;
    for (uint y = 0; y < N; ++y)
        for (uint x = 0; x + 1 < N; ++x, ++pairs)
            flips += (Texel(map, x, y, 0) < 0) != (Texel(map, x + 1, y, 0) < 0);
    EXPECT_LT(flips, pairs / 2);

    // Heights answer from the grid: the offset less the scaled magnitude.
    const float h = s.GetHeight(0.0f, 0.0f);
    EXPECT_FLOAT_EQ(h, -std::fabs(grid.GetValue(0, 0).real()) * 20.0f);
    EXPECT_FLOAT_EQ(grid.GetXScale(), 1.0f / (128.0f * 32.0f));
}

TEST_F(TessendorfTest, DeviceResetInvalidatesTheHeightMap)
{
    TessendorfSimulation s(16, 0, Waves());
    s.SimulateOcean(0.5f);
    EXPECT_FALSE(s.AreTexturesInvalid());
    renderer->EndScene();
    ASSERT_EQ(renderer->Reset(nullptr), 0u);
    ASSERT_EQ(renderer->BeginScene(), 0u);
    EXPECT_TRUE(s.AreTexturesInvalid());
    s.SimulateOcean(0.5f);
    EXPECT_FALSE(s.AreTexturesInvalid());
}

// An adapter whose formats offer no vertex textures.
class NoVertexTextures : public TessendorfTest {
protected:
    void SetUp() override
    {
        gfx::AdapterConfig adapter = gfx::DefaultAdapter();
        for (gfx::FormatSupport& f : adapter.formats)
            f.usages &= ~uint32_t(gfx::USAGE_QUERY_VERTEXTEXTURE);
        gfx::SetAdapterTable({adapter});
        TessendorfTest::SetUp();
        previous = SetLogSeamSink(
            [](int level, const char* text, void* user) {
                if (level >= 4)
                    static_cast<std::vector<std::string>*>(user)->push_back(text);
            },
            &lines, &previousUser);
    }
    void TearDown() override
    {
        SetLogSeamSink(previous, previousUser);
        TessendorfTest::TearDown();
        gfx::SetAdapterTable({});
    }
    std::vector<std::string> lines;
    LogSeamSink previous = nullptr;
    void* previousUser = nullptr;
};

TEST_F(NoVertexTextures, TheSimulationHasNoHeightMap)
{
    TessendorfSimulation s(16, 0, Waves());
    EXPECT_EQ(s.GetHeightMap(), nullptr);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0], "TessendorfSimulation :: No used vertex texture format supported!");
    const uint64_t draws = device()->GetCallCount(gfx::Call::DrawPrimitive);
    s.SimulateOcean(1.0f);
    EXPECT_EQ(device()->GetCallCount(gfx::Call::DrawPrimitive), draws);
    EXPECT_FALSE(s.AreTexturesInvalid());
}

} // namespace
