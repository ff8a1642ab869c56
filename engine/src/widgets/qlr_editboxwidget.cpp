#include "widgets/qlr_editboxwidget.h"

#include <algorithm>

#include "core/qlr_services.h"
#include "widgets/qlr_editboxwidgetclass.h"
#include "widgets/qlr_iwidgetmanager.h"
#include "widgets/qlr_panelwidget.h"
#include "widgets/qlr_renderfont.h"
#include "widgets/qlr_truncint.h"
#include "widgets/qlr_widgetevent.h"
#include "widgets/qlr_widgetsource.h"
#include "widgets/qlr_widgetstyle.h"

namespace qlr {

namespace {

constexpr uint kEditLeftCode = 16;
constexpr uint kEditRightCode = 17;
constexpr uint kFirstPrintable = 32;

InputDevice* EditBoxInputDevice()
{
    EngineService* engine = GetEngineService();
    InputDeviceService* device = engine ? engine->GetInputDevice() : nullptr;
    return device ? InputDevice::SafeCast(static_cast<BaseItem*>(device)) : nullptr;
}

} // namespace

EditBoxWidget::~EditBoxWidget()
{
    // The input device must not call an edit box that is gone.
    ReleaseKeyboard();
}

void EditBoxWidget::SetText(CStr text)
{
    Localise(m_Text, text);
    m_iCaret = m_Text.Length();
}

void EditBoxWidget::SetText(const wchar* text)
{
    m_Text = text ? WString(text) : WString();
    m_iCaret = m_Text.Length();
}

String EditBoxWidget::_GetText() const
{
    String out;
    for (uint i = 0; i < m_Text.Length(); ++i)
        out.Append(static_cast<char>(m_Text[static_cast<int>(i)] & 0xFF));
    return out;
}

void EditBoxWidget::InitFromSource(const WidgetSource* source)
{
    UIWidget::InitFromSource(source);
    SetText(source->GetStringDef(EditBoxWidgetClass::TEXT, CStr("")));
}

Rect2D EditBoxWidget::GetClippingRectangle() const
{
    Rect2D rect = GetPhysicalRect();
    rect.width = std::max(rect.width, 0.0f);
    rect.height = std::max(rect.height, 0.0f);
    return rect;
}

bool EditBoxWidget::OnFocus(const WidgetEventFocus&)
{
    InputDevice* device = EditBoxInputDevice();
    if (!device || device->GetKeyboardListener() == static_cast<KeyboardListener*>(this))
        return true;
    KeyboardListener* before = device->SetKeyboardListener(this);
    // An edit box that still holds the keyboard (its loss of the focus not
    // seen yet) hands over the listener it replaced, so that the one
    // before both comes back in the end.
    if (auto* other = dynamic_cast<EditBoxWidget*>(before)) {
        before = other->m_pPrevListener;
        other->m_pPrevListener = nullptr;
        other->m_PrevWidget.Reset();
    }
    m_pPrevListener = before;
    m_PrevWidget = dynamic_cast<Widget*>(before);
    return true;
}

bool EditBoxWidget::OnFocusLost(const WidgetEventFocusLost&)
{
    ReleaseKeyboard();
    return true;
}

void EditBoxWidget::ReleaseKeyboard()
{
    InputDevice* device = EditBoxInputDevice();
    if (device && device->GetKeyboardListener() == static_cast<KeyboardListener*>(this)) {
        // A widget that listened before and has been destroyed since must
        // not be called: the keyboard goes to no one then.
        IWidgetManager* manager = GetManager();
        const bool gone = m_PrevWidget.IsSet() && !m_PrevWidget.Get(manager);
        device->SetKeyboardListener(gone ? nullptr : m_pPrevListener);
    }
    m_pPrevListener = nullptr;
    m_PrevWidget.Reset();
}

bool EditBoxWidget::OnKey(uint key, uint)
{
    const uint length = m_Text.Length();
    switch (key) {
    case KEY_BACKSPACE:
        if (m_iCaret > 0 && m_iCaret <= length) {
            WString text;
            text.Assign(m_Text.cstr(), m_iCaret - 1);
            text.Append(m_Text.cstr() + m_iCaret, length - m_iCaret);
            m_Text = text;
            --m_iCaret;
        }
        return true;
    case KEY_RETURN:
        return HandleEvent(WidgetEventChange(this, 0, 0));
    case KEY_LEFT:
        if (m_iCaret > 0)
            --m_iCaret;
        return true;
    case KEY_RIGHT:
        if (m_iCaret < length)
            ++m_iCaret;
        return true;
    case KEY_DELETE:
        if (m_iCaret < length) {
            WString text;
            text.Assign(m_Text.cstr(), m_iCaret);
            text.Append(m_Text.cstr() + m_iCaret + 1, length - m_iCaret - 1);
            m_Text = text;
        }
        return true;
    default:
        return false;
    }
}

bool EditBoxWidget::OnChar(uint character)
{
    if (character < kFirstPrintable)
        return false;
    if (HandleEvent(WidgetEventKeyPress(this, 0, 0, character)))
        return true;
    const uint length = m_Text.Length();
    const uint at = std::min(m_iCaret, length);
    WString text;
    text.Assign(m_Text.cstr(), at);
    text.Append(static_cast<wchar>(character));
    text.Append(m_Text.cstr() + at, length - at);
    m_Text = text;
    m_iCaret = at + 1;
    return true;
}

bool EditBoxWidget::OnController(const WidgetEventController& event)
{
    // Left and right would move the focus away while typing: they are
    // taken, and nothing else is.
    IWidgetManager* manager = GetManager();
    if (IsFlagSet(WF_DISABLED) || !manager || manager->GetFocus() != this)
        return false;
    return event.m_iCode == kEditLeftCode || event.m_iCode == kEditRightCode;
}

void EditBoxWidget::Render(const DrawContext& ctx)
{
    WidgetStyle* style = BeginStyledQuads();
    if (!style)
        return;
    IWidgetManager* manager = GetManager();
    const Rect2D rect = GetSnappedRect();
    const bool disabled = IsFlagSet(WF_DISABLED);
    const uint state = disabled ? EditBoxWidgetClass::DISABLED : EditBoxWidgetClass::NORMAL;
    Draw3x3(ctx, rect, style, state, ctx.colour, PanelWidget::FRAME_ITEMS);
    const uint focusAlpha = manager ? manager->GetFocusAlpha(this) : 0;
    if (focusAlpha)
        Draw3x3(ctx, rect, style, EditBoxWidgetClass::FOCUS, ModulateAlpha(ctx.colour, focusAlpha),
                PanelWidget::FRAME_ITEMS);
    EndQuads();

    const bool focused = manager && manager->GetFocus() == this;
    float scale = 1.0f;
    PSize size;
    if ((!focused && m_Text.Length() == 0) || !BeginCaption(ctx, m_Text, true, &scale, &size))
        return;
    RenderFont* font = GetFont();
    const Rect2D& p = GetPhysicalRect();
    const auto* text = reinterpret_cast<const ushort*>(m_Text.cstr());
    const float inset = style->GetImage(state, PanelWidget::FRAME_ITEMS[PIECE_LEFT]).width;
    const int x = TruncToInt(p.x + inset);
    const int y = TruncToInt(p.y + std::max(0.0f, (p.height - static_cast<float>(size.cy)) * 0.5f));
    if (m_Text.Length())
        font->DrawText(x, y, text, m_Text.Length(), disabled ? GetDisabledTextColor() : GetTextColor(), 0.0f, scale,
                       scale);
    if (focused) {
        PSize before;
        const uint caret = std::min(m_iCaret, m_Text.Length());
        if (caret)
            font->MeasureText(text, caret, &before, 1.0f);
        font->DrawText(x + before.cx, y, "_", 1, GetColor(), 0.0f, 1.0f, 1.0f);
    }
    EndCaption();
}

} // namespace qlr
