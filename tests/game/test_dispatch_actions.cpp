// The dispatcher's actions beyond the selection: "cancel"'s order of
// tests, the view target's controls (fire, crouch, focus, camera), the
// game's steps, the management screens, the pad's other buttons by preset
// and view, and the mouse buttons' press and release steps.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ZeveDed/Control/ActionDispatcher.h"
#include "ZeveDed/Control/DispatchServices.h"
#include "ZeveDed/Entities/Interactive/Units/Unit.h"
#include "controller_fixture.h"
#include "selection_fixture.h"
#include "script/qlr_scriptcontext.h"
#include "support/registered_instances.h"

namespace {

using control::ActionDispatcher;
using controller_test::ControllerRig;

// The game's steps, each noted by name.
struct StepServices : control::DispatchServices {
    VHPlayer* player = nullptr;
    std::vector<std::string> steps;
    bool scoreReady = false, canSkip = false, gameOver = false, timeWarp = false, modal = false;
    bool screensAllowed = true, screenAvailable = true, fullMode = true;
    int shownMenu = -1;
    bool radial = false, overBar = false, inDisplay = false;

    VHPlayer* GetDispatchPlayer() override { return player; }
    bool HasDirectControl() override { return true; }
    bool IsModalDialogShown() override { return modal; }
    void SetContextMenu(bool on) override { steps.push_back(on ? "context menu on" : "context menu off"); }
    bool IsScoreTableReady() override { return scoreReady; }
    void HideScoreTable() override { steps.push_back("hide score table"); }
    void QuitToMenu() override { steps.push_back("quit to menu"); }
    bool CanSkipCutscene() override { return canSkip; }
    void SkipCutscene() override { steps.push_back("skip cutscene"); }
    void CloseOverlayScreen() override { steps.push_back("close overlay"); }
    void MainMenuBack() override { steps.push_back("main menu back"); }
    bool IsGameOver() override { return gameOver; }
    void CloseMenu() override { steps.push_back("close menu"); }
    void ToggleInGameMenu() override { steps.push_back("in-game menu"); }
    void StopCurrentUnit() override { steps.push_back("stop"); }
    void NavalMapStep() override { steps.push_back("naval map step"); }
    void MapClick() override { steps.push_back("map click"); }
    void ClickRelease() override { steps.push_back("click release"); }
    void PlayerClick() override { steps.push_back("player click"); }
    bool IsTimeWarp() override { return timeWarp; }
    bool IsControlModeFull() override { return fullMode; }
    bool CanOpenManagementScreen() override { return screensAllowed; }
    bool IsManagementMenuShown(int menu, int) override { return menu == shownMenu; }
    bool ManagementScreenAvailable(int) override { return screenAvailable; }
    void DockUnits() override { steps.push_back("dock units"); }
    void OpenManagementScreen(int menu, int tab, int button) override
    {
        steps.push_back("open " + std::to_string(menu) + " tab " + std::to_string(tab) + " button " +
                        std::to_string(button));
    }
    bool IsRadialMenuOpen() override { return radial; }
    bool IsPointerOverCommandBar() override { return overBar; }
    bool IsPointerInCircularDisplay() override { return inDisplay; }
};

// A unit whose controls note what the actions ask of them.
class ControlUnit : public game::Unit {
public:
    ControlUnit() : game::Unit(nullptr, nullptr) {}
    bool CanFire() override { return canFire; }
    void SetFireTrigger(float value, bool) override { log.push_back("fire " + std::to_string(int(value))); }
    void SetCrouch(float value) override { log.push_back("crouch " + std::to_string(int(value))); }
    bool IsControlBlocked() override { return blocked; }
    void FocusToggle(bool pressed) override { log.push_back(std::string("focus toggle ") + (pressed ? "1" : "0")); }
    void FocusAuto(bool pressed) override { log.push_back(std::string("focus auto ") + (pressed ? "1" : "0")); }
    void SwitchCamera(int n) override { log.push_back("camera " + std::to_string(n)); }
    void VehicleControl(bool pressed) override { log.push_back(std::string("vehicle ") + (pressed ? "1" : "0")); }
    bool canFire = true, blocked = false;
    std::vector<std::string> log;
};

struct ActionRig {
    ControllerRig input;
    selection_test::SideRig side;
    StepServices services;
    ActionDispatcher dispatcher;
    ControlUnit unit;

