// Input the test scripts: a device whose keys, mouse and pad the test sets,
// and the game's controls module polling it, its bindings read from a
// settings text.
#pragma once

#include <initializer_list>
#include <set>

#include "ZeveDed/Control/CInputManager.h"
#include "files/qlr_xml.h"
#include "input/qlr_inputdevice.h"

namespace scriptedinput {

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

// The controls module over a scripted device: its controller polls the
// device, and its key capture reads the device's keys.
class ScriptedControls : public control::CInputManager {
public:
    ScriptedDevice device;

    explicit ScriptedControls(const char* settings = nullptr)
    {
        GetPlayerController().SetInputDevice(&device);
        if (settings)
            Read(settings);
    }
    ScriptedControls(const ScriptedControls&) = delete;
    ScriptedControls& operator=(const ScriptedControls&) = delete;

    // Reads the bindings of a settings text whose root holds "controls".
    void Read(const char* settings)
    {
        qlr::TiXmlDocument doc;
        doc.Parse(settings);
        OnInsert(doc.RootElement());
    }
    // One frame of the module with these scan codes held.
    void Frame(std::initializer_list<qlr::uint> held, float dt = 0.05f)
    {
        device.keys = held;
        Update(dt);
    }
};

} // namespace scriptedinput
