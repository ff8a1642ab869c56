#include "widgets/qlr_windowwidgetclass.h"

namespace qlr {

uint WindowWidgetClass::TITLE = 0, WindowWidgetClass::TITLE_VISIBLE = 0;

namespace {

const char* const g_WindowStates[] = {"Normal", "Disabled", nullptr};
const char* const g_WindowItems[] = {
    "LeftTop",       "Top",           "RightTop",       "Right",          "RightBottom",      "Bottom",
    "LeftBottom",    "Left",          "Center",         "TitleLeftTop",   "TitleTop",         "TitleRightTop",
    "TitleRight",    "TitleRightBottom", "TitleBottom", "TitleLeftBottom", "TitleLeft",       "TitleCenter",
    nullptr};

} // namespace

const char* const* WindowWidgetClass::StateNames()
{
    return g_WindowStates;
}

const char* const* WindowWidgetClass::ItemNames()
{
    return g_WindowItems;
}

WindowWidgetClass::WindowWidgetClass()
{
    TITLE = AddVariableDef(BaseVariableDef(DVT_STRING, "title", "", "localeeditbox", nullptr, "Title", nullptr));
    TITLE_VISIBLE = AddVariableDef(
        BaseVariableDef(DVT_BOOL, "title visible", "false", "checkbox", nullptr, "Title visibility", nullptr));
    SetStates(g_WindowStates);
    SetImages(g_WindowItems);
}

} // namespace qlr
