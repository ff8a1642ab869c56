// Time scales, Earth orientation and horizon coordinates, against published
// examples and against liberfa.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include <erfa.h>

#include "astro_angles.h"

#include "environment/qlr_astrotime.h"

using namespace qlr;
using namespace astrotest;

TEST(AstroTime, ReferenceValuesAgreeWithPublishedFiguresAndLiberfa)
{
    double era = AstroEarthRotationAngle(2400000.5, 54388.0) * kPi / 180.0;
    EXPECT_NEAR(era, 0.4022837240028158, 1e-12);
    EXPECT_NEAR(era, eraEra00(2400000.5, 54388.0), 1e-12);

    double gmst = 0.0;
    ASSERT_EQ(AstroSiderealTime(2453736.5, 0.0, 0.0, 0, 0, gmst), 0);
    EXPECT_NEAR(gmst * 15.0 * kPi / 180.0, 1.754174971870091, 1e-11);
    EXPECT_NEAR(gmst * 15.0 * kPi / 180.0, eraGmst06(2400000.5, 53736.0, 2400000.5, 53736.0), 1e-11);

    double obl = AstroMeanObliquity(2454388.5) * kArcsec;
    EXPECT_NEAR(obl, 0.4090749229387258, 1e-14);
    EXPECT_NEAR(obl, eraObl06(2400000.5, 54388.0), 1e-14);

    // The planetary arguments differ from liberfa's by design at the 1e-11
    // radian level.
    double days = 2453736.5 - ASTRO_J2000, dpsi, deps, edpsi, edeps;
    AstroNutation2000A(days, dpsi, deps);
    EXPECT_NEAR(dpsi, -0.9630909107115518e-5, 1e-11);
    EXPECT_NEAR(deps, 0.4063239174001679e-4, 1e-11);
    eraNut00a(2400000.5, 53736.0, &edpsi, &edeps);
    EXPECT_NEAR(dpsi, edpsi, 1e-11);
    EXPECT_NEAR(deps, edeps, 1e-11);

    AstroNutation2000B(days, dpsi, deps);
    EXPECT_NEAR(dpsi, -0.9632552291148363e-5, 1e-13);
    EXPECT_NEAR(deps, 0.4063197106621159e-4, 1e-13);
    eraNut00b(2400000.5, 53736.0, &edpsi, &edeps);
    EXPECT_NEAR(dpsi, edpsi, 1e-13);
    EXPECT_NEAR(deps, edeps, 1e-13);
}

TEST(AstroTime, NutationSeriesFollowLiberfaOverTheCenturies)
{
    for (double jd : {2340000.5, 2415020.5, 2451545.0, 2460000.25, 2520000.75, 2560000.5}) {
        SCOPED_TRACE(jd);
        double dpsi, deps, edpsi, edeps;
        AstroNutation2000A(jd - ASTRO_J2000, dpsi, deps);
        eraNut00a(jd, 0.0, &edpsi, &edeps);
        EXPECT_NEAR(dpsi, edpsi, 5e-11);
        EXPECT_NEAR(deps, edeps, 5e-11);
        // The truncation keeps the largest terms: within a milliarcsecond.
        double tpsi, teps;
        AstroNutationTruncated(jd - ASTRO_J2000, tpsi, teps);
        EXPECT_NEAR(tpsi, dpsi, 1e-3 * kArcsec);
        EXPECT_NEAR(teps, deps, 1e-3 * kArcsec);
        EXPECT_NE(tpsi, dpsi);
        // The equation of the equinoxes of the full model.
        double mean, trueOb, ee, apsi, aeps;
        AstroEarthTilt(jd, 0, mean, trueOb, ee, apsi, aeps);
        EXPECT_NEAR(apsi * kArcsec, dpsi, 1e-15);
        double eeErfa = eraEe00(jd, 0.0, eraObl06(jd, 0.0), edpsi);
        EXPECT_NEAR(ee * 15.0 * kArcsec, eeErfa, 1e-10);
        EXPECT_NEAR(AstroEquinoxComplementaryTerms(jd, 0), eraEect00(jd, 0.0), 1e-11);
        EXPECT_NEAR(AstroEquinoxComplementaryTerms(jd, 1), eraEect00(jd, 0.0), 2e-11);
        double args[5];
        AstroFundamentalArguments((jd - ASTRO_J2000) / 36525.0, args);
        const double expected[5] = {eraFal03((jd - ASTRO_J2000) / 36525.0), eraFalp03((jd - ASTRO_J2000) / 36525.0),
                                    eraFaf03((jd - ASTRO_J2000) / 36525.0), eraFad03((jd - ASTRO_J2000) / 36525.0),
                                    eraFaom03((jd - ASTRO_J2000) / 36525.0)};
        for (int i = 0; i < 5; ++i) {
            EXPECT_GE(args[i], 0.0);
            EXPECT_LT(args[i], 2 * kPi);
            EXPECT_NEAR(std::remainder(args[i] - expected[i], 2 * kPi), 0.0, 1e-12);
        }
    }
}

