// The sky natives through scripts on the stand-in sky dome of the current
// world: presets by name, the own planets with their checked index, the
// star observer, and the neutral answers without a sky.
#include <fstream>

#include "scriptapi_fixture.h"
#include "support/recording_sky.h"
#include "world/qlr_worldmanager.h"

using namespace qlr;
using namespace qlr_test;

namespace {

const char* kDecls = "proto native int SetSkyUserPlanets(int on);\n"
                     "proto native int SetSkyPlanet(int planet, float azimuth, float elevation);\n"
                     "proto native int LoadSkyPresets(string file);\n"
                     "proto native int InitSky(string preset);\n"
                     "proto native int SetSkyPreset(string preset, float a, float b);\n"
                     "proto native int LerpSkyPreset(string p1, string p2, float a, float b, float c, float d);\n"
                     "proto native int LerpSkyPreset3(string p1, string p2, string p3, float a, float b, float c,"
                     " float d, float e, float f, float g);\n"
                     "proto native int SetStarsObserverPosition(float latitude, float longitude);\n"
                     "proto native int SetStarsObserverTime(int y, int mo, int d, int h, int mi, int s, int g);\n"
                     "string file; int r[12];\n";

class SkyNativesTest : public ScriptAPITest {
protected:
    void SetUp() override
    {
        ScriptAPITest::SetUp();
        savedManager = g_pWorldManager;
        manager = new WorldManager();
        manager->SetCurrent();
        world = new PlainWorld();
        world->SetCurrent();
    }
    void TearDown() override
    {
        world->Release();
        delete manager;
        g_pWorldManager = savedManager;
        ScriptAPITest::TearDown();
    }
    // Loads the declarations and main, with a presets file of two presets
// named in "file", and runs main.
    bool RunMain(const std::string& body)
    {
        const std::string path = folder.File("data/weather.xml");
        std::ofstream(path) << R"(<Weather><WeatherEffect Name="Rain"/><WeatherEffect Name="Storm"/></Weather>)";
        if (!Load(std::string(kDecls) + "void main()\n{\n" + body + "\n}\n"))
            return false;
        scriptlib::StoreText(&Global("file")->value, "weather.xml");
        return Run();
    }
    std::vector<int> Results(uint count)
    {
        const auto* r = static_cast<const int*>(Global("r")->value.p);
        return std::vector<int>(r, r + count);
    }

