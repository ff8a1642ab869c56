// The daylight colour of the sky dome: the zenith colour in CIE xyY and the
// Perez sky distribution of the analytic daylight model, both driven by the
// turbidity and the sun's zenith angle. The renderer evaluates here, once
// a frame, only what is constant over the dome (the zenith colour, the
// distribution coefficients, the normalisation at the sun and a few derived
// constants); the sky material evaluates the distribution per vertex from
// them. The model also answers the turbidity intensity curve (how bright
// direct sunlight is at a turbidity), the sun and fog colour utilities and
// the atmospheric scattering constants other materials read.
//
// Angles are radians; the turbidity runs from 1.9 (clear) to 16 (overcast).
#pragma once
#include "common/qlr_memory.h"
#include "math/qlr_vector.h"
#include "world/qlr_skycurves.h"

namespace qlr {

struct xyYColor {
    float x = 0.0f;
    float y = 0.0f;
    float Y = 0.0f;
};

// A, B, C, D, E for x, then for y, then for Y.
struct xyYCoeffs {
    float x[5] = {};
    float y[5] = {};
    float Y[5] = {};
};

class QLR_API SkyColorModel {
public:
    QLR_MEMORY_OPERATORS

    // The turbidity range of the sky.
    static constexpr float MIN_TURBIDITY = 1.9f;
    static constexpr float MAX_TURBIDITY = 16.0f;
    // Half a degree: how far the sun moves before the colours change.
    static constexpr float SUN_TOLERANCE = 0.0087266f;
    // Just below the horizon, where the luminance stays finite.
    static constexpr float HORIZON_ZENITH = 1.5607964f;

    // The model's published tables (read only; the evaluation uses the
    // constants written in its formulas, which differ in the fifth decimal).
    static const float m_xZenithCoeff[3][4];
    static const float m_yZenithCoeff[3][4];
    static const float m_xDistribCoeff[5][2];
    static const float m_yDistribCoeff[5][2];
    static const float m_YDistribCoeff[5][2];

    SkyColorModel();

    // Rebuilds the turbidity intensity curve over 1.9 .. 16.
    void BuildTurbidityCurve();

    // The frame's evaluation for the parameters and the sun's angles (the
    // turbidity taken within 1.9 .. 16, the zenith angle within 0 .. pi). It
    // runs when forced, while updates are disabled, or when the change test
    // reports a change (the sun moved by more than half a degree or a
    // parameter changed); otherwise the last results stand. Answers whether
    // it ran.
    bool Evaluate(const SkyDomeParameters& params, float sunAzimuth, float sunZenith, bool force);
    // The change test: on a change the angles and parameters are kept.
    bool UpdateColors(const SkyDomeParameters& params, float azimuth, float zenith);

    void EnableUpdate() { m_bUpdateEnabled = true; }
    void DisableUpdate() { m_bUpdateEnabled = false; }
    bool IsUpdateEnabled() const { return m_bUpdateEnabled; }

    // The model's pieces.
    static void GetZenithColor(float turbidity, float sunZenith, xyYColor& out);
    static void DistributionCoefficients(float turbidity, xyYCoeffs& out);
    static float Distribution(const float* coeffs, float theta, float gamma, float zenithValue, float sunZenith);
    static float InvSunDistribution(const float* coeffs, float sunZenith);
    static float GetMaxLuminance(float turbidity, float sunZenith, const xyYColor& zenith, const xyYCoeffs& coeffs);
    // Night fade: 1 above the horizon, falling linearly to 0 at 30 degrees
    // below it.
    static float NightFade(float sunZenith);
    // xyY to linear RGB; only blue is clamped at 0.
    static Vector3 xyYToRGB(float x, float y, float Y);

    // How bright direct sunlight is at the turbidity.
    float GetTurbidityIntensity(float turbidity);
    static float GetTurbidity01(float turbidity) { return (turbidity - MIN_TURBIDITY) / 14.1f; }

    // The sun's colour at the last evaluation (D65 white at the zenith).
    void GetSunColor(Vector3& out) const;
    // The sky's colour towards (gamma, theta) at luminance and desaturation.
    void GetFogColor(float gamma, float theta, float luminance, float desaturation, Vector3& out) const;

    // Scattering constants for the inverse wavelengths (per metre).
    void AerialScatteringCoeff(float red, float green, float blue);
    Vector3 GetReyleighCoef() const { return m_Reyleigh * m_fReyleighMult; }
    Vector3 GetReyleighDashCoef() const { return m_ReyleighDash * m_fReyleighMult; }
    Vector3 GetMieCoef() const { return m_Mie * m_fMieMult; }
    Vector3 GetMieDashCoef() const { return m_MieDash * m_fMieMult; }
    // Without the multipliers.
    const Vector3& GetReyleighAngular() const { return m_ReyleighDash; }
    const Vector3& GetMieAngular() const { return m_MieDash; }
    float GetEccCoef() const { return m_fEcc; }
    float GetInscatterCoef() const { return m_fInscatter; }

    // Results of the last evaluation.
    const xyYColor& GetZenith() const { return m_Zenith; }
    const xyYCoeffs& GetCoeffs() const { return m_Coeffs; }
    float GetLuminanceScale() const { return m_fLumScale; }
    float GetSkyExponent() const { return m_fSkyExponent; }
    float GetSkyLuminanceFactor() const { return m_fSkyLumFactor; }
    float GetSkyGamma() const { return m_fSkyGamma; }
    const Vector3& GetInvSunDistribution() const { return m_InvSun; }
    const Vector3& GetScaledZenith() const { return m_ScaledZenith; }
    float GetStoredSunAzimuth() const { return m_fSunAzimuth; }
    float GetStoredSunZenith() const { return m_fSunZenith; }

private:
    xyYColor m_Zenith;
    xyYCoeffs m_Coeffs;
    float m_fLumScale = 0.0f;
    float m_fSkyExponent = 0.0f;
    float m_fSkyLumFactor = 0.0f;
    Vector3 m_InvSun = Vector3(0.0f, 0.0f, 0.0f);
    Vector3 m_ScaledZenith = Vector3(0.0f, 0.0f, 0.0f);
    float m_fSkyGamma = 0.0f;
    float m_fSunAzimuth = 0.0f;
    float m_fSunZenith = 0.0f;
    SkyDomeParameters m_Previous;
    bool m_bUpdateEnabled = true;
    // What the colour utilities read of the last evaluation.
    float m_fTurbidity = MIN_TURBIDITY;
    float m_fRedMult = 1.0f;
    float m_fEvalZenith = 0.0f;
    SkyUniformCurve m_TurbidityCurve{MIN_TURBIDITY, MAX_TURBIDITY};

    float m_fEcc = 0.8f;
    Vector3 m_Reyleigh = Vector3(0.0f, 0.0f, 0.0f);
    Vector3 m_ReyleighDash = Vector3(0.0f, 0.0f, 0.0f);
    Vector3 m_Mie = Vector3(0.0f, 0.0f, 0.0f);
    Vector3 m_MieDash = Vector3(0.0f, 0.0f, 0.0f);
    float m_fReyleighMult = 0.2f;
    float m_fMieMult = 0.1f;
    float m_fInscatter = 1.0f;
};

} // namespace qlr
