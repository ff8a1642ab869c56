// The UI manager's input over the engine's input device. The local
// player's input state is not kept by the device: the stick rests and the
// buttons are never pressed.
#pragma once

#include "ZeveDed/FrontEnd/UIInput.h"

namespace qlr {
class InputDevice;
}

class EngineUIInput : public UIInput {
public:
    explicit EngineUIInput(qlr::InputDevice* device) : m_device(device) {}
    bool KeyState(unsigned key, bool clear) override;
    unsigned GetMouseButton(unsigned button) override;
    bool GetCursorPosition(int* x, int* y) override;
    void SetCursorPosition(int x, int y) override;
    void CaptureCursor(bool capture) override;
    float GetWheel() override;
    bool IsJoystickConnected(unsigned mask) override;
    int GetPreferredJoystick() override;
    bool GetPOV(int joystick, int* value) override;
    void SetPlayerMask(int mask) override;
    void GetStick(float* x, float* y) override
    {
        *x = 0.0f;
        *y = 0.0f;
    }
    bool IsButtonPressed(int) override { return false; }
    void MarkButtonConsumed(int) override {}

private:
    qlr::InputDevice* m_device;
};
