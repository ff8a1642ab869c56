// The ocean's wave maths against peers: the CPU grid's one-dimensional
// transform over every row and every column of an n x n field (n = 64,
// 128, 256) against FFTW's single-precision plans (FFTW_ESTIMATE), and the
// 256 x 256 spectrum rebuild (Phillips spectrum and two deviates a cell)
// against the same loop drawing its deviates from std::normal_distribution.
#include <fftw3.h>

#include <complex>
#include <random>
#include <vector>

#include "bench_common.h"
#include "environment/qlr_complexfft.h"
#include "environment/qlr_tessendorfsimulation.h"

using namespace qlr;

namespace {

std::vector<std::complex<float>> RandomField(int n)
{
    std::mt19937 random(64);
    std::uniform_real_distribution<float> value(-1.0f, 1.0f);
    std::vector<std::complex<float>> field(size_t(n) * n);
    for (auto& c : field)
        c = {value(random), value(random)};
    return field;
}

void BM_OceanRowsAndColumns(benchmark::State& state)
{
    const int n = int(state.range(0));
    const std::vector<std::complex<float>> source = RandomField(n);
    std::vector<std::complex<float>> field = source;
    std::vector<std::complex<float>> column(static_cast<size_t>(n));
    for (auto _ : state) {
        field = source;
        for (int r = 0; r < n; ++r)
            ComplexFFT(&field[size_t(r) * n], n, 1);
        for (int c = 0; c < n; ++c) {
            for (int r = 0; r < n; ++r)
                column[size_t(r)] = field[size_t(r) * n + c];
            ComplexFFT(column.data(), n, 1);
            for (int r = 0; r < n; ++r)
                field[size_t(r) * n + c] = column[size_t(r)];
        }
        benchmark::DoNotOptimize(field.data());
    }
    state.SetItemsProcessed(state.iterations() * int64_t(n) * n);
}

void BM_FFTWRowsAndColumns(benchmark::State& state)
{
    const int n = int(state.range(0));
    const std::vector<std::complex<float>> source = RandomField(n);
    std::vector<std::complex<float>> field = source;
    auto* data = reinterpret_cast<fftwf_complex*>(field.data());
    // n transforms of the rows (stride 1), then n of the columns (stride n).
    fftwf_plan rows = fftwf_plan_many_dft(1, &n, n, data, nullptr, 1, n, data, nullptr, 1, n, FFTW_BACKWARD,
                                          FFTW_ESTIMATE);
    fftwf_plan columns = fftwf_plan_many_dft(1, &n, n, data, nullptr, n, 1, data, nullptr, n, 1, FFTW_BACKWARD,
                                             FFTW_ESTIMATE);
    for (auto _ : state) {
        field = source;
        fftwf_execute(rows);
        fftwf_execute(columns);
        benchmark::DoNotOptimize(field.data());
    }
    fftwf_destroy_plan(rows);
    fftwf_destroy_plan(columns);
    state.SetItemsProcessed(state.iterations() * int64_t(n) * n);
}

OceanWaveParameters ReferenceWaves()
{
    OceanWaveParameters p;
    p.amplitude = 0.2f;
    p.windSpeed = 10.0f;
    p.patchSize = 128.0f;
    p.perpendicularPower = 2.0f;
    p.gaussInstance = 7;
    return p;
}

void BM_OceanSpectrum(benchmark::State& state)
{
    const OceanWaveParameters p = ReferenceWaves();
    std::vector<Vector2> spectrum(256 * 256);
    for (auto _ : state) {
        TessendorfSimulation::BuildSpectrum(p, 256, 0, 7, spectrum.data());
        benchmark::DoNotOptimize(spectrum.data());
    }
    state.SetItemsProcessed(state.iterations() * 256 * 256);
}

void BM_StdNormalSpectrum(benchmark::State& state)
{
    const OceanWaveParameters p = ReferenceWaves();
    std::vector<Vector2> spectrum(256 * 256);
    const float dk = 6.2831855f / p.patchSize;
    const float half = std::sqrt(0.5f);
    for (auto _ : state) {
        std::minstd_rand engine(7);
        std::normal_distribution<float> deviate(0.0f, p.gaussSigma);
        for (int i = 0; i < 256; ++i)
            for (int j = 0; j < 256; ++j) {
                const float P =
                    TessendorfSimulation::PhillipsSpectrum(p, dk * float(i - 128), dk * float(j - 128));
                const float xi1 = deviate(engine), xi2 = deviate(engine);
                const float root = std::sqrt(P) * half;
                spectrum[size_t(i) * 256 + j] = Vector2(xi1 * root, xi2 * root);
            }
        benchmark::DoNotOptimize(spectrum.data());
    }
    state.SetItemsProcessed(state.iterations() * 256 * 256);
}

} // namespace

BENCHMARK(BM_OceanRowsAndColumns)->Arg(64)->Arg(128)->Arg(256);
BENCHMARK(BM_FFTWRowsAndColumns)->Arg(64)->Arg(128)->Arg(256);
BENCHMARK(BM_OceanSpectrum)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StdNormalSpectrum)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    const std::vector<RatioPair> pairs = {
        {"Rows and columns, n = 64 / FFTW single precision", "BM_OceanRowsAndColumns/64",
         "BM_FFTWRowsAndColumns/64", 3.0},
        {"Rows and columns, n = 128 / FFTW single precision", "BM_OceanRowsAndColumns/128",
         "BM_FFTWRowsAndColumns/128", 3.0},
        {"Rows and columns, n = 256 / FFTW single precision", "BM_OceanRowsAndColumns/256",
         "BM_FFTWRowsAndColumns/256", 3.0},
        {"Spectrum rebuild 256 x 256 / std::normal_distribution deviates", "BM_OceanSpectrum",
         "BM_StdNormalSpectrum", 1.0},
    };
    RatioReporter reporter("items_per_second");
    RunBenchmarks(argc, argv, reporter, pairs);
    RatioReporter::PrintRatioHeader();
    reporter.PrintRatios(pairs);
    return 0;
}
