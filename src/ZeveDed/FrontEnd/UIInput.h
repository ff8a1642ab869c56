// The input the UI manager reads each frame: the input device's keys, mouse
// buttons, pointer, wheel, joysticks and hat switch, and the local player's
// input state (left stick, buttons A and B). EngineUIInput reads the
// engine's input device; tests give their own.
#pragma once

class UIInput {
public:
    virtual ~UIInput() = default;
    // Key by scan code; clear forgets the press once read.
    virtual bool KeyState(unsigned key, bool clear) = 0;
    virtual unsigned GetMouseButton(unsigned button) = 0;
    virtual bool GetCursorPosition(int* x, int* y) = 0;
    virtual void SetCursorPosition(int x, int y) = 0;
    // Whether the hardware pointer is held at the window's centre each
    // frame (the mouse then only steers).
    virtual void CaptureCursor(bool capture) = 0;
    virtual float GetWheel() = 0;
    virtual bool IsJoystickConnected(unsigned mask) = 0;
    // The preferred controller, -1 without one.
    virtual int GetPreferredJoystick() = 0;
    // The controller's first hat value in hundredths of a degree; false
    // when it has none.
    virtual bool GetPOV(int joystick, int* value) = 0;
    virtual void SetPlayerMask(int mask) = 0;
    // The local player's input state: the left stick, and buttons 1 (A)
    // and 2 (B) pressed and not yet handled; marking consumes them for the
    // game.
    virtual void GetStick(float* x, float* y) = 0;
    virtual bool IsButtonPressed(int button) = 0;
    virtual void MarkButtonConsumed(int button) = 0;
};
