#include "widgets/qlr_richtextwidgetclass.h"

namespace qlr {

uint RichTextWidgetClass::WRAP = 0;

RichTextWidgetClass::RichTextWidgetClass()
{
    WRAP = AddWrap();
}

} // namespace qlr
