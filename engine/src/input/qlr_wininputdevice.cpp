#include "input/qlr_wininputdevice.h"

#include "core/qlr_clipboard.h"
#include "core/qlr_services.h"
#include "core/qlr_timer.h"
#include "plat_input.h"
#include "plat_window.h"

#include <cmath>
#include <cstring>
#include <new>

namespace qlr {

namespace {

// The length of the UTF-8 sequence at p and its code point; 0 when the
// bytes there are no valid sequence (overlong forms, surrogates and code
// points past U+10FFFF included).
uint Utf8Sequence(const uchar* p, uint* code)
{
    const uint lead = p[0];
    uint length = 0, value = 0, least = 0;
    if (lead < 0x80) {
        *code = lead;
        return 1;
    }
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2, value = lead & 0x1F, least = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3, value = lead & 0x0F, least = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4, value = lead & 0x07, least = 0x10000;
    } else {
        return 0;
    }
    for (uint i = 1; i < length; ++i) {
        if ((p[i] & 0xC0) != 0x80)
            return 0;
        value = value << 6 | (p[i] & 0x3F);
    }
    if (value < least || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF))
        return 0;
    *code = value;
    return length;
}

// Hands the listener the clipboard's text as typed characters: decoded
// when the whole text is valid UTF-8 (characters past U+FFFF as their two
// surrogates), else each byte as the character of that code.
void PasteText(KeyboardListener* listener, const char* text)
{
    const auto* bytes = reinterpret_cast<const uchar*>(text ? text : "");
    bool valid = true;
    uint code = 0;
    for (const uchar* p = bytes; *p && valid;) {
        const uint length = Utf8Sequence(p, &code);
        valid = length != 0;
        p += length;
    }
    if (!valid) {
        for (const uchar* p = bytes; *p; ++p)
            listener->OnChar(*p);
        return;
    }
    for (const uchar* p = bytes; *p;) {
        p += Utf8Sequence(p, &code);
        if (code > 0xFFFF) {
            listener->OnChar(0xD800 + ((code - 0x10000) >> 10));
            listener->OnChar(0xDC00 + ((code - 0x10000) & 0x3FF));
        } else {
            listener->OnChar(code);
        }
    }
}

constexpr uint DOWN_BIT = 0x80000000u;
constexpr uint COUNTER_MASK = 0x7FFFFFFFu;
const char X360_NAME[] = "Controller (XBOX 360 For Windows)";

struct CurvePoint {
    float x, y;
};
// Values are multiples of 1/65536.
constexpr CurvePoint MOUSE_CURVE[] = {
    {0.0f, 0.0f},
    {0.4300079345703125f, 0.217498779296875f},
    {1.25f, 1.1999969482421875f},
    {3.8600006103515625f, 5.9499969482421875f},
    {40.0f, 140.0f},
};
constexpr uint CURVE_POINTS = sizeof(MOUSE_CURVE) / sizeof(MOUSE_CURVE[0]);

uint64 MillisecondsToTicks(uint ms)
{
    return Timer::GetFrequency() * ms / 1000;
}

plat::InputSource* Source()
{
    return plat::GetInputSource();
}

} // namespace

WinInputDevice::WinInputDevice()
{
    if (!Timer::IsInitialized())
        Timer::Init();
    m_pJoystickInfo =
        static_cast<plat::JoystickInfo*>(MemoryManager::Alloc(sizeof(plat::JoystickInfo) * MAX_JOYSTICKS));
    for (X360State& pad : m_X360)
        pad.hat = -1;
}

WinInputDevice::~WinInputDevice()
{
    plat::InputSource* source = Source();
    source->AcquireKeyboard(false);
    for (uint i = 0; i < m_iJoysticks; ++i)
        source->AcquireJoystick(m_JoystickSource[i], false);
    MemoryManager::Free(m_pJoystickInfo);
}

uint64 WinInputDevice::GetTicks()
{
    return Timer::GetTicks();
}

