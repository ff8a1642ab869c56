// Stand-in: a simple progress bar; its value stays between its minimum
// and maximum.
#pragma once

#include "standins/qlr_rangewidget.h"

namespace qlr {

class QLR_API SimpleProgressBarWidget : public RangeWidget {
public:
    static constexpr uint WIDGET_TYPE = WTYPE_SIMPLEPROGRESSBAR;
    explicit SimpleProgressBarWidget(StandInWidgetHost* manager = nullptr) : RangeWidget(WIDGET_TYPE, manager) {}
};

} // namespace qlr
