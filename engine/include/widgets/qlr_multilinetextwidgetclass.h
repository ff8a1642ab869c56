// The text widget's properties and "wrap", which asks the multiline widget
// to break its text at its width.
#pragma once
#include "widgets/qlr_textwidgetclass.h"

namespace qlr {

class QLR_API MultilineTextWidgetClass : public TextWidgetClass {
    QLR_TYPE_INFO(MultilineTextWidgetClass, TextWidgetClass, 3002)
public:
    static uint WRAP;

    MultilineTextWidgetClass();
};

} // namespace qlr
