// The class of the generic list boxes: the list boxes' properties, then the
// pixels between two rows and the rows' offsets from a column's left and
// top edges.
#pragma once
#include "widgets/qlr_baselistboxwidgetclass.h"

namespace qlr {

class QLR_API GenericListboxWidgetClass : public BaseListboxWidgetClass {
public:
    static uint ITEMSPACER, ITEMOFFSETLEFT, ITEMOFFSETTOP;

    GenericListboxWidgetClass();
};

} // namespace qlr
