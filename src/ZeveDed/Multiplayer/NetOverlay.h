// The network module's text overlay: text widgets of the engine's widget
// manager in the workspace's top left corner, one a line; line 0 shows the
// host's status, line 1 the last packet. A line's widget is made when its
// text is set while a widget manager exists, and used only while that
// manager holds it; the overlay destroys the widgets it still has.
#pragma once

#include <string>

#include "widgets/qlr_widgetref.h"

namespace qlr {
class TextWidget;
} // namespace qlr

class NetOverlay {
public:
    static constexpr unsigned Lines = 2;

    NetOverlay() = default;
    ~NetOverlay();
    NetOverlay(const NetOverlay&) = delete;
    NetOverlay& operator=(const NetOverlay&) = delete;

    void SetText(unsigned line, const char* text);
    const std::string& GetText(unsigned line) const { return m_texts[line < Lines ? line : 0]; }
    // The line's widget, or null while the widget manager holds none.
    qlr::TextWidget* GetWidget(unsigned line) const;

private:
    qlr::WidgetRef m_lines[Lines];
    std::string m_texts[Lines];
};
