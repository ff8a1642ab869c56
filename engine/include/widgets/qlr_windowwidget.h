// The window: a styled frame topped, while its title shows, by a title bar
// of its own nine pieces with the title in it. Its children are clipped to
// the part below the title bar.
#pragma once
#include "common/qlr_strings.h"
#include "widgets/qlr_uiwidget.h"

namespace qlr {

class QLR_API WindowWidget : public UIWidget {
    QLR_TYPE_INFO(WindowWidget, UIWidget, 260)
public:
    WindowWidget() = default;
    ~WindowWidget() override = default;

    void Render(const DrawContext& ctx) override;
    uint GetClassTypeID() const override { return 3014; }
    // The physical rectangle moved in by the client insets and, while the
    // title bar shows, below the bar; no size below 0.
    Rect2D GetClippingRectangle() const override;
    void InitFromSource(const WidgetSource* source) override;
    bool IsWindowClass() const override { return true; }

    // Each byte becomes the character of that code (not localised).
    void SetTitle(CStr title);
    const WString& GetTitle() const { return m_Title; }
    void SetTitleVisible(bool visible) { m_bTitleVisible = visible; }
    bool IsTitleVisible() const { return m_bTitleVisible; }
    // The title bar's height in pixels: its three rows, the middle one at
    // least the font's height; 0 without a style or while it is hidden.
    float GetTitleBarHeight() const;

private:
    // The middle row's height: the "TitleLeft" image's, raised to the
    // font's height.
    float TitleMiddleRow(uint state) const;

    WString m_Title;
    float m_fInsetLeft = 0.0f, m_fInsetRight = 0.0f, m_fInsetTop = 0.0f, m_fInsetBottom = 0.0f;
    bool m_bTitleVisible = true;
};

} // namespace qlr
