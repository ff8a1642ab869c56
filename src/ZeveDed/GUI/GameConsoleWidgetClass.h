// The class layouts name for the game's message console: the resting lines
// before the oldest leaves ("dock lines") and the climbing speed at full
// distance ("scroll speed"); the states "Normal" and "Disabled"; the nine
// pieces of its frame, then those of a title frame.
#pragma once
#include "widgets/qlr_uiwidgetclass.h"

class GameConsoleWidgetClass : public qlr::UIWidgetClass {
    QLR_TYPE_INFO(GameConsoleWidgetClass, qlr::UIWidgetClass, 3027)
public:
    enum State : qlr::uint { NORMAL, DISABLED };
    enum Image : qlr::uint {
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
        TITLECENTER,
    };
    static qlr::uint DOCKLINES, SCROLLSPEED;

    GameConsoleWidgetClass();
};
