#include "widgets/qlr_baselistboxwidgetclass.h"

namespace qlr {

uint BaseListboxWidgetClass::TITLEVISIBLE = 0, BaseListboxWidgetClass::COLUMNS = 0;

namespace {

const char* const g_ListboxStates[] = {"Normal", "Disabled", "Focus", nullptr};
const char* const g_ListboxItems[] = {
    "HeaderLeftTop",   "HeaderLeftCenter", "HeaderLeftBottom", "HeaderTopCenter",     "HeaderCenter",
    "HeaderBottomCenter", "HeaderRightBottom", "HeaderRightCenter", "HeaderRightTop",  "LeftTop",
    "TopSeparator",    "TopCenter",        "RightTop",         "TitleLeftCenter",     "TitleCenterSeparator",
    "TitleCenter",     "TitleRightCenter", "RightTopWithTitle", "LeftTopWithTitle",   "RightCenter",
    "Center",          "Separator",        "LeftCenter",       "RightBottom",         "BottomCenter",
    "BottomSeparator", "LeftBottom",       "ScrollBarTop",     "ScrollBarCenter",     "ScrollBarBottom",
    "Highlight",       nullptr};

} // namespace

BaseListboxWidgetClass::BaseListboxWidgetClass() : BaseListboxWidgetClass("BaseListboxWidgetClass", TYPE_ID) {}

BaseListboxWidgetClass::BaseListboxWidgetClass(const char* typeName, uint typeId)
    : m_TypeName(typeName), m_iTypeId(typeId)
{
    TITLEVISIBLE = AddVariableDef(
        BaseVariableDef(DVT_BOOL, "title visible", "false", "checkbox", nullptr, "Title visibility", nullptr));
    COLUMNS = AddVariableDef(BaseVariableDef(DVT_STRING, "colums", nullptr, "editbox", nullptr,
                                             "Column titles and widths, delimited by ';' (example: "
                                             "Title1;100;Title2;200)",
                                             nullptr));
    SetStates(g_ListboxStates);
    SetImages(g_ListboxItems);
}

} // namespace qlr
