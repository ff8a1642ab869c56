// Drives the astrometry with dates, places, bodies and accuracies taken from
// the input bytes (NaN, infinities and far-off dates included), and checks
// the ranges its answers promise.
#include <cmath>
#include <cstdint>
#include <cstring>

#include "environment/qlr_astroplace.h"

using namespace qlr;

namespace {

struct Bytes {
    const uint8_t* data;
    size_t size;
    size_t at = 0;

    double Double()
    {
        double v = 0.0;
        if (at + 8 <= size)
            std::memcpy(&v, data + at, 8);
        at += 8;
        return v;
    }
    int16_t Small(int16_t count)
    {
        uint8_t b = at < size ? data[at] : 0;
        ++at;
        // Mostly in range, sometimes just outside it.
        return static_cast<int16_t>(static_cast<int>(b % (count + 2)) - 1);
    }
    // A date: near the served range unless the bytes ask for any double.
    double Date()
    {
        double raw = Double();
        uint8_t mode = at < size ? data[at] : 0;
        ++at;
        if (mode & 1)
            return raw;
        double fraction = std::isfinite(raw) ? std::fmod(std::fabs(raw), 1.0) : 0.5;
        return 2340000.5 + fraction * 230000.0;
    }
};

void Trap(bool bad)
{
    if (bad)
        __builtin_trap();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Bytes in{data, size};
    double jd = in.Date();
    double deltaT = in.Double();
    int16_t accuracy = in.Small(2);
    int16_t system = in.Small(4);
    double ra = in.Double(), dec = in.Double();
    AstroSurfacePlace place{in.Double(), in.Double(), in.Double(), 10.0, 1010.0};
    if (!std::isfinite(deltaT) || std::fabs(deltaT) > 1.0e6)
        deltaT = 69.0;

    int16_t y, m, d;
    double h;
    AstroCalendarDate(jd, y, m, d, h);
    AstroJulianDate(y, m, d, h);

    double gst;
    if (AstroSiderealTime(jd, 0.0, deltaT, in.Small(2), accuracy, gst) == 0 && std::isfinite(gst))
        Trap(gst < 0.0 || gst >= 24.0);

    double zd, az, r2, d2;
    AstroEquatorialToHorizon(jd, deltaT, 0.0, 0.0, place, ra, dec, zd, az, r2, d2);
    if (std::isfinite(az))
        Trap(az < 0.0 || az >= 360.0);

    AstroCatalogEntry star;
    AstroMakeCatalogEntry("fuzz", "FZ", ra, dec, star);
    star.properMotionRa = in.Double();
    star.properMotionDec = in.Double();
    star.parallax = in.Double();
    star.radialVelocity = in.Double();
    double sra, sdec;
    if (AstroTopocentricStar(jd, deltaT, star, place, accuracy, sra, sdec) == 0 && std::isfinite(sra))
        Trap(sra < 0.0 || sra >= 24.0);
    else if (!std::isfinite(jd))
        Trap(sra != 0.0 || sdec != 0.0);

    AstroBody body;
    int16_t type = in.Small(3), number = in.Small(11);
    if (AstroMakeBody(type, number, "body", &star, body) == 0) {
        AstroObserver observer;
        double spacePos[3] = {in.Double(), in.Double(), in.Double()}, spaceVel[3] = {1, 2, 3};
        AstroSpacePlace space;
        AstroMakeSpacePlace(spacePos, spaceVel, space);
        AstroMakeObserver(in.Small(3), &place, &space, observer);
        AstroSkyPosition out;
        int16_t status = AstroPlace(jd, body, observer, deltaT, system, accuracy, out);
        if (status != 0)
            Trap(out.ra != 0.0 || out.dec != 0.0 || out.distance != 0.0);
    }

    double gra, gdec, lon, lat;
    AstroGcrsToEquatorial(jd, system, accuracy, ra, dec, gra, gdec);
    if (AstroEquatorialToEcliptic(jd, system, accuracy, ra, dec, lon, lat) == 0 && std::isfinite(lon))
        Trap(lon < 0.0 || lon >= 360.0);
    AstroEquatorialToGalactic(ra, dec, lon, lat);
    if (std::isfinite(lon))
        Trap(lon < 0.0 || lon >= 360.0);
    AstroCatalogEntry moved;
    AstroTransformCatalogEntry(jd, star, ASTRO_J2000, "HP2", moved);
    if (in.Small(8) == 0) {
        double mra, mdec;
        AstroMeanStar(jd, ra, dec, accuracy, mra, mdec);
    }
    double mean, trueOb, ee, dpsi, deps;
    AstroEarthTilt(jd, accuracy, mean, trueOb, ee, dpsi, deps);
    return 0;
}
