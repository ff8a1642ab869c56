// Stand-in: the console as a script widget.
#pragma once

#include "standins/qlr_standinwidget.h"

namespace qlr {

struct WidgetFont;

class QLR_API ConsoleWidget : public StandInWidget {
public:
    static constexpr uint WIDGET_TYPE = WTYPE_CONSOLE;
    explicit ConsoleWidget(StandInWidgetHost* manager = nullptr) : StandInWidget(WIDGET_TYPE, manager) {}
    void SetFont(WidgetFont* font) { m_pFont = font; }
    WidgetFont* m_pFont = nullptr;
};

} // namespace qlr
