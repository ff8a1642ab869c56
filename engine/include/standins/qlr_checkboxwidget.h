// Stand-in: a check box.
#pragma once

#include "standins/qlr_standinwidget.h"

namespace qlr {

class QLR_API CheckBoxWidget : public StandInWidget {
public:
    static constexpr uint WIDGET_TYPE = WTYPE_CHECKBOX;
    explicit CheckBoxWidget(StandInWidgetHost* manager = nullptr) : StandInWidget(WIDGET_TYPE, manager) {}
    bool IsChecked() const { return m_bChecked; }
    void SetChecked(bool checked) { m_bChecked = checked; }
    bool m_bChecked = false;
};

} // namespace qlr
