// The class layouts name for the objective tree: the variable-height list's
// properties and the indent of a child under its parent ("childoffset";
// the editor shows 0, the tree falls back to its own indent when a layout
// leaves it unset).
#pragma once
#include "ZeveDed/GUI/FlexibleListboxWidgetClass.h"

class ObjectiveTreeWidgetClass : public FlexibleListboxWidgetClass {
    QLR_TYPE_INFO(ObjectiveTreeWidgetClass, FlexibleListboxWidgetClass, 3031)
public:
    static qlr::uint CHILDOFFSET;

    ObjectiveTreeWidgetClass();
};
