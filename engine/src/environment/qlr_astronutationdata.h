// Coefficient tables of the nutation series and of the complementary terms
// of the equation of the equinoxes (generated: qlr_astronutationdata.cpp).
#pragma once
#include <cstdint>

namespace qlr {

// A luni-solar term: multipliers of l, l', F, D, Omega; amplitudes in
// 0.1 microarcsecond (the "T" ones per Julian century).
struct AstroLunisolarTerm {
    int8_t mult[5];
    double psiSin, psiSinT, psiCos;
    double epsCos, epsCosT, epsSin;
};

// A planetary term: multipliers of l, F, D, Omega, the mean longitudes of
// Mercury to Neptune and the general precession in longitude; amplitudes in
// 0.1 microarcsecond.
struct AstroPlanetaryTerm {
    int8_t mult[13];
    double psiSin, psiCos;
    double epsSin, epsCos;
};

// A complementary term: power of T (0 or 1), multipliers of l, l', F, D,
// Omega, the mean longitudes of Venus and the Earth and the general
// precession; amplitudes in arcseconds.
struct AstroEquinoxTerm {
    int power;
    int8_t mult[8];
    double sinAmp, cosAmp;
};

constexpr int ASTRO_NUT2000A_LUNISOLAR = 678;
constexpr int ASTRO_NUT2000A_PLANETARY = 687;
constexpr int ASTRO_NUT2000B_LUNISOLAR = 77;
constexpr int ASTRO_EQUINOX_TERMS = 34;
// The truncated 2000A series: the first (largest) terms of each table.
constexpr int ASTRO_NUTTRUNC_LUNISOLAR = 323;
constexpr int ASTRO_NUTTRUNC_PLANETARY = 165;

extern const AstroLunisolarTerm g_AstroNutation2000ALunisolar[ASTRO_NUT2000A_LUNISOLAR];
extern const AstroLunisolarTerm g_AstroNutation2000BLunisolar[ASTRO_NUT2000B_LUNISOLAR];
extern const AstroPlanetaryTerm g_AstroNutation2000APlanetary[ASTRO_NUT2000A_PLANETARY];
extern const AstroEquinoxTerm g_AstroEquinoxComplementary[ASTRO_EQUINOX_TERMS];

} // namespace qlr
