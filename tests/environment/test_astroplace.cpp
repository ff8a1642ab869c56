// Places of stars, the Sun and the Earth, their statuses, and the
// coordinate conversions, against published examples and liberfa.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>

#include <erfa.h>

#include "astro_angles.h"

#include "environment/qlr_astroplace.h"

using namespace qlr;
using namespace astrotest;

namespace {

// Angular separation in arcseconds of two places (hours, degrees).
double Separation(double ra1, double dec1, double ra2, double dec2)
{
    return eraSeps(ra1 * 15 * kDeg, dec1 * kDeg, ra2 * 15 * kDeg, dec2 * kDeg) / kDeg * 3600.0;
}

AstroCatalogEntry Star(const char* name, double ra, double dec, double pmRa, double pmDec, double parallax,
                       double rv)
{
    AstroCatalogEntry star;
    EXPECT_EQ(AstroMakeCatalogEntry(name, "TST", ra, dec, star), 0);
    star.properMotionRa = pmRa;
    star.properMotionDec = pmDec;
    star.parallax = parallax;
    star.radialVelocity = rv;
    return star;
}

} // namespace

TEST(AstroPlace, SunAndThetaPerseiMatchPublishedPlaces)
{
    double ra, dec, distance;
    AstroSunPosition(2448908.5, ra, dec, distance);
    EXPECT_LT(Separation(ra, dec, Hms(13, 13, 30.749), Dms(-7, 47, 1.74)), 10.0);
    EXPECT_NEAR(distance, 0.99760775, 1e-5);

    // Proper motion in right ascension 0.03425 s a year, times cos dec.
    double dec0 = Dms(49, 13, 42.48);
    AstroCatalogEntry theta =
        Star("theta Persei", Hms(2, 44, 11.986), dec0, 0.03425 * 15000.0 * std::cos(dec0 * kDeg), -89.5, 0.0, 0.0);
    double jd = AstroJulianDate(2028, 11, 13, 0.19 * 24.0);
    ASSERT_EQ(AstroApparentStar(jd, theta, 1, ra, dec), 0);
    EXPECT_LT(Separation(ra, dec, Hms(2, 46, 14.390), Dms(49, 21, 7.45)), 0.1);
}

