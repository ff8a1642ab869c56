#include "widgets/qlr_genericlistboxwidgetclass.h"

#include "widgets/qlr_genericlistboxwidget.h"

namespace qlr {

uint GenericListboxWidgetClass::ITEMSPACER = 0, GenericListboxWidgetClass::ITEMOFFSETLEFT = 0,
     GenericListboxWidgetClass::ITEMOFFSETTOP = 0;

GenericListboxWidgetClass::GenericListboxWidgetClass()
    : BaseListboxWidgetClass("GenericListboxWidgetClass", GenericListboxWidget::CLASS_TYPE_ID)
{
    ITEMSPACER = AddVariableDef(
        BaseVariableDef(DVT_INT, "itemspacer", "0", "editbox", "0 100 1", "space betwen items", nullptr));
    ITEMOFFSETLEFT = AddVariableDef(
        BaseVariableDef(DVT_INT, "itemoffsetleft", "0", "editbox", "0 100 1", "offset from left side", nullptr));
    ITEMOFFSETTOP = AddVariableDef(
        BaseVariableDef(DVT_INT, "itemoffsettop", "0", "editbox", "0 100 1", "offset from top side", nullptr));
}

} // namespace qlr
