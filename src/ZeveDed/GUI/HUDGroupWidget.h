// A styled container that frames a group of the heads-up display's
// elements with four corner pieces, like brackets at the corners of its
// rectangle. It draws nothing else; its children are ordinary widgets of
// the layout. Made from layouts that name "HUDGroupWidgetClass".
#pragma once
#include "widgets/qlr_uiwidget.h"

namespace qlr {
class WidgetStyle;
}

class HUDGroupWidget : public qlr::UIWidget {
    QLR_TYPE_INFO(HUDGroupWidget, qlr::UIWidget, 278)
public:
    static constexpr qlr::uint CLASS_TYPE_ID = 3032;

    // The four corners of the style's "Normal" state; nothing without a
    // style.
    void Render(const qlr::DrawContext& ctx) override;
    qlr::uint GetClassTypeID() const override { return CLASS_TYPE_ID; }
    // The rectangle with a negative width or height clipping as empty.
    qlr::Rect2D GetClippingRectangle() const override;

private:
    // The right column is placed by the width of "RightTop" and the bottom
    // row by the height of "RightBottom"; each corner at its own size.
    void DrawCorners(const qlr::DrawContext& ctx, const qlr::WidgetStyle& style, qlr::uint state,
                     const qlr::Rect2D& rect);
};