TEST(AstroPlace, StarPlacesFollowLiberfa)
{
    // Geocentric places of a nearby moving star against liberfa's CIRS and
    // astrometric places; the ephemeris here is of low precision (the
    // Earth's velocity to about 1e-4 of itself), so agreement is to tens of
    // milliarcseconds.
    AstroCatalogEntry star = Star("test star", 14.66, -60.83, -3679.25, 473.67, 742.0, -21.4);
    for (double jd : {2451545.0, 2455197.5, 2460310.5, 2470000.25}) {
        SCOPED_TRACE(jd);
        double rc = star.ra * 15 * kDeg, dc = star.dec * kDeg;
        double pr = star.properMotionRa / 1000.0 / 3600.0 * kDeg / std::cos(dc);
        double pd = star.properMotionDec / 1000.0 / 3600.0 * kDeg;
        double px = star.parallax / 1000.0;
        double ri, di, eo;
        eraAtci13(rc, dc, pr, pd, px, star.radialVelocity, jd, 0.0, &ri, &di, &eo);
        double ra, dec;
        ASSERT_EQ(AstroApparentStar(jd, star, 1, ra, dec), 0);
        double expectedRa = eraAnp(ri - eo) / (15 * kDeg);
        EXPECT_LT(Separation(ra, dec, expectedRa, di / kDeg), 0.05);
        // The same place on the intermediate (CIO) equator.
        AstroBody body;
        AstroObserver geocentre;
        AstroMakeObserverAtGeocentre(geocentre);
        ASSERT_EQ(AstroMakeBody(2, 0, star.name, &star, body), 0);
        AstroSkyPosition cirs;
        ASSERT_EQ(AstroPlace(jd, body, geocentre, 0.0, 2, 1, cirs), 0);
        EXPECT_LT(Separation(cirs.ra, cirs.dec, eraAnp(ri) / (15 * kDeg), di / kDeg), 0.05);
        double cra, cdec;
        ASSERT_EQ(AstroVirtualStar(jd, star, 1, ra, dec), 0);
        ASSERT_EQ(AstroGcrsToEquatorial(jd, 2, 1, ra, dec, cra, cdec), 0);
        EXPECT_LT(Separation(cra, cdec, cirs.ra, cirs.dec), 1e-6);

        ASSERT_EQ(AstroVirtualStar(jd, star, 1, ra, dec), 0);
        // The virtual place is the apparent one before the rotation to the
        // equator of date.
        double gcrsRa, gcrsDec;
        ASSERT_EQ(AstroGcrsToEquatorial(jd, 1, 1, ra, dec, gcrsRa, gcrsDec), 0);
        double appRa, appDec;
        ASSERT_EQ(AstroApparentStar(jd, star, 1, appRa, appDec), 0);
        EXPECT_LT(Separation(gcrsRa, gcrsDec, appRa, appDec), 1e-6);

        // The astrometric place leaves out deflection and aberration.
        ASSERT_EQ(AstroAstrometricStar(jd, star, 1, ra, dec), 0);
        double pco[3], epv[2][3], ebpv[2][3];
        eraEpv00(jd, 0.0, epv, ebpv);
        double ra2, dc2;
        eraPmpx(rc, dc, pr, pd, px, star.radialVelocity, (jd - 2451545.0) / 365.25, ebpv[0], pco);
        eraC2s(pco, &ra2, &dc2);
        EXPECT_LT(Separation(ra, dec, eraAnp(ra2) / (15 * kDeg), dc2 / kDeg), 0.05);
    }
}

TEST(AstroPlace, TopocentricPlaceAgainstLiberfa)
{
    // A surface observer: liberfa's observed place before refraction
    // (pressure 0) turned into the true equator and equinox of date.
    AstroSurfacePlace place{Dms(38, 55, 17), -Dms(77, 3, 56), 120.0, 10.0, 1010.0};
    AstroCatalogEntry star = Star("vega", Hms(18, 36, 56.33635), Dms(38, 47, 1.2802), 200.94, 286.23, 130.23, -13.5);
    double jd = 2460000.5 + 0.3, dt = 69.0;
    double ra, dec;
    ASSERT_EQ(AstroTopocentricStar(jd, dt, star, place, 0, ra, dec), 0);
    double utc1, utc2;
    double ut1 = jd - dt / 86400.0;
    // Without leap seconds in the way: drive liberfa by TT through its UTC
    // of the date.
    double tai1, tai2;
    ASSERT_EQ(eraTttai(jd, 0.0, &tai1, &tai2), 0);
    ASSERT_EQ(eraTaiutc(tai1, tai2, &utc1, &utc2), 0);
    double dut1 = (ut1 - (utc1 + utc2)) * 86400.0;
    double rc = star.ra * 15 * kDeg, dc = star.dec * kDeg;
    double pr = star.properMotionRa / 1000.0 / 3600.0 * kDeg / std::cos(dc);
    double pd = star.properMotionDec / 1000.0 / 3600.0 * kDeg;
    double aob, zob, hob, dob, rob, eo;
    ASSERT_EQ(eraAtco13(rc, dc, pr, pd, star.parallax / 1000.0, star.radialVelocity, utc1, utc2, dut1,
                        place.longitude * kDeg, place.latitude * kDeg, place.height, 0, 0, 0.0, 0.0, 0.0, 0.55, &aob,
                        &zob, &hob, &dob, &rob, &eo),
              0);
    // Observed (CIRS-based, diurnal aberration included) right ascension
    // referred to the equinox.
    double expectedRa = eraAnp(rob - eo) / (15 * kDeg);
    EXPECT_LT(Separation(ra, dec, expectedRa, dob / kDeg), 0.1);

    // The horizon coordinates of that place.
    double zd, az, r2, d2;
    AstroEquatorialToHorizon(ut1, dt, 0.0, 0.0, place, ra, dec, zd, az, r2, d2);
    EXPECT_NEAR(zd, zob / kDeg, 0.5 / 3600.0);
    EXPECT_NEAR(az, aob / kDeg, 0.5 / 3600.0 / std::sin(zob));
}

