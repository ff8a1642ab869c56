// The class of the bare progress bar: its range, value and direction, the
// states "Normal" and "Disabled", the nine frame items and the nine items of
// the bar. The framed progress bar's class has the same table.
#pragma once
#include "widgets/qlr_uiwidgetclass.h"

namespace qlr {

class QLR_API SimpleProgressBarWidgetClass : public UIWidgetClass {
    QLR_TYPE_INFO(SimpleProgressBarWidgetClass, UIWidgetClass, 3018)
public:
    enum State : uint { NORMAL, DISABLED };
    static uint MINIMUM, MAXIMUM, CURRENT, VERTICAL, FLIPPED;
    // The nine frame items, then the nine of the bar, null-terminated; the
    // slider's class has them too.
    static const char* const ITEM_NAMES[];

    SimpleProgressBarWidgetClass();
};

} // namespace qlr
