#include "widgets/qlr_simplelistboxwidget.h"

#include <cmath>

namespace qlr {

uint SimpleListboxWidget::GetNumVisibleItems()
{
    const float height = GetItemHeight();
    const float rows = height > 0.0f ? std::ceil(GetColumnHeight() / height) : 0.0f;
    // No rows fit a column without height, and a row without height gives
    // no count at all.
    if (!(rows > 0.0f))
        return 0;
    return rows >= 4294967295.0f ? 0xFFFFFFFFu : static_cast<uint>(rows);
}

void SimpleListboxWidget::EnsureVisible(uint row)
{
    const uint position = GetPosition();
    if (row < position) {
        SetPosition(row);
        return;
    }
    const uint visible = GetNumVisibleItems();
    if (!IsEmpty() && visible > 0 && row > position + visible - 1)
        SetPosition(row + 1 - visible);
}

void SimpleListboxWidget::RecalcSlider()
{
    const float canvas = GetVirtualCanvasHeight();
    const uint visible = GetNumVisibleItems();
    const float shown = GetItemHeight() * static_cast<float>(visible);
    SetSliderScale(canvas > shown ? shown / canvas : 1.0f);
    const uint rows = GetNumItems();
    // With fewer rows than fit, rows - visible wraps around as an unsigned
    // number and the place comes out at the top.
    const uint hidden = rows - visible;
    SetSliderPos(rows == visible ? 0.0f : static_cast<float>(GetPosition()) / static_cast<float>(hidden));
}

} // namespace qlr
