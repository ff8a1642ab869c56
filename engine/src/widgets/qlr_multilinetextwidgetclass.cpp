#include "widgets/qlr_multilinetextwidgetclass.h"

namespace qlr {

uint MultilineTextWidgetClass::WRAP = 0;

MultilineTextWidgetClass::MultilineTextWidgetClass()
{
    WRAP = AddVariableDef(
        BaseVariableDef(DVT_BOOL, "wrap", "false", "checkbox", nullptr, "Wrap text at the end of line", nullptr));
}

} // namespace qlr
