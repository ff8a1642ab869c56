// A credits line of text in a colour (alpha in the top byte) and one of the
// credits' fonts; as wide as the screen.
#pragma once

#include <string>

#include "ZeveDed/Shell/CreditsLine.h"

namespace qlr {
class RenderFont;
}

class CreditsTextLine : public CreditsLine {
public:
    CreditsTextLine(int top, int height, const char* text, qlr::RenderFont* font, unsigned colour)
        : CreditsLine(top, height), m_text(text ? text : ""), m_font(font), m_colour(colour)
    {
    }
    bool IsTextLine() const override { return true; }
    qlr::Widget* CreateWidget(qlr::IWidgetManager* widgets, qlr::Widget* parent, int screenWidth) override;
    int GetWidth(int screenWidth) const override { return screenWidth; }
    unsigned GetColour() const { return m_colour; }

private:
    std::string m_text;
    qlr::RenderFont* m_font;
    unsigned m_colour;
};
