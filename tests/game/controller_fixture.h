// A player controller fed by a device whose keys, mouse and pad the test
// sets, inside a game whose shown screens and controlled unit the test
// names.
#pragma once

#include "ZeveDed/Control/ControllerContext.h"
#include "ZeveDed/Control/PlayerController.h"
#include "support/scripted_input.h"

namespace controller_test {

// The device the test scripts (tests/support).
using ScriptedDevice = scriptedinput::ScriptedDevice;

struct TestContext : control::ControllerContext {
    bool cutscene = false, mainMenu = false, overlay = false, menu = false, map = false, actionView = true;
    bool unit = false, commandBar = false, radial = false;
    int kind = 2, player = 0;
    qlr::NetHost* host = nullptr;
    int steeredSector = -1;
    float pointerX = 512.0f, pointerY = 384.0f;

    bool IsCutscenePlaying() const override { return cutscene; }
    bool IsMainMenuOpen() const override { return mainMenu; }
    bool IsOverlayActive() const override { return overlay; }
    bool IsMenuShown() const override { return menu; }
    bool IsMapShown() const override { return map; }
    bool IsActionViewShown() const override { return actionView; }
    bool HasControlledUnit() const override { return unit; }
    bool IsCommandBarOpen() const override { return commandBar; }
    int GetControlKind() const override { return kind; }
    int GetControlledPlayerId() const override { return player; }
    qlr::NetHost* GetClientHost() const override { return host; }
    bool IsRadialMenuSteerable() const override { return radial; }
    void SteerRadialMenu(int sector) override { steeredSector = sector; }
    void GetPointer(float& x, float& y) const override
    {
        x = pointerX;
        y = pointerY;
    }
    void SetPointer(float x, float y) override
    {
        pointerX = x;
        pointerY = y;
    }
};

inline RuntimeBinding Key(int action, qlr::uint scan, qlr::uint mask = RuntimeBinding::Pressed | RuntimeBinding::Released)
{
    RuntimeBinding binding;
    binding.action = action;
    binding.code = RuntimeBinding::KeyboardCode | scan;
    binding.mask = mask;
    return binding;
}

inline RuntimeBinding Pad(int action, qlr::uint control)
{
    RuntimeBinding binding = Key(action, 0);
    binding.code = RuntimeBinding::PadCode | control;
    return binding;
}

struct ControllerRig {
    ScriptedDevice device;
    TestContext context;
    control::PlayerController controller;
    static constexpr float Frame = 1.0f / 30.0f;

    ControllerRig()
    {
        controller.SetInputDevice(&device);
        controller.SetContext(&context);
    }
    void Step() { controller.Update(Frame); }
};

} // namespace controller_test
