// The window's class: its title and whether the title bar shows, the
// states "Normal" and "Disabled", the nine frame items and the nine items
// of the title bar.
#pragma once
#include "widgets/qlr_uiwidgetclass.h"

namespace qlr {

class QLR_API WindowWidgetClass : public UIWidgetClass {
    QLR_TYPE_INFO(WindowWidgetClass, UIWidgetClass, 3014)
public:
    enum State : uint { NORMAL, DISABLED };
    enum Item : uint {
        LEFTTOP,
        TOP,
        RIGHTTOP,
        RIGHT,
        RIGHTBOTTOM,
        BOTTOM,
        LEFTBOTTOM,
        LEFT,
        CENTER,
        TITLELEFTTOP,
        TITLETOP,
        TITLERIGHTTOP,
        TITLERIGHT,
        TITLERIGHTBOTTOM,
        TITLEBOTTOM,
        TITLELEFTBOTTOM,
        TITLELEFT,
        TITLECENTER
    };
    static uint TITLE, TITLE_VISIBLE;

    // The state and item names, null-terminated, in the order of the enums;
    // other classes drawn with a window's frame name theirs the same way.
    static const char* const* StateNames();
    static const char* const* ItemNames();

    WindowWidgetClass();
};

} // namespace qlr
