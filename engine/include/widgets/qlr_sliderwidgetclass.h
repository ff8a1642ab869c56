// The slider's class: its range, step, value and direction, the states
// "Normal", "Focus" and "Disabled", and the progress bars' eighteen items.
#pragma once
#include "widgets/qlr_uiwidgetclass.h"

namespace qlr {

class QLR_API SliderWidgetClass : public UIWidgetClass {
    QLR_TYPE_INFO(SliderWidgetClass, UIWidgetClass, 3020)
public:
    enum State : uint { NORMAL, FOCUS, DISABLED };
    static uint MINIMUM, MAXIMUM, STEP, CURRENT, VERTICAL, FLIPPED;

    SliderWidgetClass();
};

} // namespace qlr
