// The panel: a styled nine-piece background behind its children, which are
// clipped to it.
#pragma once
#include "widgets/qlr_uiwidget.h"

namespace qlr {

class QLR_API PanelWidget : public UIWidget {
    QLR_TYPE_INFO(PanelWidget, UIWidget, 261)
public:
    // The frame items of the class in the order the nine-piece frame takes
    // them (the window's body uses them too).
    static const uint FRAME_ITEMS[PIECE_COUNT];

    PanelWidget() = default;
    ~PanelWidget() override = default;

    void Render(const DrawContext& ctx) override;
    uint GetClassTypeID() const override { return 3015; }
    // The physical rectangle, no size below 0.
    Rect2D GetClippingRectangle() const override;
};

} // namespace qlr
