#include "ZeveDed/GUI/TextScrollWidgetClass.h"

qlr::uint TextScrollWidgetClass::DOCKLINES = 0;
qlr::uint TextScrollWidgetClass::SCROLLSPEED = 0;
qlr::uint TextScrollWidgetClass::TEXT = 0;
qlr::uint TextScrollWidgetClass::FONT = 0;

TextScrollWidgetClass::TextScrollWidgetClass()
{
    DOCKLINES = AddVariableDef(
        qlr::BaseVariableDef(qlr::DVT_INT, "dock lines", "3", "editbox", "0 100 1", "num dock lines", nullptr));
    SCROLLSPEED = AddVariableDef(
        qlr::BaseVariableDef(qlr::DVT_INT, "scroll speed", "900", "editbox", "0 100 1", "scroll speed", nullptr));
    TEXT = AddVariableDef(qlr::BaseVariableDef(qlr::DVT_STRING, "text", "", "localeeditbox", nullptr, "Text", nullptr));
    FONT = AddVariableDef(qlr::BaseVariableDef(qlr::DVT_STRING, "font", "", "font", nullptr, "Font", nullptr));
}
