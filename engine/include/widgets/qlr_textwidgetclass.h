// The properties layouts give text widgets: the text, its font and colour,
// offset, spacing, exactness and alignment. The multiline and rich text
// classes add "wrap".
#pragma once
#include "widgets/qlr_widgetclass.h"

namespace qlr {

class QLR_API TextWidgetClass : public WidgetClass {
    QLR_TYPE_INFO(TextWidgetClass, WidgetClass, 3001)
public:
    static uint TEXT, FONT, TEXTCOLOR, TEXTOFFSET, TEXTSPACING, EXACTTEXT, TEXTHALIGN, TEXTVALIGN;

    TextWidgetClass();

protected:
    // Declares "wrap" (the classes of widgets of lines); its position.
    uint AddWrap();
};

} // namespace qlr
