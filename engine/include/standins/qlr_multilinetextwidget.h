// Stand-in: a text widget of numbered lines.
#pragma once

#include <vector>

#include "standins/qlr_widget.h"

namespace qlr {

class QLR_API MultilineTextWidget : public Widget {
public:
    static constexpr uint WIDGET_TYPE = WTYPE_MULTILINETEXT;
    static constexpr int MAX_LINES = 256;
    explicit MultilineTextWidget(WidgetManager* manager = nullptr) : Widget(WIDGET_TYPE, manager) {}
    using Widget::SetText;
    // False for a line outside 0 to MAX_LINES - 1.
    bool SetText(int line, const char* text);
    bool SetTextEx(int line, const char* text, int mode, void* reserved);
    const char* GetLine(int line) const;
    int m_iLastMode = 0;

private:
    std::vector<String> m_Lines;
};

} // namespace qlr
