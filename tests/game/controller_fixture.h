// A player controller fed by a device whose keys, mouse and pad the test
// sets, inside a game whose shown screens and controlled unit the test
// names.
#pragma once

#include <set>

#include "ZeveDed/Control/ControllerContext.h"
#include "ZeveDed/Control/PlayerController.h"
#include "input/qlr_inputdevice.h"

namespace controller_test {

class ScriptedDevice : public qlr::InputDevice {
public:
    std::set<qlr::uint> keys;
    float mouseX = 0.0f, mouseY = 0.0f, wheel = 0.0f;
    qlr::uint mouseButtons[5] = {};
    int pad = -1;
    float triggers[2] = {0.0f, 0.0f};
    float left[2] = {0.0f, 0.0f}, right[2] = {0.0f, 0.0f};
    unsigned char buttons[10] = {};
    int pov = -1;

    bool KeyState(qlr::uint key, bool) override { return keys.count(key) != 0; }
    void GetMouseState(float* x, float* y, float* w) override
    {
        *x = mouseX;
        *y = mouseY;
        *w = wheel;
    }
    qlr::uint GetMouseButton(qlr::uint button) override { return button < 5 ? mouseButtons[button] : 0; }
    int GetPreferredJoystick() override { return pad; }
    qlr::uint GetJoySliders(int, float* out, qlr::uint count) override { return Copy(triggers, out, count); }
    qlr::uint GetJoyLAxis(int, float* out, qlr::uint count) override { return Copy(left, out, count); }
    qlr::uint GetJoyRAxis(int, float* out, qlr::uint count) override { return Copy(right, out, count); }
    qlr::uint GetJoyButtons(int, unsigned char* out, qlr::uint count) override
    {
        for (qlr::uint i = 0; i < count && i < 10; ++i)
            out[i] = buttons[i];
        return count < 10 ? count : 10;
    }
    qlr::uint GetJoyPOVs(int, int* out, qlr::uint count) override
    {
        if (count)
            out[0] = pov;
        return count ? 1 : 0;
    }

private:
    static qlr::uint Copy(const float* from, float* out, qlr::uint count)
    {
        for (qlr::uint i = 0; i < count && i < 2; ++i)
            out[i] = from[i];
        return count < 2 ? count : 2;
    }
};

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
