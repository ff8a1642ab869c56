#include "ZeveDed/GUI/FlexibleListboxWidgetClass.h"

qlr::uint FlexibleListboxWidgetClass::ITEMSPACER = 0;
qlr::uint FlexibleListboxWidgetClass::ITEMOFFSETLEFT = 0;

FlexibleListboxWidgetClass::FlexibleListboxWidgetClass()
{
    ITEMSPACER = AddVariableDef(
        qlr::BaseVariableDef(qlr::DVT_INT, "itemspacer", "0", "editbox", "0 100 1", "space betwen items", nullptr));
    ITEMOFFSETLEFT = AddVariableDef(qlr::BaseVariableDef(qlr::DVT_INT, "itemoffsetleft", "0", "editbox", "0 100 1",
                                                         "offset from left side", nullptr));
}
