// The scene's light and fog from the sky: the fog ranges with the fog on
// and off (ranges too short to divide by included), the sky fog, the
// render parameters the sky material receives, and the light getters.
#include <gtest/gtest.h>

#include <cmath>
#include <tuple>

#include "environment/qlr_skydomerenderer.h"
#include "environment/qlr_skydomeplanet.h"
#include "materials/qlr_material.h"
#include "world/plain_world.h"
#include "world/qlr_world.h"
#include "world/qlr_camera.h"

using qlr::SkyDomeParameters;
using qlr::SkyDomeRenderer;

namespace {

class BoxWorld : public qlr::PlainWorld {
public:
    void SetBox(const qlr::AAB& box) { m_BoundBox = box; }
};

bool AllFinite(const SkyDomeRenderer& sky)
{
    const qlr::Vector4& a = sky.GetFogLERPParams();
    const qlr::Vector4& b = sky.GetFogLERPParams2();
    const qlr::Vector3 c = sky.GetSkyFogLerpParams();
    for (float v : {a.x, a.y, a.z, b.x, b.y, b.z, c.x, c.y, c.z})
        if (!std::isfinite(v))
            return false;
    return true;
}

TEST(SkyLightFog, FogRangesWithTheFogOn)
{
    SkyDomeRenderer sky;
    float* v = sky.GetParams().values;
    v[SkyDomeParameters::FogStart] = 100.0f;
    v[SkyDomeParameters::FogEnd] = 100.5f;
    v[SkyDomeParameters::FogDensity] = 0.002f;
    v[SkyDomeParameters::FogHeightDensity] = 0.0f;
    v[SkyDomeParameters::FogOffset] = 3.0f;
    sky.Update(0.0f);
    EXPECT_FLOAT_EQ(sky.GetFogLERPParams().x, 1.0f);
    EXPECT_FLOAT_EQ(sky.GetFogLERPParams().y, -100.0f);
    EXPECT_FLOAT_EQ(sky.GetFogLERPParams().z, 0.002f);
    EXPECT_FLOAT_EQ(sky.GetFogLERPParams2().x, 0.00000001f);
    EXPECT_FLOAT_EQ(sky.GetFogLERPParams2().y, 0.002f);
    EXPECT_FLOAT_EQ(sky.GetFogLERPParams2().z, 3.0f);
    v[SkyDomeParameters::FogDensity] = 0.0f;
    v[SkyDomeParameters::FogStart] = 1000.0f;
    v[SkyDomeParameters::FogEnd] = 5000.0f;
    sky.Update(0.0f);
    EXPECT_FLOAT_EQ(sky.GetFogLERPParams().x, 1.0f / 4000.0f);
    EXPECT_FLOAT_EQ(sky.GetFogLERPParams().y, -0.25f);
    EXPECT_FLOAT_EQ(sky.GetFogLERPParams2().y, 0.00000001f);
    // What the world's fog takes.
    EXPECT_EQ(sky.GetFogLinearScale(), sky.GetFogLERPParams().x);
    EXPECT_EQ(sky.GetFogFallOff(), sky.GetFogLERPParams2().x);
    EXPECT_EQ(sky.GetFogBias(), 3.0f);

    // The sky fog: an empty range gives none.
    v[SkyDomeParameters::SkyFogMin] = 0.2f;
    v[SkyDomeParameters::SkyFogMax] = 0.2f;
    v[SkyDomeParameters::SkyFogDensity] = 0.5f;
    EXPECT_EQ(sky.GetSkyFogLerpParams().x, 0.0f);
    EXPECT_EQ(sky.GetSkyFogLerpParams().y, 0.0f);
    EXPECT_EQ(sky.GetSkyFogLerpParams().z, 0.5f);
    v[SkyDomeParameters::SkyFogMax] = 0.7f;
    EXPECT_FLOAT_EQ(sky.GetSkyFogLerpParams().x, 2.0f);
    EXPECT_FLOAT_EQ(sky.GetSkyFogLerpParams().y, -0.4f);
}

TEST(SkyLightFog, FogSwitchedOffFallsBackToTheWorldsSize)
{
    BoxWorld world;
    world.SetBox(qlr::AAB(0, 0, 0, 1000, 1000, 1000));
    SkyDomeRenderer sky;
    sky.SetWorld(&world);
    sky.DisableFog(-1.0f, -1.0f);
    EXPECT_FALSE(sky.IsFogEnabled());
    const float start = 4898.9f, end = 4923.4f;
    const qlr::Vector3 skyFog = sky.GetSkyFogLerpParams();
    EXPECT_NEAR(-skyFog.y / skyFog.x, start, 0.5f);
    EXPECT_NEAR(1.0f / skyFog.x, end - start, 0.05f);
    EXPECT_NEAR(sky.GetFogLERPParams().x, 1.0f / (end - start), 1e-4f);
    EXPECT_FLOAT_EQ(sky.GetFogLERPParams().z, 0.000001f);
    EXPECT_FLOAT_EQ(sky.GetFogLERPParams2().y, 0.000001f);
    // The frame's light keeps the fog as switched off.
    sky.Update(0.0f);
    EXPECT_FLOAT_EQ(sky.GetFogLERPParams().z, 0.000001f);

    sky.DisableFog(-1.0f, 5000.0f);
    EXPECT_NEAR(sky.GetFogLERPParams().x, 1.0f / 5001.0f, 1e-9f);
    EXPECT_NEAR(sky.GetFogLERPParams().y, 1.0f / 5001.0f, 1e-9f);

    // A range of nothing (start = end, or a world without size) stays finite.
    sky.DisableFog(300.0f, 300.0f);
    EXPECT_TRUE(AllFinite(sky));
    EXPECT_EQ(sky.GetSkyFogLerpParams().x, 0.0f);
    world.SetBox(qlr::AAB(0, 0, 0, 0, 0, 0));
    sky.DisableFog(-1.0f, -1.0f);
    EXPECT_TRUE(AllFinite(sky));

    sky.EnableFog();
    sky.GetParams().values[SkyDomeParameters::FogStart] = 10.0f;
    sky.GetParams().values[SkyDomeParameters::FogEnd] = 10.0f;
    sky.Update(0.0f);
    EXPECT_TRUE(AllFinite(sky));
    EXPECT_FLOAT_EQ(sky.GetFogLERPParams().x, 1.0f);
}

TEST(SkyLightFog, LightGettersAndTheSunsShareOfTheLight)
{
    SkyDomeRenderer sky;
    float* v = sky.GetParams().values;
    const float amb[4] = {0.2f, 0.3f, 0.4f, 1.0f}, dir[4] = {1.0f, 0.9f, 0.8f, 1.0f};
    for (int i = 0; i < 4; ++i) {
        v[SkyDomeParameters::GlobAmbColor + i] = amb[i];
        v[SkyDomeParameters::GlobDirColor + i] = dir[i];
    }
    v[SkyDomeParameters::GlobAmbIntensity] = 0.5f;
    v[SkyDomeParameters::GlobDirIntensity] = 2.0f;
    v[SkyDomeParameters::SpecularMul] = 0.25f;
    sky.Update(0.0f);
    EXPECT_FLOAT_EQ(sky.GetFinalAmbientColor().g, 0.15f);
    EXPECT_FLOAT_EQ(sky.GetFinalDiffuseColor().b, 1.6f);
    EXPECT_FLOAT_EQ(sky.GetFinalSpecularColor().r, 0.5f);
    EXPECT_FLOAT_EQ(sky.GetFinalOverallColor().r, 0.1f + 2.0f);
    EXPECT_FLOAT_EQ(sky.GetFinalOverallColorNoLightning(0.0f).r, 0.1f);
    EXPECT_FLOAT_EQ(sky.GetFinalOverallColorNoLightning(0.5f).g, 0.15f + 0.9f);

    qlr::Material* material = new qlr::Material(nullptr, "sun");
    qlr::SkyDomePlanet* sun = sky.AddPlanet(material, true);
    qlr::SkyDomePlanet* moon = sky.AddPlanet(material, false);
    material->Release();
    for (const auto& c : {std::tuple<float, float, float>{1.9f, 0.2f, 1.0f}, {16.0f, 0.8f, 0.0f}}) {
        sky.SetTurbidity(std::get<0>(c));
        sky.Update(0.0f);
        EXPECT_NEAR(sun->GetDARatio(), std::get<1>(c), 1e-5f);
        EXPECT_NEAR(moon->GetParams().opacity, std::get<2>(c), 1e-6f);
    }
    // The sun's ambient colour: grey at half the diffuse colour's luminance.
    EXPECT_NEAR(sun->GetParams().ambientColor[1], 0.5f * (0.30f * 1.0f + 0.59f * 0.9f + 0.11f * 0.8f), 1e-6f);
}

// The sun placed by any angles, and a turbidity far outside its range
// in the parameters, leave the sky's constants numbers.
TEST(SkyLightFog, OutlandishSunAndTurbidityStayFinite)
{
    qlr::Material* material = new qlr::Material(nullptr, "sun");
    SkyDomeRenderer sky;
    sky.AddPlanet(material, true);
    material->Release();
    sky.SetSunAngles(0.3f, 0.4f);
    sky.SetSunAngles(NAN, 1.0f);
    float azimuth, zenith;
    sky.GetSunAngles(azimuth, zenith);
    EXPECT_FLOAT_EQ(azimuth, 0.3f);
    EXPECT_FLOAT_EQ(zenith, 0.4f);
    for (float turbidity : {1000.0f, -50.0f, 16.0f}) {
        for (float angle : {-1000000.0f, 7.0f, 3.1f, 1000000.0f}) {
            sky.GetParams().values[SkyDomeParameters::Turbidity] = turbidity;
            sky.SetSunAngles(0.2f, angle);
            sky.Update(16.0f);
            const qlr::SkyColorModel& m = sky.GetColorModel();
            for (float v : {m.GetLuminanceScale(), m.GetScaledZenith().x, m.GetScaledZenith().z, m.GetZenith().Y,
                            m.GetSkyGamma(), m.GetSkyLuminanceFactor()})
                EXPECT_TRUE(std::isfinite(v)) << turbidity << " " << angle;
            EXPECT_LE(m.GetStoredSunZenith(), 3.1416f);
        }
    }
}

TEST(SkyLightFog, RenderParameters)
{
    SkyDomeRenderer sky;
    qlr::CameraParams camera;
    camera.m_fFarPlane = 20000.0f;
    const struct {
        float turbidity, overcast;
    } cases[] = {{5.0f, 0.0f}, {11.0f, 0.5f}, {16.0f, 1.0f}};
    for (const auto& c : cases) {
        sky.SetTurbidity(c.turbidity);
        sky.Update(0.0f);
        sky.SetMatSystemParams(camera, nullptr);
        EXPECT_FLOAT_EQ(sky.GetRenderParams().overcast, c.overcast) << c.turbidity;
    }
    const qlr::SkyDomeRenderParams& rp = sky.GetRenderParams();
    EXPECT_FLOAT_EQ(rp.farDistance, 19000.0f);
    EXPECT_EQ(rp.one, 1.0f);
    EXPECT_EQ(rp.zenith[3], 0.0f);
    EXPECT_EQ(rp.zenith[0], sky.GetColorModel().GetScaledZenith().x);
    EXPECT_EQ(rp.coeffs[1][3], sky.GetColorModel().GetCoeffs().y[3]);
    EXPECT_EQ(rp.coeffs[3][2], sky.GetColorModel().GetCoeffs().Y[4]);
    EXPECT_EQ(rp.redMult, sky.GetParams().values[SkyDomeParameters::ColorRedMult]);
    EXPECT_FALSE(rp.staticSkyColorMap);
    // Without a static sky colour map its fields keep their values.
    EXPECT_EQ(rp.diffuse[0], 0.0f);
    // A new record multiplies the sky colour by 1.
    const qlr::SkyDomeRenderParams fresh;
    EXPECT_EQ(fresh.colorMod.r, 1.0f);
    EXPECT_EQ(fresh.overcast, 0.0f);
}

} // namespace

