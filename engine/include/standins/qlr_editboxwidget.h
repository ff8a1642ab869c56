// Stand-in: a one-line edit box; its text is the widget's text.
#pragma once

#include "standins/qlr_standinwidget.h"

namespace qlr {

class QLR_API EditBoxWidget : public StandInWidget {
public:
    static constexpr uint WIDGET_TYPE = WTYPE_EDITBOX;
    explicit EditBoxWidget(StandInWidgetHost* manager = nullptr) : StandInWidget(WIDGET_TYPE, manager) {}
    const char* GetText() const { return m_Text.cstr(); }
};

} // namespace qlr
