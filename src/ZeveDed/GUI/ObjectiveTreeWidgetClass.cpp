#include "ZeveDed/GUI/ObjectiveTreeWidgetClass.h"

qlr::uint ObjectiveTreeWidgetClass::CHILDOFFSET = 0;

ObjectiveTreeWidgetClass::ObjectiveTreeWidgetClass()
{
    CHILDOFFSET = AddVariableDef(qlr::BaseVariableDef(qlr::DVT_INT, "childoffset", "0", "editbox", "0 100 1",
                                                      "child item offset to parent", nullptr));
}
