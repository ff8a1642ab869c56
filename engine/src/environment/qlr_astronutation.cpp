// The nutation series (IAU 2000A, its truncation and IAU 2000B), the
// fundamental arguments they take, the mean obliquity and the complementary
// terms of the equation of the equinoxes.
#include <cmath>

#include "environment/qlr_astrotime.h"
#include "qlr_astromath.h"
#include "qlr_astronutationdata.h"

namespace qlr {

using namespace astro;

namespace {

// 0.1 microarcsecond in radians.
constexpr double kTenthMicroArcsec = 1.0e-7 * kArcsecToRad;

double ArcsecArgument(double arcsec)
{
    return std::fmod(arcsec, kTurnArcsec) * kArcsecToRad;
}

// The mean longitudes of Mercury to Neptune and the general precession in
// longitude, radians.
void PlanetaryArguments(double t, double out[9])
{
    out[0] = std::fmod(4.402608842461 + 2608.790314157421 * t, kTwoPi);
    out[1] = std::fmod(3.176146697 + 1021.3285546211 * t, kTwoPi);
    out[2] = std::fmod(1.753470314 + 628.3075849991 * t, kTwoPi);
    out[3] = std::fmod(6.203480913 + 334.0612426700 * t, kTwoPi);
    out[4] = std::fmod(0.599546497 + 52.9690962641 * t, kTwoPi);
    out[5] = std::fmod(0.874016757 + 21.3299104960 * t, kTwoPi);
    out[6] = std::fmod(5.481293872 + 7.4781598567 * t, kTwoPi);
    out[7] = std::fmod(5.311886287 + 3.8133035638 * t, kTwoPi);
    out[8] = (0.024380407358 + 5.391235e-6 * t) * t;
}

// The Delaunay arguments without bringing them into [0, 2 pi).
void DelaunayArguments(double t, double a[5])
{
    a[0] = ArcsecArgument(485868.249036 + t * (1717915923.2178 + t * (31.8792 + t * (0.051635 + t * -0.00024470))));
    a[1] = ArcsecArgument(1287104.793048 + t * (129596581.0481 + t * (-0.5532 + t * (0.000136 + t * -0.00001149))));
    a[2] = ArcsecArgument(335779.526232 + t * (1739527262.8478 + t * (-12.7512 + t * (-0.001037 + t * 0.00000417))));
    a[3] = ArcsecArgument(1072260.703692 + t * (1602961601.2090 + t * (-6.3706 + t * (0.006593 + t * -0.00003169))));
    a[4] = ArcsecArgument(450160.398036 + t * (-6962890.5431 + t * (7.4722 + t * (0.007702 + t * -0.00005939))));
}

void SumLunisolar(const AstroLunisolarTerm* terms, int count, double t, const double a[5], double& dpsi,
                  double& deps)
{
    double psi = 0.0, eps = 0.0;
    for (int i = count - 1; i >= 0; --i) {
        const AstroLunisolarTerm& k = terms[i];
        double arg = k.mult[0] * a[0] + k.mult[1] * a[1] + k.mult[2] * a[2] + k.mult[3] * a[3] + k.mult[4] * a[4];
        double s = std::sin(arg), c = std::cos(arg);
        psi += (k.psiSin + k.psiSinT * t) * s + k.psiCos * c;
        eps += (k.epsCos + k.epsCosT * t) * c + k.epsSin * s;
    }
    dpsi = psi * kTenthMicroArcsec;
    deps = eps * kTenthMicroArcsec;
}

void SumPlanetary(int count, double t, const double a[5], double& dpsi, double& deps)
{
    double p[9];
    PlanetaryArguments(t, p);
    const double args[13] = {a[0], a[2], a[3], a[4], p[0], p[1], p[2], p[3], p[4], p[5], p[6], p[7], p[8]};
    double psi = 0.0, eps = 0.0;
    for (int i = count - 1; i >= 0; --i) {
        const AstroPlanetaryTerm& k = g_AstroNutation2000APlanetary[i];
        double arg = 0.0;
        for (int j = 0; j < 13; ++j)
            arg += k.mult[j] * args[j];
        double s = std::sin(arg), c = std::cos(arg);
        psi += k.psiSin * s + k.psiCos * c;
        eps += k.epsCos * c + k.epsSin * s;
    }
    dpsi = psi * kTenthMicroArcsec;
    deps = eps * kTenthMicroArcsec;
}

void Nutation2000AOf(double days, int lunisolar, int planetary, double& dpsi, double& deps)
{
    double t = days / 36525.0;
    double a[5];
    DelaunayArguments(t, a);
    double lp, le, pp, pe;
    SumLunisolar(g_AstroNutation2000ALunisolar, lunisolar, t, a, lp, le);
    SumPlanetary(planetary, t, a, pp, pe);
    dpsi = pp + lp;
    deps = pe + le;
}

} // namespace

double AstroNormaliseAngle(double angle)
{
    double a = std::fmod(angle, kTwoPi);
    if (a < 0.0)
        a += kTwoPi;
    return a;
}

double AstroMeanObliquity(double jdTdb)
{
    double t = (jdTdb - ASTRO_J2000) / 36525.0;
    return ((((-0.0000000434 * t - 0.000000576) * t + 0.00200340) * t - 0.0001831) * t - 46.836769) * t + 84381.406;
}

void AstroFundamentalArguments(double t, double args[5])
{
    DelaunayArguments(t, args);
    for (int i = 0; i < 5; ++i)
        args[i] = AstroNormaliseAngle(args[i]);
}

void AstroNutation2000A(double days, double& dpsi, double& deps)
{
    Nutation2000AOf(days, ASTRO_NUT2000A_LUNISOLAR, ASTRO_NUT2000A_PLANETARY, dpsi, deps);
}

void AstroNutationTruncated(double days, double& dpsi, double& deps)
{
    Nutation2000AOf(days, ASTRO_NUTTRUNC_LUNISOLAR, ASTRO_NUTTRUNC_PLANETARY, dpsi, deps);
}

void AstroNutation2000B(double days, double& dpsi, double& deps)
{
    double t = days / 36525.0;
    // The 2000B model takes the arguments linear in time.
    double a[5] = {ArcsecArgument(485868.249036 + 1717915923.2178 * t),
                   ArcsecArgument(1287104.79305 + 129596581.0481 * t),
                   ArcsecArgument(335779.526232 + 1739527262.8478 * t),
                   ArcsecArgument(1072260.70369 + 1602961601.2090 * t),
                   ArcsecArgument(450160.398036 - 6962890.5431 * t)};
    double lp, le;
    SumLunisolar(g_AstroNutation2000BLunisolar, ASTRO_NUT2000B_LUNISOLAR, t, a, lp, le);
    // Fixed offsets in place of the planetary terms.
    dpsi = lp - 0.000135 * kArcsecToRad;
    deps = le + 0.000388 * kArcsecToRad;
}

void AstroNutationAngles(double t, int16_t accuracy, double& dpsi, double& deps)
{
    double days = t * 36525.0;
    if (accuracy == 0)
        AstroNutation2000A(days, dpsi, deps);
    else
        AstroNutationTruncated(days, dpsi, deps);
    dpsi /= kArcsecToRad;
    deps /= kArcsecToRad;
}

double AstroEquinoxComplementaryTerms(double jdTt, int16_t accuracy)
{
    double t = (jdTt - ASTRO_J2000) / 36525.0;
    double a[5];
    DelaunayArguments(t, a);
    if (accuracy != 0) {
        double f = a[2], d = a[3], om = a[4];
        double c = 2640.96e-6 * std::sin(om) + 63.52e-6 * std::sin(2.0 * om) +
                   11.75e-6 * std::sin(2.0 * f - 2.0 * d + 3.0 * om) + 11.21e-6 * std::sin(2.0 * f - 2.0 * d + om) -
                   4.55e-6 * std::sin(2.0 * f - 2.0 * d + 2.0 * om) + 2.02e-6 * std::sin(2.0 * f + 3.0 * om) +
                   1.98e-6 * std::sin(2.0 * f + om) - 1.72e-6 * std::sin(3.0 * om) - 0.87e-6 * t * std::sin(om);
        return c * kArcsecToRad;
    }
    double p[9];
    PlanetaryArguments(t, p);
    const double args[8] = {a[0], a[1], a[2], a[3], a[4], p[1], p[2], p[8]};
    double s0 = 0.0, s1 = 0.0;
    for (int i = ASTRO_EQUINOX_TERMS - 1; i >= 0; --i) {
        const AstroEquinoxTerm& k = g_AstroEquinoxComplementary[i];
        double arg = 0.0;
        for (int j = 0; j < 8; ++j)
            arg += k.mult[j] * args[j];
        double v = k.sinAmp * std::sin(arg) + k.cosAmp * std::cos(arg);
        (k.power == 0 ? s0 : s1) += v;
    }
    return (s0 + s1 * t) * kArcsecToRad;
}

} // namespace qlr
