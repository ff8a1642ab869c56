#include "environment/qlr_skycolormodel.h"

#include <cmath>
#include <cstring>

namespace qlr {

namespace {

constexpr float kSkyPi = 3.14159265f;
constexpr float kSkyHalfPi = 1.57079633f;
// The D65 white point.
constexpr float kWhiteX = 0.3127f;
constexpr float kWhiteY = 0.329f;

float ClampSky01(float v)
{
    return v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v);
}

// The Perez function F(theta, gamma) of one channel.
float Perez(const float* c, float theta, float gamma)
{
    float cosTheta = std::cos(theta);
    if (std::fabs(cosTheta) < 0.001f)
        cosTheta = 0.001f;
    const float cosGamma = std::cos(gamma);
    return (1.0f + c[0] * std::exp(c[1] / cosTheta)) *
           (1.0f + c[2] * std::exp(c[3] * gamma) + c[4] * cosGamma * cosGamma);
}

} // namespace

const float SkyColorModel::m_xZenithCoeff[3][4] = {
    {0.00165f, -0.00375f, 0.00209f, 0.0f},
    {-0.02903f, 0.06377f, -0.03202f, 0.00394f},
    {0.11693f, -0.21196f, 0.06052f, 0.25886f},
};
const float SkyColorModel::m_yZenithCoeff[3][4] = {
    {0.00275f, -0.0061f, 0.00317f, 0.0f},
    {-0.04214f, 0.0897f, -0.04153f, 0.00516f},
    {0.15346f, -0.26756f, 0.0667f, 0.26688f},
};
const float SkyColorModel::m_xDistribCoeff[5][2] = {
    {-0.0193f, -0.2592f}, {-0.0665f, 0.0008f}, {-0.0004f, 0.2125f}, {-0.0641f, -0.8989f}, {-0.0033f, 0.0452f}};
const float SkyColorModel::m_yDistribCoeff[5][2] = {
    {-0.0167f, -0.2608f}, {-0.095f, 0.0092f}, {-0.0079f, 0.2102f}, {-0.0441f, -1.6537f}, {-0.0109f, 0.0529f}};
const float SkyColorModel::m_YDistribCoeff[5][2] = {
    {0.1787f, -1.463f}, {-0.3554f, 0.4275f}, {-0.0227f, 5.3251f}, {0.1206f, -2.5771f}, {-0.067f, 0.3703f}};

SkyColorModel::SkyColorModel()
{
    BuildTurbidityCurve();
}

void SkyColorModel::BuildTurbidityCurve()
{
    m_TurbidityCurve = SkyUniformCurve(MIN_TURBIDITY, MAX_TURBIDITY);
    for (float sample : {1.0f, 0.9f, 0.8f, 0.65f, 0.35f})
        m_TurbidityCurve.AddKey(sample);
}

bool SkyColorModel::UpdateColors(const SkyDomeParameters& params, float azimuth, float zenith)
{
    if (!m_bUpdateEnabled)
        return false;
    const bool changed = std::fabs(azimuth - m_fSunAzimuth) > SUN_TOLERANCE ||
                         std::fabs(zenith - m_fSunZenith) > SUN_TOLERANCE ||
                         std::memcmp(params.values, m_Previous.values, sizeof params.values) != 0;
    if (!changed)
        return false;
    m_fSunAzimuth = azimuth;
    m_fSunZenith = zenith;
    m_Previous = params;
    return true;
}