uint WinInputDevice::TranslateKey(uint vk)
{
    switch (vk) {
    case 8:
        return 14; // Backspace
    case 13:
        return 28; // Enter
    case 27:
        return 1; // Escape
    case 35:
        return 207; // End
    case 36:
        return 199; // Home
    case 37:
        return 203; // Left
    case 38:
        return 200; // Up
    case 39:
        return 205; // Right
    case 40:
        return 208; // Down
    case 46:
        return 211; // Delete
    case 160:
        return 42; // Left Shift
    case 161:
        return 54; // Right Shift
    default:
        return vk;
    }
}

int WinInputDevice::ScaleStick(int v, int d)
{
    if (v >= 0)
        return v < d ? 0 : (v - d) * 1000 / (32767 - d);
    return v > -d ? 0 : (v + d) * 1000 / (32768 - d);
}

int WinInputDevice::ScaleTrigger(int t)
{
    return t * 1000 / 255;
}

int WinInputDevice::DPadToHat(uint buttons)
{
    bool up = buttons & plat::PAD_DPAD_UP, down = buttons & plat::PAD_DPAD_DOWN;
    bool left = buttons & plat::PAD_DPAD_LEFT, right = buttons & plat::PAD_DPAD_RIGHT;
    if ((up && down) || (left && right))
        return -1;
    if (up)
        return right ? 4500 : left ? 31500 : 0;
    if (down)
        return right ? 13500 : left ? 22500 : 18000;
    if (right)
        return 9000;
    if (left)
        return 27000;
    return -1;
}

float WinInputDevice::MouseCurve(float s)
{
    if (s <= MOUSE_CURVE[0].x)
        return MOUSE_CURVE[0].y;
    uint i = 1;
    while (i < CURVE_POINTS - 1 && MOUSE_CURVE[i].x <= s)
        ++i;
    // Past the last point the last segment goes on, so fast moves keep
    // accelerating.
    const CurvePoint& a = MOUSE_CURVE[i - 1];
    const CurvePoint& b = MOUSE_CURVE[i];
    return a.y + (s - a.x) * (b.y - a.y) / (b.x - a.x);
}

bool WinInputDevice::Init(void* window)
{
    m_pWindow = static_cast<plat::Window*>(window);
    plat::InputSource* source = Source();
    m_bRawInput = source->HasRawInput() && source->RegisterRawMouse(m_pWindow);

    std::memset(m_Keys, 0, sizeof(m_Keys));
    m_iRawX = m_iRawY = 0;
    ClearJoystickState();
    std::memset(m_X360, 0, sizeof(m_X360)); // the shoulder bytes too
    for (X360State& pad : m_X360)
        pad.hat = -1;
    m_fMoveX = m_fMoveY = 0.0f;
    m_fWheel = m_fWheelAccumulator = 0.0f;

    if (!m_pJoystickInfo || !source->CreateKeyboard())
        return false;
    uint count = source->GetJoystickCount();
    plat::JoystickInfo info;
    for (uint i = 0; i < count; ++i)
        if (!source->GetJoystickInfo(i, &info) || !AddJoystick(i, info))
            break;
    return true;
}

bool WinInputDevice::AddJoystick(uint sourceIndex, const plat::JoystickInfo& info)
{
    if (m_iJoysticks == MAX_JOYSTICKS)
        return false;
    // Pads of the Xbox 360 kind are read as pads.
    if (std::strstr(info.instanceName, "XBOX 360") || std::strstr(info.productName, "XBOX 360"))
        return true;
    if (!Source()->OpenJoystick(sourceIndex))
        return false;
    m_JoystickSource[m_iJoysticks] = sourceIndex;
    m_pJoystickInfo[m_iJoysticks] = info;
    ++m_iJoysticks;
    return true;
}

void WinInputDevice::ButtonChange(uint button, bool down)
{
    m_MouseCounters[button] = (m_MouseCounters[button] + 1) & COUNTER_MASK;
    m_MouseButtons[button] = m_MouseCounters[button] | (down ? DOWN_BIT : 0);
    if (InputEventPlaceholder* cell = NewEvent()) {
        if (down)
            new (cell->m_Data) MouseButtonPressEvent(button);
        else
            new (cell->m_Data) MouseButtonReleaseEvent(button);
    }
}