TEST(AstroTime, JulianDatesAndTheirInverse)
{
    struct Case {
        int year, month, day;
        double hour, jd;
    };
    const Case cases[] = {
        {2000, 1, 1, 12.0, 2451545.0},   {1999, 12, 31, 0.0, 2451543.5}, {1957, 10, 4, 0.81 * 24, 2436116.31},
        {1987, 4, 10, 0.0, 2446895.5},   {1900, 1, 1, 0.0, 2415020.5},   {1600, 1, 1, 0.0, 2305447.5},
        {2296, 12, 31, 18.0, 0.0},        {1694, 8, 1, 6.0, 0.0},         {2024, 2, 29, 23.5, 0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.year);
        double jd = AstroJulianDate(int16_t(c.year), int16_t(c.month), int16_t(c.day), c.hour);
        if (c.jd != 0.0) {
            EXPECT_NEAR(jd, c.jd, 1e-8);
        }
        double mjd0, mjd;
        ASSERT_EQ(eraCal2jd(c.year, c.month, c.day, &mjd0, &mjd), 0);
        EXPECT_NEAR(jd, mjd0 + mjd + c.hour / 24.0, 1e-8);
        int16_t y, m, d;
        double h;
        AstroCalendarDate(jd, y, m, d, h);
        EXPECT_EQ(y, c.year);
        EXPECT_EQ(m, c.month);
        EXPECT_EQ(d, c.day);
        EXPECT_NEAR(h, c.hour, 1e-6);
    }
    // TDB - TT stays within two milliseconds; the other date undoes it.
    double seconds, other;
    AstroTdbMinusTt(2451545.0 + 100.0, seconds, other);
    EXPECT_LT(std::fabs(seconds), 0.002);
    EXPECT_DOUBLE_EQ(other, 2451645.0 - seconds / 86400.0);
    EXPECT_NEAR(seconds, eraDtdb(2451645.0, 0.0, 0.0, 0.0, 0.0, 0.0), 2e-5);
}

