#include "widgets/qlr_multilinetextwidgetclass.h"

namespace qlr {

uint MultilineTextWidgetClass::WRAP = 0;

MultilineTextWidgetClass::MultilineTextWidgetClass()
{
    WRAP = AddWrap();
}

} // namespace qlr