intptr_t WinInputDevice::Message(void*, uint message, uintptr_t wParam, intptr_t lParam)
{
    ScopedLock lock(&m_Lock);
    switch (message) {
    case plat::WM_SETFOCUS:
        m_MouseButtons[0] = 0;
        break;
    case plat::WM_INPUT:
        if (m_eMode == INPUTMODE_RAW && m_bRawInput) {
            int dx = 0, dy = 0;
            if (Source()->ReadRawMouse(lParam, &dx, &dy)) {
                m_iRawX += dx;
                m_iRawY += dy;
                if (InputEventPlaceholder* cell = NewEvent())
                    new (cell->m_Data) MouseMoveEvent(dx, dy);
            }
        }
        break;
    case plat::WM_KEYDOWN: {
        uint key = TranslateKey(uint(wParam));
        if (m_pKeyboardListener) {
            if (wParam == 0x56 && Source()->IsVirtualKeyDown(plat::VK_LCONTROL)) {
                // Ctrl+V pastes the clipboard's text as typed characters.
                PasteText(m_pKeyboardListener, _ImportFromClipboard());
                return 1;
            }
            m_pKeyboardListener->OnKey(key, 0);
        }
        if (InputEventPlaceholder* cell = NewEvent())
            new (cell->m_Data) KeyPressEvent(key);
        break;
    }
    case plat::WM_KEYUP:
        if (InputEventPlaceholder* cell = NewEvent())
            new (cell->m_Data) KeyReleaseEvent(TranslateKey(uint(wParam)));
        break;
    case plat::WM_CHAR:
        if (m_pKeyboardListener && m_pKeyboardListener->OnChar(uint(wParam)))
            return 1;
        if (InputEventPlaceholder* cell = NewEvent())
            new (cell->m_Data) CharEvent(uint(wParam));
        break;
    case plat::WM_MOUSEMOVE:
        m_iCursorX = plat::LowWord(uintptr_t(lParam));
        m_iCursorY = plat::HighWord(uintptr_t(lParam));
        if (InputEventPlaceholder* cell = NewEvent())
            new (cell->m_Data) MousePositionEvent(m_iCursorX, m_iCursorY);
        break;
    case plat::WM_LBUTTONDOWN:
        ButtonChange(0, true);
        break;
    case plat::WM_LBUTTONUP:
        ButtonChange(0, false);
        break;
    case plat::WM_MBUTTONDOWN:
        ButtonChange(1, true);
        break;
    case plat::WM_MBUTTONUP:
        ButtonChange(1, false);
        break;
    case plat::WM_RBUTTONDOWN:
        ButtonChange(2, true);
        break;
    case plat::WM_RBUTTONUP:
        ButtonChange(2, false);
        break;
    case plat::WM_MOUSEWHEEL:
        m_fWheelAccumulator += float(plat::HighWord(wParam)) / 120.0f;
        if (InputEventPlaceholder* cell = NewEvent())
            new (cell->m_Data) MouseWheelEvent(m_fWheelAccumulator);
        break;
    case plat::WM_XBUTTONDOWN:
        if (wParam & plat::MK_XBUTTON1)
            ButtonChange(3, true);
        if (wParam & plat::MK_XBUTTON2)
            ButtonChange(4, true);
        break;
    case plat::WM_XBUTTONUP:
        if ((m_MouseButtons[3] & DOWN_BIT) && !(wParam & plat::MK_XBUTTON1))
            ButtonChange(3, false);
        if ((m_MouseButtons[4] & DOWN_BIT) && !(wParam & plat::MK_XBUTTON2))
            ButtonChange(4, false);
        break;
    default:
        break;
    }
    return 0;
}

