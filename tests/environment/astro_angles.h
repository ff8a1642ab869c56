// Angle helpers of the astrometry tests.
#pragma once

namespace astrotest {

constexpr double kPi = 3.14159265358979323846;
constexpr double kDeg = kPi / 180.0;
constexpr double kArcsec = kPi / 648000.0;

inline double Hms(double h, double m, double s)
{
    return h + m / 60.0 + s / 3600.0;
}

// Degrees, minutes and seconds; the sign of the degrees applies to all.
inline double Dms(double d, double m, double s)
{
    return d < 0 ? d - m / 60.0 - s / 3600.0 : d + m / 60.0 + s / 3600.0;
}

} // namespace astrotest
