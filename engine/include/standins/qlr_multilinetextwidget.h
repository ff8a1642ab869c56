// Stand-in: a text widget of numbered lines.
#pragma once

#include <vector>

#include "standins/qlr_standinwidget.h"

namespace qlr {

class QLR_API MultilineTextWidget : public StandInWidget {
public:
    static constexpr uint WIDGET_TYPE = WTYPE_MULTILINETEXT;
    static constexpr int MAX_LINES = 256;
    explicit MultilineTextWidget(StandInWidgetHost* manager = nullptr) : StandInWidget(WIDGET_TYPE, manager) {}
    using StandInWidget::SetText;
    // False for a line outside 0 to MAX_LINES - 1.
    bool SetText(int line, const char* text);
    bool SetTextEx(int line, const char* text, int mode, void* reserved);
    const char* GetLine(int line) const;
    int m_iLastMode = 0;

private:
    std::vector<String> m_Lines;
};

} // namespace qlr
