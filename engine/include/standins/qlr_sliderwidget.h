// Stand-in: a slider; its value stays between its minimum and maximum.
#pragma once

#include "standins/qlr_rangewidget.h"

namespace qlr {

class QLR_API SliderWidget : public RangeWidget {
public:
    static constexpr uint WIDGET_TYPE = WTYPE_SLIDER;
    explicit SliderWidget(StandInWidgetHost* manager = nullptr) : RangeWidget(WIDGET_TYPE, manager) {}
};

} // namespace qlr
