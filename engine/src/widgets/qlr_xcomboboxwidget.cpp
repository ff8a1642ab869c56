#include "widgets/qlr_xcomboboxwidget.h"

#include <cmath>

#include "widgets/qlr_iwidgetmanager.h"
#include "widgets/qlr_renderfont.h"
#include "widgets/qlr_truncint.h"
#include "widgets/qlr_widgetevent.h"
#include "widgets/qlr_widgetsource.h"
#include "widgets/qlr_widgetstyle.h"
#include "widgets/qlr_xcomboboxwidgetclass.h"

namespace qlr {

namespace {

constexpr uint kComboLeftCode = 16;
constexpr uint kComboRightCode = 17;

// The frame items of the class in the order the nine-piece frame takes them.
const uint g_ComboFrame[UIWidget::PIECE_COUNT] = {0, 1, 2, 7, 8, 3, 6, 5, 4};

} // namespace

uint XComboBoxWidget::AddItem(CStr text)
{
    WString item;
    Localise(item, text);
    m_Items.push_back(item);
    return static_cast<uint>(m_Items.size() - 1);
}

void XComboBoxWidget::SetItem(uint index, CStr text)
{
    if (index < m_Items.size())
        Localise(m_Items[index], text);
}

void XComboBoxWidget::RemoveItem(uint index)
{
    if (index < m_Items.size())
        m_Items.erase(m_Items.begin() + index);
}

void XComboBoxWidget::InitFromSource(const WidgetSource* source)
{
    UIWidget::InitFromSource(source);
    const CStr items = source->GetStringDef(XComboBoxWidgetClass::ITEMS, CStr(nullptr));
    if (!items.cstr())
        return;
    // Every text before a separator is an item, empty ones too; the text
    // after the last one only when there is some.
    String piece;
    for (const char* p = items.cstr(); *p; ++p) {
        if (*p == ';') {
            AddItem(CStr(piece.cstr()));
            piece = String();
        } else {
            piece.Append(*p);
        }
    }
    if (piece.Length())
        AddItem(CStr(piece.cstr()));
}

uint XComboBoxWidget::CheckArea(float x, float) const
{
    const WidgetStyle* style = GetStyle();
    if (!style)
        return AREA_NONE;
    const Rect2D& p = GetPhysicalRect();
    const float left = std::floor(p.x), right = std::floor(p.x + p.width);
    const float d = x - left;
    if (d < style->GetImage(XComboBoxWidgetClass::NORMAL, XComboBoxWidgetClass::ARROW_LEFT).width)
        return AREA_LEFT;
    if (d > (right - left) - style->GetImage(XComboBoxWidgetClass::NORMAL, XComboBoxWidgetClass::ARROW_RIGHT).width)
        return AREA_RIGHT;
    return AREA_NONE;
}

bool XComboBoxWidget::OnMouseButtonDown(const WidgetEventMouseButtonDown& event)
{
    if (IsFlagSet(WF_DISABLED))
        return false;
    m_iPressed = m_iHover = CheckArea(static_cast<float>(event.m_iX), static_cast<float>(event.m_iY));
    return false;
}

bool XComboBoxWidget::OnMouseMove(const WidgetEventMouseMove& event)
{
    m_iHover = AREA_NONE;
    IWidgetManager* manager = GetManager();
    if (manager && manager->GetWidgetOnMouseDown(0) == this &&
        CheckArea(static_cast<float>(event.m_iX), static_cast<float>(event.m_iY)) == m_iPressed)
        m_iHover = m_iPressed;
    return false;
}

bool XComboBoxWidget::OnMouseButtonUp(const WidgetEventMouseButtonUp& event)
{
    if (IsFlagSet(WF_DISABLED))
        return false;
    IWidgetManager* manager = GetManager();
    if (manager && manager->GetWidgetOnMouseDown(static_cast<uint>(event.m_iButton)) == this &&
        CheckArea(static_cast<float>(event.m_iX), static_cast<float>(event.m_iY)) == m_iPressed)
        HandleEvent(WidgetEventClick(this, event.m_iX, event.m_iY, event.m_iButton));
    return false;
}

bool XComboBoxWidget::OnClick(const WidgetEventClick&)
{
    const uint count = GetNumItems();
    // An empty box has nothing to step to: its current item stays.
    if (count) {
        if (m_iPressed == AREA_LEFT)
            m_iCurrent = m_iCurrent == 0 || m_iCurrent >= count ? count - 1 : m_iCurrent - 1;
        else if (m_iPressed == AREA_RIGHT)
            m_iCurrent = m_iCurrent + 1 >= count ? 0 : m_iCurrent + 1;
    }
    m_iPressed = AREA_NONE;
    return false;
}

bool XComboBoxWidget::OnController(const WidgetEventController& event)
{
    uint area = AREA_NONE;
    if (event.m_iValue < 0 && event.m_iCode == kComboLeftCode)
        area = AREA_LEFT;
    else if (event.m_iValue < 0 && event.m_iCode == kComboRightCode)
        area = AREA_RIGHT;
    if (area == AREA_NONE || IsFlagSet(WF_DISABLED))
        return UIWidget::OnController(event);
    m_iPressed = m_iHover = area;
    HandleEvent(WidgetEventClick(this, event.m_iX, event.m_iY, 0));
    m_iPressed = m_iHover = area;
    m_bControllerPress = true;
    return true;
}

void XComboBoxWidget::Render(const DrawContext& ctx)
{
    WidgetStyle* style = BeginStyledQuads();
    if (!style)
        return;
    IWidgetManager* manager = GetManager();
    const Rect2D rect = GetSnappedRect();
    const bool disabled = IsFlagSet(WF_DISABLED);
    const uint state = disabled ? XComboBoxWidgetClass::DISABLED : XComboBoxWidgetClass::NORMAL;

    // The arrow pressed with the left button held on the box, or by the
    // controller since the last drawing, sits one pixel down and right.
    const bool held = manager && manager->GetWidgetOnMouseDown(0) == this && m_iPressed != AREA_NONE &&
                      m_iPressed == m_iHover;
    const uint pushed = held || m_bControllerPress ? m_iPressed : AREA_NONE;
    m_bControllerPress = false;
    auto frame = [&](uint shown, uint colour) {
        Draw3x3(ctx, rect, style, shown, colour, g_ComboFrame);
        const ImageDef& left = style->GetImage(shown, XComboBoxWidgetClass::ARROW_LEFT);
        const ImageDef& right = style->GetImage(shown, XComboBoxWidgetClass::ARROW_RIGHT);
        const float leftShift = pushed == AREA_LEFT ? 1.0f : 0.0f;
        const float rightShift = pushed == AREA_RIGHT ? 1.0f : 0.0f;
        Draw(ctx, Vector2(rect.x + leftShift, rect.y + (rect.height - left.height) * 0.5f + leftShift),
             style->GetImageIndex(shown, XComboBoxWidgetClass::ARROW_LEFT), colour);
        Draw(ctx,
             Vector2(rect.x + rect.width - right.width + rightShift,
                     rect.y + (rect.height - right.height) * 0.5f + rightShift),
             style->GetImageIndex(shown, XComboBoxWidgetClass::ARROW_RIGHT), colour);
    };
    frame(state, ctx.colour);
    const uint focusAlpha = manager ? manager->GetFocusAlpha(this) : 0;
    if (focusAlpha)
        frame(XComboBoxWidgetClass::FOCUS, ModulateAlpha(ctx.colour, focusAlpha));
    const uint overAlpha = manager ? manager->GetMouseOverAlpha(this) : 0;
    if (!disabled && overAlpha) {
        const uint overlay = style->IsStateUsed(XComboBoxWidgetClass::HIGHLIGHT) ? XComboBoxWidgetClass::HIGHLIGHT
                                                                                 : XComboBoxWidgetClass::FOCUS;
        frame(overlay, ModulateAlpha(ctx.colour, overAlpha));
    }
    EndQuads();

    const WString* item = GetItem(m_iCurrent);
    float scale = 1.0f;
    PSize size;
    if (!item || !BeginCaption(ctx, *item, true, &scale, &size))
        return;
    const Rect2D& p = GetPhysicalRect();
    const auto* text = reinterpret_cast<const ushort*>(item->cstr());
    const int x = TruncToInt((p.width - static_cast<float>(size.cx)) * 0.5f + p.x);
    const int y = TruncToInt((p.height - static_cast<float>(size.cy)) * 0.5f + p.y);
    GetFont()->DrawText(x, y, text, item->Length(), disabled ? GetDisabledTextColor() : GetTextColor(), 0.0f, scale,
                        scale);
    EndCaption();
}

} // namespace qlr
