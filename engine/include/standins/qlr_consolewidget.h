// Stand-in: the console as a script widget.
#pragma once

#include "standins/qlr_widget.h"

namespace qlr {

struct WidgetFont;

class QLR_API ConsoleWidget : public Widget {
public:
    static constexpr uint WIDGET_TYPE = WTYPE_CONSOLE;
    explicit ConsoleWidget(WidgetManager* manager = nullptr) : Widget(WIDGET_TYPE, manager) {}
    void SetFont(WidgetFont* font) { m_pFont = font; }
    WidgetFont* m_pFont = nullptr;
};

} // namespace qlr
