#include "widgets/qlr_buttonwidgetclass.h"

#include "files/qlr_xml.h"
#include "widgets/qlr_widgetstyle.h"

namespace qlr {

uint ButtonWidgetClass::TEXT = 0, ButtonWidgetClass::TEXT_OFFSET = 0, ButtonWidgetClass::TEXT_HALIGN = 0,
     ButtonWidgetClass::TEXT_VALIGN = 0, ButtonWidgetClass::SWITCH = 0;

namespace {

constexpr ParmEnum ButtonChoice(const char* name, int value)
{
    ParmEnum e{name, nullptr, {}};
    e.value.i = value;
    return e;
}

const ParmEnum g_ButtonCenter = ButtonChoice("center", 0), g_ButtonLeft = ButtonChoice("left", 1),
               g_ButtonRight = ButtonChoice("right", 2), g_ButtonTop = ButtonChoice("top", 3),
               g_ButtonBottom = ButtonChoice("bottom", 4);
const ParmEnum* const g_ButtonHAlign[] = {&g_ButtonCenter, &g_ButtonLeft, &g_ButtonRight, nullptr};
const ParmEnum* const g_ButtonVAlign[] = {&g_ButtonCenter, &g_ButtonTop, &g_ButtonBottom, nullptr};
const ParmEnum g_SwitchNormal = ButtonChoice("normal", 0), g_SwitchOnce = ButtonChoice("once", 1),
               g_SwitchToggle = ButtonChoice("toggle", 2);
const ParmEnum* const g_ButtonSwitch[] = {&g_SwitchNormal, &g_SwitchOnce, &g_SwitchToggle, nullptr};

const char* const g_ButtonStates[] = {"Normal", "Pushed", "Highlight", "Disabled", "Focus", nullptr};
const char* const g_ButtonItems[] = {"LeftTop",     "Top",    "RightTop", "Right",  "RightBottom",
                                     "Bottom",      "LeftBottom", "Left", "Center", nullptr};

} // namespace

ButtonWidgetClass::ButtonWidgetClass()
{
    TEXT = AddVariableDef(BaseVariableDef(DVT_STRING, "text", "", "localeeditbox", nullptr, "Text", nullptr));
    TEXT_OFFSET = AddVariableDef(
        BaseVariableDef(DVT_VECTOR2, "text_offset", "0,0", "editbox", nullptr, "Caption text offset", nullptr));
    TEXT_HALIGN = AddVariableDef(
        BaseVariableDef(DVT_INT, "text_halign", "0", "combobox", nullptr, "Horizontal alignment", g_ButtonHAlign));
    TEXT_VALIGN = AddVariableDef(
        BaseVariableDef(DVT_INT, "text_valign", "0", "combobox", nullptr, "Vertical alignment", g_ButtonVAlign));
    SWITCH = AddVariableDef(
        BaseVariableDef(DVT_INT, "switch", "normal", "combobox", nullptr, "Switch type", g_ButtonSwitch));
    SetStates(g_ButtonStates);
    SetImages(g_ButtonItems);
}

WidgetStyle* ButtonWidgetClass::CreateStyle(uint states, uint items, TiXmlElement* element)
{
    auto* style = new ButtonWidgetStyle(states, items);
    const CStr offset = element ? element->Attribute("VerticalOffset", static_cast<const char*>(nullptr))
                                : CStr(nullptr);
    style->SetVerticalOffset(offset.ToInt(0));
    return style;
}

} // namespace qlr