void WinInputDevice::Update(uint devices)
{
    ScopedLock lock(&m_Lock);
    if (std::fabs(m_fWheelAccumulator) > 0.5f) {
        m_fWheel = m_fWheelAccumulator;
        m_fWheelAccumulator = 0.0f;
    } else {
        m_fWheel = 0.0f;
    }
    if (devices & DEVICE_PADS) {
        UpdatePads();
        UpdateJoysticks();
    }
    if (devices & DEVICE_KEYBOARD)
        UpdateKeyboard();
    if (devices & DEVICE_MOUSE) {
        UpdateMouse();
    } else {
        m_fMoveX = m_fMoveY = 0.0f;
    }
    HandleEvents();
}

void WinInputDevice::UpdatePads()
{
    plat::InputSource* source = Source();
    const uint64 retry = MillisecondsToTicks(PAD_RETRY_MS);
    for (uint p = 0; p < MAX_X360_JOYSTICKS; ++p) {
        uint bit = 1u << p;
        uint64 now = GetTicks();
        if (!(m_iX360Connected & bit) && (m_iX360Tried & bit) && now < m_iX360PollTime[p] + retry)
            continue;
        m_iX360Tried |= bit;
        // Spread the retries of the four pads over different frames.
        m_iX360PollTime[p] = now + MillisecondsToTicks(10) * p;
        plat::PadState state;
        if (!source->ReadPad(p, &state)) {
            m_iX360Connected &= ~bit;
            continue;
        }
        m_iX360Connected |= bit;
        if (state.packet == m_iX360Packet[p])
            continue;
        m_iX360Packet[p] = state.packet;
        X360State& pad = m_X360[p];
        pad.leftX = ScaleStick(state.thumbLX, LEFT_DEADZONE);
        pad.leftY = ScaleStick(state.thumbLY, LEFT_DEADZONE);
        pad.rightX = ScaleStick(state.thumbRX, RIGHT_DEADZONE);
        pad.rightY = ScaleStick(state.thumbRY, RIGHT_DEADZONE);
        pad.leftTrigger = ScaleTrigger(state.leftTrigger);
        pad.rightTrigger = ScaleTrigger(state.rightTrigger);
        static const uint16_t order[10] = {plat::PAD_A,
                                           plat::PAD_B,
                                           plat::PAD_X,
                                           plat::PAD_Y,
                                           plat::PAD_START,
                                           plat::PAD_BACK,
                                           plat::PAD_LEFT_THUMB,
                                           plat::PAD_RIGHT_THUMB,
                                           plat::PAD_LEFT_SHOULDER,
                                           plat::PAD_RIGHT_SHOULDER};
        for (uint b = 0; b < 10; ++b)
            pad.buttons[b] = (state.buttons & order[b]) ? 0xFF : 0;
        pad.hat = DPadToHat(state.buttons);
    }
}

void WinInputDevice::UpdateJoysticks()
{
    plat::InputSource* source = Source();
    for (uint i = 0; i < m_iJoysticks; ++i) {
        uint index = m_JoystickSource[i];
        if (!source->PollJoystick(index))
            source->AcquireJoystick(index, true);
        plat::JoystickState state;
        if (!source->ReadJoystick(index, &state))
            continue;
        JoyState& joy = m_Joy[i];
        joy.axes[0] = state.x;
        joy.axes[1] = state.y;
        joy.axes[2] = state.z;
        joy.rotations[0] = state.rx;
        joy.rotations[1] = state.ry;
        joy.rotations[2] = state.rz;
        joy.sliders[0] = state.slider[0];
        joy.sliders[1] = state.slider[1];
        joy.sliders[2] = state.velocitySlider;
        joy.sliders[3] = state.accelerationX;
        for (uint k = 0; k < 4; ++k)
            joy.povs[k] = int(state.pov[k]);
        std::memcpy(joy.buttons, state.buttons, MAX_JOY_BUTTONS);
    }
}

