#include "widgets/qlr_textwidgetclass.h"

#include "widgets/qlr_textwidget.h"

namespace qlr {

uint TextWidgetClass::TEXT = 0, TextWidgetClass::FONT = 0, TextWidgetClass::TEXTCOLOR = 0,
     TextWidgetClass::TEXTOFFSET = 0, TextWidgetClass::TEXTSPACING = 0, TextWidgetClass::EXACTTEXT = 0,
     TextWidgetClass::TEXTHALIGN = 0, TextWidgetClass::TEXTVALIGN = 0;

namespace {

constexpr ParmEnum TextChoice(const char* name, int value)
{
    ParmEnum e{name, nullptr, {}};
    e.value.i = value;
    return e;
}

const ParmEnum s_TextLeft = TextChoice("left", 0), s_TextRight = TextChoice("right", TextWidget::WF_RALIGN),
               s_TextHCenter = TextChoice("center", TextWidget::WF_CENTER);
const ParmEnum* const s_TextHAlign[] = {&s_TextLeft, &s_TextRight, &s_TextHCenter, nullptr};
const ParmEnum s_TextTop = TextChoice("top", 0), s_TextVCenter = TextChoice("center", TextWidget::WF_VCENTER);
const ParmEnum* const s_TextVAlign[] = {&s_TextTop, &s_TextVCenter, nullptr};

} // namespace

TextWidgetClass::TextWidgetClass()
{
    auto add = [this](DataVarType type, const char* name, const char* def, const char* editor, const char* label,
                      const ParmEnum* const* enums) {
        return AddVariableDef(BaseVariableDef(type, name, def, editor, nullptr, label, enums));
    };
    TEXT = add(DVT_STRING, "text", "", "localeeditbox", "Text", nullptr);
    FONT = add(DVT_STRING, "font", "", "font", "Font", nullptr);
    TEXTCOLOR = add(DVT_COLOR, "text color", "1 1 1 1", "color", "Text color", nullptr);
    TEXTOFFSET = add(DVT_VECTOR2, "text offset", "0 0", "editbox", "Text offset", nullptr);
    TEXTSPACING = add(DVT_VECTOR2, "text spacing", "0 0", "editbox", "Text spacing", nullptr);
    EXACTTEXT = add(DVT_BOOL, "exact text", "false", "checkbox", "disables scaling of text", nullptr);
    TEXTHALIGN = add(DVT_INT, "text halign", "0", "combobox", "Text horizontal alignment", s_TextHAlign);
    TEXTVALIGN = add(DVT_INT, "text valign", "0", "combobox", "Text vertical alignment", s_TextVAlign);
}

uint TextWidgetClass::AddWrap()
{
    return AddVariableDef(
        BaseVariableDef(DVT_BOOL, "wrap", "false", "checkbox", nullptr, "Wrap text at the end of line", nullptr));
}

} // namespace qlr
