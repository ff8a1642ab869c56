// Conversions between equatorial, ecliptic and galactic coordinates, and
// catalogue entries moved between epochs.
#include <cmath>
#include <cstring>

#include "environment/qlr_astroplace.h"
#include "qlr_astromath.h"

namespace qlr {

using namespace astro;

namespace {

// The obliquity (radians) an ecliptic conversion of the system turns by.
bool EclipticObliquity(double jdTt, int16_t system, int16_t accuracy, double& obliquity)
{
    if (system == 2) {
        static const double j2000 = AstroMeanObliquity(ASTRO_J2000) * kArcsecToRad;
        obliquity = j2000;
        return true;
    }
    if (system != 0 && system != 1)
        return false;
    double mean, trueOb, ee, dpsi, deps;
    AstroEarthTilt(jdTt, accuracy, mean, trueOb, ee, dpsi, deps);
    obliquity = (system == 0 ? mean : trueOb) * kDegToRad;
    return true;
}

} // namespace

void AstroEquatorialToGalactic(double ra, double dec, double& longitude, double& latitude)
{
    static const double rotation[3][3] = {{-0.0548755604, -0.8734370902, -0.4838350155},
                                          {0.4941094279, -0.4448296300, 0.7469822445},
                                          {-0.8676661490, -0.1980763734, 0.4559837762}};
    double v[3], g[3];
    AstroRaDecToVector(ra, dec, 1.0, v);
    for (int i = 0; i < 3; ++i)
        g[i] = rotation[i][0] * v[0] + rotation[i][1] * v[1] + rotation[i][2] * v[2];
    VectorToLonLat(g, longitude, latitude);
}

int16_t AstroEquatorialToEclipticVector(double jdTt, int16_t system, int16_t accuracy, const double in[3],
                                        double out[3])
{
    double obliquity;
    if (!EclipticObliquity(jdTt, system, accuracy, obliquity))
        return 1;
    double v[3] = {in[0], in[1], in[2]};
    if (system == 2)
        AstroFrameBias(v, 1, v);
    double c = std::cos(obliquity), s = std::sin(obliquity);
    out[0] = v[0];
    out[1] = v[1] * c + v[2] * s;
    out[2] = -v[1] * s + v[2] * c;
    return 0;
}

int16_t AstroEclipticToEquatorialVector(double jdTt, int16_t system, int16_t accuracy, const double in[3],
                                        double out[3])
{
    double obliquity;
    if (!EclipticObliquity(jdTt, system, accuracy, obliquity))
        return 1;
    double c = std::cos(obliquity), s = std::sin(obliquity);
    double v[3] = {in[0], in[1] * c - in[2] * s, in[1] * s + in[2] * c};
    if (system == 2)
        AstroFrameBias(v, -1, v);
    std::memcpy(out, v, sizeof v);
    return 0;
}

int16_t AstroEquatorialToEcliptic(double jdTt, int16_t system, int16_t accuracy, double ra, double dec,
                                  double& longitude, double& latitude)
{
    longitude = latitude = 0.0;
    double v[3];
    AstroRaDecToVector(ra, dec, 1.0, v);
    if (int16_t status = AstroEquatorialToEclipticVector(jdTt, system, accuracy, v, v))
        return status;
    VectorToLonLat(v, longitude, latitude);
    return 0;
}

int16_t AstroTransformCatalogEntry(double jdFrom, const AstroCatalogEntry& in, double jdTo, const char* catalog,
                                   AstroCatalogEntry& out)
{
    const char* code = catalog ? catalog : "";
    if (std::strlen(code) >= static_cast<size_t>(ASTRO_CATALOG_SIZE))
        return 2;
    // Space motion: position and velocity at the first epoch, moved
    // linearly, then read back as place, parallax and motions.
    double pos[3], vel[3];
    AstroStarVectors(in, pos, vel);
    for (int i = 0; i < 3; ++i)
        pos[i] += vel[i] * (jdTo - jdFrom);
    double distance = Length(pos);
    double ra, dec;
    AstroVectorToRaDec(pos, ra, dec);
    double parallax = std::asin(1.0 / distance) / kArcsecToRad * 1.0e3;
    double r = ra * 15.0 * kDegToRad, d = dec * kDegToRad;
    double east[3] = {-std::sin(r), std::cos(r), 0.0};
    double north[3] = {-std::sin(d) * std::cos(r), -std::sin(d) * std::sin(r), std::cos(d)};
    double radial[3] = {std::cos(d) * std::cos(r), std::cos(d) * std::sin(r), std::sin(d)};
    // Radial speed back to km/s through the relativistic factor used by the
    // star vectors: v = k rv a with k = 1 / (1 - rv b).
    const double a = 0.000577548327398781, b = 3.3356409519815205e-6;
    double vr = Dot(vel, radial);
    double rv = vr / (a + b * vr);
    double k = 1.0 / (1.0 - rv * b);

    AstroCatalogEntry result = in;
    std::memset(result.catalog, 0, sizeof result.catalog);
    std::memcpy(result.catalog, code, std::strlen(code));
    result.ra = ra;
    result.dec = dec;
    result.parallax = in.parallax > 0.0 ? parallax : in.parallax;
    double scale = (in.parallax > 0.0 ? parallax : 1.0e-6) * 365.25 / k;
    result.properMotionRa = Dot(vel, east) * scale;
    result.properMotionDec = Dot(vel, north) * scale;
    result.radialVelocity = rv;
    out = result;
    return 0;
}

void AstroHipparcosToJ2000(const AstroCatalogEntry& hipparcos, AstroCatalogEntry& out)
{
    // Hipparcos epoch J1991.25.
    AstroTransformCatalogEntry(2448349.0625, hipparcos, ASTRO_J2000, "HP2", out);
}

} // namespace qlr
