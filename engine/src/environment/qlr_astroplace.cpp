// Places of stars and solar-system bodies and the steps they are made of:
// the observer's position, star vectors, proper motion, light time,
// deflection, aberration and radial velocity.
#include <cctype>
#include <cmath>
#include <cstring>

#include "environment/qlr_astroplace.h"
#include "qlr_astromath.h"

namespace qlr {

using namespace astro;

namespace {

// Reciprocal masses (Sun mass / body mass) by body number, 0 the Earth-Moon
// barycentre.
const double kReciprocalMass[12] = {328900.5614, 6023600.0,   408523.71,   332946.050895,
                                    3098708.0,   1047.3486,   3497.898,    22902.98,
                                    19412.24,    135200000.0, 1.0,         27068700.387534};

// The Earth and the Sun at the TT date of the last place.
struct PlaceCache {
    double date = -99.0;
    double tdb = 0.0;
    double earthPos[3] = {}, earthVel[3] = {}, sunPos[3] = {}, sunVel[3] = {};
} g_Place;

// The apparent sidereal time of the observer's position, by UT1 date.
struct SiderealCache {
    double date = -99.0;
    int16_t accuracy = -1;
    unsigned generation = 0;
    double gast = 0.0;
} g_ObserverSidereal;

// The observer's geocentric position and velocity, by everything they
// depend on.
struct ObserverCache {
    bool valid = false;
    double jdTt = 0.0, deltaT = 0.0;
    int16_t accuracy = -1;
    unsigned generation = 0;
    AstroObserver observer{};
    double pos[3] = {}, vel[3] = {};
} g_Observer;

// The light-deflecting bodies, made for one accuracy.
struct Deflectors {
    int16_t accuracy = -1;
    int count = 0;
    AstroBody bodies[7];
} g_Deflectors;

double JdTdbOf(double jdTt)
{
    double seconds, other;
    AstroTdbMinusTt(jdTt, seconds, other);
    return jdTt + seconds / 86400.0;
}

void Zero3(double v[3])
{
    v[0] = v[1] = v[2] = 0.0;
}

// Rotates a vector of the true equator and equinox of date into the GCRS.
void TrueOfDateToGcrs(double jdTdb, int16_t accuracy, double v[3])
{
    AstroNutation(jdTdb, 1, accuracy, v, v);
    AstroPrecession(jdTdb, v, ASTRO_J2000, v);
    AstroFrameBias(v, -1, v);
}

int16_t MakeDeflectors(int16_t accuracy)
{
    if (g_Deflectors.accuracy == accuracy)
        return 0;
    static const struct {
        const char* name;
        int16_t number;
    } kNames[7] = {{"Sun", 10}, {"Jupiter", 5}, {"Saturn", 6}, {"Moon", 11},
                   {"Venus", 2}, {"Uranus", 7},  {"Neptune", 8}};
    int count = accuracy == 0 ? 3 : 1;
    for (int i = 0; i < count; ++i)
        if (int16_t status = AstroMakeBody(0, kNames[i].number, kNames[i].name, nullptr, g_Deflectors.bodies[i]))
            return status;
    g_Deflectors.count = count;
    g_Deflectors.accuracy = accuracy;
    return 0;
}

bool CopyName(char* to, int size, const char* from, bool upper)
{
    const char* name = from ? from : "";
    const size_t length = std::strlen(name);
    if (length >= static_cast<size_t>(size))
        return false;
    for (size_t i = 0; i < length; ++i)
        to[i] = upper ? static_cast<char>(std::toupper(static_cast<unsigned char>(name[i]))) : name[i];
    to[length] = '\0';
    return true;
}

int16_t PlaceOf(double jdTt, const AstroBody& body, const AstroObserver& observer, double deltaT, int16_t system,
                int16_t accuracy, bool radialVelocity, AstroSkyPosition& out);

int16_t StarPlace(double jdTt, const AstroCatalogEntry& star, const AstroObserver& observer, double deltaT,
                  int16_t system, int16_t accuracy, double& ra, double& dec)
{
    ra = dec = 0.0;
    AstroBody body;
    if (int16_t status = AstroMakeBody(2, 0, star.name, &star, body))
        return static_cast<int16_t>(status + 10);
    // Only the direction is answered: the radial velocity is not made.
    AstroSkyPosition out;
    if (int16_t status = PlaceOf(jdTt, body, observer, deltaT, system, accuracy, false, out))
        return static_cast<int16_t>(status + 20);
    ra = out.ra;
    dec = out.dec;
    return 0;
}

int16_t PlanetPlace(double jdTt, const AstroBody& body, const AstroObserver& observer, double deltaT,
                    int16_t system, int16_t accuracy, double& ra, double& dec, double& distance)
{
    ra = dec = distance = 0.0;
    if (body.type != 0 && body.type != 1)
        return 1;
    AstroSkyPosition out;
    if (int16_t status = PlaceOf(jdTt, body, observer, deltaT, system, accuracy, false, out))
        return static_cast<int16_t>(status + 10);
    ra = out.ra;
    dec = out.dec;
    distance = out.distance;
    return 0;
}

AstroObserver Geocentre()
{
    AstroObserver o;
    AstroMakeObserverAtGeocentre(o);
    return o;
}

AstroObserver OnSurface(const AstroSurfacePlace& place)
{
    AstroObserver o;
    AstroMakeObserver(ASTRO_ON_SURFACE, &place, nullptr, o);
    return o;
}

} // namespace

// ---- Records

int16_t AstroMakeCatalogEntry(const char* name, const char* catalog, double ra, double dec, AstroCatalogEntry& entry)
{
    std::memset(&entry, 0, sizeof entry);
    if (!CopyName(entry.name, ASTRO_NAME_SIZE, name, false))
        return 1;
    if (!CopyName(entry.catalog, ASTRO_CATALOG_SIZE, catalog, false))
        return 2;
    entry.ra = ra;
    entry.dec = dec;
    return 0;
}

int16_t AstroMakeBody(int16_t type, int16_t number, const char* name, const AstroCatalogEntry* star, AstroBody& body)
{
    std::memset(&body, 0, sizeof body);
    if (type < 0 || type > 2)
        return 1;
    if (type == 0 && (number < 1 || number > 11))
        return 2;
    if (!CopyName(body.name, ASTRO_NAME_SIZE, name, true)) {
        body.name[0] = '\0';
        return 5;
    }
    body.type = type;
    body.number = number;
    if (type == 2 && star)
        body.star = *star;
    return 0;
}

int16_t AstroMakeObserver(int16_t where, const AstroSurfacePlace* onSurface, const AstroSpacePlace* inSpace,
                          AstroObserver& observer)
{
    std::memset(&observer, 0, sizeof observer);
    if (where < 0 || where > 2)
        return 1;
    observer.where = where;
    if (where == ASTRO_ON_SURFACE && onSurface)
        observer.onSurface = *onSurface;
    if (where == ASTRO_IN_SPACE && inSpace)
        observer.inSpace = *inSpace;
    return 0;
}

void AstroMakeObserverAtGeocentre(AstroObserver& observer)
{
    AstroMakeObserver(ASTRO_AT_GEOCENTRE, nullptr, nullptr, observer);
}

void AstroMakeObserverOnSurface(double latitude, double longitude, double height, double temperature,
                                double pressure, AstroObserver& observer)
{
    AstroSurfacePlace place;
    AstroMakeSurfacePlace(latitude, longitude, height, temperature, pressure, place);
    AstroMakeObserver(ASTRO_ON_SURFACE, &place, nullptr, observer);
}

void AstroMakeObserverInSpace(const double position[3], const double velocity[3], AstroObserver& observer)
{
    AstroSpacePlace place;
    AstroMakeSpacePlace(position, velocity, place);
    AstroMakeObserver(ASTRO_IN_SPACE, nullptr, &place, observer);
}

void AstroMakeSurfacePlace(double latitude, double longitude, double height, double temperature, double pressure,
                           AstroSurfacePlace& place)
{
    place = {latitude, longitude, height, temperature, pressure};
}

void AstroMakeSpacePlace(const double position[3], const double velocity[3], AstroSpacePlace& place)
{
    for (int i = 0; i < 3; ++i) {
        place.position[i] = position[i];
        place.velocity[i] = velocity[i];
    }
}

// ---- Places

namespace {

int16_t PlaceOf(double jdTt, const AstroBody& body, const AstroObserver& observer, double deltaT, int16_t system,
                int16_t accuracy, bool radialVelocity, AstroSkyPosition& out)
{
    if (accuracy != 0 && accuracy != 1)
        return 2;
    static AstroBody earth, sun;
    static bool made = false;
    if (!made) {
        AstroMakeBody(0, ASTRO_EARTH, "Earth", nullptr, earth);
        AstroMakeBody(0, ASTRO_SUN, "Sun", nullptr, sun);
        made = true;
    }
    if (body.type == 0 && body.number == ASTRO_EARTH && observer.where != ASTRO_IN_SPACE)
        return 3;

    if (!SameDate(jdTt, g_Place.date)) {
        PlaceCache c;
        c.tdb = JdTdbOf(jdTt);
        double date[2] = {c.tdb, 0.0};
        if (int16_t status = AstroBodyPosVel(date, earth, accuracy, c.earthPos, c.earthVel))
            return static_cast<int16_t>(status + 10);
        if (int16_t status = AstroBodyPosVel(date, sun, accuracy, c.sunPos, c.sunVel))
            return static_cast<int16_t>(status + 10);
        c.date = jdTt;
        g_Place = c;
    }
    const double jdTdb = g_Place.tdb;

    double obsPos[3], obsVel[3], geoPos[3] = {}, geoVel[3] = {};
    int16_t onSurface = 0;
    if (observer.where == ASTRO_ON_SURFACE || observer.where == ASTRO_IN_SPACE) {
        if (int16_t status = AstroObserverGeocentric(jdTt, deltaT, accuracy, observer, geoPos, geoVel))
            return static_cast<int16_t>(status + 40);
        onSurface = 1;
    }
    for (int i = 0; i < 3; ++i) {
        obsPos[i] = g_Place.earthPos[i] + geoPos[i];
        obsVel[i] = g_Place.earthVel[i] + geoVel[i];
    }

    double pos[3], vel[3] = {}, lightTime = 0.0;
    if (body.type == 2) {
        double starPos[3], starVel[3];
        AstroStarVectors(body.star, starPos, starVel);
        AstroApplyProperMotion(starPos, starVel, jdTdb + AstroLightTimeDifference(starPos, obsPos), starPos);
        AstroBarycentricToObserver(starPos, obsPos, pos, lightTime);
        out.distance = 0.0;
        std::memcpy(vel, starVel, sizeof vel);
    } else {
        double date[2] = {jdTdb, 0.0}, bodyPos[3];
        if (int16_t status = AstroBodyPosVel(date, body, accuracy, bodyPos, vel))
            return static_cast<int16_t>(status + 10);
        double first;
        AstroBarycentricToObserver(bodyPos, obsPos, pos, first);
        out.distance = first * kLightAuDay;
        if (int16_t status = AstroLightTime(jdTdb, body, obsPos, first, accuracy, pos, lightTime))
            return static_cast<int16_t>(status + 50);
        double retarded[2] = {jdTdb - lightTime, 0.0}, unused[3];
        AstroBodyPosVel(retarded, body, accuracy, unused, vel);
    }

    if (system != 3) {
        int16_t deflectByEarth = 0;
        if (onSurface) {
            double limb, ratio;
            AstroLimbAngle(pos, geoPos, limb, ratio);
            deflectByEarth = ratio >= 0.8 ? 1 : 0;
        }
        if (int16_t status = AstroLightDeflection(jdTdb, deflectByEarth, accuracy, pos, obsPos, pos))
            return static_cast<int16_t>(status + 70);
        AstroAberration(pos, obsVel, lightTime, pos);
    }

    if (system == 1) {
        AstroFrameBias(pos, 1, pos);
        AstroPrecession(ASTRO_J2000, pos, jdTdb, pos);
        AstroNutation(jdTdb, 0, accuracy, pos, pos);
    } else if (system == 2) {
        double x[3], y[3], z[3];
        // Location + 80, basis + 90.
        if (int16_t status = IntermediateBasis(jdTdb, accuracy, x, y, z))
            return static_cast<int16_t>(status + 70);
        Project(x, y, z, pos);
    }

    if (radialVelocity) {
        double geoDistance = Length(geoPos);
        double sunToObserver[3], sunToObject[3];
        for (int i = 0; i < 3; ++i) {
            sunToObserver[i] = obsPos[i] - g_Place.sunPos[i];
            sunToObject[i] = obsPos[i] + pos[i] - g_Place.sunPos[i];
        }
        double objectSun = body.type == 2 ? 0.0 : Length(sunToObject);
        AstroRadialVelocity(body, pos, vel, obsVel, geoDistance, Length(sunToObserver), objectSun,
                            out.radialVelocity);
    }
    AstroVectorToRaDec(pos, out.ra, out.dec);
    double length = Length(pos);
    for (int i = 0; i < 3; ++i)
        out.unit[i] = length > 0.0 ? pos[i] / length : 0.0;
    return 0;
}

} // namespace

int16_t AstroPlace(double jdTt, const AstroBody& body, const AstroObserver& observer, double deltaT, int16_t system,
                   int16_t accuracy, AstroSkyPosition& out)
{
    std::memset(&out, 0, sizeof out);
    int16_t status = PlaceOf(jdTt, body, observer, deltaT, system, accuracy, true, out);
    // A failed place answers nothing but its status.
    if (status)
        std::memset(&out, 0, sizeof out);
    return status;
}

int16_t AstroApparentStar(double jdTt, const AstroCatalogEntry& star, int16_t accuracy, double& ra, double& dec)
{
    return StarPlace(jdTt, star, Geocentre(), 0.0, 1, accuracy, ra, dec);
}

int16_t AstroVirtualStar(double jdTt, const AstroCatalogEntry& star, int16_t accuracy, double& ra, double& dec)
{
    return StarPlace(jdTt, star, Geocentre(), 0.0, 0, accuracy, ra, dec);
}

int16_t AstroAstrometricStar(double jdTt, const AstroCatalogEntry& star, int16_t accuracy, double& ra, double& dec)
{
    return StarPlace(jdTt, star, Geocentre(), 0.0, 3, accuracy, ra, dec);
}

int16_t AstroTopocentricStar(double jdTt, double deltaT, const AstroCatalogEntry& star,
                             const AstroSurfacePlace& place, int16_t, double& ra, double& dec)
{
    // Always reduced accuracy.
    return StarPlace(jdTt, star, OnSurface(place), deltaT, 1, 1, ra, dec);
}

int16_t AstroLocalStar(double jdTt, double deltaT, const AstroCatalogEntry& star, const AstroSurfacePlace& place,
                       int16_t accuracy, double& ra, double& dec)
{
    return StarPlace(jdTt, star, OnSurface(place), deltaT, 0, accuracy, ra, dec);
}

int16_t AstroApparentPlanet(double jdTt, const AstroBody& body, int16_t accuracy, double& ra, double& dec,
                            double& distance)
{
    return PlanetPlace(jdTt, body, Geocentre(), 0.0, 1, accuracy, ra, dec, distance);
}

int16_t AstroVirtualPlanet(double jdTt, const AstroBody& body, int16_t accuracy, double& ra, double& dec,
                           double& distance)
{
    return PlanetPlace(jdTt, body, Geocentre(), 0.0, 0, accuracy, ra, dec, distance);
}

int16_t AstroAstrometricPlanet(double jdTt, const AstroBody& body, int16_t accuracy, double& ra, double& dec,
                               double& distance)
{
    return PlanetPlace(jdTt, body, Geocentre(), 0.0, 3, accuracy, ra, dec, distance);
}

int16_t AstroTopocentricPlanet(double jdTt, const AstroBody& body, double deltaT, const AstroSurfacePlace& place,
                               int16_t accuracy, double& ra, double& dec, double& distance)
{
    return PlanetPlace(jdTt, body, OnSurface(place), deltaT, 1, accuracy, ra, dec, distance);
}

int16_t AstroLocalPlanet(double jdTt, const AstroBody& body, double deltaT, const AstroSurfacePlace& place,
                         int16_t accuracy, double& ra, double& dec, double& distance)
{
    return PlanetPlace(jdTt, body, OnSurface(place), deltaT, 0, accuracy, ra, dec, distance);
}

int16_t AstroMeanStar(double jdTt, double ra, double dec, int16_t accuracy, double& meanRa, double& meanDec)
{
    meanRa = meanDec = 0.0;
    AstroCatalogEntry trial;
    if (int16_t status = AstroMakeCatalogEntry("dummy", "CAT", ra, dec, trial))
        return static_cast<int16_t>(status + 1);
    double jdTdb = JdTdbOf(jdTt);
    double v[3];
    AstroRaDecToVector(ra, dec, 1.0, v);
    AstroPrecession(jdTdb, v, ASTRO_J2000, v);
    double tryRa, tryDec;
    if (int16_t status = AstroVectorToRaDec(v, tryRa, tryDec))
        return static_cast<int16_t>(status + 10);
    for (int round = 0;; ++round) {
        trial.ra = tryRa;
        trial.dec = tryDec;
        double appRa, appDec;
        if (int16_t status = AstroApparentStar(jdTt, trial, accuracy, appRa, appDec))
            return static_cast<int16_t>(status + 20);
        double dRa = appRa - ra, dDec = appDec - dec;
        dRa = std::remainder(dRa, 24.0);
        tryRa -= dRa;
        tryDec -= dDec;
        if (std::fabs(dRa) <= 1.0e-12 && std::fabs(dDec) <= 1.0e-11)
            break;
        if (round >= 30 || !std::isfinite(dRa) || !std::isfinite(dDec))
            return 1;
    }
    meanRa = std::fmod(tryRa, 24.0);
    if (meanRa < 0.0)
        meanRa += 24.0;
    meanDec = tryDec;
    return 0;
}

// ---- The steps of a place

int16_t AstroObserverGeocentric(double jdTt, double deltaT, int16_t accuracy, const AstroObserver& observer,
                                double pos[3], double vel[3])
{
    Zero3(pos);
    Zero3(vel);
    if (accuracy != 0 && accuracy != 1)
        return 1;
    if (observer.where != ASTRO_AT_GEOCENTRE && !std::isfinite(jdTt + deltaT))
        return 1;
    if (g_Observer.valid && jdTt == g_Observer.jdTt && deltaT == g_Observer.deltaT &&
        accuracy == g_Observer.accuracy && g_Observer.generation == PoleOffsetsGeneration() &&
        std::memcmp(&observer, &g_Observer.observer, sizeof observer) == 0) {
        std::memcpy(pos, g_Observer.pos, sizeof g_Observer.pos);
        std::memcpy(vel, g_Observer.vel, sizeof g_Observer.vel);
        return 0;
    }
    double jdTdb = JdTdbOf(jdTt);
    if (observer.where == ASTRO_ON_SURFACE) {
        double jdUt1 = jdTt - deltaT / 86400.0;
        if (!SameDate(jdUt1, g_ObserverSidereal.date) || accuracy != g_ObserverSidereal.accuracy ||
            g_ObserverSidereal.generation != PoleOffsetsGeneration()) {
            double gmst, mean, trueOb, ee, dpsi, deps;
            AstroSiderealTime(jdUt1, 0.0, deltaT, 0, accuracy, gmst);
            AstroEarthTilt(jdTdb, accuracy, mean, trueOb, ee, dpsi, deps);
            double gast = gmst + ee / 3600.0;
            g_ObserverSidereal.date = std::isfinite(jdUt1) ? jdUt1 : -99.0;
            g_ObserverSidereal.accuracy = accuracy;
            g_ObserverSidereal.generation = PoleOffsetsGeneration();
            g_ObserverSidereal.gast = gast;
        }
        AstroSurfacePosVel(observer.onSurface, g_ObserverSidereal.gast, pos, vel);
        TrueOfDateToGcrs(jdTdb, accuracy, pos);
        TrueOfDateToGcrs(jdTdb, accuracy, vel);
    } else if (observer.where == ASTRO_IN_SPACE) {
        // The place is given in the GCRS already.
        for (int i = 0; i < 3; ++i) {
            pos[i] = observer.inSpace.position[i] / kAuKm;
            vel[i] = observer.inSpace.velocity[i] / (kAuKm / 86400.0);
        }
    }
    if (std::isfinite(jdTt) && std::isfinite(deltaT)) {
        g_Observer.valid = true;
        g_Observer.jdTt = jdTt;
        g_Observer.deltaT = deltaT;
        g_Observer.accuracy = accuracy;
        g_Observer.generation = PoleOffsetsGeneration();
        std::memcpy(&g_Observer.observer, &observer, sizeof observer);
        std::memcpy(g_Observer.pos, pos, sizeof g_Observer.pos);
        std::memcpy(g_Observer.vel, vel, sizeof g_Observer.vel);
    }
    return 0;
}

void AstroStarVectors(const AstroCatalogEntry& star, double pos[3], double vel[3])
{
    double parallax = star.parallax > 0.0 ? star.parallax : 1.0e-6;
    double distance = 1.0 / std::sin(parallax * 1.0e-3 * kArcsecToRad);
    double r = star.ra * 15.0 * kDegToRad, d = star.dec * kDegToRad;
    double cra = std::cos(r), sra = std::sin(r), cdc = std::cos(d), sdc = std::sin(d);
    pos[0] = distance * cdc * cra;
    pos[1] = distance * cdc * sra;
    pos[2] = distance * sdc;
    double k = 1.0 / (1.0 - star.radialVelocity * 3.3356409519815205e-6);
    double pmr = star.properMotionRa / (parallax * 365.25) * k;
    double pmd = star.properMotionDec / (parallax * 365.25) * k;
    double rvl = star.radialVelocity * 0.000577548327398781 * k;
    vel[0] = -pmr * sra - pmd * sdc * cra + rvl * cdc * cra;
    vel[1] = pmr * cra - pmd * sdc * sra + rvl * cdc * sra;
    vel[2] = pmd * cdc + rvl * sdc;
}

void AstroApplyProperMotion(const double pos[3], const double vel[3], double jdTdb, double out[3])
{
    for (int i = 0; i < 3; ++i)
        out[i] = pos[i] + vel[i] * (jdTdb - ASTRO_J2000);
}

void AstroBarycentricToObserver(const double pos[3], const double observer[3], double out[3], double& lightTime)
{
    for (int i = 0; i < 3; ++i)
        out[i] = pos[i] - observer[i];
    lightTime = Length(out) * kLightTimeAu;
}

double AstroLightTimeDifference(const double starPos[3], const double observer[3])
{
    double length = Length(starPos);
    if (!(length > 0.0))
        return 0.0;
    return Dot(starPos, observer) / length * kLightTimeAu;
}

int16_t AstroLightTime(double jdTdb, const AstroBody& body, const double observer[3], double firstGuess,
                       int16_t accuracy, double pos[3], double& lightTime)
{
    double whole = std::floor(jdTdb), fraction = jdTdb - whole;
    double tol = accuracy == 0 ? 1.0e-12 : 1.0e-9;
    double t = firstGuess, previous = 0.0;
    for (int iteration = 0; iteration <= 10; ++iteration) {
        previous = t;
        double date[2];
        if (accuracy == 0) {
            date[0] = whole;
            date[1] = fraction - t;
        } else {
            date[0] = jdTdb - t;
            date[1] = 0.0;
        }
        double bodyPos[3], bodyVel[3];
        if (int16_t status = AstroBodyPosVel(date, body, accuracy, bodyPos, bodyVel))
            return static_cast<int16_t>(status + 10);
        AstroBarycentricToObserver(bodyPos, observer, pos, t);
        if (std::fabs(t - previous) <= tol) {
            lightTime = t;
            return 0;
        }
    }
    lightTime = t;
    return 1;
}

int16_t AstroLightDeflection(double jdTdb, int16_t onSurface, int16_t accuracy, const double pos[3],
                             const double observer[3], double out[3])
{
    if (int16_t status = MakeDeflectors(accuracy))
        return static_cast<int16_t>(status + 30);
    double p[3] = {pos[0], pos[1], pos[2]};
    double objectLightTime = Length(p) * kLightTimeAu;
    for (int b = 0; b < g_Deflectors.count; ++b) {
        const AstroBody& body = g_Deflectors.bodies[b];
        double date[2] = {jdTdb, 0.0}, bodyPos[3], bodyVel[3];
        if (int16_t status = AstroBodyPosVel(date, body, accuracy, bodyPos, bodyVel))
            return status;
        double fromBody[3] = {bodyPos[0] - observer[0], bodyPos[1] - observer[1], bodyPos[2] - observer[2]};
        double d = AstroLightTimeDifference(p, fromBody);
        double closest = jdTdb;
        if (d > 0.0)
            closest = jdTdb - d;
        if (objectLightTime < d)
            closest = jdTdb - objectLightTime;
        date[0] = closest;
        if (int16_t status = AstroBodyPosVel(date, body, accuracy, bodyPos, bodyVel))
            return status;
        AstroDeflectionByBody(p, observer, bodyPos, kReciprocalMass[body.number], p);
    }
    if (onSurface) {
        AstroBody earth;
        AstroMakeBody(0, ASTRO_EARTH, "Earth", nullptr, earth);
        double date[2] = {jdTdb, 0.0}, earthPos[3], earthVel[3];
        if (int16_t status = AstroBodyPosVel(date, earth, accuracy, earthPos, earthVel))
            return status;
        AstroDeflectionByBody(p, observer, earthPos, kReciprocalMass[ASTRO_EARTH], p);
    }
    std::memcpy(out, p, sizeof p);
    return 0;
}

void AstroDeflectionByBody(const double pos[3], const double observer[3], const double bodyPos[3],
                           double reciprocalMass, double out[3])
{
    double pq[3], pe[3];
    for (int i = 0; i < 3; ++i) {
        pq[i] = observer[i] + pos[i] - bodyPos[i];
        pe[i] = observer[i] - bodyPos[i];
    }
    double pmag = Length(pos), emag = Length(pe), qmag = Length(pq);
    double v[3] = {pos[0], pos[1], pos[2]};
    if (!(pmag > 0.0 && emag > 0.0 && qmag > 0.0)) {
        std::memcpy(out, v, sizeof v);
        return;
    }
    double phat[3], ehat[3], qhat[3];
    for (int i = 0; i < 3; ++i) {
        phat[i] = pos[i] / pmag;
        ehat[i] = pe[i] / emag;
        qhat[i] = pq[i] / qmag;
    }
    double pdotq = Dot(phat, qhat), edotp = Dot(ehat, phat), qdote = Dot(qhat, ehat);
    if (std::fabs(edotp) > 0.99999999999) {
        std::memcpy(out, v, sizeof v);
        return;
    }
    double g = 2.65424880035974e20 / (1.3445186101152743e28 * emag * reciprocalMass);
    double fac2 = 1.0 + qdote;
    for (int i = 0; i < 3; ++i)
        out[i] = (phat[i] + g * (pdotq * ehat[i] - edotp * qhat[i]) / fac2) * pmag;
}

void AstroLimbAngle(const double objectPos[3], const double observerPos[3], double& limbAngle, double& nadirRatio)
{
    double disObj = Length(objectPos), disObs = Length(observerPos);
    double radius = disObs >= kEarthRadiusAu ? std::asin(kEarthRadiusAu / disObs) : kPi / 2.0;
    double limbFromZenith = kPi - radius;
    double cosZ = disObj > 0.0 && disObs > 0.0 ? Dot(objectPos, observerPos) / (disObj * disObs) : 1.0;
    cosZ = cosZ > 1.0 ? 1.0 : (cosZ < -1.0 ? -1.0 : cosZ);
    double zenithAngle = std::acos(cosZ);
    limbAngle = (limbFromZenith - zenithAngle) * kRadToDeg;
    nadirRatio = (kPi - zenithAngle) / radius;
}

void AstroAberration(const double pos[3], const double observerVel[3], double lightTime, double out[3])
{
    double vm = Length(observerVel);
    double pmag;
    if (lightTime == 0.0) {
        pmag = Length(pos);
        lightTime = pmag * kLightTimeAu;
    } else {
        pmag = lightTime * kLightAuDay;
    }
    if (!(vm > 0.0) || !(pmag > 0.0)) {
        std::memmove(out, pos, 3 * sizeof(double));
        return;
    }
    double beta = vm / kLightAuDay;
    double cosd = Dot(pos, observerVel) / (pmag * vm);
    double gammaInv = std::sqrt(1.0 - beta * beta);
    double p = beta * cosd;
    double q = (1.0 + p / (1.0 + gammaInv)) * lightTime;
    double r = 1.0 + p;
    double v[3];
    for (int i = 0; i < 3; ++i)
        v[i] = (gammaInv * pos[i] + q * observerVel[i]) / r;
    std::memcpy(out, v, sizeof v);
}

void AstroRadialVelocity(const AstroBody& body, const double pos[3], const double vel[3], const double observerVel[3],
                         double observerGeoDistance, double observerSunDistance, double objectSunDistance,
                         double& radialVelocity)
{
    const double c = 299792458.0, c2 = 89875517873681760.0;
    const double gs = 1.32712440017987e20, ge = 3.98600433e14;
    const double toMs = kAuMetres / 86400.0;
    radialVelocity = 0.0;
    double posmag = Length(pos);
    if (!(posmag > 0.0))
        return;
    double uk[3] = {pos[0] / posmag, pos[1] / posmag, pos[2] / posmag};
    double vObs[3] = {observerVel[0] * toMs, observerVel[1] * toMs, observerVel[2] * toMs};
    double rGeo = observerGeoDistance * kAuMetres, rSun = observerSunDistance * kAuMetres;
    double phiGeo = rGeo > 1.0e6 ? ge / rGeo : 0.0;
    double phiSun = rSun > 1.0e8 ? gs / rSun : 0.0;
    double g = (rGeo == 0.0 && rSun == 0.0) ? 0.9999999845
                                              : 1.0 - (phiSun + phiGeo) / c2 - 0.5 * Dot(vObs, vObs) / c2;
    // The observer's motion along the line of sight.
    double observerFactor = g / (1.0 + Dot(uk, vObs) / c);
    double z;
    if (body.type == 2) {
        // The catalogue's barycentric radial velocity, and the part of the
        // space motion the change of direction since the epoch brings in.
        double zc = body.star.radialVelocity * 1000.0 / c;
        if (body.star.parallax > 0.0) {
            double starPos[3], starVel[3];
            AstroStarVectors(body.star, starPos, starVel);
            double distance = Length(starPos);
            double du[3];
            for (int i = 0; i < 3; ++i)
                du[i] = uk[i] - starPos[i] / distance;
            zc += Dot(starVel, du) * toMs / c;
        }
        z = (1.0 + zc) * observerFactor - 1.0;
    } else {
        double rObj = objectSunDistance * kAuMetres;
        double phiObj = (rObj > 1.0e8 && rObj < 1.0e16) ? gs / rObj : 0.0;
        double vBody[3] = {vel[0] * toMs, vel[1] * toMs, vel[2] * toMs};
        double f = 1.0 - phiObj / c2 - 0.5 * Dot(vBody, vBody) / c2;
        z = (1.0 + Dot(uk, vBody) / c) / f * observerFactor - 1.0;
    }
    radialVelocity = z * c / 1000.0;
}

// ---- Conversions

int16_t AstroVectorToRaDec(const double pos[3], double& ra, double& dec)
{
    double proj = std::sqrt(pos[0] * pos[0] + pos[1] * pos[1]);
    if (proj == 0.0 && pos[2] == 0.0) {
        ra = dec = 0.0;
        return 1;
    }
    if (proj == 0.0) {
        ra = 0.0;
        dec = pos[2] < 0.0 ? -90.0 : 90.0;
        return 2;
    }
    ra = std::atan2(pos[1], pos[0]) * kRadToDeg / 15.0;
    if (ra < 0.0)
        ra += 24.0;
    if (ra >= 24.0)
        ra -= 24.0;
    dec = std::atan2(pos[2], proj) * kRadToDeg;
    return 0;
}

void AstroRaDecToVector(double ra, double dec, double distance, double out[3])
{
    double r = ra * 15.0 * kDegToRad, d = dec * kDegToRad;
    out[0] = distance * std::cos(d) * std::cos(r);
    out[1] = distance * std::cos(d) * std::sin(r);
    out[2] = distance * std::sin(d);
}

int16_t AstroGcrsToEquatorial(double jdTt, int16_t system, int16_t accuracy, double raGcrs, double decGcrs,
                              double& ra, double& dec)
{
    ra = dec = 0.0;
    if (system < 0 || system > 2)
        return 1;
    double jdTdb = JdTdbOf(jdTt);
    double v[3];
    AstroRaDecToVector(raGcrs, decGcrs, 1.0, v);
    if (system == 2) {
        double x[3], y[3], z[3];
        if (int16_t status = IntermediateBasis(jdTdb, accuracy, x, y, z))
            return status;
        Project(x, y, z, v);
    } else {
        AstroFrameBias(v, 1, v);
        AstroPrecession(ASTRO_J2000, v, jdTdb, v);
        if (system == 1)
            AstroNutation(jdTdb, 0, accuracy, v, v);
    }
    if (int16_t status = AstroVectorToRaDec(v, ra, dec)) {
        ra = dec = 0.0;
        return static_cast<int16_t>(-status);
    }
    return 0;
}

} // namespace qlr
