// The check box's class: its caption and checked state, four states and
// the one image item "CheckBox".
#pragma once
#include "widgets/qlr_uiwidgetclass.h"

namespace qlr {

class QLR_API CheckBoxWidgetClass : public UIWidgetClass {
    QLR_TYPE_INFO(CheckBoxWidgetClass, UIWidgetClass, 3013)
public:
    enum State : uint { NORMAL, MARK, HIGHLIGHT, DISABLED };
    static uint TEXT, CHECKED;

    CheckBoxWidgetClass();
};

} // namespace qlr
