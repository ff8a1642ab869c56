// Sky planets: the sun's intensity over its height, the direct/ambient
// split by turbidity, the quad's size for the far plane, reading a planet
// element, and the quad all planets share.
#include <gtest/gtest.h>

#include <cmath>

#include "environment/qlr_skydomeplanet.h"
#include "environment/qlr_skydomerenderer.h"
#include "files/qlr_xml.h"
#include "materials/qlr_material.h"
#include "sky_fixture.h"

using qlr::SkyDomePlanet;
using qlr::SkyDomeRenderer;

namespace {

constexpr float kDegree = 3.14159265f / 180.0f;

struct PlanetMaterial {
    qlr::Material* material = new qlr::Material(nullptr, "sun");
    ~PlanetMaterial() { material->Release(); }
};

TEST(SkyDomePlanet, SunIntensityFollowsItsHeight)
{
    PlanetMaterial m;
    SkyDomeRenderer sky;
    sky.SetTurbidity(1.9f); // turbidity intensity 1
    SkyDomePlanet* sun = sky.AddPlanet(m.material, true);
    ASSERT_NE(sun, nullptr);
    // The sun is this planet: what is set on it reads back through the sky.
    const float opacity = sun->GetParams().opacity;
    sun->SetOpacity(0.375f);
    ASSERT_NE(sky.GetPlanetSun(), nullptr);
    EXPECT_EQ(sky.GetPlanetSun()->GetParams().opacity, 0.375f);
    sun->SetOpacity(opacity);
    const struct {
        float degrees, intensity;
    } cases[] = {{0.0f, 1.0f}, {30.0f, 1.0f}, {60.0f, 1.091f}, {100.0f, 0.6923f}, {130.0f, 0.0f}, {170.0f, 0.0f}};
    for (const auto& c : cases) {
        sun->SetPosition(0.0f, c.degrees * kDegree, 1.0f);
        EXPECT_NEAR(sun->GetIntensity(), c.intensity, 1e-3f) << c.degrees;
    }
    // A plain planet is always at full intensity; the sun dims with haze.
    SkyDomePlanet* moon = sky.AddPlanet(m.material, false);
    moon->SetPosition(0.0f, 120.0f * kDegree, 1.0f);
    EXPECT_EQ(moon->GetIntensity(), 1.0f);
    sun->SetPosition(0.0f, 30.0f * kDegree, 1.0f);
    sky.SetTurbidity(16.0f);
    EXPECT_NEAR(sun->GetIntensity(), 0.35f, 1e-4f);
}

TEST(SkyDomePlanet, DirectAmbientRatioFollowsTurbidity)
{
    PlanetMaterial m;
    SkyDomeRenderer sky;
    SkyDomePlanet* moon = sky.AddPlanet(m.material, false);
    for (const auto& c : {std::pair<float, float>{1.9f, 0.2f}, {16.0f, 0.8f}, {8.95f, 0.35f}}) {
        sky.SetTurbidity(c.first);
        moon->ComputeDARatio();
        EXPECT_NEAR(moon->GetDARatio(), c.second, 1e-5f) << c.first;
        EXPECT_NEAR(moon->GetAmbientIntensity(), c.second, 1e-5f);
        EXPECT_NEAR(moon->GetDirectIntensity(), 1.0f - c.second, 1e-5f);
    }
}

TEST(SkyDomePlanet, QuadSizeForTheFarPlaneAndElementAngles)
{
    PlanetMaterial m;
    SkyDomeRenderer sky;
    SkyDomePlanet* planet = sky.AddPlanet(m.material, false);
    planet->SetStaticParams(0.15f);
    planet->UpdateGeometry(10000.0f, true);
    EXPECT_NEAR(planet->GetParams().quadHalfSize, 749.3f, 0.05f);
    sky.GetParams().values[qlr::SkyDomeParameters::SunGlow] = 0.5f;
    planet->UpdateGeometry(10000.0f, false);
    EXPECT_NEAR(planet->GetParams().quadHalfSize, 749.3f * 2.0f, 0.1f);
    EXPECT_NEAR(planet->GetEdgeSize(10000.0f), 749.3f, 0.05f);
    // The model matrix's third axis is the direction, its translation
    // direction * cos(s/2) * distance.
    planet->SetPosition(0.5f, 0.7f, 1.0f);
    planet->UpdateGeometry(1000.0f, true);
    const qlr::Vector3& d = planet->GetDirection();
    EXPECT_NEAR(d.x, std::cos(0.5f) * std::sin(0.7f), 1e-6f);
    EXPECT_NEAR(planet->GetModelMatrix().m[0][2], d.x, 1e-6f);
    EXPECT_NEAR(planet->GetModelMatrix().m[2][2], d.z, 1e-6f);
    EXPECT_NEAR(planet->GetModelMatrix().m[1][3], d.y * std::cos(0.075f) * 1000.0f, 1e-3f);
    EXPECT_NEAR(planet->GetParams().axes[0].z, -d.z, 1e-6f);

    // Only the attributes present change their fields.
    qlr::TiXmlElement element("Planet");
    element.SetAttribute("Azimuth", "90");
    planet->SetPosition(0.1f, 0.2f, 1.0f);
    EXPECT_TRUE(planet->LoadXML(&element));
    EXPECT_NEAR(planet->GetParams().azimuth, 1.5707964f, 1e-6f);
    EXPECT_FLOAT_EQ(planet->GetParams().zenith, 0.2f);
    EXPECT_FLOAT_EQ(planet->GetParams().angleSize, 0.15f);
    element.SetAttribute("Zenith", "45");
    element.SetAttribute("Radius", "2");
    planet->LoadXML(&element);
    EXPECT_NEAR(planet->GetParams().zenith, 0.7853982f, 1e-6f);
    EXPECT_NEAR(planet->GetParams().angleSize, 2.0f * kDegree, 1e-6f);
}

TEST(SkyDomePlanet, CopiesAndAssignment)
{
    PlanetMaterial m;
    SkyDomeRenderer sky;
    SkyDomePlanet* a = sky.AddPlanet(m.material, false);
    a->SetPosition(0.5f, 0.6f, 3.0f);
    a->SetStaticParams(0.2f);
    a->SetOpacity(0.25f);
    {
        // A copy holds its own references to the material and the quad.
        const SkyDomePlanet copy(*a);
        ASSERT_NE(copy.GetMaterial(), nullptr);
        EXPECT_STREQ(copy.GetMaterial()->GetName(), "sun");
        EXPECT_EQ(m.material->RefCount(), 3);
        EXPECT_EQ(SkyDomePlanet::GetLivePlanets(), 2u);
        EXPECT_FLOAT_EQ(copy.GetParams().opacity, 0.25f);
    }
    EXPECT_EQ(m.material->RefCount(), 2);
    // Assignment takes the place and the size only.
    SkyDomePlanet* b = sky.AddPlanet(m.material, false);
    *b = *a;
    EXPECT_FLOAT_EQ(b->GetParams().azimuth, 0.5f);
    EXPECT_FLOAT_EQ(b->GetParams().distance, 3.0f);
    EXPECT_FLOAT_EQ(b->GetParams().angleSize, 0.2f);
    EXPECT_FLOAT_EQ(b->GetParams().opacity, 1.0f);
    EXPECT_NEAR(b->GetParams().position.z, 3.0f * std::cos(0.6f), 1e-5f);
}

class SkyPlanetQuadTest : public sky_fixture::SkyRenderTest {};

TEST_F(SkyPlanetQuadTest, TheSharedQuadLivesWhileAPlanetDoes)
{
    PlanetMaterial m;
    ASSERT_EQ(SkyDomePlanet::GetSharedQuad(), nullptr);
    {
        SkyDomeRenderer sky;
        SkyDomePlanet* a = sky.AddPlanet(m.material, true);
        SkyDomePlanet* b = sky.AddPlanet(m.material, false);
        EXPECT_EQ(sky.AddPlanet(nullptr, false), nullptr);
        ASSERT_NE(SkyDomePlanet::GetSharedQuad(), nullptr);
        EXPECT_EQ(SkyDomePlanet::GetSharedQuad()->GetNumVerts(), 4u);
        EXPECT_FLOAT_EQ(sky_fixture::BufferValue<float>(SkyDomePlanet::GetSharedQuad(), 20 + 12), 1.0f);
        EXPECT_EQ(SkyDomePlanet::GetLivePlanets(), 2u);

        // A planet of another list is left alone.
        SkyDomeRenderer other;
        SkyDomePlanet* foreign = other.AddPlanet(m.material, false);
        ASSERT_NE(foreign, nullptr);
        foreign->SetOpacity(0.125f);
        sky.DeletePlanet(&foreign);
        ASSERT_NE(foreign, nullptr);
        EXPECT_EQ(foreign->GetParams().opacity, 0.125f);
        EXPECT_EQ(other.GetPlanetCount(), 1u);
        EXPECT_EQ(SkyDomePlanet::GetLivePlanets(), 3u);
        EXPECT_EQ(sky.GetPlanetCount(), 2u);

        b->SetOpacity(0.625f);
        sky.DeletePlanet(&a);
        EXPECT_EQ(a, nullptr);
        EXPECT_EQ(sky.GetPlanetSun(), nullptr);
        ASSERT_NE(sky.GetPlanet(0), nullptr);
        EXPECT_EQ(sky.GetPlanet(0)->GetParams().opacity, 0.625f);
        EXPECT_EQ(sky.GetPlanetCount(), 1u);
        EXPECT_NE(SkyDomePlanet::GetSharedQuad(), nullptr);
    }
    EXPECT_EQ(SkyDomePlanet::GetLivePlanets(), 0u);
    EXPECT_EQ(SkyDomePlanet::GetSharedQuad(), nullptr);
    // The material was let go by every planet.
    EXPECT_EQ(m.material->RefCount(), 1);
}

} // namespace
