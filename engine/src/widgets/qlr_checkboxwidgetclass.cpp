#include "widgets/qlr_checkboxwidgetclass.h"

namespace qlr {

uint CheckBoxWidgetClass::TEXT = 0, CheckBoxWidgetClass::CHECKED = 0;

namespace {

const char* const g_CheckBoxStates[] = {"Normal", "Mark", "Highlight", "Disabled", nullptr};
const char* const g_CheckBoxItems[] = {"CheckBox", nullptr};

} // namespace

CheckBoxWidgetClass::CheckBoxWidgetClass()
{
    TEXT = AddVariableDef(BaseVariableDef(DVT_STRING, "text", "", "localeeditbox", nullptr, "Text", nullptr));
    CHECKED = AddVariableDef(BaseVariableDef(DVT_BOOL, "checked", "false", "checkbox", nullptr, "Checked", nullptr));
    SetStates(g_CheckBoxStates);
    SetImages(g_CheckBoxItems);
}

} // namespace qlr
