// The slider: a framed bar whose value the user sets with the mouse (the
// pointer's position across the width picks a whole step) or with the
// controller's left and right, one step at a time. Each change is sent to
// its handler.
#pragma once
#include "widgets/qlr_uiwidget.h"

namespace qlr {

class QLR_API SliderWidget : public UIWidget {
    QLR_TYPE_INFO(SliderWidget, UIWidget, 266)
public:
    SliderWidget() = default;
    ~SliderWidget() override = default;

    void Render(const DrawContext& ctx) override;
    uint GetClassTypeID() const override { return 3020; }
    void InitFromSource(const WidgetSource* source) override;
    bool IsControlClass() const override { return true; }
    bool OnMouseMove(const WidgetEventMouseMove& event) override;
    bool OnMouseButtonDown(const WidgetEventMouseButtonDown& event) override;
    bool OnController(const WidgetEventController& event) override;

    void SetMinMax(float minimum, float maximum)
    {
        m_fMin = minimum;
        m_fMax = maximum;
    }
    float GetMin() const { return m_fMin; }
    float GetMax() const { return m_fMax; }
    float GetCurrent() const { return m_fCurrent; }
    float GetStep() const { return m_fStep; }
    // Kept within the range (the minimum wins when it is above the maximum);
    // no number changes nothing.
    void SetCurrent(float value);
    // The value at the pointer's x across the physical width, from the left
    // edge, rounded to a whole step (ties to even). A widget without width
    // ignores it.
    void SetCurrentFromPos(int x);
    // The value at the pointer measured the way the bar fills: across the
    // width from the left (from the right when flipped), or down the height
    // from the top (from the bottom when flipped) for a vertical slider.
    void SetCurrentFromPointer(int x, int y);
    void SetVertical(bool vertical) { m_bVertical = vertical; }
    void SetFlipped(bool flipped) { m_bFlipped = flipped; }

private:
    // The value at that fraction of the length, rounded to a whole step.
    void SetCurrentFromFraction(float offset, float length);

    float m_fMin = 0.0f;
    float m_fMax = 100.0f;
    float m_fCurrent = 0.0f;
    float m_fStep = 1.0f;
    bool m_bVertical = false;
    bool m_bFlipped = false;
};

} // namespace qlr