TEST(AstroTime, SiderealTimeAndHorizonExample)
{
    double jd = AstroJulianDate(1987, 4, 10, 0.0), gmst, gast;
    ASSERT_EQ(AstroSiderealTime(jd, 0.0, 0.0, 0, 1, gmst), 0);
    EXPECT_NEAR(gmst, Hms(13, 10, 46.3668), 0.005 / 3600.0);
    ASSERT_EQ(AstroSiderealTime(jd, 0.0, 0.0, 1, 0, gast), 0);
    EXPECT_NEAR(gast * 15.0 * kPi / 180.0, eraGst06a(jd, 0.0, jd, 0.0), 1e-10);
    EXPECT_EQ(AstroSiderealTime(jd, 0.0, 0.0, 0, 2, gmst), 1);

    AstroSurfacePlace place{Dms(38, 55, 17), -Dms(77, 3, 56), 0.0, 10.0, 1010.0};
    double ut = AstroJulianDate(1987, 4, 10, Hms(19, 21, 0));
    double zd, az, ra, dec;
    AstroEquatorialToHorizon(ut, 0.0, 0.0, 0.0, place, Hms(23, 9, 16.641), Dms(-6, 43, 11.61), zd, az, ra, dec);
    EXPECT_NEAR(az, 248.0337, 0.001);
    EXPECT_NEAR(zd, 74.8751, 0.001);
    EXPECT_EQ(ra, Hms(23, 9, 16.641));
    EXPECT_EQ(dec, Dms(-6, 43, 11.61));

    // The pole stands at the colatitude; an object at the zenith at zero.
    AstroEquatorialToHorizon(ut, 0.0, 0.0, 0.0, place, 5.0, 90.0, zd, az, ra, dec);
    EXPECT_NEAR(zd, 90.0 - place.latitude, 1e-9);
    double zenith[3], celestial[3];
    double phi = place.latitude * kPi / 180, lam = place.longitude * kPi / 180;
    zenith[0] = std::cos(phi) * std::cos(lam), zenith[1] = std::cos(phi) * std::sin(lam), zenith[2] = std::sin(phi);
    AstroTerrestrialToCelestial(ut, 0.0, 0.0, 0.0, zenith, celestial);
    double zra = std::atan2(celestial[1], celestial[0]) * 12 / kPi, zdec = std::asin(celestial[2]) * 180 / kPi;
    AstroEquatorialToHorizon(ut, 0.0, 0.0, 0.0, place, zra < 0 ? zra + 24 : zra, zdec, zd, az, ra, dec);
    EXPECT_NEAR(zd, 0.0, 1e-7);

    // Sidereal time in [0, 24) and azimuth in [0, 360) over a sweep.
    for (int i = 0; i < 200; ++i) {
        double date = 2451545.0 + i * 0.37 - 30.0;
        ASSERT_EQ(AstroSiderealTime(date, 0.0, 64.0, i % 2, 1, gast), 0);
        EXPECT_GE(gast, 0.0);
        EXPECT_LT(gast, 24.0);
        AstroEquatorialToHorizon(date, 64.0, 0.1, 0.2, place, i * 0.12, -80.0 + i * 0.8, zd, az, ra, dec);
        EXPECT_GE(az, 0.0);
        EXPECT_LT(az, 360.0);
        EXPECT_GE(zd, 0.0);
        EXPECT_LE(zd, 180.0);
    }
}

TEST(AstroTime, RotationsAgreeWithLiberfa)
{
    double jd = 2458849.5 + 0.3;
    double rb[3][3], rp[3][3], rbp[3][3];
    eraBp06(jd, 0.0, rb, rp, rbp);
    for (int axis = 0; axis < 3; ++axis) {
        double v[3] = {axis == 0 ? 1.0 : 0.0, axis == 1 ? 1.0 : 0.0, axis == 2 ? 1.0 : 0.0};
        double biased[3], precessed[3], back[3];
        AstroFrameBias(v, 1, biased);
        ASSERT_EQ(AstroPrecession(ASTRO_J2000, biased, jd, precessed), 0);
        for (int i = 0; i < 3; ++i) {
            // liberfa takes the bias in longitude, not xi0, rounded apart
            // by a microarcsecond.
            EXPECT_NEAR(biased[i], rb[i][axis], 2e-12);
            EXPECT_NEAR(precessed[i], rbp[i][axis], 3e-12);
        }
        ASSERT_EQ(AstroPrecession(jd, precessed, ASTRO_J2000, back), 0);
        AstroFrameBias(back, -1, back);
        for (int i = 0; i < 3; ++i)
            EXPECT_NEAR(back[i], v[i], 1e-15);
    }
    double v[3] = {0.3, 0.4, 0.5}, out[3];
    EXPECT_EQ(AstroPrecession(2451000.0, v, 2452000.0, out), 1);

    // Nutation mean to true matches the IAU 2006/2000A matrix closely.
    double rn[3][3];
    eraNum06a(jd, 0.0, rn);
    double w[3] = {0.6, -0.48, 0.64}, n[3];
    AstroNutation(jd, 0, 0, w, n);
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(n[i], rn[i][0] * w[0] + rn[i][1] * w[1] + rn[i][2] * w[2], 1e-9);
    AstroNutation(jd, 1, 0, n, n);
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(n[i], w[i], 1e-15);

    // Spin turns the frame; polar motion matches the IERS matrix.
    AstroSpin(90.0, w, out);
    EXPECT_NEAR(out[0], w[1], 1e-15);
    EXPECT_NEAR(out[1], -w[0], 1e-15);
    double pom[3][3], xp = 0.25, yp = 0.38;
    eraPom00(xp * kArcsec, yp * kArcsec, eraSp00(jd, 0.0), pom);
    AstroPolarMotion(jd, 1, xp, yp, w, out);
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(out[i], pom[i][0] * w[0] + pom[i][1] * w[1] + pom[i][2] * w[2], 1e-15);
}

