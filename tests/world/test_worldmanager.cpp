// The world manager: creation by class name, the set of worlds, the sky
// presets and their application to every world's sky.
#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "support/recording_sky.h"
#include "support/log_capture.h"
#include "support/temp_folder.h"
#include "plain_world.h"
#include "world/qlr_atmospheresetting.h"
#include "world/qlr_worldmanager.h"
#include "support/identity.h"

namespace {

using namespace qlr;

InstanceFactory<PlainWorld> g_PlainWorldFactory("PlainWorld");

RecordingSkyFactory g_RecordingSkyFactory;

// A sky that is not a sky dome.
class PlainSky : public SkyRenderer {
public:
    PlainSky() = default;
    void Render(Pipeline*, const CameraParams&, const ViewFrustum&, RenderType) override {}
    const Vector3& GetSunDirection() const override { return sun; }
    void OnPresetsChange() override { ++reloads; }
    Vector3 sun = Vector3(0, 0, -1);
    int reloads = 0;
};

struct ManagerTest : ::testing::Test {
    WorldManager* manager = new WorldManager();
    void SetUp() override
    {
        manager->GetFactories().Register(g_PlainWorldFactory);
        manager->GetFactories().Register(g_RecordingSkyFactory);
    }
    void TearDown() override { delete manager; }