TEST(AstroPlace, Statuses)
{
    AstroCatalogEntry star = Star("plain", 6.0, 20.0, 0, 0, 0, 0);
    AstroSurfacePlace place{40.0, -3.0, 600.0, 10.0, 1010.0};
    double ra = 1.0, dec = 1.0, distance = 1.0;
    double jd2400 = AstroJulianDate(2400, 1, 1, 0.0);
    EXPECT_EQ(AstroTopocentricStar(jd2400, 60.0, star, place, 1, ra, dec), 41);
    EXPECT_EQ(ra, 0.0);
    EXPECT_EQ(dec, 0.0);

    AstroBody body, moon, mars, sun, earth;
    ASSERT_EQ(AstroMakeBody(2, 0, star.name, &star, body), 0);
    ASSERT_EQ(AstroMakeBody(0, ASTRO_MOON, "Moon", nullptr, moon), 0);
    ASSERT_EQ(AstroMakeBody(0, ASTRO_MARS, "Mars", nullptr, mars), 0);
    ASSERT_EQ(AstroMakeBody(0, ASTRO_SUN, "Sun", nullptr, sun), 0);
    ASSERT_EQ(AstroMakeBody(0, ASTRO_EARTH, "Earth", nullptr, earth), 0);
    AstroObserver geocentre;
    AstroMakeObserverAtGeocentre(geocentre);
    AstroSkyPosition out;
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        const char* what;
        double jd;
        const AstroBody* body;
        int16_t accuracy;
        int status;
    };
    const Case cases[] = {
        {"year 2400", jd2400, &body, 1, 21},     {"full accuracy", 2451545.0, &body, 0, 23},
        {"the Moon", 2451545.0, &moon, 1, 22},   {"Mars", 2451545.0, &mars, 1, 22},
        {"bad accuracy", 2451545.0, &body, 2, 2}, {"the Earth from its centre", 2451545.0, &earth, 1, 3},
        {"no date", nan, &body, 1, 21},          {"the Sun", 2451545.0, &sun, 1, 0},
        // The light left the Sun before the first served date.
        {"light time before the ephemeris", 2340000.501, &sun, 1, 71},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(AstroPlace(c.jd, *c.body, geocentre, 0.0, 1, c.accuracy, out), c.status);
        if (c.status) {
            EXPECT_EQ(out.ra, 0.0);
            EXPECT_EQ(out.dec, 0.0);
            EXPECT_EQ(out.distance, 0.0);
        }
    }
    // The planet forms pass the place status on + 10 and refuse stars.
    EXPECT_EQ(AstroApparentPlanet(2451545.0, moon, 1, ra, dec, distance), 32);
    EXPECT_EQ(AstroApparentPlanet(2451545.0, body, 1, ra, dec, distance), 1);
    EXPECT_EQ(AstroApparentPlanet(2451545.0, sun, 0, ra, dec, distance), 33);
    ASSERT_EQ(AstroApparentPlanet(2448908.5, sun, 1, ra, dec, distance), 0);
    EXPECT_NEAR(distance, 0.99760775, 1e-4);
    EXPECT_LT(Separation(ra, dec, Hms(13, 13, 30.749), Dms(-7, 47, 1.74)), 30.0);
    AstroBody minor;
    ASSERT_EQ(AstroMakeBody(1, 433, "Eros", nullptr, minor), 0);
    EXPECT_EQ(AstroApparentPlanet(2451545.0, minor, 1, ra, dec, distance), 49);

    // Names and codes.
    std::string fifty(50, 'a'), fiftyOne(51, 'a');
    EXPECT_EQ(AstroMakeBody(0, 10, fiftyOne.c_str(), nullptr, body), 5);
    ASSERT_EQ(AstroMakeBody(0, 10, fifty.c_str(), nullptr, body), 0);
    EXPECT_EQ(std::string(body.name), std::string(50, 'A'));
    EXPECT_EQ(AstroMakeBody(0, 12, "x", nullptr, body), 2);
    EXPECT_EQ(AstroMakeBody(0, 0, "x", nullptr, body), 2);
    EXPECT_EQ(AstroMakeBody(3, 1, "x", nullptr, body), 1);
    AstroCatalogEntry entry;
    EXPECT_EQ(AstroMakeCatalogEntry(fiftyOne.c_str(), "HIP", 1, 2, entry), 1);
    EXPECT_EQ(AstroMakeCatalogEntry("x", "HIPP", 1, 2, entry), 2);

    double pole[3] = {0, 0, 1}, south[3] = {0, 0, -2}, none[3] = {0, 0, 0};
    EXPECT_EQ(AstroVectorToRaDec(pole, ra, dec), 2);
    EXPECT_EQ(ra, 0.0);
    EXPECT_EQ(dec, 90.0);
    EXPECT_EQ(AstroVectorToRaDec(south, ra, dec), 2);
    EXPECT_EQ(dec, -90.0);
    EXPECT_EQ(AstroVectorToRaDec(none, ra, dec), 1);
    EXPECT_EQ(AstroGcrsToEquatorial(2451545.0, 3, 1, 1.0, 1.0, ra, dec), 1);

    double pos[3], vel[3];
    AstroBody dummy{};
    EXPECT_EQ(AstroReadMinorPlanet(dummy, 2451545.0, pos, vel), 9);
    EXPECT_EQ(AstroSolarSystem(2340000.0, 3, pos, vel), 1);
    EXPECT_EQ(AstroSolarSystem(2451545.0, 4, pos, vel), 2);
    EXPECT_EQ(AstroSolarSystem(nan, 3, pos, vel), 1);
    AstroObserver observer;
    EXPECT_EQ(AstroMakeObserver(3, nullptr, nullptr, observer), 1);
    EXPECT_EQ(AstroObserverGeocentric(2451545.0, 0.0, 2, geocentre, pos, vel), 1);
}

