// The widget manager's pointer and controller input: the mouse and the
// controller reported once a frame become widget events for the widget
// under the pointer (or holding the capture) and for the focus, and the
// hardware cursor is made from image-set images.
#include <cmath>
#include <cstdlib>

#include "input/qlr_inputdevice.h"
#include "render/qlr_renderer.h"
#include "render/qlr_texture.h"
#include "widgets/qlr_imageset.h"
#include "widgets/qlr_imagewidget.h"
#include "widgets/qlr_iwidgetmanager.h"
#include "widgets/qlr_truncint.h"
#include "widgets/qlr_widget.h"
#include "widgets/qlr_widgetevent.h"
#include "widgets/qlr_widgetlock.h"

namespace qlr {

namespace {

constexpr uint kPressedBit = 0x80000000u;
constexpr uint kCtrlButtonBits = 6;
constexpr uint kCodeFirstButton = 1;
constexpr uint kCodeFirstSlider = 7;
constexpr uint kCodeFirstAxis = 11;
constexpr uint kCodePOV = 15;
constexpr uint kCodeFirstCtrlButton = 16;
constexpr int kDoubleClickDistance = 2;
constexpr double kDoubleClickMilliseconds = 500.0;

// The last press of each mouse button, for the whole program.
struct ClickTrack {
    uint previousState = 0;
    const Widget* widget = nullptr;
    uint64 time = 0;
    int x = 0, y = 0;
};
ClickTrack g_Clicks[3];

bool IsPressed(uint state)
{
    return (state & kPressedBit) != 0;
}

int PressedValue(int value)
{
    return static_cast<int>(static_cast<uint>(value) | kPressedBit);
}

} // namespace

void IWidgetManager::ResetClickTracking()
{
    for (ClickTrack& click : g_Clicks)
        click = ClickTrack();
}

void IWidgetManager::ForgetClicksOn(const Widget* widget)
{
    for (ClickTrack& click : g_Clicks) {
        if (click.widget == widget)
            click.widget = nullptr;
    }
}

void IWidgetManager::SetClock(WidgetClock* clock)
{
    WidgetLock scope(m_Mutex);
    m_pClock = clock ? clock : WidgetClock::GetTimerClock();
    m_bTransitionsStarted = false;
}

void IWidgetManager::GetLastMousePos(int* x, int* y)
{
    if (x)
        *x = m_iLastMouseX;
    if (y)
        *y = m_iLastMouseY;
}

void IWidgetManager::SendTo(int position, const WidgetEvent& event)
{
    if (Widget* target = GetDispatch(position))
        target->HandleEvent(event);
}

Rect2D IWidgetManager::IntersectClip(const Rect2D& a, const Rect2D& b)
{
    const float left = std::fmax(a.x, b.x);
    const float top = std::fmax(a.y, b.y);
    const float width = std::fmax(0.0f, std::fmin(a.x + a.width, b.x + b.width) - left);
    const float height = std::fmax(0.0f, std::fmin(a.y + a.height, b.y + b.height) - top);
    Rect2D r;
    r.x = std::floor(left);
    r.y = std::floor(top);
    r.width = std::floor(r.x + width) - r.x;
    r.height = std::floor(r.y + height) - r.y;
    return r;
}

// --- the mouse

void IWidgetManager::ReportMouse(int x, int y, const uint buttons[3], int wheel, Widget* root)
{
    WidgetLock scope(m_Mutex);
    Lock();
    if (m_pMousePointer)
        m_pMousePointer->SetPos(static_cast<float>(x), static_cast<float>(y), true);
    if (Renderer* renderer = g_pRender)
        renderer->SetCursorPos(x, y);
    const bool moved = x != m_iLastMouseX || y != m_iLastMouseY;
    m_iLastMouseX = x;
    m_iLastMouseY = y;

    uint states[3] = {};
    for (uint i = 0; i < 3; ++i)
        states[i] = buttons ? buttons[i] : 0;

    const int entry = PushDispatch(m_pCapture);
    if (entry < 0) {
        Unlock();
        return;
    }
    // The capture ends with the release of the left button; this report
    // still goes to the widget that held it.
    if (!IsPressed(states[0]) && IsPressed(g_Clicks[0].previousState))
        m_pCapture = nullptr;
    if (!m_Dispatch[entry])
        m_Dispatch[entry] = PointerQuery(x, y, root);

    if (GetDispatch(entry) != m_pUnderCursor) {
        if (m_pUnderCursor)
            m_pUnderCursor->HandleEvent(WidgetEventMouseLeave(m_pUnderCursor, x, y, GetDispatch(entry)));
        // A widget that the leave handler removed is no longer the target.
        m_pUnderCursor = GetDispatch(entry);
        SendTo(entry, WidgetEventMouseEnter(GetDispatch(entry), x, y));
    }

    if (Widget* target = GetDispatch(entry); target && moved) {
        if (target != m_pMouseOver) {
            m_pPrevMouseOver = m_pMouseOver;
            m_pMouseOver = target->IsFlagSet(WF_DISABLED) ? nullptr : target;
            m_fMouseOverTransition = 0.0f;
        }
        SendTo(entry, WidgetEventMouseMove(target, x, y));
    }

    const uint64 now = m_pClock->GetTicks();
    const uint64 frequency = m_pClock->GetFrequency();
    for (uint i = 0; i < 3; ++i) {
        ClickTrack& click = g_Clicks[i];
        const bool down = IsPressed(states[i]);
        const bool wasDown = IsPressed(click.previousState);
        if (down && !wasDown) {
            m_pOnMouseDown[i] = m_pUnderCursor;
            // The control pressed takes the focus before it hears the press.
            if (i == 0 && m_pUnderCursor && m_pUnderCursor->IsControlClass())
                SetFocus(m_pUnderCursor, false);
            Widget* target = GetDispatch(entry);
            SendTo(entry, WidgetEventMouseButtonDown(target, x, y, static_cast<int>(i)));
            target = GetDispatch(entry);
            const bool near = std::abs(x - click.x) <= kDoubleClickDistance &&
                              std::abs(y - click.y) <= kDoubleClickDistance;
            const bool soon = frequency != 0 && now >= click.time &&
                              static_cast<double>(now - click.time) / static_cast<double>(frequency) * 1000.0 <
                                  kDoubleClickMilliseconds;
            if (target && target == click.widget && near && soon)
                SendTo(entry, WidgetEventMouseDoubleClick(target, x, y, static_cast<int>(i)));
            click.widget = target;
            click.time = now;
            click.x = x;
            click.y = y;
        } else if (!down && wasDown) {
            SendTo(entry, WidgetEventMouseButtonUp(GetDispatch(entry), x, y, static_cast<int>(i)));
            m_pOnMouseDown[i] = nullptr;
        }
        click.previousState = states[i];
    }

    if (wheel != 0)
        SendTo(entry, WidgetEventMouseWheel(GetDispatch(entry), x, y, wheel));

    PopDispatch();
    Unlock();
}

Widget* IWidgetManager::PointerQuery(int x, int y, Widget* root)
{
    WidgetLock scope(m_Mutex);
    Widget* start = root ? root : (m_pModal ? m_pModal : m_pTopLevel);
    if (!start)
        return nullptr;
    const Rect2D screen = {0.0f, 0.0f, static_cast<float>(m_iWidth), static_cast<float>(m_iHeight)};
    return r_PointerQuery(start, x, y, screen);
}

Widget* IWidgetManager::r_PointerQuery(Widget* widget, int x, int y, const Rect2D& clip) const
{
    const double fx = x, fy = y;
    if (fx < clip.x || fy < clip.y || fx > static_cast<double>(clip.x) + clip.width ||
        fy > static_cast<double>(clip.y) + clip.height)
        return nullptr;
    // Later siblings lie on top and are asked first: the chain up to (and
    // with) the first workspace, from its end. A workspace's siblings are
    // not searched.
    Array<Widget*> chain;
    for (Widget* w = widget; w; w = w->m_pSibling) {
        chain.Insert(w);
        if (w->IsWorkspaceClass())
            break;
    }
    for (uint i = chain.Count(); i-- > 0;) {
        Widget* w = chain[i];
        if (!w->IsVisible())
            continue;
        if (w->m_pChildren) {
            const Rect2D inner = w->IsFlagSet(WF_CLIPCHILDREN) ? IntersectClip(w->m_PhysicalRect, clip) : clip;
            if (Widget* hit = r_PointerQuery(w->m_pChildren, x, y, inner))
                return hit;
        }
        if (w != m_pMousePointer && w->PointerQuery(x, y))
            return w;
    }
    return nullptr;
}

// --- the controller

void IWidgetManager::ResetControls()
{
    WidgetLock scope(m_Mutex);
    for (uchar& b : m_CtrlButtons)
        b = 0;
    for (int& a : m_CtrlAxes)
        a = 0;
    m_CtrlSliders[0] = m_CtrlSliders[1] = 0.0f;
    m_iCtrlPOV = 0;
    m_iCtrlBits = 0;
}

void IWidgetManager::ReportControls(uint ctrlButtons, InputDevice* device)
{
    WidgetLock scope(m_Mutex);
    Lock();
    const int entry = PushDispatch(m_pFocus);
    if (entry < 0) {
        Unlock();
        return;
    }
    if (!m_Dispatch[entry])
        m_Dispatch[entry] = m_pActiveWindow;
    if (!m_Dispatch[entry]) {
        PopDispatch();
        Unlock();
        return;
    }

    const int joystick = device ? device->GetPreferredJoystick() : -1;
    bool buttonChanged[CONTROL_BUTTONS] = {};
    bool buttonPressed[CONTROL_BUTTONS] = {};
    uint buttonsRead = 0;
    bool axisChanged[4] = {};
    bool sliderChanged[2] = {};
    bool povChanged = false;
    if (joystick != -1) {
        uchar bytes[CONTROL_BUTTONS] = {};
        buttonsRead = device->GetJoyButtons(joystick, bytes, CONTROL_BUTTONS);
        if (buttonsRead > CONTROL_BUTTONS)
            buttonsRead = CONTROL_BUTTONS;
        for (uint i = 0; i < buttonsRead; ++i) {
            buttonChanged[i] = (bytes[i] != 0) != (m_CtrlButtons[i] != 0);
            buttonPressed[i] = m_CtrlButtons[i] == 0 && bytes[i] != 0;
            m_CtrlButtons[i] = bytes[i];
        }
        float sticks[4] = {};
        device->GetJoyLAxis(joystick, sticks, 2);
        device->GetJoyRAxis(joystick, sticks + 2, 2);
        for (uint i = 0; i < 4; ++i) {
            axisChanged[i] = sticks[i] != static_cast<float>(m_CtrlAxes[i]);
            m_CtrlAxes[i] = TruncToInt(sticks[i]);
        }
        float sliders[2] = {};
        device->GetJoySliders(joystick, sliders, 2);
        for (uint i = 0; i < 2; ++i) {
            sliderChanged[i] = sliders[i] != m_CtrlSliders[i];
            m_CtrlSliders[i] = sliders[i];
        }
        int pov = 0;
        device->GetJoyPOVs(joystick, &pov, 1);
        povChanged = pov != m_iCtrlPOV;
        m_iCtrlPOV = pov;
    }

    bool ctrlPressed[kCtrlButtonBits] = {};
    for (uint k = 0; k < kCtrlButtonBits; ++k) {
        const uint bit = 1u << k;
        if (!(m_iCtrlBits & bit) && (ctrlButtons & bit)) {
            m_iCtrlBits |= bit;
            ctrlPressed[k] = true;
        } else if ((m_iCtrlBits & bit) && !(ctrlButtons & bit)) {
            m_iCtrlBits &= ~bit;
        }
    }

    auto send = [&](uint code, int value) {
        SendTo(entry, WidgetEventController(GetDispatch(entry), code, value));
    };
    if (joystick != -1) {
        for (uint i = 0; i < buttonsRead; ++i) {
            if (buttonChanged[i])
                send(kCodeFirstButton + i, buttonPressed[i] ? PressedValue(m_CtrlButtons[i]) : m_CtrlButtons[i]);
        }
        for (uint i = 0; i < 4; ++i) {
            if (axisChanged[i])
                send(kCodeFirstAxis + i, m_CtrlAxes[i]);
        }
        for (uint i = 0; i < 2; ++i) {
            if (sliderChanged[i])
                send(kCodeFirstSlider + i, PressedValue(TruncToInt(m_CtrlSliders[i])));
        }
        if (povChanged)
            send(kCodePOV, m_iCtrlPOV);
    }
    for (uint k = 0; k < kCtrlButtonBits; ++k) {
        if (ctrlPressed[k])
            send(kCodeFirstCtrlButton + k, PressedValue(0xFF));
    }

    PopDispatch();
    Unlock();
}

// --- the pointer widget and the hardware cursor

void IWidgetManager::SetMousePointer(Widget* widget)
{
    WidgetLock scope(m_Mutex);
    m_pMousePointer = widget;
    if (widget)
        widget->Show(m_bCursorShown);
}

bool IWidgetManager::ShowCursor(bool show)
{
    WidgetLock scope(m_Mutex);
    if (m_pMousePointer)
        m_pMousePointer->Show(show);
    if (const EngineService* engine = GetEngineService()) {
        InputDeviceService* service = engine->GetInputDevice();
        if (InputDevice* input = service ? InputDevice::SafeCast(static_cast<BaseItem*>(service)) : nullptr) {
            if (!show)
                input->CaptureCursor(true);
            else if (m_pMousePointer)
                input->CaptureCursor(false);
        }
    }
    m_bCursorShown = show;
    Renderer* renderer = g_pRender;
    return renderer ? renderer->ShowCursor(show ? 1 : 0, 0) : false;
}

uint IWidgetManager::SetCursor(uint cursor)
{
    WidgetLock scope(m_Mutex);
    if (m_pMousePointer && m_pMousePointer->GetTypeID() == ImageWidget::TYPE_ID && cursor >= 1 &&
        cursor <= static_cast<uint>(ImageWidget::MAX_IMAGES)) {
        // A slot without an image leaves the pointer as it was.
        static_cast<ImageWidget*>(m_pMousePointer)->SetImage(cursor - 1);
    }
    Renderer* renderer = g_pRender;
    return renderer ? renderer->SetCursor(cursor) : 0;
}

uint IWidgetManager::LoadCursorImage(CStr reference)
{
    WidgetLock scope(m_Mutex);
    const ImageSet* set = nullptr;
    const ImageDef* image = FindImage(reference, set);
    Renderer* renderer = g_pRender;
    if (!image || !set || !renderer)
        return 0;
    Texture* texture = set->GetTexture();
    const double width = texture ? texture->GetWidth() : 0.0;
    const double height = texture ? texture->GetHeight() : 0.0;
    RRect rect;
    rect.left = static_cast<uint>(std::fmax(0.0, std::floor(image->ua * width)));
    rect.top = static_cast<uint>(std::fmax(0.0, std::floor(image->va * height)));
    rect.right = static_cast<uint>(std::fmax(0.0, std::floor(image->ub * width + 1.0)));
    rect.bottom = static_cast<uint>(std::fmax(0.0, std::floor(image->vb * height + 1.0)));
    return renderer->LoadCursorImage(texture, rect, TruncToInt(image->xOffset), TruncToInt(image->yOffset));
}

} // namespace qlr
