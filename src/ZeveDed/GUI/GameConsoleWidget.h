// The message console of the strategic map: a framed panel in which short
// localised messages appear at the bottom, fade in, hold, glide up to their
// slot in a short stack and finally scroll out at the top. Only a few
// messages rest in the stack ("dock lines"); the oldest leaves when the
// stack is over full or when 20 seconds have passed since a line last left.
// A styled widget made from layouts that name "GameConsoleWidgetClass"; its
// owner feeds it messages one at a time and updates it every frame.
#pragma once
#include <vector>

#include "common/qlr_strings.h"
#include "widgets/qlr_uiwidget.h"

class GameConsoleWidget : public qlr::UIWidget {
    QLR_TYPE_INFO(GameConsoleWidget, qlr::UIWidget, 273)
public:
    static constexpr int DefaultDockLines = 3;
    static constexpr qlr::uint DefaultScrollSpeed = 900;
    static constexpr float Margin = 8.0f;       // pixels above the stack and below a new line
    static constexpr float FadeTime = 1.0f;     // seconds a new line fades in
    static constexpr float HoldTime = 2.0f;     // seconds it holds at the bottom
    static constexpr float DockTimeout = 20.0f; // seconds before a resting line leaves
    static constexpr float MinimumStep = 0.1f;  // pixels a moving line climbs at least

    // The newest line's state.
    enum State : qlr::uint { IDLE = 0, FADING_IN = 1, HOLDING = 2 };

    struct Line {
        qlr::WString text;
        float y = 0.0f;      // pixels from the widget's top
        float width = 0.0f;  // measured once
        qlr::uint colour = 0; // the alpha byte is the animation's
    };

    GameConsoleWidget() = default;
    ~GameConsoleWidget() override;

    void Render(const qlr::DrawContext& ctx) override;
    qlr::Rect2D GetClippingRectangle() const override;
    void InitFromSource(const qlr::WidgetSource* source) override;

    // The text localised (params may be null), measured, and started
    // invisible just above the bottom as the newest line.
    void AddMessage(const char* text, qlr::uint colour, const char* const* params);
    using qlr::UIWidget::Update;
    void Update(float dt);
    void Clear();
    bool IsEmpty() const { return m_lines.empty(); }

    const std::vector<Line>& GetLines() const { return m_lines; }
    qlr::uint GetState() const { return m_state; }
    float GetStateTimer() const { return m_stateTimer; }
    float GetDockTimer() const { return m_dockTimer; }
    int GetDockLines() const { return m_dockLines; }
    qlr::uint GetScrollSpeed() const { return m_scrollSpeed; }
    float GetLineHeight() const { return m_lineHeight; }
    bool IsScrollingOut() const { return m_scrollingOut; }

private:
    // Moves lines 0 to last toward their slots; answers how many rest there
    // and how many reached theirs climbing.
    void MoveLines(int last, float dt, int& settled, int& arrived);
    void AnimateNewest(float dt);
    static void SetAlpha(Line& line, float alpha);

    std::vector<Line> m_lines;
    float m_stateTimer = 0.0f;
    float m_dockTimer = 0.0f;
    qlr::uint m_state = IDLE;
    int m_dockLines = DefaultDockLines;
    qlr::uint m_scrollSpeed = DefaultScrollSpeed;
    float m_lineHeight = 0.0f;
    bool m_scrollingOut = false;
};
