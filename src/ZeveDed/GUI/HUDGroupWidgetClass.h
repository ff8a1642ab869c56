// The class layouts name for the HUD's corner-framed groups: one style
// state, "Normal", and the four corner images in the order the widget
// draws them by (left top, right top, right bottom, left bottom).
#pragma once
#include "widgets/qlr_uiwidgetclass.h"

class HUDGroupWidgetClass : public qlr::UIWidgetClass {
    QLR_TYPE_INFO(HUDGroupWidgetClass, qlr::UIWidgetClass, 3032)
public:
    enum Image : qlr::uint { LEFTTOP, RIGHTTOP, RIGHTBOTTOM, LEFTBOTTOM };

    HUDGroupWidgetClass();
};
