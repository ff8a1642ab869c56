// Sky planets and the atmosphere setting: the circle a planet travels from
// its rise to its set, noon and sunset, reading planets from a preset's
// "StaticParams", and the blend of fair and stormy weather.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "files/qlr_xml.h"
#include "materials/material_identity.h"
#include "materials/qlr_material.h"
#include "materials/qlr_materialsystem.h"
#include "support/log_capture.h"
#include "world/qlr_atmospheresetting.h"

using namespace qlr;

namespace {

constexpr float kDegree = 3.14159265f / 180.0f;

SkyPlanetList OnePlanet(float start, float azimuthStart, float azimuthEnd, float maxZenith, bool shortest)
{
    SkyPlanetList list;
    SkyStaticParamsPlanet& p = list[0];
    p.startTime = start;
    p.azimuthStart = azimuthStart * kDegree;
    p.azimuthEnd = azimuthEnd * kDegree;
    p.maxZenith = maxZenith * kDegree;
    p.shortestWay = shortest;
    return list;
}

// The angle between two azimuths, folded into [0, 180] degrees.
float AzimuthGap(float a, float bDegrees)
{
    float d = std::fmod(std::fabs(a / kDegree - bDegrees), 360.0f);
    return d > 180.0f ? 360.0f - d : d;
}

TEST(SkyPlanets, APlanetCrossesTheSkyOnItsCircle)
{
    struct {
        float end;
        bool shortest;
        float time, azimuth, zenith; // degrees
    } const cases[] = {
        {270, true, 0.25f, 90, 90},
        {270, true, 0.5f, 180, 30},
        {270, true, 0.75f, -90, 90},
        {270, true, 0.0f, 0, 150},
        {270, true, 1.5f, 180, 30},
        {270, true, -0.5f, 180, 30},
        // The other arc of the same length culminates on the other side.
        {270, false, 0.5f, 0, 30},
        {260, false, 0.25f + 95.0f / 360.0f, -5, 30},
    };
    for (const auto& c : cases) {
        const SkyPlanetList list = OnePlanet(0.25f, 90, c.end, 30, c.shortest);
        float azimuth = 0, zenith = 0;
        ComputePlanetPos(list, 0, c.time, azimuth, zenith);
        EXPECT_NEAR(zenith / kDegree, c.zenith, 0.05f) << c.end << " " << c.shortest << " at " << c.time;
        if (c.zenith != 150) {
            EXPECT_LT(AzimuthGap(azimuth, c.azimuth), 0.05f) << c.end << " " << c.shortest << " at " << c.time;
        }
        EXPECT_EQ(list[0].lastAzimuth, azimuth);
        EXPECT_EQ(list[0].lastZenith, zenith);
        // A day later it stands in the same place.
        float azimuth1 = 0, zenith1 = 0;
        ComputePlanetPos(list, 0, c.time + 1.0f, azimuth1, zenith1);
        EXPECT_NEAR(azimuth1, azimuth, 1e-4f);
        EXPECT_NEAR(zenith1, zenith, 1e-4f);
    }
    float middle = 0;
    ComputePlanetArc(OnePlanet(0.25f, 90, 260, 30, false)[0], &middle);
    EXPECT_NEAR(middle / kDegree, -5.0f, 1e-3f);
}

TEST(SkyPlanets, NoonAndSunsetFollowTheTravelledArc)
{
    struct {
        float end;
        bool shortest;
        float noon, sunset;
    } const cases[] = {
        {270, true, 0.5f, 0.75f},
        {270, false, 0.5f, 0.75f},
        {260, false, 0.25f + 95.0f / 360.0f, 0.25f + 190.0f / 360.0f},
        {260, true, 0.25f + 85.0f / 360.0f, 0.25f + 170.0f / 360.0f},
    };
    for (const auto& c : cases) {
        AtmosphereSetting preset;
        preset.GetPlanets() = OnePlanet(0.25f, 90, c.end, 30, c.shortest);
        EXPECT_NEAR(preset.GetNoon(), c.noon, 1e-5f) << c.end << " " << c.shortest;
        EXPECT_NEAR(preset.GetSunSet(), c.sunset, 1e-5f) << c.end << " " << c.shortest;
        EXPECT_EQ(preset.GetSunRise(), 0.25f);
    }
    // The default sun: from 0 to 270 degrees the long way round.
    const AtmosphereSetting preset;
    EXPECT_NEAR(preset.GetNoon(), 0.5416f, 1e-4f);
    EXPECT_NEAR(preset.GetSunSet(), 0.9166f, 1e-4f);
    float azimuth = 0, zenith = 0;
    preset.GetDayTime(preset.GetNoon(), azimuth, zenith);
    EXPECT_NEAR(azimuth / kDegree, 135.0f, 0.05f);
    EXPECT_NEAR(zenith / kDegree, 32.0f, 1.0f);
    preset.GetDayTime(0.1666f, azimuth, zenith);
    EXPECT_NEAR(zenith / kDegree, 94.0f, 1.0f);
    // A sunset past midnight wraps into the day.
    AtmosphereSetting late;
    late.GetPlanets()[0].startTime = 0.9f;
    EXPECT_NEAR(late.GetSunSet(), 0.9f + 0.75f - 1.0f, 1e-5f);
}

TEST(SkyPlanets, UserPositionsAnswerTheLastPosition)
{
    SkyPlanetList list = OnePlanet(0.25f, 90, 270, 30, true);
    float azimuth = 0, zenith = 0;
    ComputePlanetPos(list, 0, 0.5f, azimuth, zenith);
    list.SetUserPositions(true);
    list[0].lastAzimuth = 1.0f;
    list[0].lastZenith = 0.5f;
    for (float t : {0.0f, 0.3f, 0.9f}) {
        ComputePlanetPos(list, 0, t, azimuth, zenith);
        EXPECT_EQ(azimuth, 1.0f);
        EXPECT_EQ(zenith, 0.5f);
    }
    // A copy keeps the flag; an assignment leaves the target's.
    const SkyPlanetList copy(list);
    EXPECT_TRUE(copy.HasUserPositions());
    SkyPlanetList assigned;
    assigned = list;
    EXPECT_FALSE(assigned.HasUserPositions());
    // Past the list: nothing to place.
    ComputePlanetPos(list, 5, 0.5f, azimuth, zenith);
    EXPECT_EQ(azimuth, 0.0f);
}

class SkyPlanetFileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        materials = CreateMaterialSystem(nullptr, nullptr, false);
        ASSERT_NE(materials, nullptr);
    }
    void TearDown() override { delete materials; }

    // The planets of a "StaticParams" element read into the list.
    void Read(const std::string& planets, SkyPlanetList& list)
    {
        TiXmlDocument document;
        document.Parse(("<StaticParams>" + planets + "</StaticParams>").c_str());
        ASSERT_FALSE(document.Error());
        ReadSkyPlanets(document.RootElement(), list);
    }

    MaterialSystem* materials = nullptr;
};

