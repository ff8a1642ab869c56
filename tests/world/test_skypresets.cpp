// The sky preset manager: reading preset files written by the tests (the
// element rules, inheritance between presets, keep or restart), finding and
// deleting presets, the report of a failed load, and the repository's own
// "worlds/sky.xml".
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <string>
#include <vector>

#include "files/qlr_xml.h"
#include "support/recording_sky.h"
#include "support/log_capture.h"
#include "support/temp_folder.h"
#include "plain_world.h"
#include "world/qlr_skypresetmanager.h"
#include "world/qlr_worldmanager.h"

using namespace qlr;

namespace {

class SkyPresetsTest : public ::testing::Test {
protected:
    std::string Write(const std::string& text)
    {
        const std::string path = folder / ("sky" + std::to_string(++files) + ".xml");
        std::ofstream(path) << text;
        return path;
    }
    // The evaluated sky of a preset's fair or stormy set at a time of day.
    static SkyDomeParameters Sky(const AtmosphereSetting& preset, bool stormy, float time)
    {
        SkyDomeParameters out;
        preset.GetSkyParams(stormy).GetParams(out, time);
        return out;
    }
    static SkyDomeLayerDynParams Clouds(const AtmosphereSetting& preset, bool stormy, float time)
    {
        SkyDomeLayerDynParams out;
        preset.GetCloudParams(stormy).GetParams(out, time);
        return out;
    }
    static SkyDomeOtherParams Others(const AtmosphereSetting& preset, bool stormy, float time)
    {
        SkyDomeOtherParams out(ConstructorInit{});
        preset.GetOtherParams(stormy).GetParams(out, time);
        return out;
    }

