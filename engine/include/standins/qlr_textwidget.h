// Stand-in: a text widget with its font, offset and spacing.
#pragma once

#include "standins/qlr_standinwidget.h"

namespace qlr {

struct WidgetFont;

class QLR_API TextWidget : public StandInWidget {
public:
    static constexpr uint WIDGET_TYPE = WTYPE_TEXT;
    explicit TextWidget(StandInWidgetHost* manager = nullptr, uint type = WTYPE_TEXT) : StandInWidget(type, manager) {}
    void SetFont(WidgetFont* font) { m_pFont = font; }
    void SetTextOffset(int x, int y)
    {
        m_iOffsetX = x;
        m_iOffsetY = y;
    }
    void SetTextSpacing(int x, int y)
    {
        m_iSpacingX = x;
        m_iSpacingY = y;
    }
    WidgetFont* m_pFont = nullptr;
    int m_iOffsetX = 0, m_iOffsetY = 0, m_iSpacingX = 0, m_iSpacingY = 0;
};

} // namespace qlr
