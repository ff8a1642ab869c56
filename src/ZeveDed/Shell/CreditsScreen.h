// The scrolling credits (screen kind 22): lines of text, images and blank
// space that the game script's "InitCredits" adds, shown after a fade-in
// (and a message first, when there is one), scrolling up at 50 pixels a
// second until the last line has left the top of the screen. The game's
// sound fades out as the credits fade in, and the credits music plays.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "ZeveDed/Shell/CreditsLine.h"
#include "ZeveDed/Shell/ScreenHandler.h"

namespace qlr {
class IWidgetManager;
class RenderFont;
} // namespace qlr

class CreditsScreen : public ScreenHandler {
public:
    enum State { Idle = 0, Message = 1, MessageFadeOut = 2, FadeIn = 3, Scroll = 4 };

    // Loads "gui/layouts/credits.layout" and the four credit fonts, lets the
    // script add the lines, and starts fading in.
    CreditsScreen(qlr::IWidgetManager* widgets, const char* message);
    ~CreditsScreen() override;

    void Update(float seconds) override;
    // The line added, or null (no line, no height) when no font is loaded
    // at that index (0 to 3).
    CreditsLine* AddTextLine(const char* text, int font, unsigned colour);
    CreditsLine* AddImageLine(const char* file, int width, int height);
    void AddSpaceLine(int height) { m_totalHeight += height; }
    bool IsRunning() const;
    bool IsScrolling() const { return m_state == Scroll; }
    bool IsFinished() const { return m_finished; }
    int GetState() const { return m_state; }
    int GetTotalHeight() const { return m_totalHeight; }
    float GetScroll() const { return m_scroll; }
    const std::vector<std::unique_ptr<CreditsLine>>& GetLines() const { return m_lines; }
    qlr::Widget* GetMessage() const { return m_message; }

private:
    void ApplyColours();
    void StartScrolling();
    void ScrollStep(float seconds);

    qlr::IWidgetManager* m_widgets;
    std::vector<std::unique_ptr<CreditsLine>> m_lines;
    qlr::RenderFont* m_fonts[4] = {};
    float m_scroll = 0.0f;
    float m_fade = 0.0f;
    int m_totalHeight = 0;
    size_t m_firstVisible = 0;
    bool m_finished = false;
    float m_colour[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    int m_state = Idle;
    float m_timer = 0.0f;
    qlr::Widget* m_message = nullptr;
};

// The credits screen that exists now (for the script's natives), or null.
CreditsScreen* GetCreditsScreen();
