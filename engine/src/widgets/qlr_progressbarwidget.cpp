#include "widgets/qlr_progressbarwidget.h"

#include "widgets/qlr_simpleprogressbarwidgetclass.h"
#include "widgets/qlr_widgetstyle.h"

namespace qlr {

void ProgressBarWidget::Render(const DrawContext& ctx)
{
    WidgetStyle* style = GetStyle();
    if (!style || !style->GetImageSet())
        return;
    const Rect2D rect = GetSnappedRect();
    BeginQuads();
    BeginImageSet(style->GetImageSet());
    const uint state =
        IsFlagSet(WF_DISABLED) ? SimpleProgressBarWidgetClass::DISABLED : SimpleProgressBarWidgetClass::NORMAL;
    Draw3x3(ctx, rect, style, state, ctx.colour, FRAME_ITEMS);
    RenderBar(ctx, rect, state);
    EndQuads();
}

} // namespace qlr
