#include "ZeveDed/GUI/GameConsoleWidgetClass.h"

qlr::uint GameConsoleWidgetClass::DOCKLINES = 0;
qlr::uint GameConsoleWidgetClass::SCROLLSPEED = 0;

GameConsoleWidgetClass::GameConsoleWidgetClass()
{
    DOCKLINES = AddVariableDef(
        qlr::BaseVariableDef(qlr::DVT_INT, "dock lines", "3", "editbox", "0 100 1", "num dock lines", nullptr));
    SCROLLSPEED = AddVariableDef(
        qlr::BaseVariableDef(qlr::DVT_INT, "scroll speed", "900", "editbox", "0 100 1", "scroll speed", nullptr));
    SetStates(qlr::WindowWidgetClass::StateNames());
    SetImages(qlr::WindowWidgetClass::ItemNames());
}
