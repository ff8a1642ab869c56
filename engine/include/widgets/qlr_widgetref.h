// A widget kept past the call that handed it over: the widget with its
// serial, so that the widget that ended is let go of and one made later in
// its memory is not taken for it.
#pragma once
#include "widgets/qlr_iwidgetmanager.h"
#include "widgets/qlr_widget.h"

namespace qlr {

class WidgetRef {
public:
    WidgetRef() = default;
    WidgetRef(Widget* widget) : m_pWidget(widget), m_iSerial(widget ? widget->GetSerial() : 0) {}

    // The widget while it lives among the manager's widgets, else null.
    Widget* Get(const IWidgetManager* manager) const
    {
        return m_pWidget && manager && manager->IsLive(m_pWidget, m_iSerial) ? m_pWidget : nullptr;
    }
    // Whether a widget was kept (live or not).
    bool IsSet() const { return m_pWidget != nullptr; }
    void Reset() { *this = WidgetRef(); }

private:
    Widget* m_pWidget = nullptr;
    uint m_iSerial = 0;
};

} // namespace qlr
