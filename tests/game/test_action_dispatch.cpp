// The action dispatcher: the events of a frame last-queued first, what a
// cutscene or a screen lets through, the unit and assembly keys, the
// right shoulder's tap and hold, the god-mode chord (a developer's switch
// only), and the "unit_next" key's road from the binding to the HUD.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "ZeveDed/Control/ActionDispatcher.h"
#include "ZeveDed/Control/DispatchServices.h"
#include "ZeveDed/Entities/StandIns/StandInUnitServices.h"
#include "controller_fixture.h"
#include "selection_fixture.h"
#include "support/identity.h"
#include "support/log_capture.h"

namespace {

using control::ActionDispatcher;
using controller_test::ControllerRig;
using controller_test::Key;
using controller_test::Pad;

struct RecordingServices : control::DispatchServices {
    VHPlayer* player = nullptr;
    bool direct = true, screen = false, developer = true, network = false, modal = false;
    int reached = 0;
    int mapSwitches = 0;
    std::vector<bool> contextMenu;
    int hideAttempts = 0;
    bool radialMenu = true;
    unsigned controlMode = 454;
    std::vector<bool> radialCalls;

    VHPlayer* GetDispatchPlayer() override
    {
        ++reached;
        return player;
    }
    bool HasDirectControl() override { return direct; }
    bool IsScreenHandlerShown() override { return screen; }
    bool IsModalDialogShown() override { return modal; }
    bool AllowsDeveloperActions() override { return developer; }
    bool IsNetworkSession() override { return network; }
    void SwitchMapView(qlr::Entity*) override { ++mapSwitches; }
    void SetContextMenu(bool on) override { contextMenu.push_back(on); }
    void ContextMenuHideAttempt(qlr::Entity*) override { ++hideAttempts; }
    bool HasRadialMenu() override { return radialMenu; }
    unsigned GetControlModeWord() override { return controlMode; }
    void ShowRadialMenu(bool open) override { radialCalls.push_back(open); }
};

struct DispatchRig {
    ControllerRig input;
    selection_test::SideRig side;
    RecordingServices services;
    ActionDispatcher dispatcher;

    DispatchRig()
    {
        services.player = &side.player;
        dispatcher.SetServices(&services);
        input.controller.SetDispatcher(&dispatcher);
        side.player.SetControlled(true);
        side.player.SetCurrentObject(side.Unit(1));
    }
    void Queue(int action, bool pressed = true)
    {
        RuntimeBinding event;
        event.action = action;
        event.edge = pressed ? RuntimeBinding::Pressed : RuntimeBinding::Released;
        input.controller.QueueEvent(event);
    }
    void Dispatch(float dt = 0.0f) { dispatcher.Update(input.controller, dt); }
};

int CountLines(const LogCapture& log, const std::string& line)
{
    return int(std::count(log.lines.begin(), log.lines.end(), line));
}

} // namespace

TEST(ActionDispatchTest, TheEventsOfAFrameActLastQueuedFirst)
{
    DispatchRig rig;
    rig.Queue(ActionDispatcher::ActionSelect1 + 1); // "select2": slot 1
    rig.Queue(ActionDispatcher::ActionSelect1 + 3); // "select4": slot 3
    rig.Dispatch();
    EXPECT_EQ(rig.input.controller.EventCount(), 0u);
    EXPECT_EQ(rig.side.CurrentSlot(), 1) << "slot 3 was chosen first, slot 1 last";
}

TEST(ActionDispatchTest, CutscenesAndScreensLetOnlyCancelSkipAndStartThrough)
{
    struct Case {
        const char* what;
        bool cutscene, screen, actionView, map;
        int action;
        bool passes;
    };
    const std::vector<Case> cases = {
        {"unit_next in the action view", false, false, true, false, ActionDispatcher::ActionUnitNext, true},
        {"unit_next on the map", false, false, false, true, ActionDispatcher::ActionUnitNext, true},
        {"unit_next with nothing shown", false, false, false, false, ActionDispatcher::ActionUnitNext, false},
        {"unit_next in a cutscene", true, false, true, false, ActionDispatcher::ActionUnitNext, false},
        {"lock under a screen", false, true, true, false, ActionDispatcher::ActionLock, false},
        {"cancel in a cutscene", true, false, true, false, ActionDispatcher::ActionCancel, true},
        {"dbg_skipcutscene in a cutscene", true, false, true, false, ActionDispatcher::ActionSkipCutscene, true},
        {"btnstart under a screen", false, true, true, false, ActionDispatcher::ActionBtnStart, true},
        {"cancel with nothing shown", true, false, false, false, ActionDispatcher::ActionCancel, false},
    };
    for (const Case& c : cases) {
        DispatchRig rig;
        rig.input.context.cutscene = c.cutscene;
        rig.input.context.actionView = c.actionView;
        rig.input.context.map = c.map;
        rig.services.screen = c.screen;
        rig.services.reached = 0;
        rig.Queue(c.action);
        rig.Dispatch();
        EXPECT_EQ(rig.services.reached > 0, c.passes) << c.what;
        if (c.action == ActionDispatcher::ActionUnitNext)
            EXPECT_EQ(rig.side.CurrentSlot(), c.passes ? 2 : 1) << c.what;
    }
}