TEST(AstroTime, CelestialToTerrestrialMethodsAgree)
{
    // Without the CIO file the CIO-based path runs through the equation of
    // the origins; both methods must land on the same terrestrial vector,
    // and on liberfa's.
    AstroCioFileClose();
    double jd = 2459000.5, dt = 69.2;
    double ut1 = jd + 0.25;
    double gcrs[3] = {0.48, -0.6, 0.64}, a[3], b[3];
    ASSERT_EQ(AstroCelestialToTerrestrial(ut1, 0.0, dt, 0, 0, 0, 0.1, 0.3, gcrs, a), 0);
    ASSERT_EQ(AstroCelestialToTerrestrial(ut1, 0.0, dt, 1, 0, 0, 0.1, 0.3, gcrs, b), 0);
    double rc2t[3][3], tt = ut1 + dt / 86400.0;
    eraC2t06a(tt, 0.0, ut1, 0.0, 0.1 * kArcsec, 0.3 * kArcsec, rc2t);
    for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR(a[i], b[i], 1e-10);
        EXPECT_NEAR(a[i], rc2t[i][0] * gcrs[0] + rc2t[i][1] * gcrs[1] + rc2t[i][2] * gcrs[2], 1e-9);
    }
    EXPECT_EQ(AstroCelestialToTerrestrial(ut1, 0.0, dt, 0, 2, 0, 0, 0, gcrs, a), 1);
    EXPECT_EQ(AstroCelestialToTerrestrial(ut1, 0.0, dt, 2, 0, 0, 0, 0, gcrs, a), 2);

    // The CIO's right ascension from the equinox is minus the equation of
    // the origins.
    double raCio;
    ASSERT_EQ(AstroCioRightAscension(tt, 0, raCio), 0);
    double eo = eraEo06a(tt, 0.0);
    EXPECT_NEAR(raCio * 15.0 * kPi / 180.0, -eo, 1e-9);
    EXPECT_NEAR(AstroEquinoxIntermediateRa(tt, 0) * 15.0 * kPi / 180.0, eo, 1e-9);
    EXPECT_EQ(AstroCioRightAscension(tt, 5, raCio), 1);
    double x[3], y[3], z[3];
    EXPECT_EQ(AstroCioBasis(tt, 0.0, 3, 0, x, y, z), 1);
}

TEST(AstroTime, PoleOffsetsAndRefraction)
{
    double jd = 2455000.5, mean, trueOb, ee, dpsi, deps, dpsi2, deps2;
    AstroEarthTilt(jd, 1, mean, trueOb, ee, dpsi, deps);
    ASSERT_EQ(AstroSetPoleOffsets(jd, 1, 2.0, -3.0), 0);
    AstroEarthTilt(jd, 1, mean, trueOb, ee, dpsi2, deps2);
    EXPECT_NEAR(dpsi2 - dpsi, 0.002, 1e-12);
    EXPECT_NEAR(deps2 - deps, -0.003, 1e-12);
    EXPECT_NEAR(trueOb - mean, deps2 / 3600.0, 1e-14);
    // Offsets in x and y along the date's dynamical axes.
    ASSERT_EQ(AstroSetPoleOffsets(jd, 2, 0.0, -3.0), 0);
    AstroEarthTilt(jd, 1, mean, trueOb, ee, dpsi2, deps2);
    EXPECT_NEAR(deps2 - deps, -0.003, 2e-6);
    EXPECT_EQ(AstroSetPoleOffsets(jd, 3, 1.0, 1.0), 1);
    ASSERT_EQ(AstroSetPoleOffsets(jd, 1, 0.0, 0.0), 0);
    AstroEarthTilt(jd, 1, mean, trueOb, ee, dpsi2, deps2);
    EXPECT_EQ(dpsi2, dpsi);

    AstroSurfacePlace sea{0, 0, 0, 10, 1010}, high{0, 0, 3000, 10, 1010};
    EXPECT_EQ(AstroRefraction(sea, 0.05), 0.0);
    EXPECT_EQ(AstroRefraction(sea, 92.0), 0.0);
    EXPECT_NEAR(AstroRefraction(sea, 45.0), 0.016667 / std::tan((45 + 7.31 / 49.4) * kPi / 180) * 0.28 * 1010 / 283,
                1e-12);
    EXPECT_GT(AstroRefraction(sea, 90.0), AstroRefraction(sea, 80.0));
    EXPECT_LT(AstroRefraction(high, 80.0), AstroRefraction(sea, 80.0));

    // A place's position lies on the ellipsoid and turns with the Earth.
    double pos[3], vel[3];
    AstroSurfacePosVel(sea, 6.0, pos, vel);
    EXPECT_NEAR(pos[1] * 149597870.69098932, 6378.1366, 1e-6);
    EXPECT_NEAR(vel[0] * 149597870.69098932 / 86400.0, -7.292115e-5 * 6378.1366, 1e-9);
}