TEST_F(SkyPlanetFileTest, PlanetsAreReadInNumberOrder)
{
    Material* moon = materials->GetMaterial("moon");
    Material* fallback = materials->GetMaterial(SkyPlanetList::FALLBACK_SUN_MATERIAL);
    {
        LogCapture log;
        SkyPlanetList list;
        EXPECT_TRUE(material_identity::SameCounted(fallback, list[0].GetMaterial())); // no "default_sun"
        Read(R"(<Planet0 StartTime="0.3" AzimuthStart="10" AzimuthEnd="200" MaxZenith="20" AngleSize="2"
                         ShortestWay="1" Material="moon"/>
                <Planet2 StartTime="0.9"/>)",
             list);
        ASSERT_EQ(list.Count(), 1u); // no "Planet1": the rest is not read
        const SkyStaticParamsPlanet& p = list[0];
        EXPECT_FLOAT_EQ(p.startTime, 0.3f);
        EXPECT_NEAR(p.azimuthStart, 10 * kDegree, 1e-6f);
        EXPECT_NEAR(p.azimuthEnd, 200 * kDegree, 1e-6f);
        EXPECT_NEAR(p.maxZenith, 20 * kDegree, 1e-6f);
        EXPECT_NEAR(p.angleSize, 2 * kDegree, 1e-6f);
        EXPECT_TRUE(p.shortestWay);
        EXPECT_TRUE(material_identity::SameCounted(moon, p.GetMaterial()));
        EXPECT_EQ(moon->RefCount(), 2); // the registry's and the planet's
        EXPECT_TRUE(log.lines.empty());

        // Equal azimuths, a wrong material, numbers that do not parse.
        Read(R"(<Planet0 AzimuthStart="45" AzimuthEnd="45.0000001" StartTime="soon" MaxZenith="nan"
                         ShortestWay="yes" Material="sunny"/>
                <Planet1 AzimuthEnd="100"/>)",
             list);
        ASSERT_EQ(list.Count(), 2u);
        EXPECT_FLOAT_EQ(list[0].startTime, 0.3f); // kept from the read before
        EXPECT_NEAR(list[0].maxZenith, 20 * kDegree, 1e-6f);
        EXPECT_NEAR(list[0].azimuthStart, 90 * kDegree, 1e-6f);
        EXPECT_NEAR(list[0].azimuthEnd, 270 * kDegree, 1e-6f);
        EXPECT_FALSE(list[0].shortestWay);
        EXPECT_TRUE(material_identity::SameCounted(fallback, list[0].GetMaterial()));
        // A new slot starts from a default planet.
        EXPECT_FLOAT_EQ(list[1].startTime, SkyStaticParamsPlanet::DEFAULT_START_TIME);
        EXPECT_NEAR(list[1].azimuthEnd, 100 * kDegree, 1e-6f);
        EXPECT_EQ(log.lines, (std::vector<std::string>{
                                 "0 Planet azimuth start and end must not be the same for Planet0",
                                 "0 sky.xml, Planet0 has incorrect material",
                                 "0 sky.xml, Planet1 has incorrect material",
                             }));
        // Without "Planet0" the list stays.
        Read(R"(<Planet1 StartTime="0.5"/>)", list);
        EXPECT_EQ(list.Count(), 2u);
        EXPECT_EQ(moon->RefCount(), 1); // replaced: the planet let it go
        EXPECT_GT(fallback->RefCount(), 1);
    }
    // The list's planets (and the free slot) let their materials go.
    EXPECT_EQ(fallback->RefCount(), 1);
}

