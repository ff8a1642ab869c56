// The player controller's frame: the control mode, the bound keys' events
// with their modifier rules, the keys held across a menu, the radial
// steering of the mouse and the pad, the pad's hat and zoom, and the
// movement keys that drive the local input state.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "ZeveDed/Control/ActionDispatcher.h"
#include "controller_fixture.h"

using controller_test::ControllerRig;
using controller_test::Key;
using controller_test::Pad;

namespace {

constexpr qlr::uint ScanA = 30, ScanS = 31, ScanCtrl = 29, ScanAlt = 56, ScanShift = 42, ScanUp = 200;

} // namespace

TEST(PlayerControllerTest, KeysFireByTheirModifierRules)
{
    struct Case {
        const char* what;
        RuntimeBinding binding;
        std::set<qlr::uint> held;
        bool fires;
    };
    const uint32_t edges = RuntimeBinding::Pressed | RuntimeBinding::Released;
    const std::vector<Case> cases = {
        {"plain key alone", Key(1, ScanA), {ScanA}, true},
        {"plain key with Shift", Key(1, ScanA), {ScanShift, ScanA}, false},
        {"movement kind with Shift", Key(64, ScanA, edges | RuntimeBinding::KindMovement), {ScanShift, ScanA}, true},
        {"the key is a modifier", Key(3, ScanShift, edges | RuntimeBinding::KeyIsModifier), {ScanShift}, true},
        {"ctrl binding with Ctrl and Alt", Key(4, ScanA, edges | RuntimeBinding::NeedCtrl), {ScanCtrl, ScanAlt, ScanA},
         true},
        {"ctrl binding without Ctrl", Key(4, ScanA, edges | RuntimeBinding::NeedCtrl), {ScanA}, false},
        {"ctrl binding with Shift only", Key(4, ScanA, edges | RuntimeBinding::NeedCtrl), {ScanShift, ScanA}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ControllerRig rig;
        ASSERT_TRUE(rig.controller.AddBinding(c.binding));
        rig.Step();
        rig.device.keys = c.held;
        rig.Step();
        ASSERT_EQ(rig.controller.EventCount(), c.fires ? 1u : 0u);
        if (c.fires) {
            EXPECT_EQ(rig.controller.LastEvent()->action, c.binding.action);
            EXPECT_EQ(rig.controller.LastEvent()->edge, RuntimeBinding::Pressed);
        }
        // Held: no further event; released: the release edge.
        rig.Step();
        EXPECT_EQ(rig.controller.EventCount(), 0u);
        rig.device.keys.clear();
        rig.Step();
        EXPECT_EQ(rig.controller.EventCount(), c.fires ? 1u : 0u);
    }
}

TEST(PlayerControllerTest, TwoKeysOfOneActionQueueOneEventAndTheDispatcherTakesIt)
{
    ControllerRig rig;
    control::ActionDispatcher dispatcher;
    rig.controller.SetDispatcher(&dispatcher);
    rig.controller.AddBinding(Key(7, ScanA));
    rig.controller.AddBinding(Key(7, ScanS));
    rig.controller.AddBinding(Key(8, ScanUp));
    rig.Step();
    rig.device.keys = {ScanA, ScanS, ScanUp};
    rig.Step();
    EXPECT_EQ(rig.controller.EventCount(), 2u);
    ASSERT_NE(rig.controller.FindEvent(7), nullptr);
    EXPECT_TRUE(rig.controller.FindEvent(7)->edge & RuntimeBinding::Pressed);
    ASSERT_NE(rig.controller.FindEvent(8), nullptr);
    dispatcher.Update(rig.controller);
    EXPECT_EQ(rig.controller.EventCount(), 0u);
}

TEST(PlayerControllerTest, ModeFollowsWhatIsShown)
{
    struct Case {
        const char* what;
        void (*set)(controller_test::TestContext&);
        int mode;
    };
    const std::vector<Case> cases = {
        {"no unit", [](controller_test::TestContext&) {}, 2},
        {"strategic map", [](controller_test::TestContext& c) { c.map = true; }, 5},
        {"menu over the map", [](controller_test::TestContext& c) { c.map = c.menu = true; }, 0},
        {"main menu", [](controller_test::TestContext& c) { c.mainMenu = true; }, 0},
        {"cutscene", [](controller_test::TestContext& c) { c.cutscene = true; }, 0},
        {"naval unit", [](controller_test::TestContext& c) { c.unit = true, c.kind = 4; }, 4},
        {"aircraft in flight", [](controller_test::TestContext& c) { c.unit = true, c.kind = 3; }, 3},
        {"command bar open", [](controller_test::TestContext& c) { c.unit = c.commandBar = true; }, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ControllerRig rig;
        c.set(rig.context);
        rig.Step();
        EXPECT_EQ(rig.controller.GetMode(), c.mode);
        EXPECT_EQ(rig.controller.GetViewTarget(), c.mode);
        EXPECT_EQ(rig.controller.IsActive(), c.mode != 0);
        EXPECT_EQ(rig.controller.IsMapMode(), c.mode == 5);
    }
}

TEST(PlayerControllerTest, KeyHeldWhenTheMenuClosesFiresOnlyAfterItsRelease)
{
    ControllerRig rig;
    rig.controller.AddBinding(Key(1, ScanA));
    rig.context.mainMenu = true;
    rig.Step();
    rig.Step();
    rig.device.keys = {ScanA};
    rig.Step();
    EXPECT_EQ(rig.controller.EventCount(), 0u);
    rig.context.mainMenu = false;
    for (int frame = 0; frame < 3; ++frame) {
        rig.Step();
        EXPECT_EQ(rig.controller.EventCount(), 0u) << frame;
    }
    rig.device.keys.clear();
    rig.Step();
    EXPECT_EQ(rig.controller.EventCount(), 0u);
    rig.device.keys = {ScanA};
    rig.Step();
    EXPECT_EQ(rig.controller.EventCount(), 1u);
}

TEST(PlayerControllerTest, CancelPassesWhileInputIsDisabled)
{
    ControllerRig rig;
    rig.controller.AddBinding(Key(control::PlayerController::ActionCancel, ScanA));
    rig.controller.AddBinding(Key(2, ScanS));
    rig.context.overlay = true;
    rig.Step();
    rig.device.keys = {ScanA, ScanS};
    rig.Step();
    ASSERT_EQ(rig.controller.EventCount(), 1u);
    EXPECT_EQ(rig.controller.LastEvent()->action, control::PlayerController::ActionCancel);
}

TEST(PlayerControllerTest, MousePointerSteersTheRadialMenu)
{
    struct Case {
        const char* what;
        qlr::Vector2 pointer;
        float rawY;
        int sector;
        float length;
    };
    const std::vector<Case> cases = {
        {"short of the ring", {0.0f, -49.0f}, 0.0f, 9, -1.0f},
        {"up, pushed past the ring", {0.0f, -79.0f}, -1000.0f, 0, 80.0f},
        {"right", {-80.0f, 0.0f}, 0.0f, 2, 80.0f},
        {"down", {0.0f, 90.0f}, 0.0f, 4, 80.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ControllerRig rig;
        rig.context.radial = true;
        rig.controller.SetRadialPointer(c.pointer);
        rig.device.mouseY = c.rawY;
        rig.Step();
        EXPECT_EQ(rig.controller.GetMouseSector(), c.sector);
        EXPECT_EQ(rig.context.steeredSector, c.sector);
        const qlr::Vector2& p = rig.controller.GetRadialPointer();
        const float length = std::sqrt(p.x * p.x + p.y * p.y);
        if (c.length > 0.0f)
            EXPECT_NEAR(length, c.length, 1e-3f);
        else
            EXPECT_LT(length, 49.0f);
    }
}

TEST(PlayerControllerTest, HatPressesOnlyItsFourExactDirections)
{
    struct Case {
        int pov;
        int pressed; // the control 11 to 14 down, 0 for none
    };
    for (const Case& c : {Case{0, 11}, Case{9000, 12}, Case{18000, 13}, Case{27000, 14}, Case{4500, 0},
                          Case{-1, 0}}) {
        SCOPED_TRACE(c.pov);
        ControllerRig rig;
        rig.device.pad = 0;
        rig.device.pov = c.pov;
        rig.Step();
        for (unsigned control = 11; control <= 14; ++control)
            EXPECT_EQ(rig.controller.GetPadControl(control).IsDown(), int(control) == c.pressed) << control;
    }
}

TEST(PlayerControllerTest, EachPadDeflectionZoomsTheMapOneStep)
{
    ControllerRig rig;
    rig.context.map = true;
    rig.device.pad = 0;
    rig.Step();
    rig.device.right[0] = 600.0f;
    for (int frame = 0; frame < 5; ++frame)
        rig.Step();
    EXPECT_FLOAT_EQ(rig.controller.GetZoom().level, 0.125f);
    EXPECT_FLOAT_EQ(rig.controller.GetZoom().steps, 1.0f);
    rig.device.right[0] = 0.0f;
    rig.Step();
    rig.device.right[0] = 600.0f;
    rig.Step();
    rig.Step();
    EXPECT_FLOAT_EQ(rig.controller.GetZoom().level, 0.25f);
    // Pushed back the other way.
    rig.device.right[0] = 0.0f;
    rig.Step();
    rig.device.right[0] = -600.0f;
    rig.Step();
    EXPECT_FLOAT_EQ(rig.controller.GetZoom().level, 0.125f);
    EXPECT_FLOAT_EQ(rig.controller.GetZoom().steps, 1.0f);
}

TEST(PlayerControllerTest, PadControlKeepsTheBindingRegisteredLast)
{
    ControllerRig rig;
    rig.device.pad = 0;
    rig.controller.AddBinding(Pad(40, 1));
    rig.controller.AddBinding(Pad(41, 1));
    rig.Step();
    rig.device.buttons[0] = 1;
    rig.Step();
    ASSERT_EQ(rig.controller.EventCount(), 1u);
    EXPECT_EQ(rig.controller.LastEvent()->action, 41);
}

TEST(PlayerControllerTest, MovementKeysDriveTheInputStateOrTheMap)
{
    const uint32_t movement = RuntimeBinding::Pressed | RuntimeBinding::Released | RuntimeBinding::KindMovement;
    ControllerRig rig;
    rig.controller.AddBinding(Key(64, ScanUp, movement));
    rig.controller.AddBinding(Key(66, 203, movement));
    EXPECT_EQ(rig.controller.GetMovementScanCode(control::PlayerController::MoveForward), ScanUp);
    EXPECT_EQ(rig.controller.GetMovementScanCode(control::PlayerController::MoveLeft), 203u);
    rig.context.unit = true;
    rig.Step();
    rig.device.keys = {ScanUp, ScanShift};
    rig.Step();
    const InputState& state = rig.controller.GetPlayerInputState();
    EXPECT_EQ(state.GetButtons(), 4u);
    EXPECT_EQ(state.GetKeyAxis(1).value, 1.0f);
    rig.device.keys = {ScanUp, 203};
    rig.Step();
    EXPECT_EQ(state.GetButtons(), 5u);
    EXPECT_EQ(state.GetKeyAxis(0).value, -1.0f);
    rig.device.keys.clear();
    rig.Step();
    EXPECT_EQ(state.GetButtons(), 0u);
    EXPECT_EQ(state.GetKeyAxis(1).value, 0.0f);

    // On the strategic map the same keys steer the map's heading instead.
    rig.context.map = true;
    rig.Step();
    rig.device.keys = {203};
    rig.Step();
    EXPECT_EQ(rig.controller.GetMapInput().headingX, -1.0f);
    EXPECT_EQ(state.GetButtons(), 0u);
    rig.device.keys.clear();
    rig.Step();
    EXPECT_EQ(rig.controller.GetMapInput().headingX, 0.0f);
}

TEST(PlayerControllerTest, MouseMotionFeedsTheLookRecordOutsideTheMap)
{
    ControllerRig rig;
    rig.context.unit = true;
    rig.Step();
    rig.device.mouseX = 100.0f;
    rig.device.mouseY = 40.0f;
    rig.Step();
    // x' = -x * 0.01, y' = -1 * 0.01 * -y, each by the factor 0.25.
    EXPECT_FLOAT_EQ(rig.controller.GetLookInput().GetFirst(), -0.25f);
    EXPECT_FLOAT_EQ(rig.controller.GetLookInput().GetSecond(), 0.1f);
    rig.controller.SetMouseInverted(true);
    rig.Step();
    EXPECT_FLOAT_EQ(rig.controller.GetLookInput().GetSecond(), 0.0f);
}

TEST(PlayerControllerTest, BindingTableRefusesThe129th)
{
    control::PlayerController controller;
    for (int i = 0; i < 128; ++i)
        ASSERT_TRUE(controller.AddBinding(Key(1, 2)));
    EXPECT_FALSE(controller.AddBinding(Key(64, ScanUp)));
    EXPECT_EQ(controller.GetBindings().Count(), 128u);
    EXPECT_EQ(controller.GetMovementScanCode(control::PlayerController::MoveForward), 0u);
}

TEST(PlayerControllerTest, SlotsHoldSeparateRecords)
{
    ControllerRig rig;
    rig.controller.SelectSlot(4);
    rig.controller.SetDirection(16, true, true);
    EXPECT_EQ(rig.controller.GetSlotRecords().Get(4)->common.GetButtons(), 16u);
    EXPECT_EQ(rig.controller.GetSlotRecords().Get(0)->common.GetButtons(), 0u);
    rig.controller.SelectSlot(16);
    EXPECT_EQ(rig.controller.GetSlot(), 4u);
}