TEST(AstroTime, NonFiniteDatesLeaveTheCachesSound)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    double jd = 2456000.5, mean, trueOb, ee, dpsi, deps, m2, t2, e2, p2, d2;
    AstroEarthTilt(jd, 0, mean, trueOb, ee, dpsi, deps);
    AstroEarthTilt(nan, 0, m2, t2, e2, p2, d2);
    EXPECT_TRUE(std::isnan(p2));
    // NaN matches no cached date; the good date answers as before.
    AstroEarthTilt(nan, 0, m2, t2, e2, p2, d2);
    EXPECT_TRUE(std::isnan(p2));
    AstroEarthTilt(jd, 0, m2, t2, e2, p2, d2);
    EXPECT_EQ(p2, dpsi);
    double v[3] = {1, 0, 0}, out[3];
    EXPECT_EQ(AstroPrecession(nan, v, ASTRO_J2000, out), 1);
    EXPECT_EQ(AstroPrecession(ASTRO_J2000, v, nan, out), 1);
    ASSERT_EQ(AstroPrecession(ASTRO_J2000, v, jd, out), 0);
    EXPECT_FALSE(std::isnan(out[0]));
    double ra;
    int16_t system;
    EXPECT_NE(AstroCioLocation(nan, 1, ra, system), 0);
    AstroCioRecord records[6];
    EXPECT_NE(AstroCioFileRead(nan, records), 0);
    EXPECT_TRUE(std::isnan(AstroEquinoxIntermediateRa(nan, 1)));
    EXPECT_FALSE(std::isnan(AstroEquinoxIntermediateRa(jd, 1)));
    int16_t y, m, d;
    double h;
    AstroCalendarDate(nan, y, m, d, h);
    EXPECT_EQ(y, 0);
    double gst = 5.0, in[3] = {1, 0, 0};
    EXPECT_EQ(AstroSiderealTime(nan, 0.0, 0.0, 1, 1, gst), 1);
    EXPECT_EQ(gst, 0.0);
    EXPECT_EQ(AstroSiderealTime(jd, 0.0, nan, 1, 1, gst), 1);
    EXPECT_EQ(AstroCelestialToTerrestrial(nan, 0.0, 0.0, 1, 1, 0, 0.0, 0.0, in, out), 1);
    EXPECT_NE(AstroCelestialToTerrestrial(nan, 0.0, 0.0, 0, 1, 0, 0.0, 0.0, in, out), 0);
    ASSERT_EQ(AstroSiderealTime(jd, 0.0, 0.0, 1, 1, gst), 0);
    EXPECT_TRUE(gst >= 0.0 && gst < 24.0);
    AstroSurfacePlace place{10, 20, 0, 10, 1010};
    double zd, az, raOut, decOut;
    AstroEquatorialToHorizon(nan, 0.0, 0.0, 0.0, place, 1.0, 2.0, zd, az, raOut, decOut);
    EXPECT_TRUE(std::isnan(zd));
}
