// The session's heads-up display host over a UI manager that records what
// reaches it: the live feed's world and size, the panel of a camera's HUD
// id, the HUD's suppression refreshed as the view switches, the dialogs
// stopped in every display mode, and the time warp from the maker it was
// given; and the cursor kind each command mode shows.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ZeveDed/FrontEnd/GameHudServices.h"
#include "ZeveDed/FrontEnd/GameTimeWarpHost.h"
#include "ZeveDed/HUD/GameHud.h"
#include "ZeveDed/HUD/TimeWarp.h"
#include "ZeveDed/Shell/HudPanels.h"
#include "support/bench_game.h"
#include "ZeveDed/Entities/StandIns/StandInCarrierViewServices.h"
#include "ZeveDed/Shell/TimeWarpController.h"
#include "standins/GameStandIns.h"
#include "support/recording_ui.h"

namespace {

class HostUIManager : public RecordingUIManager {
public:
    void ShowMainWorld(qlr::BaseWorld* world) override { calls.push_back(world ? "feed world" : "feed none"); }
    void SetMainWorldFull(bool full) override { calls.push_back(full ? "feed full" : "feed small"); }
    void SelectHudPanel(int id) override { calls.push_back("panel " + std::to_string(id)); }
    void RefreshHudSuppression() override { calls.emplace_back("suppression"); }
    void SetHudNavalValues(qlr::Entity* unit, float left, float right, float steering, float collision,
                           float depth) override
    {
        calls.push_back(std::string("naval ") + (unit ? "unit" : "none"));
        naval = {left, right, steering, collision, depth};
    }
    HudPanels* GetHudPanels() const override { return panels; }
    std::vector<float> naval;
    std::vector<std::string> calls;
    HudPanels* panels = nullptr;
};

// The UI manager's panels with a live feed that moves when asked to and a
// radial menu and score table that record what reaches them.
class FeedPanels : public HudPanels {
public:
    int ShowHint(const char*, const char*, float, float, const std::vector<std::string>&) override { return 0; }
    void HideHint() override {}
    bool IsHintVisible(int) const override { return false; }
    bool SetBalloonTipText(const char*, const std::vector<std::string>&) override { return false; }
    bool IsRadialMenuSteerable() const override { return radialOpen; }
    bool BeginLiveFeedChange(bool toMap) override
    {
        if (!feed)
            return false;
        feedState = toMap ? 3 : 4;
        return true;
    }
    int GetLiveFeedViewState() const override { return feedState; }
    void ShowScoreTable(bool show) override { scoreTable.push_back(show); }

    bool feed = true;
    int feedState = 2;
    bool radialOpen = false;
    std::vector<bool> scoreTable;
};

class NetworkGame : public IdleGame {
public:
    bool IsServer() const override { return server; }
    bool server = false;
};

class HudHost : public ::testing::Test {
protected:
    void SetUp() override
    {
        gamestandins::StepLog().clear();
        SetUIManager(&ui);
    }
    void TearDown() override { SetUIManager(nullptr); }

