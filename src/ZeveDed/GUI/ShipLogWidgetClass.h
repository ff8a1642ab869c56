// The class layouts name for the ship log: the variable-height list's
// properties, states and images.
#pragma once
#include "ZeveDed/GUI/FlexibleListboxWidgetClass.h"

class ShipLogWidgetClass : public FlexibleListboxWidgetClass {
    QLR_TYPE_INFO(ShipLogWidgetClass, FlexibleListboxWidgetClass, 3029)
};