namespace {

// The world takes its fog and light from the sky dome each outermost pass.
TEST(SkyLightFog, TheWorldTakesItsFogAndLightFromTheSky)
{
    qlr::Material* material = new qlr::Material(nullptr, "sun");
    SkyDomeRenderer* sky = new SkyDomeRenderer();
    sky->AddPlanet(material, true);
    material->Release();
    float* v = sky->GetParams().values;
    v[SkyDomeParameters::FogStart] = 1000.0f;
    v[SkyDomeParameters::FogEnd] = 3000.0f;
    v[SkyDomeParameters::FogDensity] = 0.01f;
    v[SkyDomeParameters::FogHeightDensity] = 0.005f;
    v[SkyDomeParameters::FogOffset] = 2.0f;
    v[SkyDomeParameters::FogColor] = 0.5f;
    sky->SetSunAngles(1.0f, 0.5f);
    sky->Update(0.0f);
    qlr::World* world = new qlr::World();
    world->SetSkyRenderer(sky);
    world->ApplyWorldLight(sky);
    const qlr::AerialFog& fog = world->GetWorldFog();
    EXPECT_FLOAT_EQ(fog.m_fLinearScale, 1.0f / 2000.0f);
    EXPECT_FLOAT_EQ(fog.m_fLinearOffset, -0.5f);
    EXPECT_FLOAT_EQ(fog.m_fFallOff, 0.005f);
    EXPECT_FLOAT_EQ(fog.m_fDensity, 0.01f);
    EXPECT_FLOAT_EQ(fog.m_fBias, 2.0f);
    // The sky gives no fog distance (the first fog vector's w, never
    // written): the pass keeps the camera's far plane. Its density taken as
    // a distance would put the far plane 0.01 units beyond the eye and cull
    // the whole world.
    EXPECT_EQ(fog.m_fValue, 0.0f);
    EXPECT_FLOAT_EQ(fog.m_Color.r, 0.5f);
    EXPECT_NEAR(fog.m_MainDir.z, sky->GetSunDirection().z, 1e-6f); // the sun's way, negated twice
    world->SetSkyRenderer(nullptr);
    world->Release();
}

} // namespace