bool SkyColorModel::Evaluate(const SkyDomeParameters& params, float sunAzimuth, float sunZenith, bool force)
{
    // The change test runs on every call so that it keeps the angles and
    // parameters it compares against; a change is what makes the colours
    // worth recomputing.
    const bool changed = UpdateColors(params, sunAzimuth, sunZenith);
    if (!force && m_bUpdateEnabled && !changed)
        return false;
    const float* v = params.values;
    // The model holds for the sky's turbidity range only.
    float t = v[SkyDomeParameters::Turbidity];
    if (!(t >= MIN_TURBIDITY))
        t = MIN_TURBIDITY;
    else if (t > MAX_TURBIDITY)
        t = MAX_TURBIDITY;
    const float thetaS = sunZenith;
    m_fTurbidity = t;
    m_fRedMult = v[SkyDomeParameters::ColorRedMult];
    m_fEvalZenith = thetaS;

    GetZenithColor(t, thetaS, m_Zenith);
    DistributionCoefficients(t, m_Coeffs);
    m_InvSun = Vector3(InvSunDistribution(m_Coeffs.x, thetaS), InvSunDistribution(m_Coeffs.y, thetaS),
                       InvSunDistribution(m_Coeffs.Y, thetaS));
    m_ScaledZenith = Vector3(m_Zenith.x * m_InvSun.x, m_Zenith.y * m_InvSun.y, m_Zenith.Y * m_InvSun.z);
    m_fSkyExponent = 1.0f / ((t - 2.0f) * 0.1f + 1.6f);
    m_fLumScale = -2.0f / GetMaxLuminance(t, thetaS, m_Zenith, m_Coeffs);
    m_fSkyLumFactor = v[SkyDomeParameters::SkyLuminanceMul] * NightFade(thetaS);
    m_fSkyGamma = v[SkyDomeParameters::GammaMult] * m_fSkyExponent;
    return true;
}

void SkyColorModel::GetZenithColor(float turbidity, float sunZenith, xyYColor& out)
{
    const float t = turbidity;
    const float t2 = t * t;
    float th = sunZenith;
    const float th2 = th * th;
    const float th3 = th2 * th;
    out.x = t2 * (0.00165f * th3 - 0.00374f * th2 + 0.00208f * th) +
            t * (-0.02902f * th3 + 0.06377f * th2 - 0.03202f * th + 0.00394f) +
            (0.11693f * th3 - 0.21196f * th2 + 0.06052f * th + 0.25885f);
    out.y = t2 * (0.00275f * th3 - 0.0061f * th2 + 0.00316f * th) +
            t * (-0.04214f * th3 + 0.0897f * th2 - 0.04153f * th + 0.00515f) +
            (0.15346f * th3 - 0.26756f * th2 + 0.06669f * th + 0.26688f);
    if (std::fabs(th - kSkyHalfPi) < 0.01f)
        th = HORIZON_ZENITH;
    const float chi = (4.0f / 9.0f - t / 120.0f) * (kSkyPi - 2.0f * th);
    out.Y = std::fabs((4.0453f * t - 4.971f) * std::tan(chi) - 0.2155f * t + 2.4192f);
}

void SkyColorModel::DistributionCoefficients(float t, xyYCoeffs& out)
{
    out.x[0] = -0.2592f - 0.0193f * t;
    out.x[1] = (0.0008f - 0.0665f * t) * 0.5f;
    out.x[2] = 0.2125f - 0.0004f * t;
    out.x[3] = -0.8989f - 0.0641f * t;
    out.x[4] = 0.0452f - 0.0033f * t;
    out.y[0] = -0.2608f - 0.0167f * t;
    out.y[1] = (0.0092f - 0.095f * t) * 0.5f;
    out.y[2] = 0.2102f - 0.0079f * t;
    out.y[3] = -1.6537f - 0.0441f * t;
    out.y[4] = 0.0529f - 0.0109f * t;
    out.Y[0] = 0.1787f * t - 1.463f;
    out.Y[1] = (0.4275f - 0.3554f * t) * 0.5f;
    out.Y[2] = 5.3251f - 0.0227f * t;
    out.Y[3] = 0.1206f * t - 2.5771f;
    out.Y[4] = 0.3703f - 0.067f * t;
}

float SkyColorModel::Distribution(const float* c, float theta, float gamma, float zenithValue, float sunZenith)
{
    return zenithValue * Perez(c, theta, gamma) * InvSunDistribution(c, sunZenith);
}

