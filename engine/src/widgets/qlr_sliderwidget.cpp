#include "widgets/qlr_sliderwidget.h"

#include <algorithm>
#include <cmath>

#include "widgets/qlr_iwidgetmanager.h"
#include "widgets/qlr_simpleprogressbarwidget.h"
#include "widgets/qlr_sliderwidgetclass.h"
#include "widgets/qlr_widgetevent.h"
#include "widgets/qlr_widgetsource.h"
#include "widgets/qlr_widgetstyle.h"

namespace qlr {

namespace {

constexpr uint kSliderHatCode = 15;
constexpr int kSliderHatLeft = 27000;
constexpr int kSliderHatRight = 9000;
constexpr uint kSliderLeftCode = 16;
constexpr uint kSliderRightCode = 17;

float ClampToRange(float value, float minimum, float maximum)
{
    return value < minimum ? minimum : std::min(value, maximum);
}

} // namespace

void SliderWidget::SetCurrent(float value)
{
    if (std::isnan(value))
        return;
    m_fCurrent = ClampToRange(value, m_fMin, m_fMax);
}

void SliderWidget::SetCurrentFromPos(int x)
{
    const Rect2D& p = GetPhysicalRect();
    SetCurrentFromFraction(static_cast<float>(x) - p.x, p.width);
}

void SliderWidget::SetCurrentFromPointer(int x, int y)
{
    const Rect2D& p = GetPhysicalRect();
    const float fx = static_cast<float>(x), fy = static_cast<float>(y);
    if (m_bVertical)
        SetCurrentFromFraction(m_bFlipped ? p.y + p.height - fy : fy - p.y, p.height);
    else
        SetCurrentFromFraction(m_bFlipped ? p.x + p.width - fx : fx - p.x, p.width);
}

void SliderWidget::SetCurrentFromFraction(float offset, float length)
{
    // Dividing by no length would make no number of the position.
    if (!(length > 0.0f))
        return;
    const float span = std::max(m_fMax - m_fMin + m_fStep - 2.0f, 0.0f) + 1.0f;
    const float at = offset / length * span;
    if (!std::isfinite(at))
        return;
    // The default rounding mode rounds ties to even.
    const float value = m_fMin + std::nearbyint(at);
    m_fCurrent = ClampToRange(value, m_fMin, m_fMax);
}

void SliderWidget::InitFromSource(const WidgetSource* source)
{
    UIWidget::InitFromSource(source);
    m_fMin = source->GetScalarDef(SliderWidgetClass::MINIMUM, 0.0f);
    m_fMax = source->GetScalarDef(SliderWidgetClass::MAXIMUM, 100.0f);
    // The layout's step applies when it is a step at all.
    const float step = source->GetScalarDef(SliderWidgetClass::STEP, 1.0f);
    m_fStep = step > 0.0f && std::isfinite(step) ? step : 1.0f;
    m_fCurrent = source->GetScalarDef(SliderWidgetClass::CURRENT, 50.0f);
    m_bVertical = source->GetBooleanDef(SliderWidgetClass::VERTICAL, false);
    m_bFlipped = source->GetBooleanDef(SliderWidgetClass::FLIPPED, false);
}

bool SliderWidget::OnMouseButtonDown(const WidgetEventMouseButtonDown& event)
{
    if (IsFlagSet(WF_DISABLED))
        return false;
    if (event.m_iButton == 0) {
        SetCurrentFromPointer(event.m_iX, event.m_iY);
        HandleEvent(WidgetEventChange(this, event.m_iX, event.m_iY));
    }
    return true;
}

bool SliderWidget::OnMouseMove(const WidgetEventMouseMove& event)
{
    IWidgetManager* manager = GetManager();
    if (IsFlagSet(WF_DISABLED) || !manager || manager->GetWidgetOnMouseDown(0) != this)
        return false;
    SetCurrentFromPointer(event.m_iX, event.m_iY);
    HandleEvent(WidgetEventChange(this, event.m_iX, event.m_iY));
    return true;
}

bool SliderWidget::OnController(const WidgetEventController& event)
{
    const bool hat = event.m_iCode == kSliderHatCode;
    const bool left = (hat && event.m_iValue == kSliderHatLeft) || (event.m_iCode == kSliderLeftCode && event.m_iValue < 0);
    const bool right =
        (hat && event.m_iValue == kSliderHatRight) || (event.m_iCode == kSliderRightCode && event.m_iValue < 0);
    if (!left && !right)
        return UIWidget::OnController(event);
    const float value = left ? std::max(m_fMin, m_fCurrent - m_fStep) : std::min(m_fMax, m_fCurrent + m_fStep);
    if (value != m_fCurrent) {
        m_fCurrent = ClampToRange(value, m_fMin, m_fMax);
        HandleEvent(WidgetEventChange(this, 0, 0));
    }
    return true;
}

void SliderWidget::Render(const DrawContext& ctx)
{
    WidgetStyle* style = BeginStyledQuads();
    if (!style)
        return;
    IWidgetManager* manager = GetManager();
    const Rect2D rect = GetSnappedRect();
    const uint state = IsFlagSet(WF_DISABLED) ? SliderWidgetClass::DISABLED : SliderWidgetClass::NORMAL;
    Draw3x3(ctx, rect, style, state, ctx.colour, SimpleProgressBarWidget::FRAME_ITEMS);
    const uint focusAlpha = manager ? manager->GetFocusAlpha(this) : 0;
    if (focusAlpha)
        Draw3x3(ctx, rect, style, SliderWidgetClass::FOCUS, ModulateAlpha(ctx.colour, focusAlpha),
                SimpleProgressBarWidget::FRAME_ITEMS);
    DrawFilledBar(ctx, rect, style, state, SimpleProgressBarWidget::BAR_ITEMS, m_fMin, m_fMax, m_fCurrent,
                  m_bVertical, m_bFlipped);
    EndQuads();
}

} // namespace qlr
