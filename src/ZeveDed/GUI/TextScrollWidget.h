// One line of localised text. When the text is wider than the widget and
// its owner switches scrolling on, it runs from right to left like a
// ticker at 40 pixels a second, a second copy following at a gap; after a
// full cycle it snaps back to its start and waits 2 seconds before running
// again. A plain widget made from layouts that name "TextScrollWidgetClass";
// its owner sets the text, asks whether it fits, sets the scroll mode and
// updates it every frame with the frame time.
#pragma once
#include "common/qlr_strings.h"
#include "widgets/qlr_widget.h"

namespace qlr {
class RenderFont;
}

class TextScrollWidget : public qlr::Widget {
    QLR_TYPE_INFO(TextScrollWidget, qlr::Widget, 272)
public:
    static constexpr qlr::uint CLASS_TYPE_ID = 3026;
    static constexpr float Speed = 40.0f;      // pixels a second
    static constexpr float MinimumGap = 30.0f; // pixels between the copies
    static constexpr float CyclePause = 2.0f;  // seconds after a cycle
    static constexpr float StartPause = 0.5f;  // seconds before the first run

    enum ScrollMode : qlr::uint { STILL = 0, SCROLLING = 1, REWIND = 2 };

    TextScrollWidget() = default;
    ~TextScrollWidget() override;

    void Render(const qlr::DrawContext& ctx) override;
    // The layout's "text" and "font"; the class's console properties are
    // not read.
    void InitFromSource(const qlr::WidgetSource* source) override;
    qlr::uint GetClassTypeID() const override { return CLASS_TYPE_ID; }

    // The text localised through the manager's string table (ids and
    // parameters %1...), then measured.
    virtual void SetTextEx(const char* text, const char* const* params);
    // The text as it is, neither localised nor measured: the width and the
    // cycle keep the last measurement.
    virtual void SetText(const char* text);
    virtual void Clear();

    // Null takes the manager's default font. The widget holds one reference.
    void SetFont(qlr::RenderFont* font);
    qlr::RenderFont* GetFont() const { return m_font; }

    // The width covers the measured text.
    bool FitsWidth() const;
    // Scrolling switched on from the start waits a little first.
    void SetScrollMode(qlr::uint mode);
    qlr::uint GetScrollMode() const { return m_scrollMode; }
    // One frame of the ticker.
    using qlr::Widget::Update;
    void Update(float dt);

    const qlr::WString& GetText() const { return m_text; }
    float GetScrollOffset() const { return m_scrollOffset; }
    float GetTextWidth() const { return m_textWidth; }
    float GetPauseTime() const { return m_pauseTime; }
    // Between the end of the text and its second copy.
    float GetGap() const;

private:
    float MeasureText() const;

    qlr::WString m_text;
    qlr::RenderFont* m_font = nullptr;
    float m_scrollOffset = 0.0f;
    float m_textWidth = 0.0f;
    float m_pauseTime = 0.0f;
    qlr::uint m_scrollMode = STILL;
};
