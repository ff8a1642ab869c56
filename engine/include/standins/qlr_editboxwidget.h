// Stand-in: a one-line edit box; its text is the widget's text.
#pragma once

#include "standins/qlr_widget.h"

namespace qlr {

class QLR_API EditBoxWidget : public Widget {
public:
    static constexpr uint WIDGET_TYPE = WTYPE_EDITBOX;
    explicit EditBoxWidget(WidgetManager* manager = nullptr) : Widget(WIDGET_TYPE, manager) {}
    const char* GetText() const { return m_Text.cstr(); }
};

} // namespace qlr