void WinInputDevice::UpdateKeyboard()
{
    plat::InputSource* source = Source();
    uchar now[256];
    if (!source->ReadKeyboard(now)) {
        source->AcquireKeyboard(true);
        return;
    }
    // Alt+Tab belongs to the system: Tab stays up meanwhile.
    if ((now[plat::DIK_TAB] & 0x80) && (now[plat::DIK_LMENU] & 0x80))
        now[plat::DIK_TAB] = 0;
    for (uint key = 0; key < 256; ++key) {
        if (now[key] & 0x80) {
            if (m_Keys[key] == 0) {
                QueueActionEvents<ActionPressEvent>(key);
                m_Keys[key] = 1;
            }
        } else if (m_Keys[key] != 0) {
            QueueActionEvents<ActionReleaseEvent>(key);
            m_Keys[key] = 0;
        }
    }
}

void WinInputDevice::UpdateMouse()
{
    int x = 0, y = 0;
    plat::GetCursorPos(&x, &y);
    int halfWidth = 0, halfHeight = 0;
    if (m_pWindow) {
        m_pWindow->ScreenToClient(&x, &y);
        plat::Rect rect = m_pWindow->GetWindowRect();
        halfWidth = rect.Width() / 2;
        halfHeight = rect.Height() / 2;
    }
    int dx, dy;
    if (m_eMode != INPUTMODE_DEFAULT && m_bRawInput) {
        dx = m_iRawX;
        dy = m_iRawY;
        m_iRawX = m_iRawY = 0;
    } else {
        dx = x - halfWidth;
        dy = y - halfHeight;
    }
    if (m_bFirstMouseUpdate) {
        dx = dy = 0;
        m_bFirstMouseUpdate = false;
    }
    if (m_bCaptureCursor && m_pWindow && m_pWindow->IsForeground()) {
        int cx = halfWidth, cy = halfHeight;
        m_pWindow->ClientToScreen(&cx, &cy);
        plat::SetCursorPos(cx, cy);
    }
    m_fMoveX = float(dx);
    m_fMoveY = float(dy);
}

void WinInputDevice::GetMouseState(float* x, float* y, float* wheel)
{
    float s = 0.1f * std::sqrt(m_fMoveX * m_fMoveX + m_fMoveY * m_fMoveY);
    float factor = s > 0.0f ? MouseCurve(s) / s : 1.0f;
    if (x)
        *x = factor * m_fMoveX * m_fMouseSpeedX;
    if (y)
        *y = factor * m_fMoveY * m_fMouseSpeedY;
    if (wheel)
        *wheel = m_fWheel;
}

void WinInputDevice::SetAcquire(bool acquire)
{
    if (acquire)
        Reset(DEVICE_KEYBOARD | DEVICE_MOUSE | DEVICE_PADS);
    plat::InputSource* source = Source();
    source->AcquireKeyboard(acquire);
    for (uint i = 0; i < m_iJoysticks; ++i)
        source->AcquireJoystick(m_JoystickSource[i], acquire);
    source->EnablePads(acquire);
}

void WinInputDevice::Reset(uint devices)
{
    if (devices & DEVICE_MOUSE) {
        if (m_pWindow) {
            plat::Rect rect = m_pWindow->GetWindowRect();
            SetCursorPosition(rect.Width() / 2, rect.Height() / 2);
        }
        m_fMoveX = m_fMoveY = 0.0f;
        m_fWheelAccumulator = m_fWheel = 0.0f;
        std::memset(m_MouseButtons, 0, sizeof(m_MouseButtons));
        std::memset(m_MouseCounters, 0, sizeof(m_MouseCounters));
    }
    if (devices & DEVICE_KEYBOARD)
        for (uchar& key : m_Keys)
            if (key == 1)
                key = 0;
    if (devices & DEVICE_PADS)
        ClearJoystickState();
    DestroyEvents();
}

bool WinInputDevice::KeyState(uint key, bool clear)
{
    if (key >= 256 || m_Keys[key] != 1)
        return false;
    if (clear)
        m_Keys[key] = 2;
    return true;
}

void WinInputDevice::KeyClear(uint key)
{
    if (key < 256)
        m_Keys[key] = 2;
}

uint WinInputDevice::KeySet(uint key, bool down)
{
    if (key >= 256)
        return 0;
    uint old = m_Keys[key];
    if (!down)
        m_Keys[key] = 0;
    else if (old != 2)
        m_Keys[key] = 1;
    return old;
}