    WorldManager* savedManager = nullptr;
    WorldManager* manager = nullptr;
    PlainWorld* world = nullptr;
};

TEST_F(SkyNativesTest, PresetsByNameReachTheSkyInTheirOrder)
{
    auto* sky = new RecordingSky();
    world->SetSkyRenderer(sky);
    ASSERT_TRUE(RunMain("r[0] = SetSkyPreset(\"Rain\", 1, 2);\n"
                        "r[1] = LoadSkyPresets(file);\n"
                        "r[2] = InitSky(\"Storm\");\n"
                        "r[3] = InitSky(\"Fog\");\n"
                        "r[4] = SetSkyPreset(\"Rain\", 1, 2);\n"
                        "r[5] = LerpSkyPreset(\"Rain\", \"Storm\", 1, 2, 3, 4);\n"
                        "r[6] = LerpSkyPreset(\"Rain\", \"Fog\", 1, 2, 3, 4);\n"
                        "r[7] = LerpSkyPreset3(\"Rain\", \"Storm\", \"default weather\", 1, 2, 3, 4, 5, 6, 7);\n"
                        "r[8] = LerpSkyPreset3(\"Rain\", \"Storm\", \"Fog\", 1, 2, 3, 4, 5, 6, 7);"))
        << LogText();
    // Before the presets are loaded no preset is found.
    EXPECT_EQ(Results(9), (std::vector<int>{0, 1, 1, 0, 1, 1, 0, 1, 0}));
    // SetSkyPreset hands its numbers over swapped; the three-way blend
    // puts its last three first.
    EXPECT_EQ(sky->calls, (std::vector<std::string>{"set:Storm:1", "set:Rain:2:1", "set:Rain:Storm:1:2:3:4",
                                                    "set:Rain:Storm:default weather:5:6:7:1:2:3:4"}));
}

TEST_F(SkyNativesTest, OwnPlanetsAndTheStarObserver)
{
    auto* sky = new RecordingSky();
    sky->numPlanets = 2;
    world->SetSkyRenderer(sky);
    ASSERT_TRUE(RunMain("r[0] = SetSkyPlanet(0, 90, 45);\n"
                        "r[1] = SetSkyUserPlanets(1);\n"
                        "r[2] = SetSkyPlanet(1, 180, 90);\n"
                        "r[3] = SetSkyPlanet(2, 10, 10);\n"
                        "r[4] = SetSkyPlanet(-1, 10, 10);\n"
                        "r[5] = SetStarsObserverPosition(49.5, 14.25);\n"
                        "r[6] = SetStarsObserverTime(2026, 12, 14, 9, 30, -1, 7);"))
        << LogText();
    EXPECT_EQ(Results(7), (std::vector<int>{0, 1, 1, 0, 0, 1, 1}));
    EXPECT_TRUE(sky->useOwnPlanets);
    EXPECT_FLOAT_EQ(sky->planets[0].azimuth, 0.0f); // set before own planets were on
    EXPECT_NEAR(sky->planets[1].azimuth, 3.14159265f, 1e-6f);
    EXPECT_NEAR(sky->planets[1].elevation, 1.57079633f, 1e-6f);
    EXPECT_FLOAT_EQ(sky->observerPosition[0], 49.5f);
    EXPECT_FLOAT_EQ(sky->observerPosition[1], 14.25f);
    EXPECT_EQ(sky->observerTime[5], 0xFFFFFFFFu); // the second as unsigned
    EXPECT_EQ(sky->observerTime[6], 7u);
}

TEST_F(SkyNativesTest, WithoutASkyDomeEveryNativeButLoadingGivesZero)
{
    ASSERT_TRUE(RunMain("r[0] = SetSkyUserPlanets(1);\nr[1] = SetSkyPlanet(0, 1, 1);\nr[2] = LoadSkyPresets(file);\n"
                        "r[3] = InitSky(\"Rain\");\nr[4] = SetSkyPreset(\"Rain\", 1, 2);\n"
                        "r[5] = LerpSkyPreset(\"Rain\", \"Storm\", 1, 2, 3, 4);\n"
                        "r[6] = LerpSkyPreset3(\"Rain\", \"Storm\", \"Rain\", 1, 2, 3, 4, 5, 6, 7);\n"
                        "r[7] = SetStarsObserverPosition(1, 2);\nr[8] = SetStarsObserverTime(1, 2, 3, 4, 5, 6, 7);"))
        << LogText();
    EXPECT_EQ(Results(9), (std::vector<int>{0, 0, 1, 0, 0, 0, 0, 0, 0}));
    ASSERT_NE(manager->GetSkyPresets(), nullptr);
    EXPECT_EQ(manager->GetSkyPresets()->GetNumPresets(), 3u);
}

TEST_F(SkyNativesTest, APresetFileOutsideTheGameFilesIsRefusedAsAFailedLoad)
{
    // A file beside the data folder that ".." would reach, and one by its
    // absolute name.
    const std::string outside = folder.File("outside.xml");
    std::ofstream(outside) << R"(<Weather><WeatherEffect Name="Outside"/></Weather>)";
    ASSERT_TRUE(RunMain("r[0] = LoadSkyPresets(file);\n"
                        "r[1] = LoadSkyPresets(\"../outside.xml\");\n"
                        "r[2] = LoadSkyPresets(\"" +
                        outside +
                        "\");\n"
                        "r[3] = LoadSkyPresets(\"sub\\\\..\\\\..\\\\outside.xml\");\n"
                        "r[4] = LoadSkyPresets(\"C:outside.xml\");\n"
                        "r[5] = LoadSkyPresets(\"..data/weather.xml\");"))
        << LogText();
    EXPECT_EQ(Results(6), (std::vector<int>{1, 0, 0, 0, 0, 0}));
    const SkyPresetManager* presets = manager->GetSkyPresets();
    ASSERT_NE(presets, nullptr);
    EXPECT_EQ(presets->GetNumPresets(), 3u);
    EXPECT_EQ(presets->FindPresetI("Outside"), SkyPresetManager::NOT_FOUND);
    // Each refusal is reported as a failed load.
    int failures = 0;
    for (const std::string& line : Logged(0))
        failures += line == SkyPresetManager::LOAD_FAILED_MESSAGE;
    EXPECT_EQ(failures, 5) << LogText();
}

} // namespace
