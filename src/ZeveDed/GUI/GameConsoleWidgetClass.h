// The class layouts name for the game's message console: the resting lines
// before the oldest leaves ("dock lines") and the climbing speed at full
// distance ("scroll speed"); its states and frame pieces are a window's
// (`qlr::WindowWidgetClass::State` and `Item`).
#pragma once
#include "widgets/qlr_uiwidgetclass.h"
#include "widgets/qlr_windowwidgetclass.h"

class GameConsoleWidgetClass : public qlr::UIWidgetClass {
    QLR_TYPE_INFO(GameConsoleWidgetClass, qlr::UIWidgetClass, 3027)
public:
    static qlr::uint DOCKLINES, SCROLLSPEED;

    GameConsoleWidgetClass();
};
