#include "widgets/qlr_panelwidgetclass.h"

namespace qlr {

namespace {

const char* const g_PanelStates[] = {"Normal", "Disabled", nullptr};
const char* const g_PanelItems[] = {"LeftTop",    "Top",  "RightTop", "Right", "RightBottom",
                                    "Bottom", "LeftBottom", "Left", "Center", nullptr};

} // namespace

PanelWidgetClass::PanelWidgetClass()
{
    SetStates(g_PanelStates);
    SetImages(g_PanelItems);
}

} // namespace qlr
