// Calendar dates, time scales, sidereal time, obliquity and nutation, the
// precession, nutation, frame-bias, spin and polar-motion rotations, and
// horizon coordinates.
#include <cmath>

#include "environment/qlr_astrotime.h"
#include "qlr_astromath.h"

namespace qlr {

using namespace astro;

namespace {

// Celestial pole offsets, arcseconds.
double g_PoleOffsetPsi = 0.0;
double g_PoleOffsetEps = 0.0;
unsigned g_PoleOffsetsGeneration = 0;

// AstroEarthTilt, keyed by TDB date and accuracy.
struct TiltCache {
    double date = -99.0;
    int16_t accuracy = -1;
    double meanObliquity = 0.0, trueObliquity = 0.0, equation = 0.0, dpsi = 0.0, deps = 0.0;
} g_Tilt;

// AstroEquinoxIntermediateRa, keyed by TDB date and accuracy.
struct OriginsCache {
    double date = -99.0;
    int16_t accuracy = -1;
    double ra = 0.0;
} g_Origins;

// The precession matrix from J2000.0, keyed by the interval in centuries.
struct PrecessionCache {
    double t = -99.0;
    Mat3 matrix = Identity();
} g_Precession;

// The nutation matrix, keyed like the tilt it is made of.
struct NutationCache {
    double date = -99.0;
    int16_t accuracy = -1;
    Mat3 matrix = Identity();
} g_NutationMatrix;

// The horizon's zenith, north and west in the celestial frame, keyed by
// everything they are made of.
struct HorizonBasisCache {
    bool valid = false;
    double jdUt1 = 0.0, deltaT = 0.0, x = 0.0, y = 0.0, latitude = 0.0, longitude = 0.0;
    unsigned generation = 0;
    double zenith[3] = {}, north[3] = {}, west[3] = {};
} g_HorizonBasis;

struct SpinCache {
    double angle = -99.0;
    Mat3 matrix = Identity();
} g_Spin;

const Mat3& FrameBiasMatrix()
{
    static const Mat3 bias = [] {
        const double xi0 = -0.0166170 * kArcsecToRad;
        const double eta0 = -0.0068192 * kArcsecToRad;
        const double da0 = -0.01460 * kArcsecToRad;
        return Multiply(RotX(-eta0), Multiply(RotY(xi0), RotZ(da0)));
    }();
    return bias;
}

// The IAU 2006 accumulated precession in right ascension, arcseconds.
double PrecessionInRa(double t)
{
    return 0.014506 + (((((-0.0000000368 * t - 0.000029956) * t - 0.00000044) * t + 1.3915817) * t + 4612.156534) * t);
}

double TdbOf(double jdTt)
{
    double seconds, other;
    AstroTdbMinusTt(jdTt, seconds, other);
    return jdTt + seconds / 86400.0;
}

} // namespace

unsigned astro::PoleOffsetsGeneration()
{
    return g_PoleOffsetsGeneration;
}

double AstroJulianDate(int16_t year, int16_t month, int16_t day, double hour)
{
    long y = year, m = month, d = day;
    long a = (m - 14) / 12;
    long jd = d - 32075L + 1461L * (y + 4800L + a) / 4L + 367L * (m - 2L - a * 12L) / 12L -
              3L * ((y + 4900L + a) / 100L) / 4L;
    return static_cast<double>(jd) - 0.5 + hour / 24.0;
}

void AstroCalendarDate(double jd, int16_t& year, int16_t& month, int16_t& day, double& hour)
{
    year = month = day = 0;
    hour = 0.0;
    double shifted = jd + 0.5;
    // Dates whose day number leaves the range of the arithmetic answer zeros.
    if (!(std::fabs(shifted) < 1.0e9))
        return;
    long j = static_cast<long>(shifted);
    hour = std::fmod(shifted, 1.0) * 24.0;
    long k = j + 68569L;
    long n = 4L * k / 146097L;
    k = k - (146097L * n + 3L) / 4L;
    long m = 4000L * (k + 1L) / 1461001L;
    k = k - 1461L * m / 4L + 31L;
    long mo = 80L * k / 2447L;
    day = static_cast<int16_t>(k - 2447L * mo / 80L);
    k = mo / 11L;
    month = static_cast<int16_t>(mo + 2L - 12L * k);
    year = static_cast<int16_t>(100L * (n - 49L) + m + k);
}

void AstroTdbMinusTt(double jd, double& secondsDiff, double& jdOther)
{
    double t = (jd - ASTRO_J2000) / 36525.0;
    secondsDiff = 0.001657 * std::sin(628.3076 * t + 6.2401) + 0.000022 * std::sin(575.3385 * t + 4.2970) +
                  0.000014 * std::sin(1256.6152 * t + 6.1969) + 0.000005 * std::sin(606.9777 * t + 4.0212) +
                  0.000005 * std::sin(52.9691 * t + 0.4444) + 0.000002 * std::sin(21.3299 * t + 5.5431) +
                  0.000010 * t * std::sin(628.3076 * t + 4.2490);
    jdOther = jd - secondsDiff / 86400.0;
}

double AstroEarthRotationAngle(double jdHigh, double jdLow)
{
    double du = jdHigh + jdLow - ASTRO_J2000;
    double turns = 0.7790572732640 + 0.00273781191135448 * du + std::fmod(jdHigh, 1.0) + std::fmod(jdLow, 1.0);
    double theta = std::fmod(turns, 1.0) * 360.0;
    if (theta < 0.0)
        theta += 360.0;
    if (theta >= 360.0)
        theta -= 360.0;
    return theta;
}

int16_t AstroSiderealTime(double jdHigh, double jdLow, double deltaT, int16_t kind, int16_t accuracy, double& gst)
{
    gst = 0.0;
    if (accuracy != 0 && accuracy != 1)
        return 1;
    // A date or time difference that is not finite has no sidereal time.
    if (!std::isfinite(jdHigh + jdLow + deltaT))
        return 1;
    double jdTt = jdHigh + jdLow + deltaT / 86400.0;
    double jdTdb = TdbOf(jdTt);
    double t = (jdTdb - ASTRO_J2000) / 36525.0;
    double theta = AstroEarthRotationAngle(jdHigh, jdLow);
    double equation = 0.0;
    if (kind == 1) {
        double mean, trueOb, ee, dpsi, deps;
        AstroEarthTilt(jdTdb, accuracy, mean, trueOb, ee, dpsi, deps);
        equation = ee * 15.0;
    }
    double st = equation + PrecessionInRa(t);
    gst = std::fmod(st / 3600.0 + theta, 360.0) / 15.0;
    if (gst < 0.0)
        gst += 24.0;
    if (gst >= 24.0)
        gst -= 24.0;
    return 0;
}

void AstroEarthTilt(double jdTdb, int16_t accuracy, double& meanObliquity, double& trueObliquity,
                    double& equationOfEquinoxes, double& dpsi, double& deps)
{
    if (!SameDate(jdTdb, g_Tilt.date) || accuracy != g_Tilt.accuracy) {
        TiltCache c;
        double t = (jdTdb - ASTRO_J2000) / 36525.0;
        double psi, eps;
        AstroNutationAngles(t, accuracy, psi, eps);
        double mean = AstroMeanObliquity(jdTdb);
        c.dpsi = psi + g_PoleOffsetPsi;
        c.deps = eps + g_PoleOffsetEps;
        double comp = AstroEquinoxComplementaryTerms(jdTdb, accuracy) / kArcsecToRad;
        c.equation = (c.dpsi * std::cos(mean * kArcsecToRad) + comp) / 15.0;
        c.meanObliquity = mean / 3600.0;
        c.trueObliquity = (mean + c.deps) / 3600.0;
        c.date = jdTdb;
        c.accuracy = accuracy;
        // A date that is not finite is answered but never kept.
        if (!std::isfinite(jdTdb)) {
            meanObliquity = c.meanObliquity;
            trueObliquity = c.trueObliquity;
            equationOfEquinoxes = c.equation;
            dpsi = c.dpsi;
            deps = c.deps;
            return;
        }
        g_Tilt = c;
    }
    meanObliquity = g_Tilt.meanObliquity;
    trueObliquity = g_Tilt.trueObliquity;
    equationOfEquinoxes = g_Tilt.equation;
    dpsi = g_Tilt.dpsi;
    deps = g_Tilt.deps;
}

int16_t AstroSetPoleOffsets(double jdTdb, int16_t kind, double offset1, double offset2)
{
    if (kind == 1) {
        g_PoleOffsetPsi = offset1 * 1.0e-3;
        g_PoleOffsetEps = offset2 * 1.0e-3;
    } else if (kind == 2) {
        // Offsets of the pole in x and y, carried into the dynamical frame of
        // the date and expressed in longitude and obliquity.
        double dp[3] = {offset1 * 1.0e-3 * kArcsecToRad, offset2 * 1.0e-3 * kArcsecToRad, 0.0};
        AstroFrameBias(dp, 1, dp);
        AstroPrecession(ASTRO_J2000, dp, jdTdb, dp);
        double sinE = std::sin(AstroMeanObliquity(jdTdb) * kArcsecToRad);
        g_PoleOffsetPsi = dp[0] / sinE / kArcsecToRad;
        g_PoleOffsetEps = dp[1] / kArcsecToRad;
    } else {
        return 1;
    }
    // The cached nutation carried the previous offsets.
    g_Tilt.date = -99.0;
    g_Origins.date = -99.0;
    g_NutationMatrix.date = -99.0;
    ++g_PoleOffsetsGeneration;
    return 0;
}

void AstroFrameBias(const double in[3], int16_t direction, double out[3])
{
    Apply(FrameBiasMatrix(), in, out, direction < 0);
}

int16_t AstroPrecession(double jdFrom, const double in[3], double jdTo, double out[3])
{
    bool fromJ2000 = jdFrom == ASTRO_J2000;
    if ((!fromJ2000 && jdTo != ASTRO_J2000) || !std::isfinite(jdFrom) || !std::isfinite(jdTo))
        return 1;
    double t = ((fromJ2000 ? jdTo : jdFrom) - ASTRO_J2000) / 36525.0;
    if (!SameDate(t, g_Precession.t, 1.0e-15)) {
        const double eps0 = 84381.406;
        double psiA = ((((-0.0000000951 * t + 0.000132851) * t - 0.00114045) * t - 1.0790069) * t + 5038.481507) * t;
        double omegaA =
            ((((+0.0000003337 * t - 0.000000467) * t - 0.00772503) * t + 0.0512623) * t - 0.025754) * t + eps0;
        double chiA = ((((-0.0000000560 * t + 0.000170663) * t - 0.00121197) * t - 2.3814292) * t + 10.556403) * t;
        Mat3 m = Multiply(RotZ(chiA * kArcsecToRad),
                          Multiply(RotX(-omegaA * kArcsecToRad),
                                   Multiply(RotZ(-psiA * kArcsecToRad), RotX(eps0 * kArcsecToRad))));
        g_Precession.t = t;
        g_Precession.matrix = m;
    }
    Apply(g_Precession.matrix, in, out, !fromJ2000);
    return 0;
}

void AstroNutation(double jdTdb, int16_t direction, int16_t accuracy, const double in[3], double out[3])
{
    if (!SameDate(jdTdb, g_NutationMatrix.date) || accuracy != g_NutationMatrix.accuracy) {
        double mean, trueOb, ee, dpsi, deps;
        AstroEarthTilt(jdTdb, accuracy, mean, trueOb, ee, dpsi, deps);
        Mat3 n = Multiply(RotX(-trueOb * kDegToRad), Multiply(RotZ(-dpsi * kArcsecToRad), RotX(mean * kDegToRad)));
        if (!std::isfinite(jdTdb)) {
            Apply(n, in, out, direction != 0);
            return;
        }
        g_NutationMatrix.date = jdTdb;
        g_NutationMatrix.accuracy = accuracy;
        g_NutationMatrix.matrix = n;
    }
    Apply(g_NutationMatrix.matrix, in, out, direction != 0);
}

void AstroSpin(double angle, const double in[3], double out[3])
{
    if (!SameDate(angle, g_Spin.angle, 1.0e-12)) {
        Mat3 m = RotZ(angle * kDegToRad);
        if (!std::isfinite(angle)) {
            Apply(m, in, out);
            return;
        }
        g_Spin.angle = angle;
        g_Spin.matrix = m;
    }
    Apply(g_Spin.matrix, in, out);
}

void AstroPolarMotion(double jdTt, int16_t direction, double x, double y, const double in[3], double out[3])
{
    double t = (jdTt - ASTRO_J2000) / 36525.0;
    double sPrime = -47.0e-6 * t;
    // Intermediate to terrestrial; its transpose the other way.
    Mat3 w = Multiply(RotX(-y * kArcsecToRad), Multiply(RotY(-x * kArcsecToRad), RotZ(sPrime * kArcsecToRad)));
    Apply(w, in, out, direction == 0);
}

void AstroTerrestrialToCelestial(double jdUt1, double deltaT, double x, double y, const double in[3], double out[3])
{
    double jdTt = jdUt1 + deltaT / 86400.0;
    double v[3] = {in[0], in[1], in[2]};
    if (x != 0.0 || y != 0.0)
        AstroPolarMotion(jdTt, 0, x, y, v, v);
    double gst;
    // Without a sidereal time (a date that is not finite) the answer is not
    // a number either.
    if (AstroSiderealTime(jdUt1, 0.0, deltaT, 1, 1, gst))
        gst = std::nan("");
    AstroSpin(-gst * 15.0, v, out);
}

int16_t AstroCelestialToTerrestrial(double jdHigh, double jdLow, double deltaT, int16_t method, int16_t accuracy,
                                    int16_t system, double x, double y, const double in[3], double out[3])
{
    if (accuracy != 0 && accuracy != 1)
        return 1;
    if (method != 0 && method != 1)
        return 2;
    if (!std::isfinite(jdHigh + jdLow + deltaT))
        return 1;
    double jdTt = jdHigh + jdLow + deltaT / 86400.0;
    double jdTdb = TdbOf(jdTt);
    double v[3] = {in[0], in[1], in[2]};
    if (method == 0) {
        if (system == 1) {
            AstroNutation(jdTdb, 1, accuracy, v, v);
            AstroPrecession(jdTdb, v, ASTRO_J2000, v);
            AstroFrameBias(v, -1, v);
        }
        double bx[3], by[3], bz[3];
        if (int16_t status = IntermediateBasis(jdTdb, accuracy, bx, by, bz))
            return status;
        Project(bx, by, bz, v);
        AstroSpin(AstroEarthRotationAngle(jdHigh, jdLow), v, v);
    } else {
        if (system != 1) {
            AstroFrameBias(v, 1, v);
            AstroPrecession(ASTRO_J2000, v, jdTdb, v);
            AstroNutation(jdTdb, 0, accuracy, v, v);
        }
        double gst;
        AstroSiderealTime(jdHigh, jdLow, deltaT, 1, accuracy, gst);
        AstroSpin(gst * 15.0, v, v);
    }
    if (x != 0.0 || y != 0.0)
        AstroPolarMotion(jdTt, 1, x, y, v, v);
    out[0] = v[0];
    out[1] = v[1];
    out[2] = v[2];
    return 0;
}

void AstroSurfacePosVel(const AstroSurfacePlace& place, double siderealTime, double pos[3], double vel[3])
{
    double phi = place.latitude * kDegToRad;
    double sinPhi = std::sin(phi), cosPhi = std::cos(phi);
    double c = 1.0 / std::sqrt(cosPhi * cosPhi + kEarthAxisRatio2 * sinPhi * sinPhi);
    double s = kEarthAxisRatio2 * c;
    double h = place.height / 1000.0;
    double ach = kEarthRadiusKm * c + h;
    double ash = kEarthRadiusKm * s + h;
    double angle = (siderealTime * 15.0 + place.longitude) * kDegToRad;
    double sinA = std::sin(angle), cosA = std::cos(angle);
    pos[0] = ach * cosPhi * cosA;
    pos[1] = ach * cosPhi * sinA;
    pos[2] = ash * sinPhi;
    vel[0] = -kEarthAngularVelocity * pos[1];
    vel[1] = kEarthAngularVelocity * pos[0];
    vel[2] = 0.0;
    for (int i = 0; i < 3; ++i) {
        pos[i] /= kAuKm;
        vel[i] = vel[i] / kAuKm * 86400.0;
    }
}

void AstroEquatorialToHorizon(double jdUt1, double deltaT, double x, double y, const AstroSurfacePlace& place,
                              double ra, double dec, double& zenithDistance, double& azimuth, double& raOut,
                              double& decOut)
{
    HorizonBasisCache& c = g_HorizonBasis;
    if (!(c.valid && jdUt1 == c.jdUt1 && deltaT == c.deltaT && x == c.x && y == c.y &&
          place.latitude == c.latitude && place.longitude == c.longitude &&
          c.generation == g_PoleOffsetsGeneration)) {
        double phi = place.latitude * kDegToRad, lambda = place.longitude * kDegToRad;
        double sinPhi = std::sin(phi), cosPhi = std::cos(phi);
        double sinLam = std::sin(lambda), cosLam = std::cos(lambda);
        double zenith[3] = {cosPhi * cosLam, cosPhi * sinLam, sinPhi};
        double north[3] = {-sinPhi * cosLam, -sinPhi * sinLam, cosPhi};
        double west[3] = {sinLam, -cosLam, 0.0};
        AstroTerrestrialToCelestial(jdUt1, deltaT, x, y, zenith, c.zenith);
        AstroTerrestrialToCelestial(jdUt1, deltaT, x, y, north, c.north);
        AstroTerrestrialToCelestial(jdUt1, deltaT, x, y, west, c.west);
        c.jdUt1 = jdUt1;
        c.deltaT = deltaT;
        c.x = x;
        c.y = y;
        c.latitude = place.latitude;
        c.longitude = place.longitude;
        c.generation = g_PoleOffsetsGeneration;
        // Inputs that are not numbers never match, so they are never kept.
        c.valid = true;
    }
    const double* zenith = c.zenith;
    const double* north = c.north;
    const double* west = c.west;
    double a = ra * 15.0 * kDegToRad, d = dec * kDegToRad;
    double p[3] = {std::cos(d) * std::cos(a), std::cos(d) * std::sin(a), std::sin(d)};
    double pz = Dot(p, zenith), pn = Dot(p, north), pw = Dot(p, west);
    double proj = std::sqrt(pn * pn + pw * pw);
    azimuth = 0.0;
    if (proj > 0.0) {
        azimuth = -std::atan2(pw, pn) * kRadToDeg;
        if (azimuth < 0.0)
            azimuth += 360.0;
        if (azimuth >= 360.0)
            azimuth -= 360.0;
    }
    zenithDistance = std::atan2(proj, pz) * kRadToDeg;
    raOut = ra;
    decOut = dec;
}

double AstroRefraction(const AstroSurfacePlace& place, double zenithDistance)
{
    if (!(zenithDistance >= 0.1 && zenithDistance <= 91.0))
        return 0.0;
    double p = 1010.0 * std::exp(-place.height / 9100.0);
    double temperature = 10.0;
    double h = 90.0 - zenithDistance;
    double r = 0.016667 / std::tan((h + 7.31 / (h + 4.4)) * kDegToRad);
    return r * (0.28 * p / (temperature + 273.0));
}

double AstroEquinoxIntermediateRa(double jdTdb, int16_t accuracy)
{
    if (SameDate(jdTdb, g_Origins.date) && accuracy == g_Origins.accuracy)
        return g_Origins.ra;
    double t = (jdTdb - ASTRO_J2000) / 36525.0;
    double mean, trueOb, ee, dpsi, deps;
    AstroEarthTilt(jdTdb, accuracy, mean, trueOb, ee, dpsi, deps);
    double ra = -(PrecessionInRa(t) / 15.0 + ee) / 3600.0;
    if (std::isfinite(jdTdb)) {
        g_Origins.date = jdTdb;
        g_Origins.accuracy = accuracy;
        g_Origins.ra = ra;
    }
    return ra;
}

} // namespace qlr
