#include "widgets/qlr_editboxwidgetclass.h"

namespace qlr {

uint EditBoxWidgetClass::TEXT = 0;

namespace {

const char* const g_EditBoxStates[] = {"Normal", "Focus", "Disabled", nullptr};
const char* const g_EditBoxItems[] = {"LeftTop",    "Top",  "RightTop", "Right", "RightBottom",
                                      "Bottom", "LeftBottom", "Left", "Center", nullptr};

} // namespace

EditBoxWidgetClass::EditBoxWidgetClass()
{
    TEXT = AddVariableDef(BaseVariableDef(DVT_STRING, "text", "", "localeeditbox", nullptr, "Text", nullptr));
    SetStates(g_EditBoxStates);
    SetImages(g_EditBoxItems);
}

} // namespace qlr
