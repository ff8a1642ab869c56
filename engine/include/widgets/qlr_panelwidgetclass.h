// The panel's class: no properties of its own, the states "Normal" and
// "Disabled" and the nine frame items.
#pragma once
#include "widgets/qlr_uiwidgetclass.h"

namespace qlr {

class QLR_API PanelWidgetClass : public UIWidgetClass {
    QLR_TYPE_INFO(PanelWidgetClass, UIWidgetClass, 3015)
public:
    enum State : uint { NORMAL, DISABLED };

    PanelWidgetClass();
};

} // namespace qlr