TEST(AstroPlace, StarVectorsAndParallax)
{
    // No parallax and a negative one both stand for 1e-6 milliarcsecond.
    AstroCatalogEntry a = Star("a", 3.0, 10.0, 10.0, -5.0, 0.0, 12.0), b = a;
    b.parallax = -4.0;
    double pa[3], va[3], pb[3], vb[3];
    AstroStarVectors(a, pa, va);
    AstroStarVectors(b, pb, vb);
    double far = 1.0 / std::sin(1e-9 / 3600.0 * kDeg);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(pa[i], pb[i]);
        EXPECT_EQ(va[i], vb[i]);
    }
    EXPECT_NEAR(std::sqrt(pa[0] * pa[0] + pa[1] * pa[1] + pa[2] * pa[2]) / far, 1.0, 1e-12);

    // Motions against liberfa's position-velocity vector of the entry.
    AstroCatalogEntry near = Star("near", 14.66, -60.83, -3679.25, 473.67, 742.0, -21.4);
    double pos[3], vel[3];
    AstroStarVectors(near, pos, vel);
    double rc = near.ra * 15 * kDeg, dc = near.dec * kDeg;
    double epv[2][3];
    ASSERT_EQ(eraStarpv(rc, dc, near.properMotionRa / 3.6e6 * kDeg / std::cos(dc), near.properMotionDec / 3.6e6 * kDeg,
                        near.parallax / 1000.0, near.radialVelocity, epv),
              0);
    for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR(pos[i], epv[0][i], 1e-6 * std::fabs(epv[0][0]) + 1e-3);
        EXPECT_NEAR(vel[i], epv[1][i], 1e-6);
    }
    double moved[3];
    AstroApplyProperMotion(pos, vel, ASTRO_J2000 + 1000.0, moved);
    for (int i = 0; i < 3; ++i)
        EXPECT_DOUBLE_EQ(moved[i], pos[i] + vel[i] * 1000.0);

    // Hipparcos epoch to J2000.0 against liberfa's space motion.
    AstroCatalogEntry hip = near, j2000;
    AstroHipparcosToJ2000(hip, j2000);
    EXPECT_STREQ(j2000.catalog, "HP2");
    double ra2, dc2, pr2, pd2, px2, rv2;
    ASSERT_EQ(eraStarpm(rc, dc, near.properMotionRa / 3.6e6 * kDeg / std::cos(dc), near.properMotionDec / 3.6e6 * kDeg,
                        near.parallax / 1000.0, near.radialVelocity, 2448349.0625, 0.0, 2451545.0, 0.0, &ra2, &dc2,
                        &pr2, &pd2, &px2, &rv2),
              0);
    // liberfa also allows for the light time across the star's motion.
    EXPECT_LT(Separation(j2000.ra, j2000.dec, ra2 / (15 * kDeg), dc2 / kDeg), 0.005);
    EXPECT_NEAR(j2000.parallax, px2 * 1000.0, 0.01);
    EXPECT_NEAR(j2000.radialVelocity, rv2, 0.01);
    EXPECT_NEAR(j2000.properMotionDec, pd2 / kDeg * 3.6e6, 0.5);
    EXPECT_NEAR(j2000.properMotionRa, pr2 * std::cos(dc2) / kDeg * 3.6e6, 0.5);
    AstroCatalogEntry same;
    ASSERT_EQ(AstroTransformCatalogEntry(ASTRO_J2000, near, ASTRO_J2000, "X", same), 0);
    EXPECT_NEAR(same.ra, near.ra, 1e-12);
    EXPECT_NEAR(same.properMotionRa, near.properMotionRa, 1e-6);
    EXPECT_NEAR(same.radialVelocity, near.radialVelocity, 1e-9);
    EXPECT_EQ(AstroTransformCatalogEntry(ASTRO_J2000, near, ASTRO_J2000, "LONG", same), 2);
}

