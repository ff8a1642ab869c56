// The game's world manager: the effects each world class gets with the
// post-process manager's setting and the program's headless flag, the
// script module of the worlds that have one, and no effects without a
// post-process manager.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>

#include "ZeveDed/GUI/GameWidgetClasses.h"
#include "ZeveDed/Shell/GameApplication.h"
#include "ZeveDed/Shell/GameParts.h"
#include "ZeveDed/Shell/GameWorldManager.h"
#include "bridge_fixture.h"
#include "recording_effects.h"
#include "widgets/qlr_iwidgetmanager.h"
#include "world/qlr_postprocesseffect.h"
#include "world/qlr_postprocessmanagerbase.h"

using namespace bridge_test;

namespace {

class GameWorlds : public BridgeTest {
protected:
    void SetUp() override
    {
        BridgeTest::SetUp();
        SetGameApplication(&application);
    }
    void TearDown() override
    {
        qlr::PostProcessManagerBase::SetCurrent(nullptr);
        SetGameApplication(nullptr);
        BridgeTest::TearDown();
    }
    // The effect names of camera 0's slots 0 to 5 ("-" for none).
    static std::string Slots(const qlr::BaseWorld* world)
    {
        std::string out;
        for (qlr::uint slot = 0; slot < 6; ++slot) {
            auto* effect = static_cast<NamedEffect*>(world->GetPostprocessEffect(0, slot));
            out += (effect ? effect->name : "-") + (slot < 5 ? " " : "");
        }
        return out;
    }
    TestApplication application;
};

TEST_F(GameWorlds, EffectsOfEachClass)
{
    struct Case {
        const char* cls;
        bool headless;
        int setting;
        const char* slots;
        const char* ssao; // null: the full set is not chosen
    };
    const std::string full = "SSAOEffect DepthOfFieldEffect - SmartGammaEffect - FilmGrainEffect";
    const std::string rain = "SSAOEffect DepthOfFieldEffect RainEffect2 SmartGammaEffect - FilmGrainEffect";
    const Case cases[] = {
        {"ActionWorld", false, 1, full.c_str(), "postprocess/ssao_medium"},
        {"ActionWorld", false, 2, full.c_str(), "postprocess/ssao_medium"},
        {"ActionWorld", false, 3, full.c_str(), "postprocess/ssao_high"},
        {"GuiWorld", false, 7, "- - - - - -", nullptr},
        {"ActionWorld", true, 3, rain.c_str(), "postprocess/ssao"},
        {"Unlisted", true, 0, rain.c_str(), "postprocess/ssao"},
        {"HUDWorld", false, 3, "- - - - - -", nullptr},
        {"StrategyWorld", false, 3, "- - - SmartGammaEffect - FilmGrainEffect", nullptr},
        {"BridgeWorld", false, 3, "- - - SmartGammaEffect - -", nullptr},
        {"TimewarpWorld", false, 3, "- - - SmartGammaEffect - -", nullptr},
    };
    for (const Case& c : cases) {
        RecordingEffects effects;
        effects.setting = c.setting;
        qlr::PostProcessManagerBase::SetCurrent(&effects);
        application.headless = c.headless;
        {
            GameWorldManager manager;
            qlr::BaseWorld* world = manager.CreateWorld(qlr::CStr(c.cls), qlr::CStr("worlds/x.c"));
            ASSERT_NE(world, nullptr) << c.cls;
            EXPECT_EQ(manager.GetNumWorlds(), 1u);
            EXPECT_EQ(Slots(world), c.slots) << c.cls << " " << c.setting;
            EXPECT_EQ(manager.m_ssaoMaterial, c.ssao ? c.ssao : "") << c.cls;
            EXPECT_EQ(manager.m_ssaoHigh, c.ssao && std::string(c.ssao) == "postprocess/ssao_high") << c.cls;
        }
        qlr::PostProcessManagerBase::SetCurrent(nullptr);
    }
}

TEST_F(GameWorlds, ScriptModulesAndNoEffectsWithoutAManager)
{
    GameWorldManager manager;
    for (const char* cls : {"ActionWorld", "BridgeWorld", "GameEditorWorld", "StrategyWorld", "HUDWorld", "GuiWorld"}) {
        qlr::BaseWorld* world = manager.CreateWorld(qlr::CStr(cls), qlr::CStr("worlds/x.c"));
        ASSERT_NE(world, nullptr);
        const bool scripted = std::string(cls) == "ActionWorld" || std::string(cls) == "BridgeWorld" ||
                              std::string(cls) == "GameEditorWorld";
        EXPECT_EQ(world->GetScriptModule() != nullptr, scripted) << cls;
        EXPECT_EQ(Slots(world), "- - - - - -") << cls;
    }
    EXPECT_EQ(manager.GetNumWorlds(), 6u);
}

} // namespace

namespace {

class GuiSetUp : public BridgeTest {};

// The game's widget factories in the order they are registered, and how
// many kinds there are.
constexpr const char* kGameWidgetFactories = "TextScrollWidget 272,GameConsoleWidget 273,ShipLogWidget 275,"
                                            "AchievementsWidget 276,ObjectiveTreeWidget 277,HUDGroupWidget 278,";
constexpr qlr::uint kGameWidgetKinds = 6;

TEST_F(GuiSetUp, RegistersTheGameWidgetKindsOnceThenRunsTheScript)
{
    GameParts parts = GetGameParts();
    parts.registerWidgetClasses = GameWidgetClasses::Register;
    SetGameParts(parts);
    ASSERT_TRUE(Load("int guiReady;\nvoid InitGUI()\n{\n    guiReady = guiReady + 1;\n}\n", false));
    std::unique_ptr<qlr::WidgetManager> widgets(qlr::CreateWidgetManager(nullptr, 1280, 720));
    ASSERT_NE(widgets, nullptr);
    const qlr::uint classesBefore = widgets->GetNumWidgetClasses();
    for (int run = 1; run <= 2; ++run) {
        GameWorldManager::InitGUI(widgets.get());
        EXPECT_EQ(IntOf("guiReady"), run);
    }
    const qlr::ClassFactoryCollection& factories = widgets->GetFactories();
    std::string listed;
    for (qlr::uint i = 0; i < factories.GetNumFactories(); ++i) {
        const qlr::ItemFactory* f = factories.GetFactory(i);
        if (f->GetTypeID() >= 272 && f->GetTypeID() <= 278)
            listed += std::string(f->GetTypeName()) + " " + std::to_string(f->GetTypeID()) + ",";
    }
    EXPECT_EQ(listed, kGameWidgetFactories);
    // A second set-up adds no class object of its own.
    EXPECT_EQ(widgets->GetNumWidgetClasses(), classesBefore + kGameWidgetKinds);
    // Without a widget manager the script still runs.
    GameWorldManager::InitGUI(nullptr);
    EXPECT_EQ(IntOf("guiReady"), 3);
}

} // namespace
