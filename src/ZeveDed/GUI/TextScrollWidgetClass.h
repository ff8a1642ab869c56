// The class layouts name for the ticker text: its text and font, and the
// two console properties ("dock lines", "scroll speed"), which layouts may
// carry but the ticker does not read.
#pragma once
#include "widgets/qlr_widgetclass.h"

class TextScrollWidgetClass : public qlr::WidgetClass {
    QLR_TYPE_INFO(TextScrollWidgetClass, qlr::WidgetClass, 3026)
public:
    static qlr::uint DOCKLINES, SCROLLSPEED, TEXT, FONT;

    TextScrollWidgetClass();
};
