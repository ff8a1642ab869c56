#include "widgets/qlr_simpleprogressbarwidget.h"

#include <algorithm>
#include <cmath>

#include "widgets/qlr_simpleprogressbarwidgetclass.h"
#include "widgets/qlr_widgetsource.h"
#include "widgets/qlr_widgetstyle.h"

namespace qlr {

const uint SimpleProgressBarWidget::FRAME_ITEMS[PIECE_COUNT] = {0, 1, 2, 7, 8, 3, 6, 5, 4};
const uint SimpleProgressBarWidget::BAR_ITEMS[PIECE_COUNT] = {9, 10, 11, 16, 17, 12, 15, 14, 13};

void SimpleProgressBarWidget::SetCurrent(float value)
{
    if (std::isnan(value))
        return;
    m_fCurrent = value < m_fMin ? m_fMin : std::min(value, m_fMax);
}

void SimpleProgressBarWidget::InitFromSource(const WidgetSource* source)
{
    UIWidget::InitFromSource(source);
    m_fMin = source->GetScalarDef(SimpleProgressBarWidgetClass::MINIMUM, 0.0f);
    m_fMax = source->GetScalarDef(SimpleProgressBarWidgetClass::MAXIMUM, 100.0f);
    m_fCurrent = source->GetScalarDef(SimpleProgressBarWidgetClass::CURRENT, 50.0f);
    m_bVertical = source->GetBooleanDef(SimpleProgressBarWidgetClass::VERTICAL, false);
    m_bFlipped = source->GetBooleanDef(SimpleProgressBarWidgetClass::FLIPPED, false);
}

void SimpleProgressBarWidget::RenderBar(const DrawContext& ctx, bool framed)
{
    WidgetStyle* style = BeginStyledQuads();
    if (!style)
        return;
    const Rect2D rect = GetSnappedRect();
    const uint state =
        IsFlagSet(WF_DISABLED) ? SimpleProgressBarWidgetClass::DISABLED : SimpleProgressBarWidgetClass::NORMAL;
    if (framed)
        Draw3x3(ctx, rect, style, state, ctx.colour, FRAME_ITEMS);
    DrawFilledBar(ctx, rect, style, state, BAR_ITEMS, m_fMin, m_fMax, m_fCurrent, m_bVertical, m_bFlipped);
    EndQuads();
}

void SimpleProgressBarWidget::Render(const DrawContext& ctx)
{
    RenderBar(ctx, false);
}

} // namespace qlr
