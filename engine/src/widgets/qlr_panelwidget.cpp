#include "widgets/qlr_panelwidget.h"

#include <algorithm>

#include "widgets/qlr_panelwidgetclass.h"
#include "widgets/qlr_widgetstyle.h"

namespace qlr {

const uint PanelWidget::FRAME_ITEMS[PIECE_COUNT] = {0, 1, 2, 7, 8, 3, 6, 5, 4};

Rect2D PanelWidget::GetClippingRectangle() const
{
    Rect2D rect = GetPhysicalRect();
    rect.width = std::max(rect.width, 0.0f);
    rect.height = std::max(rect.height, 0.0f);
    return rect;
}

void PanelWidget::Render(const DrawContext& ctx)
{
    WidgetStyle* style = BeginStyledQuads();
    if (!style)
        return;
    const uint state = IsFlagSet(WF_DISABLED) ? PanelWidgetClass::DISABLED : PanelWidgetClass::NORMAL;
    Draw3x3(ctx, GetSnappedRect(), style, state, ctx.colour, FRAME_ITEMS);
    EndQuads();
}

} // namespace qlr