TEST(AstroPlace, GalacticAndEclipticConversions)
{
    double l, b;
    AstroEquatorialToGalactic(192.85948 / 15.0, 27.12825, l, b);
    EXPECT_NEAR(b, 90.0, 1e-4);
    AstroEquatorialToGalactic(266.40499 / 15.0, -28.93617, l, b);
    EXPECT_NEAR(std::remainder(l, 360.0), 0.0, 1e-3);
    EXPECT_NEAR(b, 0.0, 1e-3);
    double el, eb;
    eraIcrs2g(3.1, -0.4, &el, &eb);
    AstroEquatorialToGalactic(3.1 / (15 * kDeg), -0.4 / kDeg, l, b);
    EXPECT_NEAR(l, el / kDeg, 1e-6);
    EXPECT_NEAR(b, eb / kDeg, 1e-6);
    EXPECT_GE(l, 0.0);
    EXPECT_LT(l, 360.0);

    // The ecliptic of J2000.0 in the ICRS against liberfa.
    for (double ra : {0.5, 7.0, 13.3, 22.9}) {
        double lon, lat;
        ASSERT_EQ(AstroEquatorialToEcliptic(ASTRO_J2000, 2, 1, ra, 33.0, lon, lat), 0);
        double elon, elat;
        eraEqec06(2451545.0, 0.0, ra * 15 * kDeg, 33.0 * kDeg, &elon, &elat);
        EXPECT_NEAR(lon, elon / kDeg, 1e-8);
        EXPECT_NEAR(lat, elat / kDeg, 1e-8);
    }
    // Each system's vector conversion undoes itself; an unknown system fails.
    double v[3] = {0.2, -0.5, 0.84}, e[3], back[3];
    for (int16_t system : {0, 1, 2}) {
        ASSERT_EQ(AstroEquatorialToEclipticVector(2460000.5, system, 1, v, e), 0);
        ASSERT_EQ(AstroEclipticToEquatorialVector(2460000.5, system, 1, e, back), 0);
        for (int i = 0; i < 3; ++i)
            EXPECT_NEAR(back[i], v[i], 1e-15);
    }
    EXPECT_EQ(AstroEquatorialToEclipticVector(2460000.5, 3, 1, v, e), 1);
    double lon, lat;
    EXPECT_EQ(AstroEquatorialToEcliptic(2460000.5, 7, 1, 1.0, 1.0, lon, lat), 1);
    // The true ecliptic and equinox of date puts the true equinox at 0.
    double mean, trueOb, ee, dpsi, deps;
    AstroEarthTilt(2460000.5, 1, mean, trueOb, ee, dpsi, deps);
    ASSERT_EQ(AstroEquatorialToEcliptic(2460000.5, 1, 1, 18.0, 90.0 - trueOb, lon, lat), 0);
    EXPECT_NEAR(lat, 90.0, 1e-9);
}

