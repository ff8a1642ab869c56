// The low-precision ephemeris: the Sun's geocentric place from a 50-term
// series, the Earth from it, and the barycentre from the four giant planets
// on mean Keplerian orbits.
#include <cmath>
#include <cstring>

#include "environment/qlr_astroplace.h"
#include "qlr_astromath.h"

namespace qlr {

using namespace astro;

namespace {

constexpr double kFirstServed = 2340000.5;
constexpr double kLastServed = 2560000.5;

struct SolarTerm {
    double l, r, p, v;
};

// Longitude and distance amplitudes (1e-7), phase (rad), frequency (rad per
// 10,000 Julian years), in the order they are summed.
const SolarTerm kSolarTerms[50] = {
    {403406, 0, 4.721964, 1.621043},        {195207, -97597, 5.937458, 62830.348067},
    {119433, -59715, 1.115589, 62830.821524}, {112392, -56188, 5.781616, 62829.634302},
    {3891, -1556, 5.5474, 125660.5691},     {2819, -1126, 1.512, 125660.9845},
    {1721, -861, 4.1897, 62832.4766},       {0, 941, 1.163, 0.813},
    {660, -264, 5.415, 125659.31},          {350, -163, 4.315, 57533.85},
    {334, 0, 4.553, -33.931},               {314, 309, 5.198, 777137.715},
    {268, -158, 5.989, 78604.191},          {242, 0, 2.911, 5.412},
    {234, -54, 1.423, 39302.098},           {158, 0, 0.061, -34.861},
    {132, -93, 2.317, 115067.698},          {129, -20, 3.193, 15774.337},
    {114, 0, 2.828, 5296.67},               {99, -47, 0.52, 58849.27},
    {93, 0, 4.65, 5296.11},                 {86, 0, 4.35, -3980.7},
    {78, -33, 2.75, 52237.69},              {72, -32, 4.5, 55076.47},
    {68, 0, 3.23, 261.08},                  {64, -10, 1.22, 15773.85},
    {46, -16, 0.14, 188491.03},             {38, 0, 3.44, -7756.55},
    {37, 0, 4.37, 264.89},                  {32, -24, 1.14, 117906.27},
    {29, -13, 2.84, 55075.75},              {28, 0, 5.96, -7961.39},
    {27, -9, 5.09, 188489.81},              {27, 0, 1.72, 2132.19},
    {25, -17, 2.56, 109771.03},             {24, -11, 1.92, 54868.56},
    {21, 0, 0.09, 25443.93},                {21, 31, 5.98, -55731.43},
    {20, -10, 4.03, 60697.74},              {18, 0, 4.27, 2132.79},
    {17, -12, 0.79, 109771.63},             {14, 0, 4.24, -7752.82},
    {13, -5, 2.01, 188491.91},              {13, 0, 2.65, 207.81},
    {13, 0, 4.98, 29424.63},                {12, 0, 0.93, -7.99},
    {10, 0, 2.21, 46941.14},                {10, 0, 3.59, -68.29},
    {10, 0, 1.5, 21463.25},                 {10, -9, 2.55, 157208.4},
};

struct GiantPlanet {
    double reciprocalMass, a, e, i, node, perihelion, meanLongitude, meanMotion;
};

const GiantPlanet kGiants[4] = {
    {1047.349, 5.203363, 0.048393, 0.022782, 1.755036, 0.257503, 0.60047, 0.001450138},
    {3497.898, 9.53707, 0.054151, 0.043362, 1.984702, 1.613242, 0.871693, 0.0005841727},
    {22903.0, 19.191264, 0.047168, 0.013437, 1.295556, 2.983889, 5.466933, 0.0002047497},
    {19412.2, 30.068963, 0.008586, 0.030878, 2.298977, 0.784898, 5.32116, 0.0001043891},
};

struct BarycentreAt {
    double date = -99.0;
    double offset[3] = {}, offsetVel[3] = {};
};

struct Barycentre {
    bool ready = false;
    double totalMass = 0.0;
    double p[4][3] = {}, q[4][3] = {}; // orbit orientation scaled by a, equatorial J2000.0
    // The two dates asked last: a place asks for the Sun at its date and at
    // the light's closest approach, star after star.
    BarycentreAt at[2];
    int next = 0;
    // Offsets made lately, by their exact date, and the one asked again
    // among them: a place's own date keeps being asked between the dates of
    // closest approach, and a held offset is the same as a new one.
    BarycentreAt made[4];
    int nextMade = 0;
    BarycentreAt again;
} g_Barycentre;

// The offset of the four giant planets' mean orbits at the date.
void ComputeBarycentreOffset(double jdTdb, double o[3], double ov[3])
{
    o[0] = o[1] = o[2] = 0.0;
    ov[0] = ov[1] = ov[2] = 0.0;
    for (int k = 0; k < 4; ++k) {
        const GiantPlanet& g = kGiants[k];
        double m = std::fmod(g.meanMotion * (jdTdb - ASTRO_J2000) + g.meanLongitude - g.perihelion, kTwoPi);
        double e = m + g.e * (std::sin(m) + g.e * std::sin(2.0 * m) / 2.0);
        double root = std::sqrt(1.0 - g.e * g.e);
        double ce = std::cos(e), se = std::sin(e);
        double rate = g.meanMotion / (1.0 - g.e * ce);
        double factor = 1.0 / (g.reciprocalMass * g_Barycentre.totalMass);
        for (int i = 0; i < 3; ++i) {
            double pos = g_Barycentre.p[k][i] * (ce - g.e) + g_Barycentre.q[k][i] * root * se;
            double vel = (-g_Barycentre.p[k][i] * se + g_Barycentre.q[k][i] * root * ce) * rate;
            o[i] += pos * factor;
            ov[i] += vel * factor;
        }
    }
}

// The offset at exactly the date: held when made lately, made otherwise.
void ExactBarycentreOffset(double jdTdb, double o[3], double ov[3])
{
    Barycentre& b = g_Barycentre;
    if (jdTdb == b.again.date) {
        std::memcpy(o, b.again.offset, sizeof b.again.offset);
        std::memcpy(ov, b.again.offsetVel, sizeof b.again.offsetVel);
        return;
    }
    for (const BarycentreAt& held : b.made)
        if (jdTdb == held.date) {
            b.again = held;
            std::memcpy(o, held.offset, sizeof held.offset);
            std::memcpy(ov, held.offsetVel, sizeof held.offsetVel);
            return;
        }
    ComputeBarycentreOffset(jdTdb, o, ov);
    if (!std::isfinite(jdTdb))
        return;
    BarycentreAt& slot = b.made[b.nextMade];
    b.nextMade = (b.nextMade + 1) % 4;
    slot.date = jdTdb;
    std::memcpy(slot.offset, o, sizeof slot.offset);
    std::memcpy(slot.offsetVel, ov, sizeof slot.offsetVel);
}

// The Earth's last heliocentric position and velocity, by date.
struct EarthCache {
    double date = -99.0;
    double pos[3] = {}, vel[3] = {};
} g_Earth;

void PrepareGiants()
{
    if (g_Barycentre.ready)
        return;
    const double obliquity = 0.4090926005998072;
    double ce = std::cos(obliquity), se = std::sin(obliquity);
    double mass = 1.000005977;
    for (int k = 0; k < 4; ++k) {
        const GiantPlanet& g = kGiants[k];
        mass += 1.0 / g.reciprocalMass;
        double w = g.perihelion - g.node;
        double cw = std::cos(w), sw = std::sin(w), cn = std::cos(g.node), sn = std::sin(g.node);
        double ci = std::cos(g.i), si = std::sin(g.i);
        double p[3] = {cw * cn - sw * sn * ci, cw * sn + sw * cn * ci, sw * si};
        double q[3] = {-sw * cn - cw * sn * ci, -sw * sn + cw * cn * ci, cw * si};
        g_Barycentre.p[k][0] = g.a * p[0];
        g_Barycentre.p[k][1] = g.a * (p[1] * ce - p[2] * se);
        g_Barycentre.p[k][2] = g.a * (p[1] * se + p[2] * ce);
        g_Barycentre.q[k][0] = g.a * q[0];
        g_Barycentre.q[k][1] = g.a * (q[1] * ce - q[2] * se);
        g_Barycentre.q[k][2] = g.a * (q[1] * se + q[2] * ce);
    }
    g_Barycentre.totalMass = mass;
    g_Barycentre.ready = true;
}

// The barycentre's heliocentric position and velocity at the date.
void BarycentreOffset(double jdTdb, double offset[3], double offsetVel[3])
{
    PrepareGiants();
    for (const BarycentreAt& held : g_Barycentre.at) {
        if (std::fabs(jdTdb - held.date) < 1.0e-6) {
            std::memcpy(offset, held.offset, sizeof held.offset);
            std::memcpy(offsetVel, held.offsetVel, sizeof held.offsetVel);
            return;
        }
    }
    {
        double o[3], ov[3];
        ExactBarycentreOffset(jdTdb, o, ov);
        BarycentreAt& slot = g_Barycentre.at[g_Barycentre.next];
        g_Barycentre.next ^= 1;
        std::memcpy(slot.offset, o, sizeof o);
        std::memcpy(slot.offsetVel, ov, sizeof ov);
        slot.date = jdTdb;
        std::memcpy(offset, o, sizeof o);
        std::memcpy(offsetVel, ov, sizeof ov);
    }
}

// The Earth's heliocentric position, mean equator and equinox of J2000.0.
void EarthHeliocentric(double jdTdb, double pos[3])
{
    double ra, dec, distance;
    AstroSunPosition(jdTdb, ra, dec, distance);
    AstroRaDecToVector(ra, dec, distance, pos);
    for (int i = 0; i < 3; ++i)
        pos[i] = -pos[i];
    AstroPrecession(jdTdb, pos, ASTRO_J2000, pos);
}

} // namespace

void AstroSunPosition(double jdTdb, double& ra, double& dec, double& distance)
{
    double u = (jdTdb - ASTRO_J2000) / 3652500.0;
    double t = 100.0 * u;
    double sumL = 0.0, sumR = 0.0;
    for (const SolarTerm& k : kSolarTerms) {
        double arg = k.p + k.v * u;
        sumL += k.l * std::sin(arg);
        sumR += k.r * std::cos(arg);
    }
    double longitude =
        4.9353929 + 62833.196168 * u + 1.0e-7 * sumL + (-0.1371679461 - 0.2918293271 * t) * kArcsecToRad;
    longitude = AstroNormaliseAngle(longitude);
    distance = 1.0001026 + 1.0e-7 * sumR;
    double e = (((0.0020034 * t - 0.0001831) * t - 46.836769) * t + 84381.406) * kArcsecToRad;
    double sl = std::sin(longitude);
    double alpha = std::atan2(sl * std::cos(e), std::cos(longitude)) * kRadToDeg / 15.0;
    if (alpha < 0.0)
        alpha += 24.0;
    if (alpha >= 24.0)
        alpha -= 24.0;
    ra = alpha;
    dec = std::asin(std::sin(e) * sl) * kRadToDeg;
}

int16_t AstroSolarSystem(double jdTdb, int16_t body, double pos[3], double vel[3])
{
    pos[0] = pos[1] = pos[2] = 0.0;
    vel[0] = vel[1] = vel[2] = 0.0;
    if (!(jdTdb >= kFirstServed && jdTdb <= kLastServed))
        return 1;
    if (body == 2 || body == 3) {
        if (jdTdb != g_Earth.date) {
            double before[3], after[3];
            EarthHeliocentric(jdTdb - 0.1, before);
            EarthHeliocentric(jdTdb, g_Earth.pos);
            EarthHeliocentric(jdTdb + 0.1, after);
            for (int i = 0; i < 3; ++i)
                g_Earth.vel[i] = (after[i] - before[i]) * 5.0;
            g_Earth.date = jdTdb;
        }
        std::memcpy(pos, g_Earth.pos, sizeof g_Earth.pos);
        std::memcpy(vel, g_Earth.vel, sizeof g_Earth.vel);
    } else if (body != 0 && body != 1 && body != 10) {
        return 2;
    }
    double offset[3], offsetVel[3];
    BarycentreOffset(jdTdb, offset, offsetVel);
    for (int i = 0; i < 3; ++i) {
        pos[i] -= offset[i];
        vel[i] -= offsetVel[i];
    }
    return 0;
}

int16_t AstroReadMinorPlanet(const AstroBody&, double, double pos[3], double vel[3])
{
    pos[0] = pos[1] = pos[2] = 0.0;
    vel[0] = vel[1] = vel[2] = 0.0;
    return 9;
}

int16_t AstroBodyPosVel(const double jdTdb[2], const AstroBody& body, int16_t accuracy, double pos[3],
                        double vel[3])
{
    double jd = jdTdb[0] + jdTdb[1];
    if (body.type == 0) {
        if (accuracy == 0) {
            // There is no high-precision ephemeris here.
            pos[0] = pos[1] = pos[2] = 0.0;
            vel[0] = vel[1] = vel[2] = 0.0;
            return 13;
        }
        int16_t status = AstroSolarSystem(jd, body.number, pos, vel);
        return status ? static_cast<int16_t>(status + 10) : 0;
    }
    if (body.type == 1) {
        int16_t status = AstroReadMinorPlanet(body, jd, pos, vel);
        return status ? static_cast<int16_t>(status + 20) : 0;
    }
    return 2;
}

} // namespace qlr