TEST(ActionDispatchTest, QuadMenuOpensTheRadialMenuOnPressAndClosesItOnEveryRelease)
{
    struct Case {
        const char* what;
        bool actionView, map, menu, radial;
        unsigned mode;
        bool pressed;
        bool reaches;
    };
    const std::vector<Case> cases = {
        {"press in the action view", true, false, false, true, 454, true, true},
        {"press on the map", false, true, false, true, 454, true, true},
        {"press with a menu shown", true, false, true, true, 454, true, false},
        {"press without a radial menu", true, false, false, false, 454, true, false},
        {"press in a mode without bit 0x80", true, false, false, true, 0x46, true, false},
        {"release with a menu shown", true, false, true, true, 454, false, true},
        {"release in a mode without bit 0x80", true, false, false, true, 0x46, false, true},
        {"release with nothing shown", false, false, false, true, 454, false, false},
    };
    for (const Case& c : cases) {
        DispatchRig rig;
        rig.input.context.actionView = c.actionView;
        rig.input.context.map = c.map;
        rig.input.context.menu = c.menu;
        rig.services.radialMenu = c.radial;
        rig.services.controlMode = c.mode;
        // A zoom step pending: the menu takes the input, the map's records
        // start again.
        rig.input.controller.GetZoom().StepBy(1.0f);
        ASSERT_TRUE(rig.input.controller.GetZoom().changed) << c.what;
        rig.dispatcher.Execute(rig.input.controller, &rig.side.player, ActionDispatcher::ActionQuadMenu, c.pressed);
        ASSERT_EQ(rig.services.radialCalls.size(), c.reaches ? 1u : 0u) << c.what;
        if (!c.reaches)
            continue;
        EXPECT_EQ(rig.services.radialCalls[0], c.pressed) << c.what;
        const ZoomInput& zoom = rig.input.controller.GetZoom();
        EXPECT_FALSE(zoom.changed) << c.what;
        EXPECT_EQ(zoom.level, 0.0f) << c.what;
        EXPECT_EQ(zoom.steps, 0.0f) << c.what;
    }
}

TEST(ActionDispatchTest, UnitKeysCycleOnlyWithDirectControlAndTheNumberKeysSelectOrGroup)
{
    DispatchRig rig;
    rig.services.direct = false;
    rig.Queue(ActionDispatcher::ActionUnitNext);
    rig.Dispatch();
    EXPECT_EQ(rig.side.CurrentSlot(), 1) << "without direct control";
    rig.services.direct = true;
    rig.Queue(ActionDispatcher::ActionUnitPrev);
    rig.Dispatch();
    EXPECT_EQ(rig.side.CurrentSlot(), 8);

    // "select0" is the tenth assembly; "multiselect2" groups the second.
    rig.Queue(ActionDispatcher::ActionSelect1);
    rig.Dispatch();
    EXPECT_EQ(rig.side.CurrentSlot(), 0);
    rig.Queue(ActionDispatcher::ActionMultiselect2);
    rig.Dispatch();
    EXPECT_TRUE(rig.side.player.IsInGroup(rig.side.Unit(1)));
    EXPECT_EQ(rig.side.CurrentSlot(), 0);
}

TEST(ActionDispatchTest, ARightShoulderTapOpensTheMapAndAHoldDoesNot)
{
    struct Case {
        const char* what;
        std::vector<float> heldFrames;
        int maps, hides;
    };
    const std::vector<Case> cases = {
        {"a tap of 0.3 s", {0.1f, 0.1f, 0.1f}, 1, 0},
        {"a hold of 0.4 s", {0.1f, 0.1f, 0.1f, 0.1f}, 0, 1},
    };
    for (const Case& c : cases) {
        DispatchRig rig;
        rig.Queue(ActionDispatcher::ActionBtnRight, true);
        rig.Dispatch();
        for (float dt : c.heldFrames)
            rig.Dispatch(dt);
        EXPECT_LE(rig.dispatcher.GetShoulderTime(), ActionDispatcher::ShoulderTap) << c.what;
        rig.Queue(ActionDispatcher::ActionBtnRight, false);
        rig.Dispatch();
        EXPECT_EQ(rig.services.mapSwitches, c.maps) << c.what;
        EXPECT_EQ(rig.services.hideAttempts, c.hides) << c.what;
        EXPECT_EQ(rig.services.contextMenu, std::vector<bool>{true}) << c.what;
        EXPECT_FALSE(rig.dispatcher.IsShoulderHeld()) << c.what;
    }
}