bool WinInputDevice::ActionState(uint action, bool clear)
{
    if (action >= m_Actions.Count())
        return false;
    for (uint key : {uint(m_Actions[action].key1), uint(m_Actions[action].key2)}) {
        if (key > 0 && KeyState(key, false)) {
            if (clear)
                KeyClear(key);
            return true;
        }
    }
    return false;
}

void WinInputDevice::ActionClear(uint action)
{
    if (action >= m_Actions.Count())
        return;
    for (uint key : {uint(m_Actions[action].key1), uint(m_Actions[action].key2)})
        if (key > 0 && KeyState(key, false))
            KeyClear(key);
}

void WinInputDevice::ActionSet(uint, bool) {}

uint WinInputDevice::GetMouseButton(uint button)
{
    return button < MAX_MOUSE_BUTTONS ? m_MouseButtons[button] : 0;
}

bool WinInputDevice::GetCursorPosition(int* x, int* y)
{
    int sx = 0, sy = 0;
    plat::GetCursorPos(&sx, &sy);
    if (!m_pWindow) {
        if (x)
            *x = 0;
        if (y)
            *y = 0;
        return false;
    }
    plat::Rect rect = m_pWindow->GetWindowRect();
    int cx = sx, cy = sy;
    m_pWindow->ScreenToClient(&cx, &cy);
    if (x)
        *x = cx < 0 ? 0 : cx > rect.right ? rect.right : cx;
    if (y)
        *y = cy < 0 ? 0 : cy > rect.bottom ? rect.bottom : cy;
    return sx >= rect.left && sx <= rect.right && sy >= rect.top && sy <= rect.bottom;
}

void WinInputDevice::SetCursorPosition(int x, int y)
{
    if (!m_pWindow)
        return;
    m_pWindow->ClientToScreen(&x, &y);
    plat::SetCursorPos(x, y);
}

template <class F> int WinInputDevice::FirstPadValue(uint set, F get, int none) const
{
    for (uint p = 0; p < MAX_X360_JOYSTICKS; ++p)
        if ((set & (1u << p)) && get(m_X360[p]) != none)
            return get(m_X360[p]);
    return none;
}

uint WinInputDevice::GetJoyLAxis(int joystick, float* out, uint count)
{
    int set = PadSet(joystick);
    if (set >= 0) {
        uint n = count < 2 ? count : 2;
        if (n > 0)
            out[0] = float(FirstPadValue(
                uint(set), [](const X360State& s) { return s.leftX; }, 0));
        if (n > 1)
            out[1] = float(FirstPadValue(
                uint(set), [](const X360State& s) { return s.leftY; }, 0));
        return n;
    }
    if (uint(joystick) >= MAX_JOYSTICKS)
        return 0;
    uint n = count < MAX_JOY_LAXES ? count : MAX_JOY_LAXES;
    for (uint i = 0; i < n; ++i)
        out[i] = float(m_Joy[joystick].axes[i]);
    return n;
}

uint WinInputDevice::GetJoyRAxis(int joystick, float* out, uint count)
{
    int set = PadSet(joystick);
    if (set >= 0) {
        uint n = count < 2 ? count : 2;
        if (n > 0)
            out[0] = float(FirstPadValue(
                uint(set), [](const X360State& s) { return s.rightX; }, 0));
        if (n > 1)
            out[1] = float(FirstPadValue(
                uint(set), [](const X360State& s) { return s.rightY; }, 0));
        return n;
    }
    if (uint(joystick) >= MAX_JOYSTICKS)
        return 0;
    uint n = count < MAX_JOY_RAXES ? count : MAX_JOY_RAXES;
    for (uint i = 0; i < n; ++i)
        out[i] = float(m_Joy[joystick].rotations[i]);
    return n;
}

