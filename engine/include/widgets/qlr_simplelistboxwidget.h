// The list box of rows of one height: how many rows the columns show, the
// scroll bar's length and place from the rows and the first row shown, and
// scrolling a row into view.
#pragma once
#include "widgets/qlr_baselistboxwidget.h"

namespace qlr {

class QLR_API SimpleListboxWidget : public BaseListboxWidget {
    QLR_TYPE_INFO(SimpleListboxWidget, BaseListboxWidget, 268)
public:
    SimpleListboxWidget() = default;
    ~SimpleListboxWidget() override = default;

    uint GetClassTypeID() const override { return 3022; }
    void RecalcSlider() override;
    float GetVirtualCanvasHeight() override { return GetItemHeight() * static_cast<float>(GetNumItems()); }
    void EnsureVisible(uint row) override;
    virtual float GetItemHeight() = 0;

protected:
    // The column height over the row height, rounded up.
    uint GetNumVisibleItems();
};

} // namespace qlr