TEST(ActionDispatchTest, TheGodModeChordActsOnlyForADeveloperOutsideANetworkSession)
{
    struct Case {
        const char* what;
        bool developer, network;
        std::vector<std::string> lines;
    };
    const std::vector<Case> cases = {
        {"developer setting on", true, false, {"0 God Mode: Enabled", "0 God Mode: Disabled"}},
        {"developer setting off", false, false, {}},
        {"network session", true, true, {}},
    };
    const qlr::uint PadY = 4, LeftStick = 7, RightStick = 8;
    for (const Case& c : cases) {
        DispatchRig rig;
        rig.services.developer = c.developer;
        rig.services.network = c.network;
        rig.input.controller.SetPadPreset(1);
        rig.input.device.pad = 0;
        rig.input.controller.AddBinding(Pad(ActionDispatcher::ActionBtnY, PadY));
        LogCapture log;
        for (int chord = 0; chord < 2; ++chord) {
            // Both sticks clicked in, then Y pressed and let go.
            rig.input.device.buttons[LeftStick - 1] = rig.input.device.buttons[RightStick - 1] = 1;
            rig.input.Step();
            rig.Dispatch();
            rig.input.device.buttons[PadY - 1] = 1;
            rig.input.Step();
            rig.Dispatch();
            rig.input.device.buttons[PadY - 1] = 0;
            rig.input.device.buttons[LeftStick - 1] = rig.input.device.buttons[RightStick - 1] = 0;
            rig.input.Step();
            rig.Dispatch();
        }
        std::vector<std::string> god;
        for (const std::string& line : log.lines)
            if (line.find("God Mode") != std::string::npos)
                god.push_back(line);
        EXPECT_EQ(god, c.lines) << c.what;
        EXPECT_FALSE(rig.side.player.IsGodMode()) << c.what;
        EXPECT_EQ(std::count(rig.side.session.events.begin(), rig.side.session.events.end(), "godmodeon"),
                  c.lines.empty() ? 0 : 1)
            << c.what;
    }
    // Y without the sticks is no chord.
    DispatchRig rig;
    LogCapture log;
    rig.Queue(ActionDispatcher::ActionBtnY);
    rig.Dispatch();
    EXPECT_EQ(CountLines(log, "0 God Mode: Enabled"), 0);
}

TEST(ActionDispatchTest, TheViewTargetIsTheCurrentUnitOrTheDirectlyControlledEntity)
{
    struct DirectServices : RecordingServices {
        qlr::Entity* entity = nullptr;
        qlr::Entity* GetDirectEntity() override { return entity; }
    };
    DispatchRig rig;
    game::Unit camera(nullptr, nullptr);
    DirectServices services;
    services.player = &rig.side.player;
    services.entity = &camera;
    rig.dispatcher.SetServices(&services);
    // Mode 1 acts on the directly controlled entity though a unit is current.
    rig.dispatcher.SetViewTarget(1);
    EXPECT_EQ(identity::SerialOf(rig.dispatcher.GetViewTarget()), identity::SerialOf(&camera));
    rig.dispatcher.SetViewTarget(2);
    EXPECT_EQ(rig.side.SlotOf(rig.dispatcher.GetViewTarget()), 1);
    rig.side.player.SetCurrentObject(nullptr);
    rig.dispatcher.SetViewTarget(2);
    EXPECT_EQ(identity::SerialOf(rig.dispatcher.GetViewTarget()), identity::SerialOf(&camera));
    rig.dispatcher.ForgetEntity(&camera);
    EXPECT_EQ(rig.dispatcher.GetViewTarget(), nullptr);

    // The controller's new view target drops what was queued before it.
    rig.Queue(ActionDispatcher::ActionUnitNext);
    rig.input.controller.SetViewTarget(3);
    EXPECT_EQ(rig.input.controller.EventCount(), 0u);
    EXPECT_TRUE(rig.input.controller.IsAircraftMode());
    EXPECT_EQ(rig.dispatcher.GetControlMode(), 3);
    rig.dispatcher.SetServices(nullptr);
}

