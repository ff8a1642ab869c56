#include "widgets/qlr_xcomboboxwidgetclass.h"

namespace qlr {

uint XComboBoxWidgetClass::ITEMS = 0;

namespace {

const char* const g_ComboStates[] = {"Normal", "Disabled", "Focus", "Highlight", nullptr};
const char* const g_ComboItems[] = {"LeftTop", "Top",    "RightTop",  "Right",      "RightBottom", "Bottom",
                                    "LeftBottom", "Left", "Center", "ArrowLeft", "ArrowRight",  nullptr};

} // namespace

XComboBoxWidgetClass::XComboBoxWidgetClass()
{
    ITEMS = AddVariableDef(BaseVariableDef(DVT_STRING, "items", "", "localeeditbox", nullptr, "Items", nullptr));
    SetStates(g_ComboStates);
    SetImages(g_ComboItems);
}

} // namespace qlr
