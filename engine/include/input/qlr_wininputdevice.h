// The input device over the platform's input source: keyboard state by scan
// code and key messages by virtual-key code (a few translated to scan codes),
// the mouse from raw input or from the cursor's distance to the window's
// centre, up to four pads of the Xbox 360 kind and up to four other game
// controllers.
#pragma once
#include "input/qlr_inputdevice.h"

namespace plat {
class Window;
struct JoystickInfo;
} // namespace plat

namespace qlr {

class QLR_API WinInputDevice : public InputDevice {
    QLR_TYPE_INFO(WinInputDevice, InputDevice, TYPEID_WININPUTDEVICE)
public:
    static constexpr uint MAX_JOYSTICKS = 4;
    static constexpr uint MAX_X360_JOYSTICKS = 4;
    static constexpr uint MAX_MOUSE_BUTTONS = 5;
    static constexpr uint MAX_JOY_LAXES = 3;
    static constexpr uint MAX_JOY_RAXES = 3;
    static constexpr uint MAX_JOY_SLIDERS = 4;
    static constexpr uint MAX_JOY_BUTTONS = 32;
    static constexpr uint MAX_JOY_POVS = 4;
    static constexpr uint X360_BUTTONS = 16;
    // Selects pads of the Xbox 360 kind (bits 0 to 3 a set, or a pad number).
    static constexpr int X360_SELECTOR = int(0x80000000u);
    static constexpr int LEFT_DEADZONE = 7849;
    static constexpr int RIGHT_DEADZONE = 8689;
    static constexpr uint PAD_RETRY_MS = 500;

    enum : uint { DEVICE_KEYBOARD = 1, DEVICE_MOUSE = 2, DEVICE_PADS = 4 };

    WinInputDevice();
    ~WinInputDevice() override;

    bool Init(void* window) override;
    void Update(uint devices) override;
    void SetAcquire(bool acquire) override;
    void Reset(uint devices) override;
    bool KeyState(uint key, bool clear) override;
    void KeyClear(uint key) override;
    uint KeySet(uint key, bool down) override;
    bool ActionState(uint action, bool clear) override;
    void ActionClear(uint action) override;
    void ActionSet(uint action, bool down) override;
    uint GetMouseButton(uint button) override;
    void GetMouseState(float* x, float* y, float* wheel) override;
    bool GetCursorPosition(int* x, int* y) override;
    void SetCursorPosition(int x, int y) override;
    uint GetJoyLAxis(int joystick, float* out, uint count) override;
    uint GetJoyRAxis(int joystick, float* out, uint count) override;
    uint GetJoySliders(int joystick, float* out, uint count) override;
    uint GetJoyButtons(int joystick, uchar* out, uint count) override;
    uint GetJoyPOVs(int joystick, int* out, uint count) override;
    bool IsJoystickConnected(int joystick) override;
    bool GetJoystickInfo(int joystick, char* name, char* product) override;
    uint GetNumJoysticks() override { return m_iJoysticks; }
    int GetConnectedJoystics() override { return X360_SELECTOR | int(m_iX360Connected); }
    void SetPlayerMask(uint mask) override { m_iPlayerMask = mask & 15; }
    int GetPreferredJoystick() override;
    void ClearJoystickState() override;
    void OnEvent(const Event&) override {}

    // Handles one window message; 1 when the message was used up.
    intptr_t Message(void* window, uint message, uintptr_t wParam, intptr_t lParam);
    // Takes a controller found by the enumeration; false stops it.
    bool AddJoystick(uint sourceIndex, const plat::JoystickInfo& info);
    float GetMouseWheel() const { return m_fWheel; }

    // The key code of a key message: a few virtual keys become scan codes.
    static uint TranslateKey(uint virtualKey);
    // Stick and trigger values of pads, and the d-pad as a hat value.
    static int ScaleStick(int value, int deadZone);
    static int ScaleTrigger(int value);
    static int DPadToHat(uint buttons);
    // The acceleration curve of mouse movement.
    static float MouseCurve(float speed);

protected:
    // Timer ticks now; the pads' retry timing reads the clock here.
    virtual uint64 GetTicks();

private:
    struct X360State {
        int leftX, leftY, rightX, rightY;
        int leftTrigger, rightTrigger;
        uchar buttons[X360_BUTTONS];
        int hat;
    };
    struct JoyState {
        int axes[3];
        int rotations[3];
        int sliders[4];
        uchar buttons[MAX_JOY_BUTTONS];
        int povs[4];
    };

    void UpdatePads();
    void UpdateJoysticks();
    void UpdateKeyboard();
    void UpdateMouse();
    void ButtonChange(uint button, bool down);
    // The set of pads a selector names, or -1 for a controller number.
    static int PadSet(int joystick) { return joystick & X360_SELECTOR ? joystick & 15 : -1; }
    template <class F> int FirstPadValue(uint set, F get, int none) const;

    uint m_iJoysticks = 0;
    uint m_JoystickSource[MAX_JOYSTICKS] = {};
    plat::JoystickInfo* m_pJoystickInfo = nullptr; // MAX_JOYSTICKS records
    uint m_iX360Packet[MAX_X360_JOYSTICKS] = {};
    uint m_iX360Connected = 0;
    uint m_iX360Tried = 0;
    uint64 m_iX360PollTime[MAX_X360_JOYSTICKS] = {};
    uint m_MouseButtons[MAX_MOUSE_BUTTONS] = {};
    uint m_MouseCounters[MAX_MOUSE_BUTTONS] = {};
    int m_iRawX = 0;
    int m_iRawY = 0;
    float m_fMoveX = 0.0f;
    float m_fMoveY = 0.0f;
    int m_iCursorX = 0;
    int m_iCursorY = 0;
    float m_fWheelAccumulator = 0.0f;
    float m_fWheel = 0.0f;
    X360State m_X360[MAX_X360_JOYSTICKS] = {};
    plat::Window* m_pWindow = nullptr;
    bool m_bFirstMouseUpdate = true;
    bool m_bRawInput = false;
    uchar m_Keys[256] = {};
    JoyState m_Joy[MAX_JOYSTICKS] = {};
    uint m_iPlayerMask = 15;
};

} // namespace qlr