TEST(ActionDispatchTest, TheUnitNextKeyReachesTheCameraAndTheHud)
{
    // The key bound to "unit_next" goes down: the controller queues its
    // edge, the dispatcher cycles the player's units, the next unit is
    // current, takes direct control of the action view (the camera's new
    // subject) and is the unit the HUD shows.
    game::StandInUnitServices units;
    game::UnitServices::Install(&units);
    {
        DispatchRig rig;
        const qlr::uint ScanN = 49;
        rig.input.controller.AddBinding(Key(ActionDispatcher::ActionUnitNext, ScanN, RuntimeBinding::Pressed));
        rig.input.context.unit = true;
        rig.input.Step();
        rig.Dispatch();
        rig.side.session.directControl.clear();
        rig.side.player.GetReadout().ClearWeaponChanged();

        rig.input.device.keys = {ScanN};
        rig.input.Step();
        ASSERT_NE(rig.input.controller.FindEvent(ActionDispatcher::ActionUnitNext), nullptr);
        rig.Dispatch();
        EXPECT_EQ(rig.side.CurrentSlot(), 2);
        ASSERT_EQ(rig.side.session.directControl.size(), 1u);
        EXPECT_EQ(rig.side.SlotOf(rig.side.session.directControl[0]), 2);
        EXPECT_EQ(rig.side.SlotOf(units.hudUnit), 2);
        EXPECT_TRUE(rig.side.player.GetReadout().HasWeaponChanged()) << "the readout refreshes in full";
        EXPECT_EQ(rig.side.session.buttons.back(), 2);

        // Held, it does not step again; pressed again, it does.
        rig.input.Step();
        rig.Dispatch();
        EXPECT_EQ(rig.side.CurrentSlot(), 2);
        rig.input.device.keys.clear();
        rig.input.Step();
        rig.input.device.keys = {ScanN};
        rig.input.Step();
        rig.Dispatch();
        EXPECT_EQ(rig.side.CurrentSlot(), 3);
        EXPECT_EQ(rig.side.SlotOf(units.hudUnit), 3);
    }
    game::UnitServices::Install(nullptr);
}

TEST(ActionDispatchTest, PadXAndYChooseNextOrPreviousByTheCurrentAssembly)
{
    // The map is shown as well so that next and previous become one zoom
    // step each (-1 next, +1 previous) that the test can read.
    struct Case {
        const char* what;
        int button, preset;
        int slot; // current assembly; -1 none
        bool menu, commandBar, actionView;
        float steps;
    };
    const int X = ActionDispatcher::ActionBtnX, Y = ActionDispatcher::ActionBtnY;
    const std::vector<Case> cases = {
        {"X, a Roridu", X, 1, 1, false, false, true, -1.0f},
        {"X, a Rizir", X, 2, 6, false, false, true, -1.0f},
        {"X, the carrier", X, 1, 0, false, false, true, 1.0f},
        {"X, no assembly", X, 1, -1, false, false, true, 1.0f},
        {"X under a menu", X, 1, 1, true, false, true, 0.0f},
        {"X, command bar open", X, 1, 1, false, true, true, 0.0f},
        {"X outside the action view", X, 1, 1, false, false, false, 0.0f},
        {"Y preset 1, the carrier", Y, 1, 0, false, false, true, 1.0f},
        {"Y preset 1, a Roridu", Y, 1, 1, false, false, true, 0.0f},
        {"Y preset 2, the carrier", Y, 2, 0, false, false, true, 0.0f},
    };
    for (const Case& c : cases) {
        DispatchRig rig;
        rig.input.controller.SetPadPreset(c.preset);
        rig.input.context.map = true;
        rig.input.context.menu = c.menu;
        rig.input.context.commandBar = c.commandBar;
        rig.input.context.actionView = c.actionView;
        rig.side.player.SetCurrentObject(c.slot < 0 ? nullptr : rig.side.Unit(unsigned(c.slot)), true);
        EXPECT_EQ(rig.side.player.TestCurrentAssembly(), c.slot > 0) << c.what;
        rig.Queue(c.button);
        rig.Dispatch();
        // Letting go does nothing more.
        rig.Queue(c.button, false);
        rig.Dispatch();
        EXPECT_EQ(rig.input.controller.GetZoom().steps, c.steps) << c.what;
    }
}

TEST(ActionDispatchTest, PadUpHoldsHalfWhilePressed)
{
    DispatchRig rig;
    rig.Queue(ActionDispatcher::ActionPadUp, true);
    rig.Dispatch();
    EXPECT_EQ(rig.side.player.GetPadUpValue(), 0.5f);
    rig.Queue(ActionDispatcher::ActionPadUp, false);
    rig.Dispatch();
    EXPECT_EQ(rig.side.player.GetPadUpValue(), 0.0f);
    EXPECT_FALSE(std::signbit(rig.side.player.GetPadUpValue()));
}
