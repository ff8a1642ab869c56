#include "widgets/qlr_buttonwidget.h"

#include <algorithm>
#include <cmath>

#include "widgets/qlr_buttonwidgetclass.h"
#include "widgets/qlr_iwidgetmanager.h"
#include "widgets/qlr_renderfont.h"
#include "widgets/qlr_truncint.h"
#include "widgets/qlr_widgetevent.h"
#include "widgets/qlr_widgetsource.h"
#include "widgets/qlr_widgetstyle.h"

namespace qlr {

namespace {

constexpr uint kActivateCode = 20;

// The frame items of the class in the order the nine-piece frame takes them.
const uint g_ButtonFrame[UIWidget::PIECE_COUNT] = {0, 1, 2, 7, 8, 3, 6, 5, 4};

} // namespace

void ButtonWidget::SetText(CStr text)
{
    Localise(m_Text, text);
}

ButtonWidget::SwitchMode ButtonWidget::SetSwitchMode(SwitchMode mode)
{
    const SwitchMode before = m_Switch;
    m_Switch = mode;
    return before;
}

bool ButtonWidget::SetState(bool down)
{
    const bool before = m_bDown;
    m_bDown = down;
    return before;
}

bool ButtonWidget::IsHeldDown() const
{
    IWidgetManager* manager = GetManager();
    return manager && manager->GetWidgetOnMouseDown(0) == this && manager->GetWidgetUnderCursor() == this;
}

bool ButtonWidget::GetState() const
{
    return m_Switch == SWITCH_NORMAL ? IsHeldDown() : m_bDown;
}

void ButtonWidget::Press()
{
    if (m_Switch == SWITCH_ONCE)
        m_bDown = true;
    else if (m_Switch == SWITCH_TOGGLE)
        m_bDown = !m_bDown;
}

void ButtonWidget::InitFromSource(const WidgetSource* source)
{
    UIWidget::InitFromSource(source);
    const CStr text = source->GetStringDef(ButtonWidgetClass::TEXT, CStr(""));
    SetText(text);
    const int mode = source->GetIntegerDef(ButtonWidgetClass::SWITCH, 0);
    m_Switch = mode == SWITCH_ONCE || mode == SWITCH_TOGGLE ? SwitchMode(mode) : SWITCH_NORMAL;
    m_HAlign = Alignment(source->GetIntegerDef(ButtonWidgetClass::TEXT_HALIGN, 0));
    m_VAlign = Alignment(source->GetIntegerDef(ButtonWidgetClass::TEXT_VALIGN, 0));
    const Vector2 offset = source->GetVector2Def(ButtonWidgetClass::TEXT_OFFSET, Vector2(0.0f, 0.0f));
    m_fOffsetX = offset.x;
    m_fOffsetY = offset.y;
}

bool ButtonWidget::OnMouseButtonDown(const WidgetEventMouseButtonDown& event)
{
    if (IsFlagSet(WF_DISABLED) || m_Switch == SWITCH_NORMAL)
        return false;
    if (event.m_iButton == 0)
        Press();
    HandleEvent(WidgetEventClick(this, event.m_iX, event.m_iY, event.m_iButton));
    return false;
}

bool ButtonWidget::OnMouseButtonUp(const WidgetEventMouseButtonUp& event)
{
    if (IsFlagSet(WF_DISABLED) || m_Switch != SWITCH_NORMAL)
        return false;
    IWidgetManager* manager = GetManager();
    const uint button = static_cast<uint>(event.m_iButton);
    if (manager && manager->GetWidgetOnMouseDown(button) == this)
        HandleEvent(WidgetEventClick(this, event.m_iX, event.m_iY, event.m_iButton));
    return false;
}

bool ButtonWidget::OnController(const WidgetEventController& event)
{
    if (event.m_iCode == kActivateCode && event.m_iValue < 0 && !IsFlagSet(WF_DISABLED)) {
        Press();
        HandleEvent(WidgetEventClick(this, event.m_iX, event.m_iY, 0));
    }
    return UIWidget::OnController(event);
}

void ButtonWidget::GetCaptionPosition(float left, float top, float width, float height, int textWidth,
                                      int textHeight, bool pushed, int* x, int* y) const
{
    const double X = TruncToInt(left), Y = TruncToInt(top);
    switch (m_HAlign) {
    case ALIGN_CENTER: *x = TruncToInt((width - textWidth) * 0.5 + m_fOffsetX + X); break;
    case ALIGN_RIGHT: *x = TruncToInt(width - textWidth - m_fOffsetX + X); break;
    default: *x = TruncToInt(X + m_fOffsetX); break;
    }
    switch (m_VAlign) {
    case ALIGN_CENTER: *y = TruncToInt((height - textHeight) * 0.5 + m_fOffsetY + Y); break;
    case ALIGN_BOTTOM: *y = TruncToInt(height - textHeight - m_fOffsetY + Y); break;
    default: *y = TruncToInt(Y + m_fOffsetY); break;
    }
    if (const auto* style = dynamic_cast<const ButtonWidgetStyle*>(GetStyle()))
        *y += style->GetVerticalOffset();
    if (pushed) {
        ++*x;
        ++*y;
    }
}

void ButtonWidget::Render(const DrawContext& ctx)
{
    WidgetStyle* style = BeginStyledQuads();
    if (!style)
        return;
    IWidgetManager* manager = GetManager();
    const Rect2D& p = GetPhysicalRect();
    const Rect2D rect = GetSnappedRect();

    const bool disabled = IsFlagSet(WF_DISABLED);
    uint state = ButtonWidgetClass::NORMAL;
    if (disabled)
        state = ButtonWidgetClass::DISABLED;
    else if (m_Switch == SWITCH_ONCE ? m_bDown : (m_bDown || IsHeldDown()))
        state = ButtonWidgetClass::PUSHED;
    Draw3x3(ctx, rect, style, state, ctx.colour, g_ButtonFrame);
    const uint focusAlpha = manager ? manager->GetFocusAlpha(this) : 0;
    if (focusAlpha)
        Draw3x3(ctx, rect, style, ButtonWidgetClass::FOCUS, ModulateAlpha(ctx.colour, focusAlpha), g_ButtonFrame);
    const uint overAlpha = manager ? manager->GetMouseOverAlpha(this) : 0;
    if (!disabled && overAlpha && state != ButtonWidgetClass::PUSHED) {
        const uint overlay =
            style->IsStateUsed(ButtonWidgetClass::HIGHLIGHT) ? ButtonWidgetClass::HIGHLIGHT : ButtonWidgetClass::FOCUS;
        Draw3x3(ctx, rect, style, overlay, ModulateAlpha(ctx.colour, overAlpha), g_ButtonFrame);
    }
    EndQuads();

    float scale = 1.0f;
    PSize size;
    if (m_Text.Length() == 0 || !BeginCaption(ctx, m_Text, true, &scale, &size))
        return;
    const auto* text = reinterpret_cast<const ushort*>(m_Text.cstr());
    int x = 0, y = 0;
    GetCaptionPosition(p.x, p.y, rect.width, rect.height, size.cx, size.cy, state == ButtonWidgetClass::PUSHED, &x,
                       &y);
    const uint base = disabled ? GetDisabledTextColor() : GetTextColor();
    const uint alpha = std::min(255u, ((base >> 24) * (ctx.colour >> 24)) / 256);
    GetFont()->DrawText(x, y, text, m_Text.Length(), (base & 0x00FFFFFFu) | alpha << 24, 0.0f, scale, scale);
    EndCaption();
}

} // namespace qlr
