// The star field's full reposition: 10,000 stars of a catalogue written in
// the layout of "stars.data" and read by the star catalogue, each placed in
// the observer's horizon frame as a unit direction (the work of one full
// pass of SkyDomeStars::UpdatePositions), against liberfa preparing the
// date once with eraApco13 and placing each star with eraAtciq and
// eraAtioq; stars per second.
#include <cmath>
#include <cstdlib>
#include <vector>

#include <erfa.h>

#include "bench_common.h"
#include "common/qlr_stream.h"
#include "environment/qlr_skycatalog.h"
#include "environment/qlr_skydomestars.h"
#include "support/stars_writer.h"

using namespace qlr;

namespace {

constexpr unsigned kStars = 10000;
constexpr double kPi = 3.14159265358979323846;
// 2026-01-01 22:00 UTC.
constexpr double kJdUtc = 2461042.5 + 22.0 / 24.0;

const SkyCatalog& Catalogue()
{
    static const bool loaded = [] {
        stars_writer::Catalogue c(kStars);
        for (unsigned i = 0; i < kStars; ++i) {
            stars_writer::Star s;
            s.ra = 24.0f * float((i * 7919u) % kStars) / kStars;
            s.dec = float(std::asin(2.0 * ((i * 104729u) % kStars) / kStars - 1.0) * 180.0 / kPi);
            s.magnitude = 7.9f * float(i) / kStars;
            s.properMotionRa = float(int(i % 201) - 100);
            s.properMotionDec = float(int(i % 101) - 50);
            s.parallax = float(i % 50);
            c.Add(s);
        }
        const std::vector<unsigned char> bytes = c.Bytes();
        CBufferInputStream stream(bytes.data(), int(bytes.size()));
        return SkyCatalog::Get().Load(&stream, kStars) == kStars;
    }();
    if (!loaded)
        std::abort();
    return SkyCatalog::Get();
}

StarsObserver Observer()
{
    StarsObserver o;
    o.startDate = o.currentDate = o.previousDate = kJdUtc;
    return o;
}

void BM_StarsReposition(benchmark::State& state)
{
    const SkyCatalog& catalog = Catalogue();
    StarsObserver observer = Observer();
    std::vector<Vector3> out(kStars);
    for (auto _ : state) {
        for (unsigned i = 0; i < kStars; ++i)
            SkyDomeStars::PlaceStar(observer, catalog[i], out[i]);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(state.iterations() * kStars);
}

void BM_ErfaStarsReposition(benchmark::State& state)
{
    const SkyCatalog& catalog = Catalogue();
    const StarsObserver observer = Observer();
    struct Entry {
        double rc, dc, pr, pd, px;
    };
    std::vector<Entry> entries;
    for (unsigned i = 0; i < kStars; ++i) {
        const SkyCatalogStar& s = catalog[i];
        const double dc = s.dec * kPi / 180.0;
        entries.push_back({s.ra * 15.0 * kPi / 180.0, dc, s.properMotionRa / 3.6e6 * kPi / 180.0 / std::cos(dc),
                           s.properMotionDec / 3.6e6 * kPi / 180.0, s.parallax / 1000.0});
    }
    // UT1 - UTC from the observer's TT - UT1 and the leap seconds.
    double tai1, tai2, tt1, tt2;
    eraUtctai(kJdUtc, 0.0, &tai1, &tai2);
    eraTaitt(tai1, tai2, &tt1, &tt2);
    const double dut1 = ((tt1 - kJdUtc) + tt2) * 86400.0 - observer.ttMinusUt1;
    const AstroSurfacePlace& p = observer.place;
    std::vector<Vector3> out(kStars);
    for (auto _ : state) {
        eraASTROM astrom;
        double eo;
        eraApco13(kJdUtc, 0.0, dut1, p.longitude * kPi / 180.0, p.latitude * kPi / 180.0, p.height, 0.0, 0.0,
                  p.pressure, p.temperature, 0.5, 0.55, &astrom, &eo);
        for (unsigned i = 0; i < kStars; ++i) {
            const Entry& e = entries[i];
            double ri, di, aob, zob, hob, dob, rob;
            eraAtciq(e.rc, e.dc, e.pr, e.pd, e.px, 0.0, &astrom, &ri, &di);
            eraAtioq(ri, di, &astrom, &aob, &zob, &hob, &dob, &rob);
            const float el = float(kPi / 2.0 - zob), b = float(kPi / 2.0 - aob);
            out[i] = Vector3(std::cos(b) * std::cos(el), std::sin(b) * std::cos(el), std::sin(el));
        }
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(state.iterations() * kStars);
}

} // namespace

BENCHMARK(BM_StarsReposition)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ErfaStarsReposition)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    const std::vector<RatioPair> pairs = {
        {"Full reposition of 10,000 catalogue stars / liberfa eraApco13 + eraAtciq + eraAtioq", "BM_StarsReposition",
         "BM_ErfaStarsReposition", 2.0},
    };
    RatioReporter reporter("items_per_second");
    RunBenchmarks(argc, argv, reporter, pairs);
    RatioReporter::PrintRatioHeader();
    reporter.PrintRatios(pairs);
    return 0;
}
