// The combo box's class: its items (texts separated by ";"), the states
// "Normal", "Disabled", "Focus" and "Highlight", the nine frame items and
// the two arrows.
#pragma once
#include "widgets/qlr_uiwidgetclass.h"

namespace qlr {

class QLR_API XComboBoxWidgetClass : public UIWidgetClass {
    QLR_TYPE_INFO(XComboBoxWidgetClass, UIWidgetClass, 3025)
public:
    enum State : uint { NORMAL, DISABLED, FOCUS, HIGHLIGHT };
    enum Item : uint { ARROW_LEFT = 9, ARROW_RIGHT = 10 };
    static uint ITEMS;

    XComboBoxWidgetClass();
};

} // namespace qlr