    BaseWorld* NewWorld(const char* name, SkyRenderer* sky)
    {
        BaseWorld* world = manager->CreateWorld("PlainWorld", name);
        if (world && sky)
            world->SetSkyRenderer(sky);
        return world;
    }
    RecordingSky* NewDome()
    {
        return dynamic_cast<RecordingSky*>(manager->CreateSky("RecordingSky", nullptr));
    }
    std::string WritePresets(const std::string& text)
    {
        const std::string path = folder / ("presets" + std::to_string(++files) + ".xml");
        std::ofstream(path) << text;
        return path;
    }
    TempFolder folder;
    int files = 0;
};

TEST_F(ManagerTest, TypeAndCurrentManager)
{
    EXPECT_STREQ(manager->GetTypeName(), "WorldManager");
    EXPECT_EQ(manager->GetTypeID(), 100021u);
    EXPECT_TRUE(manager->HasType(100021));
    EXPECT_TRUE(manager->HasType(100000));
    EXPECT_TRUE(manager->HasType(0));
    EXPECT_FALSE(manager->HasType(30001));
    auto* other = new WorldManager();
    other->SetCurrent();
    // The current manager is the new one: presets loaded into it are what
    // the current manager holds, while the fixture's has none.
    ASSERT_TRUE(other->LoadSkyPresets("", false));
    ASSERT_NE(g_pWorldManager, nullptr);
    ASSERT_NE(g_pWorldManager->GetSkyPresets(), nullptr);
    EXPECT_EQ(g_pWorldManager->GetSkyPresets()->GetNumPresets(), 1u);
    EXPECT_EQ(manager->GetSkyPresets(), nullptr);
    delete other;
    EXPECT_EQ(g_pWorldManager, nullptr);
}

TEST_F(ManagerTest, CreateWorldKeepsOnlyWorldsAndTheyLeaveWhenDestroyed)
{
    EXPECT_EQ(manager->CreateWorld("NoSuchClass", "a"), nullptr);
    EXPECT_EQ(manager->CreateWorld("SkyDomeRenderer", "a"), nullptr);
    EXPECT_EQ(manager->CreateWorld("OceanRenderer", "a"), nullptr);
    EXPECT_EQ(manager->GetNumWorlds(), 0u);

    BaseWorld* a = NewWorld("island", nullptr);
    BaseWorld* b = NewWorld("bay", nullptr);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_STREQ(a->GetName().cstr(), "island");
    ASSERT_EQ(manager->GetNumWorlds(), 2u);
    const auto listed = [](const WorldManager& m) {
        std::set<unsigned> serials;
        for (uint i = 0; i < m.GetNumWorlds(); ++i)
            serials.insert(identity::SerialOf(m.GetWorld(i)));
        return serials;
    };
    const std::set<unsigned> both{identity::SerialOf(a), identity::SerialOf(b)};
    EXPECT_EQ(listed(*manager), both);
    // The manager the world names is the one that lists it.
    ASSERT_NE(a->GetManager(), nullptr);
    EXPECT_EQ(listed(*a->GetManager()), both);
    a->Release();
    ASSERT_EQ(manager->GetNumWorlds(), 1u);
    EXPECT_EQ(identity::SerialOf(manager->GetWorld(0)), identity::SerialOf(b));
}

TEST_F(ManagerTest, DestroyingTheManagerLetsHeldWorldsGo)
{
    NewWorld("gone", nullptr);
    BaseWorld* held = NewWorld("held", nullptr);
    held->AddRef();
    delete manager;
    manager = new WorldManager();
    // The held world survived, out of the manager's hands.
    EXPECT_EQ(held->GetManager(), nullptr);
    EXPECT_STREQ(held->GetName().cstr(), "held");
    held->Release();
}

TEST_F(ManagerTest, CreateRenderersChecksTheirKinds)
{
    auto* material = new Material(nullptr, "sky");
    SkyRenderer* sky = manager->CreateSky("SkyDomeRenderer", material);
    ASSERT_NE(sky, nullptr);
    EXPECT_EQ(sky->GetTypeID(), 200004u);
    ASSERT_NE(sky->GetMaterial(), nullptr);
    EXPECT_STREQ(sky->GetMaterial()->GetName(), "sky");
    delete sky;
    EXPECT_EQ(manager->CreateSky("OceanRenderer", material), nullptr);
    EXPECT_EQ(manager->CreateSky("PlainWorld", material), nullptr);
    EXPECT_EQ(manager->CreateSky("nothing", material), nullptr);

    WaterSurfaceRenderer* water = manager->CreateWaterRenderer("OceanRenderer", nullptr);
    ASSERT_NE(water, nullptr);
    EXPECT_EQ(water->GetTypeID(), 200003u);
    EXPECT_EQ(water->GetMaterial(), nullptr);
    delete water;
    EXPECT_EQ(manager->CreateWaterRenderer("SkyDomeRenderer", nullptr), nullptr);
    EXPECT_EQ(material->GetLoadCount(), 0);
    material->Release();
}

TEST_F(ManagerTest, EmptyPresetFileLeavesTheDefaultPresetAndAppliesIt)
{
    RecordingSky* dome = NewDome();
    NewWorld("with sky", dome);
    NewWorld("without sky", nullptr);
    EXPECT_EQ(manager->GetSkyPresets(), nullptr);
    EXPECT_TRUE(manager->LoadSkyPresets(WritePresets(R"(<Weather><WeatherEffect Name="Rain"/></Weather>)").c_str(),
                                        false));
    EXPECT_EQ(manager->GetSkyPresets()->GetNumPresets(), 2u);
    EXPECT_TRUE(manager->LoadSkyPresets("", false));
    ASSERT_EQ(manager->GetSkyPresets()->GetNumPresets(), 1u);
    EXPECT_STREQ(manager->GetSkyPresets()->GetPreset(0).GetName(), "default weather");
    EXPECT_TRUE(manager->LoadSkyPresets(nullptr, true));
    EXPECT_EQ(manager->GetSkyPresets()->GetNumPresets(), 1u);
    // Each load made the sky re-read the presets itself.
    EXPECT_EQ(dome->calls, (std::vector<std::string>{"presets", "presets", "presets"}));
}

TEST_F(ManagerTest, PresetsAreReplacedByNameOrAppended)
{
    const std::string first = WritePresets(
        R"(<Weather><WeatherEffect Name="Rain"/><WeatherEffect/><WeatherEffect Name="Fog"/></Weather>)");
    const std::string second =
        WritePresets(R"(<Weather><WeatherEffect Name="Rain"/><WeatherEffect Name="Storm"/></Weather>)");
    ASSERT_TRUE(manager->LoadSkyPresets(first.c_str(), false));
    const SkyPresetManager* presets = manager->GetSkyPresets();
    EXPECT_EQ(presets->GetNumPresets(), 3u);
    ASSERT_TRUE(manager->LoadSkyPresets(second.c_str(), true));
    ASSERT_EQ(presets->GetNumPresets(), 4u);
    EXPECT_EQ(presets->FindPresetI("Rain"), 1u);
    EXPECT_EQ(presets->FindPresetI("Storm"), 3u);
    // Names are compared with case.
    EXPECT_EQ(presets->FindPresetI("RAIN"), SkyPresetManager::NOT_FOUND);
    EXPECT_EQ(presets->FindPresetI("nothing"), SkyPresetManager::NOT_FOUND);
    // Without keep the list starts again from the default preset.
    ASSERT_TRUE(manager->LoadSkyPresets(second.c_str(), false));
    EXPECT_EQ(presets->GetNumPresets(), 3u);
    EXPECT_EQ(presets->FindPresetI("default weather"), 0u);
}

TEST_F(ManagerTest, DamagedPresetFileFailsAndIsReportedOnce)
{
    LogCapture log;
    const std::string bad = WritePresets("<Weather><WeatherEffect Name=\"Rain\"");
    EXPECT_FALSE(manager->LoadSkyPresets(bad.c_str(), false));
    manager->OnSkyPresetsChange(0.5f, 0, 0, "default weather");
    manager->OnSkyPresetsChange(0.5f, 0, 0, "default weather");
    int reported = 0;
    for (const std::string& line : log.lines)
        reported += line == std::string("0 ") + WorldManager::PRESETS_FAILED;
    EXPECT_EQ(reported, 1);
    EXPECT_EQ(manager->GetSkyPresets()->GetFatalError(), 2);
    // A missing file fails the same way, reported once more.
    EXPECT_FALSE(manager->LoadSkyPresets((folder / "missing.xml").c_str(), false));
    reported = 0;
    for (const std::string& line : log.lines)
        reported += line == std::string("0 ") + WorldManager::PRESETS_FAILED;
    EXPECT_EQ(reported, 2);
}

TEST_F(ManagerTest, PresetChangeWrapsTheTimeAndClampsTheBlends)
{
    RecordingSky* dome = NewDome();
    auto* plain = new PlainSky();
    NewWorld("dome", dome);
    NewWorld("plain", plain);
    NewWorld("none", nullptr);
    ASSERT_TRUE(manager->LoadSkyPresets(WritePresets(R"(<Weather><WeatherEffect Name="Rain"/></Weather>)").c_str(),
                                        false));
    dome->calls.clear();
    plain->reloads = 0;
    const struct {
        float time, b1, b2;
        const char* expected;
    } cases[] = {
        {1.25f, 0.5f, 0.25f, "preset:Rain:0.25:0.5:0.25"}, {-0.25f, 1.5f, -3.0f, "preset:Rain:0.75:1:0"},
        {0.5f, NAN, 1.0f, "preset:Rain:0.5:0:1"},          {-1.0f, 0.5f, 0.5f, "presets"},
    };
    for (const auto& c : cases) {
        dome->calls.clear();
        manager->OnSkyPresetsChange(c.time, c.b1, c.b2, "Rain");
        EXPECT_EQ(dome->calls, std::vector<std::string>{c.expected}) << c.time;
    }
    // A sky that is not a dome always re-reads the presets itself.
    EXPECT_EQ(plain->reloads, 4);
    dome->calls.clear();
    manager->OnSkyPresetsChange(0.5f, 0, 0, "Unknown");
    manager->OnSkyPresetsChange(0.5f, 0, 0, nullptr);
    EXPECT_EQ(dome->calls, (std::vector<std::string>{"presets", "presets"}));

    dome->calls.clear();
    manager->OnSkyPresetsPlanetsChange();
    EXPECT_EQ(dome->calls, std::vector<std::string>{"planets"});
    EXPECT_EQ(plain->reloads, 6);
}

} // namespace
