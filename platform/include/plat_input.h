// Input sources: where keyboard, mouse and game-controller state comes from.
// The keyboard's polled state is indexed by scan code; key messages carry
// virtual-key codes (both numbered as on Windows). A process has one current
// source; the default one has a keyboard whose keys are all up, no raw mouse
// input and no controllers. The scripted source lets a program (or a test)
// play input: it keeps the polled state and posts the matching window
// messages, so one key press produces both numberings.
#pragma once
#include <cstddef>
#include <cstdint>

namespace plat {

class Window;

// Virtual-key codes.
enum : int {
    VK_BACK = 8,
    VK_TAB = 9,
    VK_RETURN = 13,
    VK_SHIFT = 16,
    VK_CONTROL = 17,
    VK_MENU = 18,
    VK_CAPITAL = 20,
    VK_ESCAPE = 27,
    VK_SPACE = 32,
    VK_PRIOR = 33,
    VK_NEXT = 34,
    VK_END = 35,
    VK_HOME = 36,
    VK_LEFT = 37,
    VK_UP = 38,
    VK_RIGHT = 39,
    VK_DOWN = 40,
    VK_INSERT = 45,
    VK_DELETE = 46,
    VK_LWIN = 91,
    VK_RWIN = 92,
    VK_NUMPAD0 = 96,
    VK_MULTIPLY = 106,
    VK_ADD = 107,
    VK_SUBTRACT = 109,
    VK_DECIMAL = 110,
    VK_DIVIDE = 111,
    VK_F1 = 112,
    VK_NUMLOCK = 144,
    VK_SCROLL = 145,
    VK_LSHIFT = 160,
    VK_RSHIFT = 161,
    VK_LCONTROL = 162,
    VK_RCONTROL = 163,
    VK_LMENU = 164,
    VK_RMENU = 165,
    // The punctuation keys of a US layout.
    VK_OEM_1 = 186,      // ;
    VK_OEM_PLUS = 187,   // =
    VK_OEM_COMMA = 188,  // ,
    VK_OEM_MINUS = 189,  // -
    VK_OEM_PERIOD = 190, // .
    VK_OEM_2 = 191,      // /
    VK_OEM_3 = 192,      // `
    VK_OEM_4 = 219,      // [
    VK_OEM_5 = 220,      // backslash
    VK_OEM_6 = 221,      // ]
    VK_OEM_7 = 222,      // '
};

// Keyboard scan codes (extended keys have 0x80 added).
enum : int {
    DIK_ESCAPE = 0x01,
    DIK_BACK = 0x0E,
    DIK_TAB = 0x0F,
    DIK_RETURN = 0x1C,
    DIK_LCONTROL = 0x1D,
    DIK_LSHIFT = 0x2A,
    DIK_V = 0x2F,
    DIK_RSHIFT = 0x36,
    DIK_LMENU = 0x38,
    DIK_SPACE = 0x39,
    DIK_HOME = 0xC7,
    DIK_UP = 0xC8,
    DIK_LEFT = 0xCB,
    DIK_RIGHT = 0xCD,
    DIK_END = 0xCF,
    DIK_DOWN = 0xD0,
    DIK_DELETE = 0xD3,
};

// The scan code of a virtual key on a US keyboard; 0 when it has none.
int VirtualKeyToScanCode(int virtualKey);

// One game pad (the Xbox 360 kind): buttons, triggers 0 to 255, sticks
// -32768 to 32767. The packet number changes whenever the state does.
struct PadState {
    uint32_t packet;
    uint16_t buttons;
    uint8_t leftTrigger;
    uint8_t rightTrigger;
    int16_t thumbLX, thumbLY, thumbRX, thumbRY;
};
enum : uint16_t {
    PAD_DPAD_UP = 0x0001,
    PAD_DPAD_DOWN = 0x0002,
    PAD_DPAD_LEFT = 0x0004,
    PAD_DPAD_RIGHT = 0x0008,
    PAD_START = 0x0010,
    PAD_BACK = 0x0020,
    PAD_LEFT_THUMB = 0x0040,
    PAD_RIGHT_THUMB = 0x0080,
    PAD_LEFT_SHOULDER = 0x0100,
    PAD_RIGHT_SHOULDER = 0x0200,
    PAD_A = 0x1000,
    PAD_B = 0x2000,
    PAD_X = 0x4000,
    PAD_Y = 0x8000,
};
constexpr uint32_t MAX_PADS = 4;

// Another game controller; axes in the range the device was given.
struct JoystickState {
    int32_t x, y, z, rx, ry, rz;
    int32_t slider[2];
    int32_t velocitySlider;
    int32_t accelerationX;
    uint32_t pov[4];
    uint8_t buttons[32];
};
constexpr size_t MAX_PATH_LENGTH = 260;
struct JoystickInfo {
    char instanceName[MAX_PATH_LENGTH];
    char productName[MAX_PATH_LENGTH];
};

class InputSource {
public:
    virtual ~InputSource() = default;

    // Keyboard. Creating it may fail; reading fails while the keyboard is
    // lost, and acquiring it again may bring it back.
    virtual bool CreateKeyboard() = 0;
    virtual bool AcquireKeyboard(bool acquire) = 0;
    // 256 bytes by scan code, 0x80 set while the key is down.
    virtual bool ReadKeyboard(uint8_t state[256]) = 0;
    // The state of a virtual key at this moment.
    virtual bool IsVirtualKeyDown(int virtualKey) = 0;

