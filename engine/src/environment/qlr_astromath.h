// Constants and 3x3 rotation helpers shared by the astrometry sources.
#pragma once
#include <cmath>
#include <cstdint>

namespace qlr::astro {

constexpr double kPi = 3.14159265358979323846;
constexpr double kTwoPi = 2.0 * kPi;
constexpr double kDegToRad = kPi / 180.0;
constexpr double kRadToDeg = 180.0 / kPi;
constexpr double kArcsecToRad = kDegToRad / 3600.0;
constexpr double kTurnArcsec = 1296000.0;
// Speed of light, AU per day, and light time per AU, days.
constexpr double kLightAuDay = 173.1446326846692898;
constexpr double kLightTimeAu = 0.005775518331089121;
constexpr double kAuKm = 149597870.69098932;
constexpr double kAuMetres = 149597870690.98932;
constexpr double kEarthRadiusKm = 6378.1366;
constexpr double kEarthRadiusAu = 0.00004263520978299708;
constexpr double kEarthAxisRatio2 = 0.9933056020041345;
constexpr double kEarthAngularVelocity = 7.292115e-5;
// A date is within a cache's key when it differs by at most this (days).
constexpr double kDateKey = 1.0e-8;

// True when date is finite and within kDateKey of key (NaN never matches).
inline bool SameDate(double date, double key, double within = kDateKey)
{
    return std::fabs(date - key) <= within;
}

struct Mat3 {
    double m[3][3];
};

inline Mat3 Identity()
{
    return {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
}

inline Mat3 Multiply(const Mat3& a, const Mat3& b)
{
    Mat3 r{};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            r.m[i][j] = a.m[i][0] * b.m[0][j] + a.m[i][1] * b.m[1][j] + a.m[i][2] * b.m[2][j];
    return r;
}

inline Mat3 Transpose(const Mat3& a)
{
    Mat3 r{};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            r.m[i][j] = a.m[j][i];
    return r;
}

// Frame rotations by an angle (radians) about the x, y and z axes.
inline Mat3 RotX(double a)
{
    double c = std::cos(a), s = std::sin(a);
    return {{{1, 0, 0}, {0, c, s}, {0, -s, c}}};
}

inline Mat3 RotY(double a)
{
    double c = std::cos(a), s = std::sin(a);
    return {{{c, 0, -s}, {0, 1, 0}, {s, 0, c}}};
}

inline Mat3 RotZ(double a)
{
    double c = std::cos(a), s = std::sin(a);
    return {{{c, s, 0}, {-s, c, 0}, {0, 0, 1}}};
}

// out = m in (or its transpose); in and out may be the same array.
inline void Apply(const Mat3& m, const double in[3], double out[3], bool transpose = false)
{
    double v[3] = {in[0], in[1], in[2]};
    for (int i = 0; i < 3; ++i)
        out[i] = transpose ? m.m[0][i] * v[0] + m.m[1][i] * v[1] + m.m[2][i] * v[2]
                           : m.m[i][0] * v[0] + m.m[i][1] * v[1] + m.m[i][2] * v[2];
}

inline double Dot(const double a[3], const double b[3])
{
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

inline double Length(const double a[3])
{
    return std::sqrt(Dot(a, a));
}

// Longitude in [0, 360) and latitude, degrees, of a vector.
inline void VectorToLonLat(const double v[3], double& longitude, double& latitude)
{
    double proj = std::sqrt(v[0] * v[0] + v[1] * v[1]);
    longitude = proj > 0.0 ? std::atan2(v[1], v[0]) * kRadToDeg : 0.0;
    if (longitude < 0.0)
        longitude += 360.0;
    if (longitude >= 360.0)
        longitude -= 360.0;
    latitude = std::atan2(v[2], proj) * kRadToDeg;
}

// The basis of the intermediate system at the date, from the CIO's
// location: status of the location + 10, of the basis + 20.
int16_t IntermediateBasis(double jdTdb, int16_t accuracy, double x[3], double y[3], double z[3]);

// Counts the changes of the celestial pole offsets: caches of results that
// went through the nutation keep it with them.
unsigned PoleOffsetsGeneration();

// A vector projected on a basis.
inline void Project(const double x[3], const double y[3], const double z[3], double v[3])
{
    double w[3] = {Dot(x, v), Dot(y, v), Dot(z, v)};
    v[0] = w[0], v[1] = w[1], v[2] = w[2];
}

} // namespace qlr::astro