float SkyColorModel::InvSunDistribution(const float* c, float sunZenith)
{
    const float cosS = std::cos(sunZenith);
    return 1.0f /
           ((1.0f + c[0] * std::exp(c[1])) * (1.0f + c[2] * std::exp(c[3] * sunZenith) + c[4] * cosS * cosS));
}

float SkyColorModel::GetMaxLuminance(float, float sunZenith, const xyYColor& zenith, const xyYCoeffs& coeffs)
{
    const float theta = sunZenith > kSkyHalfPi ? HORIZON_ZENITH : sunZenith;
    return 1.5f * Distribution(coeffs.Y, theta, 0.0f, zenith.Y, theta);
}

float SkyColorModel::NightFade(float sunZenith)
{
    if (sunZenith < kSkyHalfPi)
        return 1.0f;
    const float n = (kSkyPi - sunZenith) / kSkyHalfPi * 3.0f - 2.0f;
    return n < 0.0f ? 0.0f : n;
}

Vector3 SkyColorModel::xyYToRGB(float x, float y, float Y)
{
    const float X = x * Y / y;
    const float Z = (1.0f - x - y) * Y / y;
    const float r = 3.2407899f * X - 1.53715f * Y - 0.49853f * Z;
    const float g = -0.969256f * X + 1.875991f * Y + 0.041556f * Z;
    const float b = 0.055648f * X - 0.204043f * Y + 1.057311f * Z;
    return Vector3(r, g, b < 0.0f ? 0.0f : b);
}

float SkyColorModel::GetTurbidityIntensity(float turbidity)
{
    return m_TurbidityCurve.Evaluate(turbidity);
}

void SkyColorModel::GetSunColor(Vector3& out) const
{
    const float thetaS = m_fEvalZenith;
    const float thetaM = thetaS < HORIZON_ZENITH ? thetaS : HORIZON_ZENITH;
    const float xs = m_fRedMult * Distribution(m_Coeffs.x, thetaM, 0.0f, m_Zenith.x, thetaM);
    const float ys = Distribution(m_Coeffs.y, thetaM, 0.0f, m_Zenith.y, thetaM);
    const float m = 1.5f * (1.0f - std::fabs(7.05f - m_fTurbidity) / 8.95f);
    const float w = m * ClampSky01(thetaS / kSkyHalfPi);
    out = xyYToRGB(kWhiteX + (xs - kWhiteX) * w, kWhiteY + (ys - kWhiteY) * w, 0.75f);
}

void SkyColorModel::GetFogColor(float gamma, float theta, float luminance, float desaturation, Vector3& out) const
{
    const float xs = m_fRedMult * Distribution(m_Coeffs.x, theta, gamma, m_Zenith.x, m_fEvalZenith);
    const float ys = Distribution(m_Coeffs.y, theta, gamma, m_Zenith.y, m_fEvalZenith);
    const float w = ClampSky01(1.0f - GetTurbidity01(m_fTurbidity) - desaturation);
    out = xyYToRGB(kWhiteX + (xs - kWhiteX) * w, kWhiteY + (ys - kWhiteY) * w, luminance);
}

void SkyColorModel::AerialScatteringCoeff(float red, float green, float blue)
{
    const float r2 = red * red, g2 = green * green, b2 = blue * blue;
    m_ReyleighDash = Vector3(r2 * r2, g2 * g2, b2 * b2) * 7.427331527e-30f;
    m_MieDash = Vector3(r2, g2, b2) * 5.635252494e-16f;
    m_Reyleigh = Vector3(1.8181818e-6f, 4.7619046e-6f, 1.6666667e-5f);
    m_Mie = Vector3(1.25e-6f, 1.25e-6f, 1.25e-6f);
    m_fEcc = 0.8f;
    m_fReyleighMult = 0.2f;
    m_fMieMult = 0.1f;
    m_fInscatter = 1.0f;
}

} // namespace qlr