    HostUIManager ui;
    GameHud hud{[]() -> TimeWarpController* { return new TimeWarp(std::make_unique<frontend::GameTimeWarpHost>()); }};
};

TEST_F(HudHost, SessionCallsReachTheLiveFeedAndTheHudObject)
{
    qlr::BaseWorld* const world = reinterpret_cast<qlr::BaseWorld*>(&ui);
    struct Case {
        const char* name;
        std::function<void()> call;
        std::vector<std::string> calls;
        int displayState;
    };
    const Case cases[] = {
        {"a world shown", [&] { hud.ShowMainWorld(world); }, {"feed world"}, 0},
        {"the world detached", [&] { hud.ShowMainWorld(nullptr); }, {"feed none"}, 0},
        {"the map shown", [&] { hud.ShowStrategicDisplay(true); }, {"feed small", "suppression"}, 1},
        {"the action view shown", [&] { hud.ShowStrategicDisplay(false); }, {"feed full", "suppression"}, 2},
        {"the action mode", [&] { hud.SetStrategicMode(2); }, {"suppression"}, 2},
        {"a camera's panel", [&] { hud.ShowHUDMessage(5); }, {"panel 5"}, 2},
        {"the frame reset", [&] { hud.ResetHUD(); }, {"panel -1"}, 2},
    };
    EXPECT_EQ(hud.GetStrategicDisplayState(), 0) << "no switch yet";
    for (const Case& c : cases) {
        ui.calls.clear();
        c.call();
        EXPECT_EQ(ui.calls, c.calls) << c.name;
        EXPECT_EQ(hud.GetStrategicDisplayState(), c.displayState) << c.name;
    }
    EXPECT_EQ(hud.GetStrategicMode(), 2);
    EXPECT_FALSE(hud.BeginViewChange(true)) << "the session finishes each switch at once";
    EXPECT_FALSE(hud.IsStrategicDisplayBusy());
}

TEST_F(HudHost, AViewChangeMovesTheLiveFeedAndTheDisplayIsBusyUntilItArrives)
{
    FeedPanels panels;
    ui.panels = &panels;
    hud.ShowStrategicDisplay(false);
    ui.calls.clear();
    ASSERT_TRUE(hud.BeginViewChange(true)) << "the feed shrinks: the session's switch ends when it arrives";
    EXPECT_EQ(panels.feedState, 3);
    EXPECT_EQ(hud.GetStrategicDisplayState(), 3);
    EXPECT_TRUE(hud.IsStrategicDisplayBusy());
    EXPECT_EQ(ui.calls, std::vector<std::string>{"suppression"}) << "the HUD hides while the feed moves";
    // The feed arrived in its corner: the session's switch shows the map.
    panels.feedState = 1;
    hud.ShowStrategicDisplay(true);
    EXPECT_EQ(hud.GetStrategicDisplayState(), 1);
    ASSERT_TRUE(hud.BeginViewChange(false));
    EXPECT_EQ(panels.feedState, 4) << "growing to the whole screen";
    EXPECT_TRUE(hud.IsStrategicDisplayBusy());
    panels.feed = false;
    panels.feedState = 0;
    EXPECT_FALSE(hud.BeginViewChange(true)) << "without a live feed the session switches at once";
    EXPECT_EQ(hud.GetStrategicDisplayState(), 1);
    panels.radialOpen = true;
    EXPECT_TRUE(hud.IsRadialMenuActive());
}

TEST_F(HudHost, TheScoreTableShowsForANetworkSessionAndWhenForced)
{
    FeedPanels panels;
    ui.panels = &panels;
    NetworkGame game;
    SetGame(&game);
    hud.ShowMultiplayerStats();
    EXPECT_TRUE(panels.scoreTable.empty()) << "a game of one side has no score table";
    game.server = true;
    hud.ShowMultiplayerStats();
    hud.ForceScoreBoard(false);
    EXPECT_EQ(panels.scoreTable, (std::vector<bool>{true, false}));
    SetGame(nullptr);
}

TEST_F(HudHost, StopDialogClearsEveryDisplayModeOfTheDialogPlayer)
{
    hud.StopDialog();
    const std::vector<std::string> expected = {"Dialog clear 0.00", "Dialog clear 1.00", "Dialog clear 2.00"};
    EXPECT_EQ(gamestandins::StepLog(), expected);
}

TEST_F(HudHost, WithoutUIManagerEveryCallIsQuiet)
{
    SetUIManager(nullptr);
    hud.ShowMainWorld(nullptr);
    hud.ShowStrategicDisplay(true);
    hud.SetStrategicMode(1);
    hud.StopDialog();
    hud.ShowHUDMessage(3);
    hud.ResetHUD();
    EXPECT_EQ(hud.GetStrategicDisplayState(), 1);
    EXPECT_TRUE(gamestandins::StepLog().empty());
    EXPECT_TRUE(ui.calls.empty());
}

TEST_F(HudHost, TimeWarpComesFromTheGivenMaker)
{
    std::unique_ptr<TimeWarpController> warp(hud.CreateTimeWarp());
    ASSERT_NE(warp, nullptr);
    EXPECT_EQ(warp->GetFactor(), 1.0f);
    GameHud without(nullptr);
    EXPECT_EQ(without.CreateTimeWarp(), nullptr);
}

TEST_F(HudHost, TelemetryOfAFrameReplacesTheLastFrames)
{
    hud.ResetTelemetry();
    hud.ShowTelemetry({1, 4}, 2);
    hud.EndTelemetry();
    hud.ResetTelemetry();
    EXPECT_TRUE(hud.GetTelemetry().empty()) << "a new frame starts empty";
    EXPECT_TRUE(hud.IsTelemetryOpen());
    hud.ShowTelemetry({3}, 1);
    hud.EndTelemetry();
    EXPECT_EQ(hud.GetTelemetry(), std::vector<int>({3}));
    EXPECT_EQ(hud.GetTelemetryPlayer(), 1);
    EXPECT_FALSE(hud.IsTelemetryOpen());
}

TEST_F(HudHost, TheCarriersEngineDisplayReachesThePanelWithNothingAhead)
{
    game::StandInCarrierViewServices views;
    views.ShowEngineDisplay(0.25f, 0.75f, 0.5f, 42.0f, 12.0f);
    EXPECT_EQ(ui.calls, std::vector<std::string>({"naval none"}));
    ASSERT_EQ(ui.naval.size(), 5u);
    EXPECT_EQ(ui.naval[0], 0.25f);
    EXPECT_EQ(ui.naval[1], 0.75f);
    EXPECT_EQ(ui.naval[2], 0.5f);
    EXPECT_GE(ui.naval[3], 300.0f) << "the collision readout stays out of range, not the speed";
    EXPECT_EQ(ui.naval[4], 12.0f);
}

} // namespace