TEST(AstroPlace, MeanStarUndoesTheApparentPlace)
{
    AstroCatalogEntry star = Star("m", 5.5, -12.0, 0, 0, 0, 0);
    double jd = 2461000.5, ra, dec, mra, mdec;
    ASSERT_EQ(AstroApparentStar(jd, star, 1, ra, dec), 0);
    ASSERT_EQ(AstroMeanStar(jd, ra, dec, 1, mra, mdec), 0);
    EXPECT_NEAR(mra, star.ra, 1e-10);
    EXPECT_NEAR(mdec, star.dec, 1e-9);
    EXPECT_EQ(AstroMeanStar(2600000.5, ra, dec, 1, mra, mdec), 61);
}

TEST(AstroPlace, ObserversAndLightSteps)
{
    // An observer in space at a surface observer's geocentric place sees the
    // star as that surface observer does, but for the Earth's deflection.
    AstroSurfacePlace place{-33.9, 18.4, 0.0, 10.0, 1010.0};
    AstroObserver surface, space;
    AstroMakeObserver(ASTRO_ON_SURFACE, &place, nullptr, surface);
    double pos[3], vel[3];
    ASSERT_EQ(AstroObserverGeocentric(2459500.5, 0.0, 1, surface, pos, vel), 0);
    double km[3], kms[3];
    for (int i = 0; i < 3; ++i) {
        km[i] = pos[i] * 149597870.69098932;
        kms[i] = vel[i] * 149597870.69098932 / 86400.0;
    }
    EXPECT_NEAR(std::sqrt(km[0] * km[0] + km[1] * km[1] + km[2] * km[2]), 6372.0, 10.0);
    AstroMakeObserverInSpace(km, kms, space);
    double p2[3], v2[3];
    ASSERT_EQ(AstroObserverGeocentric(2459500.5, 0.0, 1, space, p2, v2), 0);
    for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR(p2[i], pos[i], 1e-18);
        EXPECT_NEAR(v2[i], vel[i], 1e-15);
    }
    // New pole offsets move the surface observer in the GCRS.
    ASSERT_EQ(AstroSetPoleOffsets(2459500.5, 1, 500.0, 500.0), 0);
    ASSERT_EQ(AstroObserverGeocentric(2459500.5, 0.0, 1, surface, p2, v2), 0);
    EXPECT_GT(std::fabs(p2[2] - pos[2]), 1e-12);
    ASSERT_EQ(AstroSetPoleOffsets(2459500.5, 1, 0.0, 0.0), 0);
    ASSERT_EQ(AstroObserverGeocentric(2459500.5, 0.0, 1, surface, p2, v2), 0);
    EXPECT_EQ(p2[2], pos[2]);
    AstroObserver geocentre;
    AstroMakeObserverAtGeocentre(geocentre);
    ASSERT_EQ(AstroObserverGeocentric(2459500.5, 0.0, 1, geocentre, p2, v2), 0);
    EXPECT_EQ(p2[0], 0.0);

    // Deflection by the Sun at right angles: 4.07 milliarcseconds.
    double sunPos[3] = {0, 0, 0}, observer[3] = {1, 0, 0}, star[3] = {0, 1e9, 0}, bent[3];
    AstroDeflectionByBody(star, observer, sunPos, 1.0, bent);
    double angle = std::atan2(std::fabs(bent[0]), bent[1]) / kDeg * 3600e3;
    EXPECT_NEAR(angle, 4.07, 0.01);
    // Behind or in front of the body along the same line: no deflection.
    double behind[3] = {1e9, 0, 0};
    AstroDeflectionByBody(behind, observer, sunPos, 1.0, bent);
    EXPECT_EQ(bent[0], behind[0]);

    // Aberration at right angles to 30 km/s: about 20.6 arcseconds.
    double v[3] = {0, 30.0 * 86400.0 / 149597870.69098932, 0};
    double dir[3] = {1e9, 0, 0}, moved[3];
    AstroAberration(dir, v, 0.0, moved);
    EXPECT_NEAR(std::atan2(moved[1], moved[0]) / kDeg * 3600.0, 20.6, 0.1);

    // The limb: straight up is far from it, straight down behind the Earth.
    double obs[3] = {4.2e-5, 0, 0}, up[3] = {1, 0, 0}, down[3] = {-1, 0, 0}, limb, ratio;
    AstroLimbAngle(up, obs, limb, ratio);
    EXPECT_GT(ratio, 0.8);
    EXPECT_GT(limb, 80.0);
    AstroLimbAngle(down, obs, limb, ratio);
    EXPECT_LT(ratio, 0.8);
    EXPECT_LT(limb, 0.0);

    // Light time to a barycentric point.
    double target[3] = {3, 4, 0}, origin[3] = {0, 0, 0}, rel[3], lt;
    AstroBarycentricToObserver(target, origin, rel, lt);
    EXPECT_NEAR(lt, 5 * 0.005775518331089121, 1e-15);
    double ahead[3] = {1e9, 0, 0}, onAxis[3] = {2, 0, 0};
    EXPECT_NEAR(AstroLightTimeDifference(ahead, onAxis), 2 * 0.005775518331089121, 1e-15);
}

TEST(AstroPlace, RadialVelocityOfAStarAtRest)
{
    // A star receding at 10 km/s seen from a resting observer far from any
    // mass: 10 km/s; the observer's own motion along the line adds.
    AstroCatalogEntry star = Star("rv", 0.0, 0.0, 0, 0, 0, 10.0);
    AstroBody body;
    ASSERT_EQ(AstroMakeBody(2, 0, "rv", &star, body), 0);
    double dir[3] = {1, 0, 0}, zero[3] = {0, 0, 0}, rv;
    AstroRadialVelocity(body, dir, zero, zero, 1e20, 1e20, 0.0, rv);
    EXPECT_NEAR(rv, 10.0, 1e-6);
    double toward[3] = {20.0 * 86400.0 / 149597870.69098932, 0, 0};
    AstroRadialVelocity(body, dir, zero, toward, 1e20, 1e20, 0.0, rv);
    EXPECT_NEAR(rv, -10.0, 1e-3);
    AstroRadialVelocity(body, dir, zero, zero, 0.0, 0.0, 0.0, rv);
    EXPECT_NEAR(rv, 10.0 - 299792.458 * 1.55e-8, 1e-4);
}