TEST_F(SkyPlanetFileTest, ManyPlanetsGrowTheList)
{
    std::string planets;
    for (int i = 0; i < 40; ++i)
        planets += "<Planet" + std::to_string(i) + " StartTime=\"0." + std::to_string(i % 10) + "\"/>";
    SkyPlanetList list;
    LogCapture log;
    Read(planets, list);
    ASSERT_EQ(list.Count(), 40u);
    EXPECT_FLOAT_EQ(list[39].startTime, 0.9f);
    EXPECT_EQ(log.lines.size(), 40u); // every planet without a material
}

TEST(AtmosphereSetting, WeatherBlendsFairAndStormy)
{
    AtmosphereSetting preset(CStr("blend"));
    SkyDomeParameters stormyRecord;
    for (uint i = 0; i < SkyDomeParameters::kCount; ++i)
        stormyRecord.values[i] = 0.9f;
    preset.GetSkyParams(true) = stormyRecord;
    SkyDomeLayerDynParams stormyClouds;
    stormyClouds.values[0] = 0.0f;
    preset.GetCloudParams(true) = stormyClouds;
    SkyDomeOtherParams stormyOthers;
    stormyOthers.values[0] = 0.0f;
    preset.GetOtherParams(true) = stormyOthers;

    SkyDomeParameters fair, stormy, half;
    SkyDomeLayerDynParams fairClouds, stormyCloudsOut, halfClouds;
    preset.GetCurrentSky(fair, fairClouds, 0.4f, 0.0f);
    preset.GetCurrentSky(stormy, stormyCloudsOut, 0.4f, 1.0f);
    preset.GetCurrentSky(half, halfClouds, 0.4f, 0.5f);
    SkyDomeParameters expectedFair, expectedStormy;
    preset.GetSkyParams(false).GetParams(expectedFair, 0.4f);
    preset.GetSkyParams(true).GetParams(expectedStormy, 0.4f);
    for (uint i = 0; i < SkyDomeParameters::kCount; ++i) {
        EXPECT_EQ(fair.values[i], expectedFair.values[i]) << i;
        EXPECT_FLOAT_EQ(stormy.values[i], expectedStormy.values[i]) << i;
        EXPECT_FLOAT_EQ(half.values[i], 0.5f * (fair.values[i] + stormy.values[i])) << i;
    }
    EXPECT_FLOAT_EQ(halfClouds.values[0], 0.5f * fairClouds.values[0]);
    SkyDomeOtherParams others(ConstructorInit{});
    preset.GetCurrentOthers(others, 0.4f, 0.5f);
    EXPECT_FLOAT_EQ(others.values[0], 0.5f);

    // Towards another preset.
    const AtmosphereSetting other(CStr("other"));
    SkyDomeParameters toward;
    SkyDomeLayerDynParams towardClouds;
    preset.GetCurrentSky(toward, towardClouds, other, 0.4f, 1.0f, 0.25f);
    SkyDomeParameters plain;
    SkyDomeLayerDynParams plainClouds;
    other.GetCurrentSky(plain, plainClouds, 0.4f, 1.0f);
    EXPECT_FLOAT_EQ(toward.values[5], stormy.values[5] + (plain.values[5] - stormy.values[5]) * 0.25f);
    preset.GetCurrentOthers(others, other, 0.4f, 1.0f, 1.0f);
    EXPECT_FLOAT_EQ(others.values[0], 1.0f);
}

TEST(AtmosphereSetting, AssignmentKeepsTheTargetsUserPositions)
{
    AtmosphereSetting a(CStr("a"));
    a.GetPlanets().SetUserPositions(true);
    a.GetPlanets()[0].startTime = 0.4f;
    const AtmosphereSetting copy(a);
    EXPECT_TRUE(copy.GetPlanets().HasUserPositions());
    EXPECT_STREQ(copy.GetName(), "a");
    AtmosphereSetting b(CStr("b"));
    b = a;
    EXPECT_STREQ(b.GetName(), "a");
    EXPECT_FALSE(b.GetPlanets().HasUserPositions());
    EXPECT_FLOAT_EQ(b.GetSunRise(), 0.4f);
}

} // namespace
