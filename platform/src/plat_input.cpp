#include "plat_input.h"

#include "plat_window.h"

#include <cstring>

namespace plat {

int VirtualKeyToScanCode(int vk)
{
    static const uint8_t letters[26] = {0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17,
                                        0x24, 0x25, 0x26, 0x32, 0x31, 0x18, 0x19, 0x10, 0x13,
                                        0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C};
    static const uint8_t keypad[10] = {0x52, 0x4F, 0x50, 0x51, 0x4B, 0x4C, 0x4D, 0x47, 0x48, 0x49};
    if (vk >= 'A' && vk <= 'Z')
        return letters[vk - 'A'];
    if (vk >= '1' && vk <= '9')
        return 2 + (vk - '1');
    if (vk == '0')
        return 11;
    if (vk >= VK_F1 && vk < VK_F1 + 10)
        return 0x3B + (vk - VK_F1);
    if (vk >= VK_NUMPAD0 && vk < VK_NUMPAD0 + 10)
        return keypad[vk - VK_NUMPAD0];
    switch (vk) {
    case VK_F1 + 10:
        return 0x57;
    case VK_F1 + 11:
        return 0x58;
    case VK_BACK:
        return DIK_BACK;
    case VK_TAB:
        return DIK_TAB;
    case VK_RETURN:
        return DIK_RETURN;
    case VK_SHIFT:
    case VK_LSHIFT:
        return DIK_LSHIFT;
    case VK_RSHIFT:
        return DIK_RSHIFT;
    case VK_CONTROL:
    case VK_LCONTROL:
        return DIK_LCONTROL;
    case VK_RCONTROL:
        return 0x9D;
    case VK_MENU:
    case VK_LMENU:
        return DIK_LMENU;
    case VK_RMENU:
        return 0xB8;
    case VK_CAPITAL:
        return 0x3A;
    case VK_ESCAPE:
        return DIK_ESCAPE;
    case VK_SPACE:
        return DIK_SPACE;
    case VK_PRIOR:
        return 0xC9;
    case VK_NEXT:
        return 0xD1;
    case VK_END:
        return DIK_END;
    case VK_HOME:
        return DIK_HOME;
    case VK_LEFT:
        return DIK_LEFT;
    case VK_UP:
        return DIK_UP;
    case VK_RIGHT:
        return DIK_RIGHT;
    case VK_DOWN:
        return DIK_DOWN;
    case VK_INSERT:
        return 0xD2;
    case VK_DELETE:
        return DIK_DELETE;
    case VK_LWIN:
        return 0xDB;
    case VK_RWIN:
        return 0xDC;
    case VK_MULTIPLY:
        return 0x37;
    case VK_ADD:
        return 0x4E;
    case VK_SUBTRACT:
        return 0x4A;
    case VK_DECIMAL:
        return 0x53;
    case VK_DIVIDE:
        return 0xB5;
    case VK_NUMLOCK:
        return 0x45;
    case VK_SCROLL:
        return 0x46;
    case VK_OEM_1:
        return 0x27;
    case VK_OEM_PLUS:
        return 0x0D;
    case VK_OEM_COMMA:
        return 0x33;
    case VK_OEM_MINUS:
        return 0x0C;
    case VK_OEM_PERIOD:
        return 0x34;
    case VK_OEM_2:
        return 0x35;
    case VK_OEM_3:
        return 0x29;
    case VK_OEM_4:
        return 0x1A;
    case VK_OEM_5:
        return 0x2B;
    case VK_OEM_6:
        return 0x1B;
    case VK_OEM_7:
        return 0x28;
    default:
        return 0;
    }
}

namespace {

// No devices beyond a keyboard whose keys are all up.
class DefaultInputSource : public InputSource {
public:
    bool CreateKeyboard() override { return true; }
    bool AcquireKeyboard(bool) override { return true; }
    bool ReadKeyboard(uint8_t state[256]) override
    {
        std::memset(state, 0, 256);
        return true;
    }
    bool IsVirtualKeyDown(int) override { return false; }
    bool HasRawInput() override { return false; }
    bool RegisterRawMouse(Window*) override { return false; }
    bool ReadRawMouse(intptr_t, int*, int*) override { return false; }
    bool ReadPad(uint32_t, PadState*) override { return false; }
    bool IsGamepad(uint32_t) override { return false; }
    void EnablePads(bool) override {}
    uint32_t GetJoystickCount() override { return 0; }
    bool GetJoystickInfo(uint32_t, JoystickInfo*) override { return false; }
    bool OpenJoystick(uint32_t) override { return false; }
    bool AcquireJoystick(uint32_t, bool) override { return false; }
    bool PollJoystick(uint32_t) override { return false; }
    bool ReadJoystick(uint32_t, JoystickState*) override { return false; }
};

DefaultInputSource g_DefaultSource;
InputSource* g_pSource = &g_DefaultSource;

} // namespace

InputSource* GetInputSource()
{
    return g_pSource;
}

InputSource* SetInputSource(InputSource* source)
{
    InputSource* old = g_pSource;
    g_pSource = source ? source : &g_DefaultSource;
    return old;
}

ScriptedInputSource::ScriptedInputSource() = default;

void ScriptedInputSource::Post(uint32_t message, uintptr_t wParam, intptr_t lParam)
{
    if (m_pWindow)
        m_pWindow->PostMessage(message, wParam, lParam);
}

void ScriptedInputSource::KeyDown(int vk)
{
    bool alt = m_VirtualKeys[VK_LMENU] || m_VirtualKeys[VK_RMENU] || vk == VK_LMENU || vk == VK_RMENU;
    m_VirtualKeys[vk & 255] = 1;
    if (int scan = VirtualKeyToScanCode(vk))
        m_Keys[scan] = 0x80;
    Post(alt ? WM_SYSKEYDOWN : WM_KEYDOWN, uintptr_t(vk), 1);
}

void ScriptedInputSource::KeyUp(int vk)
{
    m_VirtualKeys[vk & 255] = 0;
    bool alt = m_VirtualKeys[VK_LMENU] || m_VirtualKeys[VK_RMENU] || vk == VK_LMENU || vk == VK_RMENU;
    if (int scan = VirtualKeyToScanCode(vk))
        m_Keys[scan] = 0;
    Post(alt ? WM_SYSKEYUP : WM_KEYUP, uintptr_t(vk), intptr_t(0xC0000001u));
}

void ScriptedInputSource::Char(uint32_t character)
{
    Post(WM_CHAR, character, 1);
}

void ScriptedInputSource::MouseMove(int x, int y)
{
    int sx = x, sy = y;
    if (m_pWindow)
        m_pWindow->ClientToScreen(&sx, &sy);
    SetCursorPos(sx, sy);
    Post(WM_MOUSEMOVE, m_iButtons, MakeLParam(x, y));
}

void ScriptedInputSource::RawMouseMove(int dx, int dy)
{
    uint32_t slot = m_iRawNext++ % RAW_SLOTS;
    m_RawMoves[slot][0] = dx;
    m_RawMoves[slot][1] = dy;
    if (m_bRawRegistered)
        Post(WM_INPUT, 0, intptr_t(slot + 1));
}

void ScriptedInputSource::MouseButton(int button, bool down)
{
    int x = 0, y = 0;
    GetCursorPos(&x, &y);
    if (m_pWindow)
        m_pWindow->ScreenToClient(&x, &y);
    intptr_t where = MakeLParam(x, y);
    switch (button) {
    case 0:
        Post(down ? WM_LBUTTONDOWN : WM_LBUTTONUP, 0, where);
        break;
    case 1:
        Post(down ? WM_MBUTTONDOWN : WM_MBUTTONUP, 0, where);
        break;
    case 2:
        Post(down ? WM_RBUTTONDOWN : WM_RBUTTONUP, 0, where);
        break;
    case 3:
    case 4: {
        uint32_t flag = button == 3 ? MK_XBUTTON1 : MK_XBUTTON2;
        m_iButtons = down ? (m_iButtons | flag) : (m_iButtons & ~flag);
        Post(down ? WM_XBUTTONDOWN : WM_XBUTTONUP, MakeWParam(int(m_iButtons), button - 2), where);
        break;
    }
    default:
        break;
    }
}

void ScriptedInputSource::Wheel(int delta)
{
    Post(WM_MOUSEWHEEL, MakeWParam(int(m_iButtons), delta), 0);
}

void ScriptedInputSource::SetPad(uint32_t pad, const PadState& state)
{
    if (pad >= MAX_PADS)
        return;
    m_Pads[pad] = state;
    m_iPadConnected |= 1u << pad;
}

void ScriptedInputSource::DisconnectPad(uint32_t pad)
{
    if (pad < MAX_PADS)
        m_iPadConnected &= ~(1u << pad);
}

void ScriptedInputSource::AddJoystick(const char* instanceName, const char* productName)
{
    if (m_iJoysticks == MAX_JOYSTICKS)
        return;
    JoystickInfo& info = m_JoystickInfo[m_iJoysticks];
    std::strncpy(info.instanceName, instanceName, MAX_PATH_LENGTH - 1);
    std::strncpy(info.productName, productName, MAX_PATH_LENGTH - 1);
    ++m_iJoysticks;
}

void ScriptedInputSource::SetJoystick(uint32_t index, const JoystickState& state)
{
    if (index < MAX_JOYSTICKS)
        m_Joysticks[index] = state;
}

bool ScriptedInputSource::AcquireKeyboard(bool acquire)
{
    m_bKeyboardAcquired = acquire;
    if (acquire)
        m_bKeyboardLost = false;
    return true;
}

bool ScriptedInputSource::ReadKeyboard(uint8_t state[256])
{
    if (m_bKeyboardLost)
        return false;
    std::memcpy(state, m_Keys, 256);
    return true;
}

bool ScriptedInputSource::IsVirtualKeyDown(int vk)
{
    return vk >= 0 && vk < 256 && m_VirtualKeys[vk];
}

bool ScriptedInputSource::RegisterRawMouse(Window* window)
{
    m_bRawRegistered = m_bRawInput && window;
    return m_bRawRegistered;
}

bool ScriptedInputSource::ReadRawMouse(intptr_t handle, int* dx, int* dy)
{
    if (handle < 1 || handle > intptr_t(RAW_SLOTS))
        return false;
    *dx = m_RawMoves[handle - 1][0];
    *dy = m_RawMoves[handle - 1][1];
    return true;
}

bool ScriptedInputSource::ReadPad(uint32_t pad, PadState* out)
{
    if (pad >= MAX_PADS)
        return false;
    ++m_PadReads[pad];
    if (!m_bPadsEnabled || !(m_iPadConnected & (1u << pad)))
        return false;
    *out = m_Pads[pad];
    return true;
}

bool ScriptedInputSource::GetJoystickInfo(uint32_t index, JoystickInfo* out)
{
    if (index >= m_iJoysticks)
        return false;
    *out = m_JoystickInfo[index];
    return true;
}

bool ScriptedInputSource::AcquireJoystick(uint32_t index, bool acquire)
{
    if (index >= m_iJoysticks)
        return false;
    if (acquire)
        m_iJoystickLost &= ~(1u << index);
    return true;
}

bool ScriptedInputSource::PollJoystick(uint32_t index)
{
    return index < m_iJoysticks && !(m_iJoystickLost & (1u << index));
}

bool ScriptedInputSource::ReadJoystick(uint32_t index, JoystickState* out)
{
    if (index >= m_iJoysticks || (m_iJoystickLost & (1u << index)))
        return false;
    *out = m_Joysticks[index];
    return true;
}

} // namespace plat
