#include "widgets/qlr_checkboxwidget.h"

#include <cmath>

#include "widgets/qlr_checkboxwidgetclass.h"
#include "widgets/qlr_iwidgetmanager.h"
#include "widgets/qlr_renderfont.h"
#include "widgets/qlr_truncint.h"
#include "widgets/qlr_widgetevent.h"
#include "widgets/qlr_widgetsource.h"
#include "widgets/qlr_widgetstyle.h"

namespace qlr {

namespace {

constexpr uint kCheckActivateCode = 20;
constexpr float kCaptionGap = 4.0f;

} // namespace

void CheckBoxWidget::SetText(CStr text)
{
    Localise(m_Text, text);
}

void CheckBoxWidget::SetChecked(bool checked)
{
    if (checked == m_bChecked)
        return;
    m_bChecked = checked;
    HandleEvent(WidgetEventChange(this, 0, 0));
}

void CheckBoxWidget::InitFromSource(const WidgetSource* source)
{
    UIWidget::InitFromSource(source);
    SetText(source->GetStringDef(CheckBoxWidgetClass::TEXT, CStr("")));
    // The layout's state is where a new check box starts; no change is sent
    // while it is being built.
    m_bChecked = source->GetBooleanDef(CheckBoxWidgetClass::CHECKED, false);
}

bool CheckBoxWidget::OnMouseButtonDown(const WidgetEventMouseButtonDown& event)
{
    if (!IsFlagSet(WF_DISABLED))
        HandleEvent(WidgetEventClick(this, event.m_iX, event.m_iY, event.m_iButton));
    return false;
}

bool CheckBoxWidget::OnClick(const WidgetEventClick& event)
{
    if (IsFlagSet(WF_DISABLED) || event.m_iButton != 0)
        return false;
    SetChecked(!m_bChecked);
    HandleEvent(WidgetEventChange(this, event.m_iX, event.m_iY));
    return false;
}

bool CheckBoxWidget::OnController(const WidgetEventController& event)
{
    if (event.m_iCode == kCheckActivateCode && event.m_iValue < 0 && !IsFlagSet(WF_DISABLED)) {
        SetChecked(!m_bChecked);
        return true;
    }
    return UIWidget::OnController(event);
}

void CheckBoxWidget::Render(const DrawContext& ctx)
{
    WidgetStyle* style = BeginStyledQuads();
    if (!style)
        return;
    IWidgetManager* manager = GetManager();
    const bool disabled = IsFlagSet(WF_DISABLED);
    uint state = CheckBoxWidgetClass::NORMAL;
    if (disabled)
        state = CheckBoxWidgetClass::DISABLED;
    else if (manager && manager->GetFocus() == this)
        state = CheckBoxWidgetClass::HIGHLIGHT;
    const Rect2D& p = GetPhysicalRect();
    const Vector2 at(std::floor(p.x), std::floor(p.y));
    Draw(ctx, at, style->GetImageIndex(state, 0), ctx.colour);
    if (m_bChecked)
        Draw(ctx, at, style->GetImageIndex(CheckBoxWidgetClass::MARK, 0), ctx.colour);
    EndQuads();

    float scale = 1.0f;
    PSize size;
    if (m_Text.Length() == 0 || !BeginCaption(ctx, m_Text, false, &scale, &size))
        return;
    const auto* text = reinterpret_cast<const ushort*>(m_Text.cstr());
    const ImageDef& image = style->GetImage(state, 0);
    const int x = TruncToInt(p.x + image.width + kCaptionGap);
    const int y = TruncToInt(std::fmax(p.y, p.y + (image.height - static_cast<float>(size.cy)) * 0.5f));
    GetFont()->DrawText(x, y, text, m_Text.Length(), disabled ? GetDisabledTextColor() : GetTextColor(), 0.0f, 0.0f,
                        0.0f);
    EndCaption();
}

} // namespace qlr
