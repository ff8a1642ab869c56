// Astrometry against liberfa: 10,000 topocentric star places at one date
// (liberfa prepares the date once with eraApco13 and places each star with
// eraAtciq and eraAtioq), and the full IAU 2000A nutation series against
// eraNut00a; places or series per second.
#include <cmath>
#include <random>
#include <vector>

#include <erfa.h>

#include "bench_common.h"
#include "environment/qlr_astroplace.h"

using namespace qlr;

namespace {

constexpr int kStars = 10000;
constexpr double kPi = 3.14159265358979323846;
constexpr double kJdTt = 2460310.5 + 0.37;
constexpr double kDeltaT = 69.2;

const std::vector<AstroCatalogEntry>& Stars()
{
    static const std::vector<AstroCatalogEntry> stars = [] {
        std::mt19937 random(7);
        std::uniform_real_distribution<double> unit(0.0, 1.0);
        std::vector<AstroCatalogEntry> list(kStars);
        for (AstroCatalogEntry& s : list) {
            AstroMakeCatalogEntry("star", "BEN", unit(random) * 24.0,
                                  std::asin(unit(random) * 2.0 - 1.0) * 180.0 / kPi, s);
            s.properMotionRa = (unit(random) - 0.5) * 200.0;
            s.properMotionDec = (unit(random) - 0.5) * 200.0;
            s.parallax = unit(random) * 50.0;
            s.radialVelocity = (unit(random) - 0.5) * 60.0;
        }
        return list;
    }();
    return stars;
}

const AstroSurfacePlace kPlace{38.92, -77.07, 100.0, 10.0, 1010.0};

void BM_AstroTopocentricStars(benchmark::State& state)
{
    const auto& stars = Stars();
    double sum = 0.0;
    for (auto _ : state) {
        for (const AstroCatalogEntry& s : stars) {
            double ra, dec;
            AstroTopocentricStar(kJdTt, kDeltaT, s, kPlace, 1, ra, dec);
            sum += ra + dec;
        }
    }
    benchmark::DoNotOptimize(sum);
    state.SetItemsProcessed(state.iterations() * kStars);
}

void BM_ErfaTopocentricStars(benchmark::State& state)
{
    const auto& stars = Stars();
    double tai1, tai2, utc1, utc2;
    eraTttai(kJdTt, 0.0, &tai1, &tai2);
    eraTaiutc(tai1, tai2, &utc1, &utc2);
    double dut1 = (kJdTt - kDeltaT / 86400.0 - (utc1 + utc2)) * 86400.0;
    struct Entry {
        double rc, dc, pr, pd, px, rv;
    };
    std::vector<Entry> entries;
    for (const AstroCatalogEntry& s : stars) {
        double dc = s.dec * kPi / 180.0;
        entries.push_back({s.ra * 15.0 * kPi / 180.0, dc, s.properMotionRa / 3.6e6 * kPi / 180.0 / std::cos(dc),
                           s.properMotionDec / 3.6e6 * kPi / 180.0, s.parallax / 1000.0, s.radialVelocity});
    }
    double sum = 0.0;
    for (auto _ : state) {
        eraASTROM astrom;
        double eo;
        eraApco13(utc1, utc2, dut1, kPlace.longitude * kPi / 180.0, kPlace.latitude * kPi / 180.0, kPlace.height,
                  0.0, 0.0, 0.0, 0.0, 0.0, 0.55, &astrom, &eo);
        for (const Entry& e : entries) {
            double ri, di, aob, zob, hob, dob, rob;
            eraAtciq(e.rc, e.dc, e.pr, e.pd, e.px, e.rv, &astrom, &ri, &di);
            eraAtioq(ri, di, &astrom, &aob, &zob, &hob, &dob, &rob);
            sum += rob + dob;
        }
    }
    benchmark::DoNotOptimize(sum);
    state.SetItemsProcessed(state.iterations() * kStars);
}

void BM_AstroNutation2000A(benchmark::State& state)
{
    double days = 8766.0, sum = 0.0;
    for (auto _ : state) {
        double dpsi, deps;
        AstroNutation2000A(days, dpsi, deps);
        sum += dpsi + deps;
        days += 0.01;
    }
    benchmark::DoNotOptimize(sum);
    state.SetItemsProcessed(state.iterations());
}

void BM_ErfaNutation2000A(benchmark::State& state)
{
    double days = 8766.0, sum = 0.0;
    for (auto _ : state) {
        double dpsi, deps;
        eraNut00a(2451545.0, days, &dpsi, &deps);
        sum += dpsi + deps;
        days += 0.01;
    }
    benchmark::DoNotOptimize(sum);
    state.SetItemsProcessed(state.iterations());
}

} // namespace

BENCHMARK(BM_AstroTopocentricStars)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ErfaTopocentricStars)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AstroNutation2000A);
BENCHMARK(BM_ErfaNutation2000A);

int main(int argc, char** argv)
{
    const std::vector<RatioPair> pairs = {
        {"10,000 topocentric star places at one date / liberfa eraApco13 + eraAtciq + eraAtioq",
         "BM_AstroTopocentricStars", "BM_ErfaTopocentricStars", 2.0},
        {"Full IAU 2000A nutation / liberfa eraNut00a", "BM_AstroNutation2000A", "BM_ErfaNutation2000A", 1.2},
    };
    RatioReporter reporter("items_per_second");
    RunBenchmarks(argc, argv, reporter, pairs);
    RatioReporter::PrintRatioHeader();
    reporter.PrintRatios(pairs);
    return 0;
}
