#include "ZeveDed/GUI/HUDGroupWidget.h"

#include <algorithm>

#include "ZeveDed/GUI/HUDGroupWidgetClass.h"
#include "widgets/qlr_widgetstyle.h"

void HUDGroupWidget::Render(const qlr::DrawContext& ctx)
{
    qlr::WidgetStyle* style = GetStyle();
    if (!style || !style->GetImageSet())
        return;
    const qlr::Rect2D rect = GetPixelRect(GetPhysicalRect());
    SetRenderMode(true, true, qlr::RENDERMODE_BLEND);
    if (!BeginImageSet(style->GetImageSet()))
        return;
    if (BeginQuads()) {
        DrawCorners(ctx, *style, 0, rect);
        EndQuads();
    }
    EndImageSet();
}

void HUDGroupWidget::DrawCorners(const qlr::DrawContext& ctx, const qlr::WidgetStyle& style, qlr::uint state,
                                 const qlr::Rect2D& rect)
{
    const float rightX = rect.x + rect.width - style.GetImage(state, HUDGroupWidgetClass::RIGHTTOP).width;
    const float bottomY = rect.y + rect.height - style.GetImage(state, HUDGroupWidgetClass::RIGHTBOTTOM).height;
    auto corner = [&](qlr::uint image, float x, float y) {
        Draw(ctx, qlr::Vector2(x, y), style.GetImageIndex(state, image), ctx.colour);
    };
    corner(HUDGroupWidgetClass::LEFTTOP, rect.x, rect.y);
    corner(HUDGroupWidgetClass::RIGHTTOP, rightX, rect.y);
    corner(HUDGroupWidgetClass::LEFTBOTTOM, rect.x, bottomY);
    corner(HUDGroupWidgetClass::RIGHTBOTTOM, rightX, bottomY);
}

qlr::Rect2D HUDGroupWidget::GetClippingRectangle() const
{
    qlr::Rect2D rect = GetPhysicalRect();
    rect.width = std::max(rect.width, 0.0f);
    rect.height = std::max(rect.height, 0.0f);
    return rect;
}
