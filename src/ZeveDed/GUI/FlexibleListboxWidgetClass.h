// The class of the game's variable-height list boxes: the list box's
// properties with the gap after every item ("itemspacer") and the offset
// from the left side ("itemoffsetleft"). It is a base of the ship log's,
// the objective tree's and the achievements' classes only: it is never
// registered, so a layout cannot name it.
#pragma once
#include "widgets/qlr_baselistboxwidgetclass.h"

class FlexibleListboxWidgetClass : public qlr::BaseListboxWidgetClass {
    QLR_TYPE_INFO(FlexibleListboxWidgetClass, qlr::BaseListboxWidgetClass, 3028)
public:
    // The positions of the two properties in the class's table.
    static qlr::uint ITEMSPACER, ITEMOFFSETLEFT;

    FlexibleListboxWidgetClass();
};
