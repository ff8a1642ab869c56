// Positional astronomy, places: astrometric, virtual, apparent, local and
// topocentric places of stars and of solar-system bodies for an observer at
// the geocentre, on the Earth's surface or in near-Earth space, with the
// vector operations they are built of, a low-precision ephemeris of the Sun
// and the Earth, catalogue records and coordinate conversions.
//
// Units: right ascension in hours, declination in degrees, distances in AU,
// velocities in AU per day unless stated, dates as Julian dates. Accuracy 0
// is full, 1 reduced; the ephemeris here serves reduced accuracy only and
// only the Sun and the Earth (dates 2340000.5 to 2560000.5). Statuses are 0
// on success; on a failed place the right ascension, declination and
// distance are 0. The caches are process-wide: main thread only.
#pragma once
#include <cstdint>

#include "environment/qlr_astrotime.h"
#include "qlr_api.h"

namespace qlr {

constexpr int ASTRO_NAME_SIZE = 51;    // 50 characters and the terminator
constexpr int ASTRO_CATALOG_SIZE = 4;  // 3 characters and the terminator

// A star of a catalogue: ICRS place at J2000.0 and space motion.
struct AstroCatalogEntry {
    char name[ASTRO_NAME_SIZE];
    char catalog[ASTRO_CATALOG_SIZE];
    int32_t number;
    double ra;             // hours
    double dec;            // degrees
    double properMotionRa; // mas per year, times the cosine of the declination
    double properMotionDec;
    double parallax;       // mas
    double radialVelocity; // km/s
};

// A place in near-Earth space: geocentric, GCRS.
struct AstroSpacePlace {
    double position[3]; // km
    double velocity[3]; // km/s
};

enum AstroObserverKind : int16_t { ASTRO_AT_GEOCENTRE = 0, ASTRO_ON_SURFACE = 1, ASTRO_IN_SPACE = 2 };

struct AstroObserver {
    int16_t where;
    AstroSurfacePlace onSurface;
    AstroSpacePlace inSpace;
};

// Body numbers of type 0.
enum AstroBodyNumber : int16_t {
    ASTRO_MERCURY = 1, ASTRO_VENUS, ASTRO_EARTH, ASTRO_MARS, ASTRO_JUPITER, ASTRO_SATURN,
    ASTRO_URANUS, ASTRO_NEPTUNE, ASTRO_PLUTO, ASTRO_SUN, ASTRO_MOON
};

// type 0 major planet, Sun or Moon; 1 minor planet; 2 outside the solar
// system (then star holds its catalogue entry).
struct AstroBody {
    int16_t type;
    int16_t number;
    char name[ASTRO_NAME_SIZE];
    AstroCatalogEntry star;
};

struct AstroSkyPosition {
    double unit[3];
    double ra, dec;
    double distance;       // AU; 0 for objects outside the solar system
    double radialVelocity; // km/s
};

// ---- Records
// Status 1 name longer than 50 characters, 2 code longer than 3.
QLR_API int16_t AstroMakeCatalogEntry(const char* name, const char* catalog, double ra, double dec,
                                      AstroCatalogEntry& entry);
// Status 1 type not 0, 1 or 2; 2 number outside 1 to 11 for type 0; 5 name
// longer than 50 characters. The name is kept in upper case.
QLR_API int16_t AstroMakeBody(int16_t type, int16_t number, const char* name, const AstroCatalogEntry* star,
                              AstroBody& body);
// Status 1 for a kind not 0, 1 or 2; the parts the kind does not use are zeroed.
QLR_API int16_t AstroMakeObserver(int16_t where, const AstroSurfacePlace* onSurface, const AstroSpacePlace* inSpace,
                                  AstroObserver& observer);
QLR_API void AstroMakeObserverAtGeocentre(AstroObserver& observer);
QLR_API void AstroMakeObserverOnSurface(double latitude, double longitude, double height, double temperature,
                                        double pressure, AstroObserver& observer);
QLR_API void AstroMakeObserverInSpace(const double position[3], const double velocity[3], AstroObserver& observer);
QLR_API void AstroMakeSurfacePlace(double latitude, double longitude, double height, double temperature,
                                   double pressure, AstroSurfacePlace& place);
QLR_API void AstroMakeSpacePlace(const double position[3], const double velocity[3], AstroSpacePlace& place);

// ---- Ephemeris
// The Sun's geocentric right ascension, declination (mean equator and
// equinox of date) and distance.
QLR_API void AstroSunPosition(double jdTdb, double& ra, double& dec, double& distance);
// Barycentric position and velocity (ICRS-aligned) of body 0 to 3 or 10:
// status 1 date outside the served range, 2 body not served.
QLR_API int16_t AstroSolarSystem(double jdTdb, int16_t body, double pos[3], double vel[3]);
QLR_API int16_t AstroReadMinorPlanet(const AstroBody& body, double jdTdb, double pos[3], double vel[3]);
// Status 13 full accuracy for type 0, ephemeris + 10, minor planet + 20,
// 2 type not 0 or 1.
QLR_API int16_t AstroBodyPosVel(const double jdTdb[2], const AstroBody& body, int16_t accuracy, double pos[3],
                                double vel[3]);

// ---- Places
// system 0 GCRS, 1 true equator and equinox of date, 2 true equator and
// CIO of date, 3 astrometric.
QLR_API int16_t AstroPlace(double jdTt, const AstroBody& body, const AstroObserver& observer, double deltaT,
                           int16_t system, int16_t accuracy, AstroSkyPosition& out);
QLR_API int16_t AstroApparentStar(double jdTt, const AstroCatalogEntry& star, int16_t accuracy, double& ra,
                                  double& dec);
QLR_API int16_t AstroVirtualStar(double jdTt, const AstroCatalogEntry& star, int16_t accuracy, double& ra,
                                 double& dec);
QLR_API int16_t AstroAstrometricStar(double jdTt, const AstroCatalogEntry& star, int16_t accuracy, double& ra,
                                     double& dec);
QLR_API int16_t AstroTopocentricStar(double jdTt, double deltaT, const AstroCatalogEntry& star,
                                     const AstroSurfacePlace& place, int16_t accuracy, double& ra, double& dec);
QLR_API int16_t AstroLocalStar(double jdTt, double deltaT, const AstroCatalogEntry& star,
                               const AstroSurfacePlace& place, int16_t accuracy, double& ra, double& dec);
QLR_API int16_t AstroApparentPlanet(double jdTt, const AstroBody& body, int16_t accuracy, double& ra, double& dec,
                                    double& distance);
QLR_API int16_t AstroVirtualPlanet(double jdTt, const AstroBody& body, int16_t accuracy, double& ra, double& dec,
                                   double& distance);
QLR_API int16_t AstroAstrometricPlanet(double jdTt, const AstroBody& body, int16_t accuracy, double& ra,
                                       double& dec, double& distance);
QLR_API int16_t AstroTopocentricPlanet(double jdTt, const AstroBody& body, double deltaT,
                                       const AstroSurfacePlace& place, int16_t accuracy, double& ra, double& dec,
                                       double& distance);
QLR_API int16_t AstroLocalPlanet(double jdTt, const AstroBody& body, double deltaT, const AstroSurfacePlace& place,
                                 int16_t accuracy, double& ra, double& dec, double& distance);
// ICRS place at J2000.0 of an apparent place of date: status 1 no
// convergence, making the entry + 1, vector conversion + 10, apparent
// place + 20.
QLR_API int16_t AstroMeanStar(double jdTt, double ra, double dec, int16_t accuracy, double& meanRa,
                              double& meanDec);

// ---- The steps of a place
// Geocentric position (AU) and velocity (AU/day) of the observer, GCRS.
QLR_API int16_t AstroObserverGeocentric(double jdTt, double deltaT, int16_t accuracy, const AstroObserver& observer,
                                        double pos[3], double vel[3]);
QLR_API void AstroStarVectors(const AstroCatalogEntry& star, double pos[3], double vel[3]);
QLR_API void AstroApplyProperMotion(const double pos[3], const double vel[3], double jdTdb, double out[3]);
QLR_API void AstroBarycentricToObserver(const double pos[3], const double observer[3], double out[3],
                                        double& lightTime);
QLR_API double AstroLightTimeDifference(const double starPos[3], const double observer[3]);
QLR_API int16_t AstroLightTime(double jdTdb, const AstroBody& body, const double observer[3], double firstGuess,
                               int16_t accuracy, double pos[3], double& lightTime);
QLR_API int16_t AstroLightDeflection(double jdTdb, int16_t onSurface, int16_t accuracy, const double pos[3],
                                     const double observer[3], double out[3]);
QLR_API void AstroDeflectionByBody(const double pos[3], const double observer[3], const double bodyPos[3],
                                   double reciprocalMass, double out[3]);
QLR_API void AstroLimbAngle(const double objectPos[3], const double observerPos[3], double& limbAngle,
                            double& nadirRatio);
QLR_API void AstroAberration(const double pos[3], const double observerVel[3], double lightTime, double out[3]);
QLR_API void AstroRadialVelocity(const AstroBody& body, const double pos[3], const double vel[3],
                                 const double observerVel[3], double observerGeoDistance,
                                 double observerSunDistance, double objectSunDistance, double& radialVelocity);

// ---- Conversions
// Status 1 zero vector (outputs 0), 2 along the pole (right ascension 0).
QLR_API int16_t AstroVectorToRaDec(const double pos[3], double& ra, double& dec);
QLR_API void AstroRaDecToVector(double ra, double dec, double distance, double out[3]);
// system 0 mean equator and equinox of date, 1 true, 2 true equator and
// CIO; status 1 another system, CIO location + 10, CIO basis + 20, -1 or -2
// from the vector conversion (outputs 0).
QLR_API int16_t AstroGcrsToEquatorial(double jdTt, int16_t system, int16_t accuracy, double raGcrs, double decGcrs,
                                      double& ra, double& dec);
QLR_API void AstroEquatorialToGalactic(double ra, double dec, double& longitude, double& latitude);
// system 0 mean equator and equinox of date, 1 true, 2 ICRS (status 1
// otherwise).
QLR_API int16_t AstroEquatorialToEcliptic(double jdTt, int16_t system, int16_t accuracy, double ra, double dec,
                                          double& longitude, double& latitude);
QLR_API int16_t AstroEquatorialToEclipticVector(double jdTt, int16_t system, int16_t accuracy, const double in[3],
                                                double out[3]);
QLR_API int16_t AstroEclipticToEquatorialVector(double jdTt, int16_t system, int16_t accuracy, const double in[3],
                                                double out[3]);
// The entry moved between epochs with its space motion, under a new
// catalogue code (status 2 code longer than 3 characters).
QLR_API int16_t AstroTransformCatalogEntry(double jdFrom, const AstroCatalogEntry& in, double jdTo,
                                           const char* catalog, AstroCatalogEntry& out);
// A Hipparcos entry (epoch J1991.25) moved to J2000.0, catalogue "HP2".
QLR_API void AstroHipparcosToJ2000(const AstroCatalogEntry& hipparcos, AstroCatalogEntry& out);

} // namespace qlr
