// Positional astronomy, time and Earth orientation: calendar and Julian
// dates, the time scales TT, TDB and UT1, the Earth rotation angle and
// sidereal time, the precession, nutation and frame-bias rotations of the
// IAU 2000/2006 models, polar motion, the intermediate (CIO-based) system,
// and horizon coordinates. Double precision throughout.
//
// Units: angles in degrees unless stated, right ascension and sidereal time
// in hours, nutation and obliquity angles in arcseconds where stated, dates
// as Julian dates (TT, TDB or UT1 as named). Statuses are 0 on success.
//
// The caches (obliquity and nutation, equation of the origins, CIO location
// and basis, precession and spin matrices) and the CIO file reader are
// process-wide and unguarded: main thread only.
#pragma once
#include <cstdint>

#include "qlr_api.h"

namespace qlr {

constexpr double ASTRO_J2000 = 2451545.0;

// A place on the Earth's surface.
struct AstroSurfacePlace {
    double latitude;    // degrees, north positive
    double longitude;   // degrees, east positive
    double height;      // metres above sea level
    double temperature; // degrees Celsius
    double pressure;    // millibars
};

// One record of the CIO right-ascension file "cio_ra.bin".
struct AstroCioRecord {
    double jdTdb;
    double raCio; // arcseconds
};

// ---- Calendar and time scales
QLR_API double AstroJulianDate(int16_t year, int16_t month, int16_t day, double hour);
QLR_API void AstroCalendarDate(double jd, int16_t& year, int16_t& month, int16_t& day, double& hour);
// TDB - TT in seconds for a TT (or TDB) date, and the date minus it.
QLR_API void AstroTdbMinusTt(double jd, double& secondsDiff, double& jdOther);
QLR_API double AstroEarthRotationAngle(double jdHigh, double jdLow);
// Greenwich sidereal time in hours [0, 24): kind 0 mean, 1 apparent;
// accuracy 0 full, 1 reduced (status 1 for another accuracy).
QLR_API int16_t AstroSiderealTime(double jdHigh, double jdLow, double deltaT, int16_t kind, int16_t accuracy,
                                  double& gst);

// ---- Obliquity and nutation
// Mean obliquity of the IAU 2006 model, arcseconds.
QLR_API double AstroMeanObliquity(double jdTdb);
// l, l', F, D, Omega in radians [0, 2 pi) at T Julian centuries.
QLR_API void AstroFundamentalArguments(double t, double args[5]);
// Nutation in longitude and obliquity, arcseconds (accuracy 0: the full
// 2000A series; otherwise its truncation).
QLR_API void AstroNutationAngles(double t, int16_t accuracy, double& dpsi, double& deps);
// The series themselves, at days since J2000.0 (TT), radians.
QLR_API void AstroNutation2000A(double days, double& dpsi, double& deps);
QLR_API void AstroNutationTruncated(double days, double& dpsi, double& deps);
QLR_API void AstroNutation2000B(double days, double& dpsi, double& deps);
// Complementary terms of the equation of the equinoxes, radians.
QLR_API double AstroEquinoxComplementaryTerms(double jdTt, int16_t accuracy);
// Mean and true obliquity (degrees), equation of the equinoxes (seconds of
// time), nutation in longitude and obliquity with the pole offsets
// (arcseconds).
QLR_API void AstroEarthTilt(double jdTdb, int16_t accuracy, double& meanObliquity, double& trueObliquity,
                            double& equationOfEquinoxes, double& dpsi, double& deps);
// Celestial pole offsets in milliarcseconds: kind 1 in longitude and
// obliquity, kind 2 in x and y (status 1 for another kind).
QLR_API int16_t AstroSetPoleOffsets(double jdTdb, int16_t kind, double offset1, double offset2);

// ---- Rotations (in and out may be the same array)
// direction < 0: dynamical J2000.0 frame to ICRS; otherwise ICRS to dynamical.
QLR_API void AstroFrameBias(const double in[3], int16_t direction, double out[3]);
// One of the two dates must be J2000.0 (status 1 otherwise).
QLR_API int16_t AstroPrecession(double jdFrom, const double in[3], double jdTo, double out[3]);
// direction 0: mean to true; otherwise true to mean.
QLR_API void AstroNutation(double jdTdb, int16_t direction, int16_t accuracy, const double in[3], double out[3]);
// The frame turned by angle degrees about the z axis.
QLR_API void AstroSpin(double angle, const double in[3], double out[3]);
// direction 0: terrestrial to intermediate; 1 back. x, y in arcseconds.
QLR_API void AstroPolarMotion(double jdTt, int16_t direction, double x, double y, const double in[3], double out[3]);
// Terrestrial vector to the true equator and equinox of date.
QLR_API void AstroTerrestrialToCelestial(double jdUt1, double deltaT, double x, double y, const double in[3],
                                         double out[3]);
// method 0 CIO-based, 1 equinox-based; system 0 GCRS, 1 true equator and
// equinox of date. Status 1 accuracy, 2 method, CIO location + 10, CIO
// basis + 20.
QLR_API int16_t AstroCelestialToTerrestrial(double jdHigh, double jdLow, double deltaT, int16_t method,
                                            int16_t accuracy, int16_t system, double x, double y,
                                            const double in[3], double out[3]);

// ---- Places on the Earth and horizon coordinates
// Geocentric position (AU) and velocity (AU/day) of a place, true equator
// and equinox of date, from the Greenwich apparent sidereal time (hours).
QLR_API void AstroSurfacePosVel(const AstroSurfacePlace& place, double siderealTime, double pos[3], double vel[3]);
// Zenith distance and azimuth (north through east), degrees, of a right
// ascension and declination of the true equator and equinox of date.
QLR_API void AstroEquatorialToHorizon(double jdUt1, double deltaT, double x, double y, const AstroSurfacePlace& place,
                                      double ra, double dec, double& zenithDistance, double& azimuth,
                                      double& raOut, double& decOut);
QLR_API double AstroRefraction(const AstroSurfacePlace& place, double zenithDistance);

// ---- The celestial intermediate origin
// Six records of "cio_ra.bin" around the date: status 1 no usable file,
// 2 date outside it, 6 too close to either end.
QLR_API int16_t AstroCioFileRead(double jdTdb, AstroCioRecord records[6]);
// Forgets the CIO file (closing it) so that the next call looks for it
// again through the current file system.
QLR_API void AstroCioFileClose();
// CIO right ascension (hours) and its reference system (1 GCRS, 2 true
// equator and equinox of date, used without the file).
QLR_API int16_t AstroCioLocation(double jdTdb, int16_t accuracy, double& raCio, int16_t& system);
// Unit vectors of the intermediate system in the GCRS (status 1 for a
// system not 1 or 2).
QLR_API int16_t AstroCioBasis(double jdTdb, double raCio, int16_t system, int16_t accuracy, double x[3], double y[3],
                              double z[3]);
// Right ascension of the CIO from the true equinox of date, hours.
QLR_API int16_t AstroCioRightAscension(double jdTt, int16_t accuracy, double& raCio);
// Intermediate right ascension of the true equinox (equation of the
// origins), hours.
QLR_API double AstroEquinoxIntermediateRa(double jdTdb, int16_t accuracy);

QLR_API double AstroNormaliseAngle(double angle);

} // namespace qlr
