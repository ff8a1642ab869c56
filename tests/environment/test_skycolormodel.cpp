// The daylight colour model: zenith colour, distribution coefficients,
// the luminance near the horizon, the night fade, the turbidity intensity
// curve, the scattering constants, the colour conversion and the change
// test that decides when the colours are evaluated again.
#include <gtest/gtest.h>

#include <cmath>

#include "environment/qlr_skycolormodel.h"

using qlr::SkyColorModel;
using qlr::SkyDomeParameters;

namespace {

constexpr float kPi = 3.14159265f;

TEST(SkyColorModel, ZenithColourAndCoefficientsAtTurbidityTwo)
{
    qlr::xyYColor zenith;
    SkyColorModel::GetZenithColor(2.0f, 0.0f, zenith);
    EXPECT_NEAR(zenith.x, 0.26673f, 1e-5f);
    EXPECT_NEAR(zenith.y, 0.27718f, 1e-5f);
    EXPECT_NEAR(zenith.Y, 15.5007f, 1e-3f);

    qlr::xyYCoeffs c;
    SkyColorModel::DistributionCoefficients(2.0f, c);
    const float x[5] = {-0.2978f, -0.0661f, 0.2117f, -1.0271f, 0.0386f};
    const float Y[5] = {-1.1056f, -0.14165f, 5.2797f, -2.3359f, 0.2363f};
    for (int i = 0; i < 5; ++i) {
        EXPECT_NEAR(c.x[i], x[i], 1e-5f) << "x " << i;
        EXPECT_NEAR(c.Y[i], Y[i], 1e-5f) << "Y " << i;
    }
    // B is half the published value the class tables hold.
    EXPECT_NEAR(c.y[1], 0.5f * (SkyColorModel::m_yDistribCoeff[1][0] * 2.0f + SkyColorModel::m_yDistribCoeff[1][1]),
                1e-6f);
}

TEST(SkyColorModel, StaysFiniteAtAndBelowTheHorizon)
{
    for (float zenith : {kPi / 2.0f, kPi / 2.0f - 0.005f, kPi / 2.0f + 0.009f, 2.0f, kPi}) {
        for (float t : {1.9f, 6.0f, 16.0f}) {
            SkyColorModel model;
            SkyDomeParameters params;
            params.values[SkyDomeParameters::Turbidity] = t;
            model.Evaluate(params, 0.3f, zenith, true);
            EXPECT_TRUE(std::isfinite(model.GetZenith().Y)) << zenith << " " << t;
            EXPECT_TRUE(std::isfinite(model.GetLuminanceScale())) << zenith << " " << t;
            EXPECT_TRUE(std::isfinite(model.GetScaledZenith().z)) << zenith << " " << t;
            qlr::Vector3 sun;
            model.GetSunColor(sun);
            EXPECT_TRUE(std::isfinite(sun.x) && std::isfinite(sun.y) && std::isfinite(sun.z));
        }
    }
    // Within 0.01 of the horizon the luminance takes the angle just below.
    qlr::xyYColor a, b;
    SkyColorModel::GetZenithColor(3.0f, kPi / 2.0f, a);
    SkyColorModel::GetZenithColor(3.0f, SkyColorModel::HORIZON_ZENITH, b);
    EXPECT_FLOAT_EQ(a.Y, b.Y);
}

TEST(SkyColorModel, NightFadeAndTurbidityIntensity)
{
    EXPECT_FLOAT_EQ(SkyColorModel::NightFade(1.0f), 1.0f);
    EXPECT_NEAR(SkyColorModel::NightFade(kPi / 2.0f), 1.0f, 1e-5f);
    EXPECT_NEAR(SkyColorModel::NightFade(kPi / 2.0f + kPi / 12.0f), 0.5f, 1e-5f);
    EXPECT_NEAR(SkyColorModel::NightFade(2.0f * kPi / 3.0f), 0.0f, 1e-5f);
    EXPECT_FLOAT_EQ(SkyColorModel::NightFade(3.0f), 0.0f);

    SkyColorModel model;
    const struct {
        float turbidity, intensity;
    } cases[] = {{1.9f, 1.0f}, {3.0f, 0.9755f}, {5.425f, 0.9f}, {10.0f, 0.7593f}, {16.0f, 0.35f}, {30.0f, 0.35f}};
    for (const auto& c : cases)
        EXPECT_NEAR(model.GetTurbidityIntensity(c.turbidity), c.intensity, 1e-4f) << c.turbidity;
    EXPECT_FLOAT_EQ(SkyColorModel::GetTurbidity01(1.9f), 0.0f);
    EXPECT_FLOAT_EQ(SkyColorModel::GetTurbidity01(16.0f), 1.0f);
}

TEST(SkyColorModel, ScatteringConstantsAndColourConversion)
{
    SkyColorModel model;
    model.AerialScatteringCoeff(1538461.5f, 1754386.0f, 2105263.25f);
    EXPECT_NEAR(model.GetReyleighAngular().x, 4.1608e-5f, 1e-8f);
    EXPECT_NEAR(model.GetMieAngular().x, 0.00133379f, 1e-7f);
    EXPECT_NEAR(model.GetReyleighDashCoef().x, 0.2f * 4.1608e-5f, 1e-9f);
    EXPECT_NEAR(model.GetMieCoef().y, 0.1f * 1.25e-6f, 1e-12f);
    EXPECT_FLOAT_EQ(model.GetReyleighCoef().z, 0.2f * 1.6666667e-5f);
    EXPECT_FLOAT_EQ(model.GetEccCoef(), 0.8f);
    EXPECT_FLOAT_EQ(model.GetInscatterCoef(), 1.0f);

    const qlr::Vector3 white = SkyColorModel::xyYToRGB(0.3127f, 0.329f, 1.0f);
    EXPECT_NEAR(white.x, 1.0f, 1e-3f);
    EXPECT_NEAR(white.y, 1.0f, 1e-3f);
    EXPECT_NEAR(white.z, 1.0f, 1e-3f);
    // Blue is clamped at 0; red and green may go negative.
    EXPECT_EQ(SkyColorModel::xyYToRGB(0.45f, 0.5f, 1.0f).z, 0.0f);
    EXPECT_LT(SkyColorModel::xyYToRGB(0.7f, 0.25f, 1.0f).y, 0.0f);
    EXPECT_LT(SkyColorModel::xyYToRGB(0.15f, 0.6f, 1.0f).x, 0.0f);
}

TEST(SkyColorModel, SunColourIsWhiteAtTheZenith)
{
    SkyColorModel model;
    SkyDomeParameters params;
    params.values[SkyDomeParameters::Turbidity] = 7.05f;
    model.Evaluate(params, 0.0f, 0.0f, true);
    qlr::Vector3 sun;
    model.GetSunColor(sun);
    const qlr::Vector3 white = SkyColorModel::xyYToRGB(0.3127f, 0.329f, 0.75f);
    EXPECT_NEAR(sun.x, white.x, 1e-5f);
    EXPECT_NEAR(sun.y, white.y, 1e-5f);
    EXPECT_NEAR(sun.z, white.z, 1e-5f);
    // On the horizon the sky's chromaticity at 1.5 times its offset.
    model.Evaluate(params, 0.0f, kPi / 2.0f, true);
    model.GetSunColor(sun);
    const float th = SkyColorModel::HORIZON_ZENITH;
    const float xs =
        SkyColorModel::Distribution(model.GetCoeffs().x, th, 0.0f, model.GetZenith().x, th) *
        params.values[SkyDomeParameters::ColorRedMult];
    const float ys = SkyColorModel::Distribution(model.GetCoeffs().y, th, 0.0f, model.GetZenith().y, th);
    const qlr::Vector3 expect =
        SkyColorModel::xyYToRGB(0.3127f + (xs - 0.3127f) * 1.5f, 0.329f + (ys - 0.329f) * 1.5f, 0.75f);
    EXPECT_NEAR(sun.x, expect.x, 1e-4f);
    EXPECT_NEAR(sun.z, expect.z, 1e-4f);
}

// The fog colour desaturates with haze: at turbidity 16 it is the white
// point at the luminance asked, on a clear day the sky's own chromaticity.
TEST(SkyColorModel, FogColourDesaturatesWithHaze)
{
    SkyColorModel model;
    SkyDomeParameters params;
    params.values[SkyDomeParameters::Turbidity] = 16.0f;
    model.Evaluate(params, 0.0f, 0.8f, true);
    qlr::Vector3 fog;
    model.GetFogColor(0.3f, 1.2f, 0.5f, 0.0f, fog);
    const qlr::Vector3 grey = SkyColorModel::xyYToRGB(0.3127f, 0.329f, 0.5f);
    EXPECT_NEAR(fog.x, grey.x, 1e-5f);
    EXPECT_NEAR(fog.z, grey.z, 1e-5f);
    params.values[SkyDomeParameters::Turbidity] = 1.9f;
    model.Evaluate(params, 0.0f, 0.8f, true);
    model.GetFogColor(0.3f, 1.2f, 0.5f, 0.0f, fog);
    const float xs = params.values[SkyDomeParameters::ColorRedMult] *
                     SkyColorModel::Distribution(model.GetCoeffs().x, 1.2f, 0.3f, model.GetZenith().x, 0.8f);
    const float ys = SkyColorModel::Distribution(model.GetCoeffs().y, 1.2f, 0.3f, model.GetZenith().y, 0.8f);
    const qlr::Vector3 sky = SkyColorModel::xyYToRGB(xs, ys, 0.5f);
    EXPECT_NEAR(fog.x, sky.x, 1e-4f);
    EXPECT_NEAR(fog.y, sky.y, 1e-4f);
    // Desaturation 1 gives the white point whatever the haze.
    model.GetFogColor(0.3f, 1.2f, 0.5f, 1.0f, fog);
    EXPECT_NEAR(fog.y, grey.y, 1e-5f);
}

// The colours are evaluated again when the sun moved by more than half a
// degree or a parameter changed, when forced, and on every call while
// updates are disabled; an unchanged sky keeps its last colours.
TEST(SkyColorModel, ChangeTestDecidesWhenColoursAreEvaluated)
{
    const float degree = kPi / 180.0f;
    const struct {
        const char* name;
        bool disabled;
        bool force;
        float azimuth, zenith;
        float turbidity;
        bool runs;
    } cases[] = {
        {"unchanged", false, false, 0.5f, 0.7f, 3.0f, false},
        {"sun moved one degree", false, false, 0.5f, 0.7f + degree, 3.0f, true},
        {"azimuth moved one degree", false, false, 0.5f + degree, 0.7f, 3.0f, true},
        {"sun moved a quarter degree", false, false, 0.5f, 0.7f + degree / 4.0f, 3.0f, false},
        {"parameter changed", false, false, 0.5f, 0.7f, 4.0f, true},
        {"forced", false, true, 0.5f, 0.7f, 3.0f, true},
        {"updates disabled", true, false, 0.5f, 0.7f, 3.0f, true},
    };
    for (const auto& c : cases) {
        SkyColorModel model;
        SkyDomeParameters params;
        params.values[SkyDomeParameters::Turbidity] = 3.0f;
        ASSERT_TRUE(model.Evaluate(params, 0.5f, 0.7f, true));
        const float before = model.GetZenith().x;
        if (c.disabled)
            model.DisableUpdate();
        params.values[SkyDomeParameters::Turbidity] = c.turbidity;
        EXPECT_EQ(model.Evaluate(params, c.azimuth, c.zenith, c.force), c.runs) << c.name;
        qlr::xyYColor expect;
        SkyColorModel::GetZenithColor(c.runs ? c.turbidity : 3.0f, c.runs ? c.zenith : 0.7f, expect);
        EXPECT_FLOAT_EQ(model.GetZenith().x, expect.x) << c.name;
        if (!c.runs) {
            EXPECT_EQ(model.GetZenith().x, before) << c.name;
        }
    }
    // A sun that keeps moving by small steps changes the colours once the
    // steps add up past half a degree.
    SkyColorModel model;
    SkyDomeParameters params;
    model.Evaluate(params, 0.0f, 0.5f, true);
    int runs = 0;
    for (int i = 1; i <= 10; ++i)
        runs += model.Evaluate(params, 0.0f, 0.5f + i * 0.3f * degree, false) ? 1 : 0;
    EXPECT_EQ(runs, 5);
    EXPECT_NEAR(model.GetStoredSunZenith(), 0.5f + 3.0f * degree, 1e-6f);
}

} // namespace
