// The edit box's class: its text, the states "Normal", "Focus" and
// "Disabled", and the nine frame items.
#pragma once
#include "widgets/qlr_uiwidgetclass.h"

namespace qlr {

class QLR_API EditBoxWidgetClass : public UIWidgetClass {
    QLR_TYPE_INFO(EditBoxWidgetClass, UIWidgetClass, 3016)
public:
    enum State : uint { NORMAL, FOCUS, DISABLED };
    static uint TEXT;

    EditBoxWidgetClass();
};

} // namespace qlr
