#include "widgets/qlr_sliderwidgetclass.h"

#include "widgets/qlr_simpleprogressbarwidgetclass.h"

namespace qlr {

uint SliderWidgetClass::MINIMUM = 0, SliderWidgetClass::MAXIMUM = 0, SliderWidgetClass::STEP = 0,
     SliderWidgetClass::CURRENT = 0, SliderWidgetClass::VERTICAL = 0, SliderWidgetClass::FLIPPED = 0;

namespace {

const char* const g_SliderStates[] = {"Normal", "Focus", "Disabled", nullptr};

} // namespace

SliderWidgetClass::SliderWidgetClass()
{
    MINIMUM = AddVariableDef(BaseVariableDef(DVT_FLOAT, "minimum", "0", "editbox", nullptr, "Minimum", nullptr));
    MAXIMUM = AddVariableDef(BaseVariableDef(DVT_FLOAT, "maximum", "100", "editbox", nullptr, "Maximum", nullptr));
    STEP = AddVariableDef(BaseVariableDef(DVT_FLOAT, "step", "1", "editbox", nullptr, "Step", nullptr));
    CURRENT = AddVariableDef(BaseVariableDef(DVT_FLOAT, "current", "50", "editbox", nullptr, "Current", nullptr));
    VERTICAL = AddVariableDef(
        BaseVariableDef(DVT_BOOL, "vertical", "false", "checkbox", nullptr, "Vertical orientation", nullptr));
    FLIPPED = AddVariableDef(
        BaseVariableDef(DVT_BOOL, "flipped", "false", "checkbox", nullptr, "Flipped direction", nullptr));
    SetStates(g_SliderStates);
    SetImages(SimpleProgressBarWidgetClass::ITEM_NAMES);
}

} // namespace qlr
