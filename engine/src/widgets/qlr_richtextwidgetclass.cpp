#include "widgets/qlr_richtextwidgetclass.h"

namespace qlr {

uint RichTextWidgetClass::WRAP = 0;

RichTextWidgetClass::RichTextWidgetClass()
{
    WRAP = AddVariableDef(
        BaseVariableDef(DVT_BOOL, "wrap", "false", "checkbox", nullptr, "Wrap text at the end of line", nullptr));
}

} // namespace qlr