uint WinInputDevice::GetJoySliders(int joystick, float* out, uint count)
{
    int set = PadSet(joystick);
    if (set >= 0) {
        uint n = count < 2 ? count : 2;
        if (n > 0)
            out[0] = float(FirstPadValue(
                uint(set), [](const X360State& s) { return s.leftTrigger; }, 0));
        if (n > 1)
            out[1] = float(FirstPadValue(
                uint(set), [](const X360State& s) { return s.rightTrigger; }, 0));
        return n;
    }
    if (uint(joystick) >= MAX_JOYSTICKS)
        return 0;
    uint n = count < MAX_JOY_SLIDERS ? count : MAX_JOY_SLIDERS;
    for (uint i = 0; i < n; ++i)
        out[i] = float(m_Joy[joystick].sliders[i]);
    return n;
}

uint WinInputDevice::GetJoyButtons(int joystick, uchar* out, uint count)
{
    int set = PadSet(joystick);
    if (set >= 0) {
        uint n = count < X360_BUTTONS ? count : X360_BUTTONS;
        for (uint i = 0; i < n; ++i) {
            uchar value = 0;
            for (uint p = 0; p < MAX_X360_JOYSTICKS; ++p)
                if (set & (1 << p))
                    value |= m_X360[p].buttons[i];
            out[i] = value;
        }
        return n;
    }
    if (uint(joystick) >= MAX_JOYSTICKS)
        return 0;
    uint n = count < MAX_JOY_BUTTONS ? count : MAX_JOY_BUTTONS;
    std::memcpy(out, m_Joy[joystick].buttons, n);
    return n;
}

uint WinInputDevice::GetJoyPOVs(int joystick, int* out, uint count)
{
    int set = PadSet(joystick);
    if (set >= 0) {
        if (count == 0)
            return 0;
        out[0] = FirstPadValue(
            uint(set), [](const X360State& s) { return s.hat; }, -1);
        return 1;
    }
    if (uint(joystick) >= MAX_JOYSTICKS)
        return 0;
    uint n = count < MAX_JOY_POVS ? count : MAX_JOY_POVS;
    for (uint i = 0; i < n; ++i) {
        int pov = m_Joy[joystick].povs[i];
        out[i] = (pov & 0xFFFF) == 0xFFFF ? -1 : pov;
    }
    return n;
}

bool WinInputDevice::IsJoystickConnected(int joystick)
{
    if (joystick & X360_SELECTOR) {
        uint pad = uint(joystick) & ~uint(X360_SELECTOR);
        return pad < MAX_X360_JOYSTICKS && Source()->IsGamepad(pad);
    }
    return uint(joystick) < m_iJoysticks;
}

bool WinInputDevice::GetJoystickInfo(int joystick, char* name, char* product)
{
    if (joystick & X360_SELECTOR) {
        uint pad = uint(joystick) & ~uint(X360_SELECTOR);
        if (pad >= MAX_X360_JOYSTICKS || !Source()->IsGamepad(pad))
            return false;
        std::strcpy(name, X360_NAME);
        std::strcpy(product, X360_NAME);
        return true;
    }
    if (uint(joystick) >= m_iJoysticks)
        return false;
    std::memcpy(name, m_pJoystickInfo[joystick].instanceName, plat::MAX_PATH_LENGTH);
    std::memcpy(product, m_pJoystickInfo[joystick].productName, plat::MAX_PATH_LENGTH);
    name[plat::MAX_PATH_LENGTH - 1] = product[plat::MAX_PATH_LENGTH - 1] = 0;
    return true;
}

int WinInputDevice::GetPreferredJoystick()
{
    if (EngineService* engine = GetEngineService())
        engine->GetSignedUsers();
    uint set = m_iPlayerMask & m_iX360Connected;
    return set ? X360_SELECTOR | int(set) : -1;
}

void WinInputDevice::ClearJoystickState()
{
    uchar leftShoulder = m_X360[0].buttons[8];
    uchar rightShoulder = m_X360[0].buttons[9];
    std::memset(m_X360, 0, sizeof(m_X360));
    std::memset(m_Joy, 0, sizeof(m_Joy));
    for (X360State& pad : m_X360)
        pad.hat = -1;
    m_X360[0].buttons[8] = leftShoulder;
    m_X360[0].buttons[9] = rightShoulder;
}

} // namespace qlr
