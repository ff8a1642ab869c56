// The text widget's properties and "wrap", which rich text reads and
// ignores: it always breaks at its width.
#pragma once
#include "widgets/qlr_textwidgetclass.h"

namespace qlr {

class QLR_API RichTextWidgetClass : public TextWidgetClass {
    QLR_TYPE_INFO(RichTextWidgetClass, TextWidgetClass, 3003)
public:
    static uint WRAP;

    RichTextWidgetClass();
};

} // namespace qlr
