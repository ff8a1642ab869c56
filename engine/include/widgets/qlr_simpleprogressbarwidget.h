// The bare progress bar: a value between a minimum and a maximum shown as
// the filled part of a bar drawn from its style, along the width or the
// height, from either end. It draws no frame.
#pragma once
#include "widgets/qlr_uiwidget.h"

namespace qlr {

class QLR_API SimpleProgressBarWidget : public UIWidget {
    QLR_TYPE_INFO(SimpleProgressBarWidget, UIWidget, 264)
public:
    // The class's frame items and bar items in the order Draw3x3 takes them.
    static const uint FRAME_ITEMS[PIECE_COUNT];
    static const uint BAR_ITEMS[PIECE_COUNT];

    SimpleProgressBarWidget() = default;
    ~SimpleProgressBarWidget() override = default;

    void Render(const DrawContext& ctx) override;
    uint GetClassTypeID() const override { return 3018; }
    void InitFromSource(const WidgetSource* source) override;

    // The current value is left as it is.
    void SetMinMax(float minimum, float maximum)
    {
        m_fMin = minimum;
        m_fMax = maximum;
    }
    float GetMin() const { return m_fMin; }
    float GetMax() const { return m_fMax; }
    float GetCurrent() const { return m_fCurrent; }
    // Kept within the range (the minimum wins when it is above the maximum);
    // no number changes nothing.
    void SetCurrent(float value);
    bool IsVertical() const { return m_bVertical; }
    bool IsFlipped() const { return m_bFlipped; }
    void SetVertical(bool vertical) { m_bVertical = vertical; }
    void SetFlipped(bool flipped) { m_bFlipped = flipped; }

protected:
    // The bar, over the nine-piece frame when framed.
    void RenderBar(const DrawContext& ctx, bool framed);

private:
    float m_fMin = 0.0f;
    float m_fMax = 0.0f;
    float m_fCurrent = 0.0f;
    bool m_bVertical = false;
    bool m_bFlipped = false;
};

} // namespace qlr
