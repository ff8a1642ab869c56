#include "widgets/qlr_simpleprogressbarwidgetclass.h"

namespace qlr {

uint SimpleProgressBarWidgetClass::MINIMUM = 0, SimpleProgressBarWidgetClass::MAXIMUM = 0,
     SimpleProgressBarWidgetClass::CURRENT = 0, SimpleProgressBarWidgetClass::VERTICAL = 0,
     SimpleProgressBarWidgetClass::FLIPPED = 0;

namespace {

const char* const g_ProgressBarStates[] = {"Normal", "Disabled", nullptr};

} // namespace

const char* const SimpleProgressBarWidgetClass::ITEM_NAMES[] = {
    "LeftTop", "Top",       "RightTop",    "Right",    "RightBottom",    "Bottom",    "LeftBottom",
    "Left",    "Center",    "BarLeftTop",  "BarTop",   "BarRightTop",    "BarRight",  "BarRightBottom",
    "BarBottom", "BarLeftBottom", "BarLeft", "BarCenter", nullptr};

SimpleProgressBarWidgetClass::SimpleProgressBarWidgetClass()
{
    MINIMUM = AddVariableDef(BaseVariableDef(DVT_FLOAT, "minimum", "0", "editbox", nullptr, "Minimum", nullptr));
    MAXIMUM = AddVariableDef(BaseVariableDef(DVT_FLOAT, "maximum", "100", "editbox", nullptr, "Maximum", nullptr));
    CURRENT = AddVariableDef(BaseVariableDef(DVT_FLOAT, "current", "50", "editbox", nullptr, "Current", nullptr));
    VERTICAL = AddVariableDef(
        BaseVariableDef(DVT_BOOL, "vertical", "false", "checkbox", nullptr, "Vertical orientation", nullptr));
    FLIPPED = AddVariableDef(
        BaseVariableDef(DVT_BOOL, "flipped", "false", "checkbox", nullptr, "Flipped direction", nullptr));
    SetStates(g_ProgressBarStates);
    SetImages(ITEM_NAMES);
}

} // namespace qlr
