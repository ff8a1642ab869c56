// The strategic map's world: made by the world manager for its class name
// with its film grain and smart gamma (the model preview world with none),
// and prepared after its load: the default white light for a black one, a
// sky no camera draws.
#include <gtest/gtest.h>

#include <string>

#include "ZeveDed/Shell/GameParts.h"
#include "ZeveDed/Shell/GameWorldManager.h"
#include "ZeveDed/StrategyMap/GameWorlds.h"
#include "ZeveDed/StrategyMap/GuiWorld.h"
#include "ZeveDed/StrategyMap/StrategyWorld.h"
#include "bridge_fixture.h"
#include "recording_effects.h"
#include "support/log_capture.h"
#include "support/recording_sky.h"
#include "world/qlr_light.h"

namespace {

using strategymap::StrategyWorld;

class StrategyWorldMaking : public bridge_test::BridgeTest {
protected:
    void SetUp() override
    {
        BridgeTest::SetUp();
        previous = GetGameParts();
        GameParts parts = previous;
        parts.createWorld = strategymap::MakeGameWorld;
        SetGameParts(parts);
        qlr::PostProcessManagerBase::SetCurrent(&effects);
    }
    void TearDown() override
    {
        qlr::PostProcessManagerBase::SetCurrent(nullptr);
        SetGameParts(previous);
        BridgeTest::TearDown();
    }
    // The effect names of a camera's slots 0 to 5 ("-" for none).
    static std::string Slots(const qlr::BaseWorld* world, qlr::uint camera)
    {
        std::string out;
        for (qlr::uint slot = 0; slot < 6; ++slot) {
            auto* effect = static_cast<NamedEffect*>(world->GetPostprocessEffect(camera, slot));
            out += (effect ? effect->name : "-") + (slot < 5 ? " " : "");
        }
        return out;
    }
    GameParts previous;
    RecordingEffects effects;
};

TEST_F(StrategyWorldMaking, TheManagerMakesTheGamesWorldClassesWithTheirEffects)
{
    GameWorldManager manager;
    qlr::BaseWorld* map = manager.CreateWorld(qlr::CStr("StrategyWorld"), qlr::CStr(""));
    ASSERT_NE(dynamic_cast<StrategyWorld*>(map), nullptr);
    // Slot 5 film grain and slot 3 smart gamma, for every camera but camera
    // 1 (the mask -3).
    EXPECT_EQ(Slots(map, 0), "- - - SmartGammaEffect - FilmGrainEffect");
    EXPECT_EQ(Slots(map, 2), "- - - SmartGammaEffect - FilmGrainEffect");
    EXPECT_EQ(Slots(map, 1), "- - - - - -");

    qlr::BaseWorld* preview = manager.CreateWorld(qlr::CStr("GuiWorld"), qlr::CStr(""));
    ASSERT_NE(dynamic_cast<strategymap::GuiWorld*>(preview), nullptr);
    EXPECT_EQ(Slots(preview, 0), "- - - - - -");

    qlr::BaseWorld* action = manager.CreateWorld(qlr::CStr("ActionWorld"), qlr::CStr("worlds/x.c"));
    ASSERT_NE(action, nullptr);
    EXPECT_EQ(dynamic_cast<StrategyWorld*>(action), nullptr);
    EXPECT_EQ(dynamic_cast<strategymap::GuiWorld*>(action), nullptr);
    EXPECT_EQ(manager.GetNumWorlds(), 3u);
}

// ---- Init ---------------------------------------------------------------

bool Same(const qlr::FColor& a, const qlr::FColor& b)
{
    return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a;
}

TEST(StrategyWorldInit, ABlackWorldLightBecomesTheDefaultWhiteOneAndOnlyThat)
{
    const qlr::FColor black{0.0f, 0.0f, 0.0f, 1.0f};
    const qlr::FColor grey{0.2f, 0.2f, 0.2f, 1.0f};
    const qlr::FColor white{1.0f, 1.0f, 1.0f, 1.0f};
    struct Case {
        const char* name;
        qlr::FColor ambient, diffuse;
        bool replaced;
    };
    const Case cases[] = {
        {"both black", black, black, true},
        // A transparent black is black too: the light keeps colours opaque.
        {"black, alpha 0", {0.0f, 0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f, 0.0f}, true},
        {"first colour lit", grey, black, false},
        {"second colour lit", black, grey, false},
        {"a blue channel", {0.0f, 0.0f, 0.01f, 1.0f}, black, false},
    };
    for (const Case& c : cases) {
        StrategyWorld world;
        world.SetWorldLight(c.ambient, c.diffuse, grey, qlr::Vector3(0.3f, 0.0f, -0.9f), 2.0f, false);
        LogCapture log;
        world.Init();
        const qlr::WorldLight* light = world.GetWorldLight();
        ASSERT_NE(light, nullptr) << c.name;
        if (c.replaced) {
            EXPECT_EQ(log.lines,
                      std::vector<std::string>{
                          "0 StrategyWorld::Init -> Cannot find world light, using default one"})
                << c.name;
            EXPECT_TRUE(Same(light->ambient, white)) << c.name;
            EXPECT_TRUE(Same(light->diffuse, black)) << c.name;
            EXPECT_TRUE(Same(light->specular, black)) << c.name;
            EXPECT_EQ(light->direction.z, -1.0f) << c.name;
            EXPECT_EQ(light->direction.x, 0.0f) << c.name;
            EXPECT_EQ(light->GetGlobalHDRMul(), 1.0f) << c.name;
        } else {
            EXPECT_TRUE(log.lines.empty()) << c.name;
            EXPECT_TRUE(Same(light->ambient, c.ambient)) << c.name;
            EXPECT_TRUE(Same(light->diffuse, c.diffuse)) << c.name;
            EXPECT_EQ(light->GetGlobalHDRMul(), 2.0f) << c.name;
        }
        // A second Init finds the light it set and leaves it.
        LogCapture again;
        world.Init();
        EXPECT_TRUE(again.lines.empty()) << c.name;
    }
}

TEST(StrategyWorldInit, AWorldWithoutAWorldLightStaysUnlitAndSilent)
{
    StrategyWorld world;
    // A cleaned-up world has let its light go.
    world.Cleanup();
    ASSERT_EQ(world.GetWorldLight(), nullptr);
    LogCapture log;
    world.Init();
    EXPECT_EQ(world.GetWorldLight(), nullptr);
    EXPECT_TRUE(log.lines.empty());
}

TEST(StrategyWorldInit, NoCameraDrawsTheSky)
{
    StrategyWorld world;
    auto* sky = new RecordingSky();
    world.SetSkyRenderer(sky);
    ASSERT_TRUE(sky->IsVisibleInCamera(0));
    world.Init();
    EXPECT_EQ(sky->GetCameraMask(), 0u);
    for (qlr::uint camera = 0; camera < 32; ++camera)
        EXPECT_FALSE(sky->IsVisibleInCamera(camera)) << camera;
    // Without a sky Init only sees to the light.
    StrategyWorld bare;
    bare.Init();
    EXPECT_EQ(bare.GetSkyRenderer(), nullptr);
}

} // namespace
