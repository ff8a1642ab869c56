#include "qlr_headless_scenes.h"

#include <cstdio>
#include <string>
#include <vector>

#include "environment/qlr_skycatalog.h"
#include "environment/qlr_skydomestars.h"
#include "shell/qlr_log.h"
#include "support/stars_writer.h"

using namespace qlr;

namespace headless {

namespace {

// The quay's night sky: a star catalogue written in the layout of
// "stars.data" into the profile folder (mounted beside the data folder, so
// that the data folder stays as it was), read by the star catalogue through
// the engine's file system, and placed for an observer at the default place
// at midnight and at noon (UTC) of a fixed date. About half the sky is above
// the horizon at either time, and the sky has turned between them.
constexpr unsigned QUAY_STARS = 2000;

} // namespace

int RunQuayStars(const std::string& profile)
{
    const std::vector<unsigned char> bytes = stars_writer::Field(QUAY_STARS, QUAY_STARS, 7.5f).Bytes();
    const std::string path = profile + "/" + SkyCatalog::FILE_NAME;
    FILE* file = std::fopen(path.c_str(), "wb");
    const bool written = file && std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    if (file)
        std::fclose(file);
    SkyCatalog& catalog = SkyCatalog::Get();
    catalog.Clear();
    const uint n = written ? catalog.Load(QUAY_STARS) : 0;
    std::remove(path.c_str());
    if (n != QUAY_STARS)
        return Fail("loading the quay's star catalogue");
    StarsObserver observer;
    uint above[2] = {0, 0};
    std::vector<bool> midnight(n);
    bool placed = true, turned = false;
    for (int half = 0; half < 2; ++half) {
        observer.currentDate = AstroJulianDate(2026, 12, 21, half ? 12.0 : 0.0);
        for (uint i = 0; i < n && placed; ++i) {
            Vector3 d;
            placed = SkyDomeStars::PlaceStar(observer, catalog[i], d);
            const bool up = d.z > 0.0f;
            above[half] += up ? 1u : 0u;
            if (half == 0)
                midnight[i] = up;
            else
                turned = turned || up != midnight[i];
        }
        LogF(0, "quay stars at %s: %u of %u above the horizon", half ? "noon" : "midnight", above[half], n);
    }
    catalog.Clear();
    const auto about_half = [n](uint m) { return m > n * 3 / 10 && m < n * 7 / 10; };
    const bool ok = placed && turned && about_half(above[0]) && about_half(above[1]);
    LogF(0, "quay stars: %u catalogue stars, %u above the horizon%s", n, above[0], ok ? ": ok" : "");
    return ok ? 0 : Fail("placing the quay's stars");
}

} // namespace headless