    TempFolder folder;
    int files = 0;
};

TEST_F(SkyPresetsTest, ElementsFillFairAndStormyAndMissingGroupsAreInherited)
{
    SkyPresetManager presets;
    ASSERT_TRUE(presets.Load(Write(R"(<Weather>
        <WeatherEffect Name="A">
          <SkyDomeParamsNice Turbidity="5"/><SkyDomeParamsStormy Turbidity="9"/>
          <DynamicLayersParamsNice Opacity="0.4"/><DynamicLayersParamsStormy Opacity="1.2"/>
          <StaticParams><Planet0 StartTime="0.3" Material="x"/><Planet1 StartTime="0.6"/></StaticParams>
        </WeatherEffect>
        <Other Name="ignored"/>
        <WeatherEffect Name="B">
          <SkyDomeParamsStormy Turbidity="12"/>
          <DynamicLayersParams SSAO="0.25" Coverage="1.5"/>
          <StaticParams><Planet0 MaxZenith="10"/></StaticParams>
        </WeatherEffect>
        <WeatherEffect Name="C">
          <SkyDomeParams HDRMul="0.5"/>
          <DynamicLayersParams Coverage="0.5"/>
          <OthersParamsStormy SSAO="0.5"/>
        </WeatherEffect>
        <WeatherEffect/>
        <WeatherEffect Name=""/>
      </Weather>)")
                                 .c_str(),
                             false));
    ASSERT_EQ(presets.GetNumPresets(), 4u);
    const AtmosphereSetting& a = presets.GetPreset(1);
    const AtmosphereSetting& b = presets.GetPreset(2);
    const AtmosphereSetting& c = presets.GetPreset(3);
    EXPECT_STREQ(a.GetName(), "A");
    EXPECT_NEAR(Sky(a, false, 0.5f).values[0], 5.0f, 1e-5f);
    EXPECT_NEAR(Sky(a, true, 0.5f).values[0], 9.0f, 1e-5f);
    // Only the stormy element: both sets read it.
    EXPECT_NEAR(Sky(b, false, 0.5f).values[0], 12.0f, 1e-5f);
    EXPECT_NEAR(Sky(b, true, 0.5f).values[0], 12.0f, 1e-5f);
    // The combined cloud element fills both cloud sets.
    EXPECT_NEAR(Clouds(b, false, 0.5f).values[1], 1.5f, 1e-5f);
    EXPECT_NEAR(Clouds(b, true, 0.5f).values[1], 1.5f, 1e-5f);
    EXPECT_NEAR(Clouds(b, true, 0.5f).values[0], 1.0f, 1e-5f); // a present element starts from the defaults
    // The combined cloud element serves the post-processing too.
    EXPECT_NEAR(Others(b, false, 0.5f).values[0], 0.25f, 1e-6f);
    EXPECT_NEAR(Others(b, true, 0.5f).values[0], 0.25f, 1e-6f);
    // C: its stormy post-processing element alone serves both weathers, the
    // combined cloud element notwithstanding.
    EXPECT_NEAR(Others(c, false, 0.5f).values[0], 0.5f, 1e-6f);
    EXPECT_NEAR(Others(c, true, 0.5f).values[0], 0.5f, 1e-6f);
    EXPECT_NEAR(Sky(c, false, 0.5f).values[SkyDomeParameters::HDRMul], 0.5f, 1e-6f);
    EXPECT_NEAR(Sky(c, true, 0.5f).values[SkyDomeParameters::HDRMul], 0.5f, 1e-6f);
    // Planets: B read only planet 0, keeping what A left in its fields.
    ASSERT_EQ(a.GetPlanets().Count(), 2u);
    ASSERT_EQ(b.GetPlanets().Count(), 1u);
    EXPECT_FLOAT_EQ(b.GetPlanets()[0].startTime, 0.3f);
    EXPECT_NEAR(b.GetPlanets()[0].maxZenith, 10.0f * 3.14159265f / 180.0f, 1e-6f);
    EXPECT_EQ(c.GetPlanets().Count(), 1u);
}

TEST_F(SkyPresetsTest, CloudSetsOfAPresetWithoutCloudElementsComeFromThePresetBefore)
{
    SkyPresetManager presets;
    ASSERT_TRUE(presets.Load(Write(R"(<Weather>
        <WeatherEffect Name="A"><DynamicLayersParamsNice Opacity="0.4"/>
          <DynamicLayersParamsStormy Opacity="1.2"/></WeatherEffect>
        <WeatherEffect Name="B"><SkyDomeParams Turbidity="3"/></WeatherEffect>
      </Weather>)")
                                 .c_str(),
                             false));
    const AtmosphereSetting& b = presets.GetPreset(2);
    EXPECT_NEAR(Clouds(b, false, 0.2f).values[0], 0.4f, 1e-6f);
    EXPECT_NEAR(Clouds(b, true, 0.2f).values[0], 1.2f, 1e-6f);
}

TEST_F(SkyPresetsTest, KeepReplacesInPlaceAndRestartGoesBackToTheDefault)
{
    SkyPresetManager presets;
    const std::string first =
        Write(R"(<Weather><WeatherEffect Name="A"/><WeatherEffect Name="B"/><WeatherEffect Name="C"/></Weather>)");
    const std::string second = Write(
        R"(<Weather><WeatherEffect Name="B"><SkyDomeParams Turbidity="7"/></WeatherEffect><WeatherEffect Name="D"/></Weather>)");
    ASSERT_TRUE(presets.Load(first.c_str(), false));
    ASSERT_TRUE(presets.Load(second.c_str(), true));
    ASSERT_EQ(presets.GetNumPresets(), 5u);
    EXPECT_EQ(presets.FindPresetI("B"), 2u);
    EXPECT_NEAR(Sky(presets.GetPreset(2), false, 0.5f).values[0], 7.0f, 1e-5f);
    EXPECT_EQ(presets.FindPresetI("D"), 4u);
    EXPECT_STREQ(presets.GetFileName(), second.c_str());
    // A preset replaced by the file's last element takes its parameters and
    // keeps the planets' user positions it had.
    presets.GetPreset(3).GetPlanets().SetUserPositions(true);
    ASSERT_TRUE(presets.Load(
        Write(R"(<Weather><WeatherEffect Name="C"><SkyDomeParams Turbidity="9"/></WeatherEffect></Weather>)").c_str(),
        true));
    ASSERT_EQ(presets.GetNumPresets(), 5u);
    EXPECT_NEAR(Sky(presets.GetPreset(3), true, 0.5f).values[0], 9.0f, 1e-5f);
    EXPECT_TRUE(presets.GetPreset(3).GetPlanets().HasUserPositions());
    EXPECT_NEAR(Sky(presets.GetPreset(2), false, 0.5f).values[0], 7.0f, 1e-5f);
    ASSERT_TRUE(presets.Load(second.c_str(), false));
    ASSERT_EQ(presets.GetNumPresets(), 3u);
    EXPECT_STREQ(presets.GetPreset(0).GetName(), "default weather");
    EXPECT_EQ(presets.FindPresetI("A"), SkyPresetManager::NOT_FOUND);

    // A preset named "default weather" replaces the built-in one at 0.
    ASSERT_TRUE(presets.Load(
        Write(
            R"(<Weather><WeatherEffect Name="E"/><WeatherEffect Name="default weather"><SkyDomeParams Turbidity="2.5"/></WeatherEffect></Weather>)")
            .c_str(),
        false));
    ASSERT_EQ(presets.GetNumPresets(), 2u);
    EXPECT_STREQ(presets.GetPreset(0).GetName(), "default weather");
    EXPECT_NEAR(Sky(presets.GetPreset(0), true, 0.1f).values[0], 2.5f, 1e-5f);

    // A document without "Weather" loads nothing and still succeeds.
    ASSERT_TRUE(presets.Load(Write("<Climate><WeatherEffect Name=\"X\"/></Climate>").c_str(), false));
    EXPECT_EQ(presets.GetNumPresets(), 2u);
    // A damaged or missing file changes nothing.
    EXPECT_FALSE(presets.Load(Write("<Weather><WeatherEffect Name=\"X\"></Weather>").c_str(), false));
    EXPECT_FALSE(presets.Load((folder / "missing.xml").c_str(), false));
    EXPECT_FALSE(presets.Load(CStr(), false));
    EXPECT_EQ(presets.GetNumPresets(), 2u);
}

TEST_F(SkyPresetsTest, FindingAddingAndDeleting)
{
    SkyPresetManager presets;
    for (const char* name : {"A", "B", "C"})
        presets.AddPreset(AtmosphereSetting(CStr(name)));
    // A preset of the array itself, across the growth of the array.
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(presets.AddPreset(presets.GetPreset(1)), 4u + static_cast<uint>(i));
    ASSERT_EQ(presets.GetNumPresets(), 12u);
    EXPECT_STREQ(presets.GetPreset(11).GetName(), "A");
    EXPECT_EQ(presets.FindPresetI(""), SkyPresetManager::NOT_FOUND);
    EXPECT_EQ(presets.FindPresetI(CStr()), SkyPresetManager::NOT_FOUND);
    EXPECT_EQ(presets.FindPresetI("A"), 1u);
    EXPECT_EQ(presets.FindPreset("C"), &presets.GetPreset(3));
    EXPECT_EQ(presets.FindPreset("c"), nullptr);
    EXPECT_EQ(presets.FindPreset("B", true), &presets.GetPreset(2));

    presets.DeletePreset("default weather");
    EXPECT_EQ(presets.GetNumPresets(), 12u);
    presets.DeletePreset("nothing");
    EXPECT_EQ(presets.GetNumPresets(), 12u);
    presets.DeletePreset("B");
    ASSERT_EQ(presets.GetNumPresets(), 11u);
    EXPECT_STREQ(presets.GetPreset(2).GetName(), "C");
    // A copy of the manager holds copies of the presets.
    const SkyPresetManager copy(presets);
    EXPECT_EQ(copy.GetNumPresets(), 11u);
    // A preset renamed in the manager keeps its name in the copy.
    presets.GetPreset(2).SetName(CStr("renamed"));
    EXPECT_STREQ(copy.GetPreset(2).GetName(), "C");
    presets.GetPreset(2).SetName(CStr("C"));
    presets.Release();
    EXPECT_FALSE(presets.IsValid());
    presets.InitWithDefaultPreset();
    EXPECT_EQ(presets.GetNumPresets(), 1u);
    EXPECT_TRUE(presets.IsValid());
}

RecordingSkyFactory g_SkyPresetsRecordingSky;

TEST_F(SkyPresetsTest, ADeletionMakesEverySkyReadThePresetsAgain)
{
    WorldManager* saved = g_pWorldManager;
    {
        WorldManager manager;
        manager.SetCurrent();
        BaseWorld* world = manager.CreateWorld("World", "w");
        ASSERT_NE(world, nullptr);
        manager.GetFactories().Register(g_SkyPresetsRecordingSky);
        auto* dome = dynamic_cast<RecordingSky*>(manager.CreateSky("RecordingSky", nullptr));
        world->SetSkyRenderer(dome);
        ASSERT_TRUE(manager.LoadSkyPresets(Write(R"(<Weather><WeatherEffect Name="A"/></Weather>)").c_str(), false));
        dome->calls.clear();
        manager.GetSkyPresets()->DeletePreset("A");
        EXPECT_EQ(dome->calls, std::vector<std::string>{"presets"});
    }
    g_pWorldManager = saved;
}

TEST_F(SkyPresetsTest, AFailedLoadIsReportedOnceAndALostDefaultIsRepaired)
{
    LogCapture log;
    SkyPresetManager presets;
    presets.SetFatalError();
    EXPECT_EQ(presets.FindPreset("default weather"), &presets.GetPreset(0));
    EXPECT_EQ(presets.FindPreset("A"), nullptr);
    EXPECT_EQ(log.lines, std::vector<std::string>{std::string("0 ") + SkyPresetManager::LOAD_FAILED_MESSAGE});
    EXPECT_EQ(presets.GetFatalError(), 2);

    log.lines.clear();
    presets.Release();
    TiXmlDocument document;
    document.Parse(R"(<Weather><WeatherEffect Name="A"/><WeatherEffect Name="B"/></Weather>)");
    ASSERT_TRUE(presets.LoadDocument(document, true));
    EXPECT_EQ(log.lines, std::vector<std::string>{"0 Default sky preset wasn't set, why?"});
    EXPECT_EQ(presets.GetNumPresets(), 3u);

    // Reading a single preset by name; a name too long to be one reads none.
    SkyPresetManager only;
    const TiXmlElement* first = document.RootElement()->FirstChildElement("WeatherEffect");
    ASSERT_TRUE(only.LoadXML(first, CStr("B"), true));
    ASSERT_EQ(only.GetNumPresets(), 2u);
    EXPECT_STREQ(only.GetPreset(1).GetName(), "B");
    log.lines.clear();
    const std::string longName(300, 'B');
    ASSERT_TRUE(only.LoadXML(first, CStr(longName.c_str()), true));
    EXPECT_EQ(only.GetNumPresets(), 2u);
    EXPECT_EQ(log.lines.size(), 1u);
}

TEST(RepositorySkyFile, PresetsKeepTheirLook)
{
    LogCapture log;
    SkyPresetManager presets;
    ASSERT_TRUE(presets.Load(QLR_GAME_DATA_DIR "/worlds/sky.xml", false));
    ASSERT_EQ(presets.GetNumPresets(), 2u);
    const AtmosphereSetting* fair = presets.FindPreset("default weather");
    const AtmosphereSetting* storm = presets.FindPreset("Storm");
    ASSERT_NE(fair, nullptr);
    ASSERT_NE(storm, nullptr);
    EXPECT_EQ(fair, &presets.GetPreset(0));

    SkyDomeParameters sky;
    SkyDomeLayerDynParams clouds;
    fair->GetCurrentSky(sky, clouds, 0.5f, 0.0f);
    EXPECT_NEAR(sky.values[SkyDomeParameters::Turbidity], 1.9f + 14.1f * 0.1f, 1e-4f);
    EXPECT_NEAR(sky.values[SkyDomeParameters::FogEnd], 180000.0f, 1.0f);
    EXPECT_NEAR(sky.values[SkyDomeParameters::FogStart], 2000.0f, 0.01f);
    EXPECT_NEAR(sky.values[SkyDomeParameters::SkyFogMin], 15.0f * 3.14159265f / 180.0f, 1e-5f);
    // Parameters the file leaves out keep the values of the tables.
    EXPECT_NEAR(sky.values[SkyDomeParameters::FogHeightDensity], 0.0101f, 1e-6f);
    EXPECT_NEAR(sky.values[SkyDomeParameters::DistribCoeffA], 1.0f, 1e-5f);
    EXPECT_NEAR(sky.values[SkyDomeParameters::FogColor + 2], 0.82f, 1e-4f);
    EXPECT_NEAR(sky.values[SkyDomeParameters::StarsOpacity], 0.0f, 1e-6f);
    EXPECT_NEAR(clouds.values[SkyDomeLayerDynParams::Opacity], 0.6f, 1e-5f);
    fair->GetCurrentSky(sky, clouds, 0.0f, 0.0f);
    EXPECT_NEAR(sky.values[SkyDomeParameters::StarsOpacity], 1.0f, 1e-5f);
    fair->GetCurrentSky(sky, clouds, 0.5f, 1.0f);
    EXPECT_NEAR(sky.values[SkyDomeParameters::Turbidity], 12.0f, 1e-4f);
    EXPECT_NEAR(sky.values[SkyDomeParameters::FogEnd], 45000.0f, 0.5f);
    SkyDomeOtherParams others(ConstructorInit{});
    fair->GetCurrentOthers(others, 0.5f, 1.0f);
    EXPECT_NEAR(others.values[SkyDomeOtherParams::SGBleach], 0.35f, 1e-6f);
    EXPECT_NEAR(fair->GetNoon(), 0.5f, 1e-5f);
    EXPECT_NEAR(fair->GetSunSet(), 0.75f, 1e-5f);
    ASSERT_EQ(fair->GetPlanets().Count(), 2u);

    // The storm: one stormy set serves both weathers.
    SkyDomeParameters calm, wild;
    storm->GetCurrentSky(calm, clouds, 0.5f, 0.0f);
    storm->GetCurrentSky(wild, clouds, 0.5f, 1.0f);
    for (uint i = 0; i < SkyDomeParameters::kCount; ++i)
        EXPECT_EQ(calm.values[i], wild.values[i]) << i;
    EXPECT_NEAR(calm.values[SkyDomeParameters::Turbidity], 14.0f, 1e-4f);
    EXPECT_NEAR(calm.values[SkyDomeParameters::FogEnd], 45000.0f, 0.5f);
    storm->GetCurrentOthers(others, 0.5f, 0.0f);
    EXPECT_NEAR(others.values[SkyDomeOtherParams::SSAO], 0.7f, 1e-6f);
    // The storm's moon keeps what the fair preset's moon left.
    ASSERT_EQ(storm->GetPlanets().Count(), 2u);
    EXPECT_FLOAT_EQ(storm->GetPlanets()[1].startTime, 0.75f);
    EXPECT_NEAR(storm->GetPlanets()[1].maxZenith, 60.0f * 3.14159265f / 180.0f, 1e-6f);
    // Without a material system every planet reports its material.
    EXPECT_EQ(log.lines.size(), 4u);
}

} // namespace