    ActionRig()
    {
        qlr::ScriptContext::RegisterInstance(&unit);
        services.player = &side.player;
        dispatcher.SetServices(&services);
        input.controller.SetDispatcher(&dispatcher);
        side.player.SetControlled(true);
        side.player.SetCurrentObject(&unit, true);
    }
    ~ActionRig()
    {
        side.player.SetCurrentObject(nullptr, true);
        qlr::ScriptContext::UnregisterInstance(&unit);
    }
    void Run(int action, bool pressed = true)
    {
        RuntimeBinding event;
        event.action = action;
        event.edge = pressed ? RuntimeBinding::Pressed : RuntimeBinding::Released;
        input.controller.QueueEvent(event);
        dispatcher.Update(input.controller, 0.0f);
    }
};

TEST(DispatchActions, CancelTakesTheFirstStepThatApplies)
{
    struct Case {
        const char* what;
        bool scoreReady, escapeCloses, cutscene, canSkip, overlay, mainMenu, gameOver, menu;
        std::vector<std::string> steps;
    };
    const std::vector<Case> cases = {
        {"the score table", true, true, false, false, false, false, false, false, {"hide score table"}},
        {"the score table under the main menu", true, false, false, false, false, true, false, false,
         {"main menu back"}},
        {"escape closes the game", false, true, false, false, false, false, false, false, {"quit to menu"}},
        {"escape in a skippable cutscene", false, true, true, true, false, false, false, false, {"skip cutscene"}},
        {"escape in a fixed cutscene", false, true, true, false, false, false, false, false, {}},
        {"the overlay screen", false, false, false, false, true, false, false, false, {"close overlay"}},
        {"a menu", false, false, false, false, false, false, false, true, {"close menu"}},
        {"nothing open", false, false, false, false, false, false, false, false, {"in-game menu"}},
        {"the game is over", false, false, false, false, false, false, true, false, {}},
    };
    for (const Case& c : cases) {
        ActionRig rig;
        rig.services.scoreReady = c.scoreReady;
        rig.input.controller.SetEscapeCloses(c.escapeCloses);
        rig.input.context.cutscene = c.cutscene;
        rig.services.canSkip = c.canSkip;
        rig.input.context.overlay = c.overlay;
        rig.input.context.mainMenu = c.mainMenu;
        rig.services.gameOver = c.gameOver;
        rig.input.context.menu = c.menu;
        rig.Run(ActionDispatcher::ActionCancel);
        EXPECT_EQ(rig.services.steps, c.steps) << c.what;
    }
}

TEST(DispatchActions, TheViewTargetsControlsFollowTheirGates)
{
    ActionRig rig;
    rig.Run(ActionDispatcher::ActionFire, true);
    rig.Run(ActionDispatcher::ActionFire, false);
    rig.input.context.commandBar = true;
    rig.Run(ActionDispatcher::ActionFire, true);
    rig.input.context.commandBar = false;
    rig.unit.canFire = false;
    rig.Run(ActionDispatcher::ActionFire, true);
    rig.Run(ActionDispatcher::ActionCrouch, true);
    rig.unit.blocked = true;
    rig.Run(ActionDispatcher::ActionCrouch, false);
    rig.Run(ActionDispatcher::ActionFocusToggle, true);
    rig.Run(ActionDispatcher::ActionFocusAuto, false);
    rig.Run(ActionDispatcher::ActionCamera, true);
    EXPECT_EQ(rig.unit.log, (std::vector<std::string>{"fire 1", "fire 0", "crouch 1", "focus toggle 1",
                                                      "focus auto 0", "camera 1"}));
    // The game's steps: stop, and the map step on the function key's release.
    rig.Run(ActionDispatcher::ActionStop);
    rig.Run(ActionDispatcher::ActionFunction, true);
    rig.Run(ActionDispatcher::ActionFunction, false);
    EXPECT_EQ(rig.services.steps, (std::vector<std::string>{"stop", "naval map step"}));
}

TEST(DispatchActions, TheSuspendKeyTogglesTheCurrentUnitsPlan)
{
    struct PlanUnit : game::Unit {
        PlanUnit() : game::Unit(nullptr, nullptr) {}
        bool suspended = false;
        bool IsPlanSuspended() override { return suspended; }
        void PlanSuspend() override { suspended = true; }
        void PlanEnable() override { suspended = false; }
    } unit;
    const RegisteredInstances registered{&unit};
    ActionRig rig;
    rig.side.player.SetCurrentObject(&unit, true);
    rig.Run(ActionDispatcher::ActionExecSuspend);
    EXPECT_TRUE(unit.suspended);
    rig.Run(ActionDispatcher::ActionExecSuspend);
    EXPECT_FALSE(unit.suspended);
    rig.side.player.SetCurrentObject(&rig.unit, true);
}

TEST(DispatchActions, AManagementKeyClosesItsShownMenuOrOpensItOnItsTab)
{
    struct Case {
        const char* what;
        int action;
        bool allowed, available, record;
        int shown;
        std::vector<std::string> steps;
    };
    const std::vector<Case> cases = {
        {"supplies open", ActionDispatcher::ActionSupplies, true, true, true, -1,
         {"context menu on", "open 3 tab -1 button 2"}},
        {"messages on their tab", ActionDispatcher::ActionMessages, true, true, true, -1,
         {"context menu on", "open 4 tab 1 button 3"}},
        {"the repair screen shown closes", ActionDispatcher::ActionRepair, true, true, true, 1, {"close menu"}},
        {"screens not allowed now", ActionDispatcher::ActionEquip, false, true, true, -1, {}},
        {"the screen's own condition fails", ActionDispatcher::ActionProduction, true, false, true, -1, {}},
        {"no current record", ActionDispatcher::ActionProduction, true, true, false, -1, {}},
        // "s_dock" opens no screen: the units dock and the menu shown
        // closes, with or without a current record.
        {"the dock key", ActionDispatcher::ActionDock, true, true, false, 0, {"dock units", "close menu"}},
        {"the dock key with nothing to dock", ActionDispatcher::ActionDock, true, false, true, -1, {}},
        {"the dock key while screens may not open", ActionDispatcher::ActionDock, false, true, true, -1, {}},
    };
    for (const Case& c : cases) {
        ActionRig rig;
        if (c.record)
            rig.side.player.SelectSlot(2, true);
        else
            rig.side.player.SetCurrentObject(nullptr, true);
        rig.services.screensAllowed = c.allowed;
        rig.services.screenAvailable = c.available;
        rig.services.shownMenu = c.shown;
        rig.Run(c.action);
        EXPECT_EQ(rig.services.steps, c.steps) << c.what;
    }
}

TEST(DispatchActions, ThePadsOtherButtonsActByPresetAndView)
{
    struct Case {
        const char* what;
        int preset;
        bool map;
        int action;
        std::vector<bool> presses;
        std::vector<std::string> steps;
        std::vector<std::string> unit;
    };
    const std::vector<Case> cases = {
        {"start cancels", 1, false, ActionDispatcher::ActionBtnStart, {true}, {"in-game menu"}, {}},
        {"back switches the camera", 1, false, ActionDispatcher::ActionBtnBack, {true}, {}, {"camera 1"}},
        {"right trigger fires", 1, false, ActionDispatcher::ActionTriggerRight, {true, false}, {},
         {"fire 1", "fire 0"}},
        {"right trigger clicks the map", 1, true, ActionDispatcher::ActionTriggerRight, {true, false},
         {"map click"}, {}},
        {"right trigger of preset 2", 2, false, ActionDispatcher::ActionTriggerRight, {true}, {}, {}},
        {"left trigger's map step", 1, true, ActionDispatcher::ActionTriggerLeft, {true, false},
         {"naval map step"}, {}},
        {"left trigger's focus", 1, false, ActionDispatcher::ActionTriggerLeft, {true, false}, {},
         {"focus toggle 1"}},
        {"left stick's map step", 2, true, ActionDispatcher::ActionStickLeft, {true, false}, {"naval map step"}, {}},
        {"left button of preset 2 fires", 2, false, ActionDispatcher::ActionBtnLeft, {true}, {}, {"fire 1"}},
        {"left button of preset 2 clicks the map", 2, true, ActionDispatcher::ActionBtnLeft, {true},
         {"map click"}, {}},
        {"Y of preset 2 toggles the focus", 2, false, ActionDispatcher::ActionBtnY, {true, false}, {},
         {"focus toggle 1"}},
    };
    for (const Case& c : cases) {
        ActionRig rig;
        rig.input.controller.SetPadPreset(c.preset);
        rig.input.context.map = c.map;
        rig.input.context.actionView = !c.map;
        for (bool pressed : c.presses)
            rig.Run(c.action, pressed);
        EXPECT_EQ(rig.services.steps, c.steps) << c.what;
        EXPECT_EQ(rig.unit.log, c.unit) << c.what;
    }
}

TEST(DispatchActions, TheLeftTriggerHoldsTheMapModifierWhileDown)
{
    ActionRig rig;
    rig.input.context.map = true;
    rig.Run(ActionDispatcher::ActionTriggerLeft, true);
    EXPECT_TRUE(rig.input.controller.IsFunctionOrMapModifierHeld());
    rig.Run(ActionDispatcher::ActionTriggerLeft, false);
    EXPECT_FALSE(rig.input.controller.IsFunctionOrMapModifierHeld());
    // Not during a time warp.
    rig.services.timeWarp = true;
    rig.Run(ActionDispatcher::ActionTriggerLeft, true);
    EXPECT_FALSE(rig.input.controller.IsFunctionOrMapModifierHeld());
}

TEST(DispatchActions, TheMouseButtonsClickAndReleaseOnTheirEdges)
{
    struct Case {
        const char* what;
        bool radial, mainMenu, commandBar, overBar, inDisplay;
        std::vector<std::string> steps;
    };
    const std::vector<Case> cases = {
        {"a click", false, false, false, false, false, {"player click", "click release"}},
        {"the radial menu is open", true, false, false, false, false, {"click release"}},
        {"the main menu is open", false, true, false, false, false, {"click release"}},
        {"over the command bar", false, false, true, true, false, {"click release"}},
        {"the command bar open elsewhere", false, false, true, false, false, {"player click", "click release"}},
        {"inside the circular display", false, false, false, false, true, {"click release"}},
    };
    for (const Case& c : cases) {
        ActionRig rig;
        rig.services.radial = c.radial;
        rig.input.context.mainMenu = c.mainMenu;
        rig.input.context.commandBar = c.commandBar;
        rig.services.overBar = c.overBar;
        rig.services.inDisplay = c.inDisplay;
        rig.dispatcher.MouseButtons(rig.input.controller, ActionDispatcher::MouseLeft);
        rig.dispatcher.MouseButtons(rig.input.controller, ActionDispatcher::MouseLeft);
        rig.dispatcher.MouseButtons(rig.input.controller, 0);
        EXPECT_EQ(rig.services.steps, c.steps) << c.what;
        EXPECT_EQ(rig.dispatcher.GetMouseButtons(), 0u) << c.what;
    }
}

} // namespace