    // Raw mouse movement, delivered by WM_INPUT messages to the window the
    // mouse is registered with; the message's second parameter names the data.
    virtual bool HasRawInput() = 0;
    virtual bool RegisterRawMouse(Window* window) = 0;
    virtual bool ReadRawMouse(intptr_t handle, int* dx, int* dy) = 0;

    // Pads 0 to 3; reading fails while the pad is not connected.
    virtual bool ReadPad(uint32_t pad, PadState* out) = 0;
    virtual bool IsGamepad(uint32_t pad) = 0;
    virtual void EnablePads(bool enable) = 0;

    // Other controllers, in the order of enumeration.
    virtual uint32_t GetJoystickCount() = 0;
    virtual bool GetJoystickInfo(uint32_t index, JoystickInfo* out) = 0;
    virtual bool OpenJoystick(uint32_t index) = 0;
    virtual bool AcquireJoystick(uint32_t index, bool acquire) = 0;
    // Polling fails while the controller is lost.
    virtual bool PollJoystick(uint32_t index) = 0;
    virtual bool ReadJoystick(uint32_t index, JoystickState* out) = 0;
};

// The current source; never null (the default source when none was set).
InputSource* GetInputSource();
// Sets the current source (null restores the default); returns the old one.
InputSource* SetInputSource(InputSource* source);

// Input played by a program: state set here is what the source reports, and
// every event also posts its window message to the attached window.
class ScriptedInputSource : public InputSource {
public:
    ScriptedInputSource();

    void AttachWindow(Window* window) { m_pWindow = window; }

    // Keys by virtual-key code: sets the scan-code state and the key state and
    // posts WM_KEYDOWN/WM_KEYUP (WM_SYSKEYDOWN/WM_SYSKEYUP while Alt is down).
    void KeyDown(int virtualKey);
    void KeyUp(int virtualKey);
    void Char(uint32_t character);
    // The cursor moves to a client position of the attached window.
    void MouseMove(int x, int y);
    void RawMouseMove(int dx, int dy);
    // Buttons 0 left, 1 middle, 2 right, 3 and 4 the extra buttons.
    void MouseButton(int button, bool down);
    void Wheel(int delta);

    void SetPad(uint32_t pad, const PadState& state);
    void DisconnectPad(uint32_t pad);
    uint32_t GetPadReads(uint32_t pad) const { return pad < MAX_PADS ? m_PadReads[pad] : 0; }

    void AddJoystick(const char* instanceName, const char* productName);
    void SetJoystick(uint32_t index, const JoystickState& state);
    void LoseJoystick(uint32_t index) { m_iJoystickLost |= 1u << index; }

    void LoseKeyboard() { m_bKeyboardLost = true; }
    void SetRawInput(bool available) { m_bRawInput = available; }
    void FailKeyboardCreation(bool fail) { m_bFailKeyboard = fail; }

    bool CreateKeyboard() override { return !m_bFailKeyboard; }
    bool AcquireKeyboard(bool acquire) override;
    bool ReadKeyboard(uint8_t state[256]) override;
    bool IsVirtualKeyDown(int virtualKey) override;
    bool HasRawInput() override { return m_bRawInput; }
    bool RegisterRawMouse(Window* window) override;
    bool ReadRawMouse(intptr_t handle, int* dx, int* dy) override;
    bool ReadPad(uint32_t pad, PadState* out) override;
    bool IsGamepad(uint32_t pad) override { return pad < MAX_PADS && m_iPadConnected & (1u << pad); }
    void EnablePads(bool enable) override { m_bPadsEnabled = enable; }
    uint32_t GetJoystickCount() override { return m_iJoysticks; }
    bool GetJoystickInfo(uint32_t index, JoystickInfo* out) override;
    bool OpenJoystick(uint32_t index) override { return index < m_iJoysticks; }
    bool AcquireJoystick(uint32_t index, bool acquire) override;
    bool PollJoystick(uint32_t index) override;
    bool ReadJoystick(uint32_t index, JoystickState* out) override;

    bool PadsEnabled() const { return m_bPadsEnabled; }
    bool KeyboardAcquired() const { return m_bKeyboardAcquired; }

private:
    static constexpr uint32_t MAX_JOYSTICKS = 8;
    static constexpr uint32_t RAW_SLOTS = 64;

    void Post(uint32_t message, uintptr_t wParam, intptr_t lParam);

    Window* m_pWindow = nullptr;
    uint8_t m_Keys[256] = {};
    uint8_t m_VirtualKeys[256] = {};
    PadState m_Pads[MAX_PADS] = {};
    uint32_t m_PadReads[MAX_PADS] = {};
    uint32_t m_iPadConnected = 0;
    JoystickInfo m_JoystickInfo[MAX_JOYSTICKS] = {};
    JoystickState m_Joysticks[MAX_JOYSTICKS] = {};
    uint32_t m_iJoysticks = 0;
    uint32_t m_iJoystickLost = 0;
    int m_RawMoves[RAW_SLOTS][2] = {};
    uint32_t m_iRawNext = 0;
    uint32_t m_iButtons = 0; // extra-button flags of the mouse messages
    bool m_bKeyboardLost = false;
    bool m_bKeyboardAcquired = false;
    bool m_bRawInput = true;
    bool m_bRawRegistered = false;
    bool m_bFailKeyboard = false;
    bool m_bPadsEnabled = true;
};

} // namespace plat
