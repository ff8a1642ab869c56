#include "widgets/qlr_widgetclass.h"

#include "widgets/qlr_iwidgetmanager.h"

namespace qlr {

uint WidgetClass::VISIBLE = 0, WidgetClass::DISABLED = 0, WidgetClass::CLIPCHILDREN = 0,
     WidgetClass::INHERITALPHA = 0, WidgetClass::IGNOREPOINTER = 0, WidgetClass::KEEPSAFEZONE = 0,
     WidgetClass::COLOR = 0, WidgetClass::POSITION = 0, WidgetClass::SIZE = 0, WidgetClass::HALIGN = 0,
     WidgetClass::VALIGN = 0, WidgetClass::EXACTPOS = 0, WidgetClass::EXACTSIZE = 0, WidgetClass::FIXASPECT = 0,
     WidgetClass::PRIORITY = 0, WidgetClass::USERID = 0;

namespace {

constexpr ParmEnum Named(const char* name, int value)
{
    ParmEnum e{name, nullptr, {}};
    e.value.i = value;
    return e;
}

const ParmEnum s_HLeft = Named("left", 0), s_HRight = Named("right", 1), s_HCenter = Named("center", 2),
               s_HLeftRef = Named("left_ref", 3), s_HRightRef = Named("right_ref", 4),
               s_HCenterRef = Named("center_ref", 5);
const ParmEnum* const s_HAlign[] = {&s_HLeft, &s_HRight, &s_HCenter, &s_HLeftRef, &s_HRightRef, &s_HCenterRef,
                                    nullptr};
const ParmEnum s_VTop = Named("top", 0), s_VBottom = Named("bottom", 1), s_VCenter = Named("center", 2),
               s_VTopRef = Named("top_ref", 3), s_VBottomRef = Named("bottom_ref", 4),
               s_VCenterRef = Named("center_ref", 5);
const ParmEnum* const s_VAlign[] = {&s_VTop, &s_VBottom, &s_VCenter, &s_VTopRef, &s_VBottomRef, &s_VCenterRef,
                                    nullptr};
const ParmEnum s_FixNone = Named("none", 0), s_FixInside = Named("inside", 2), s_FixOutside = Named("outside", 3),
               s_FixWidth = Named("fixwidth", 1), s_FixTrue = Named("true", 1), s_FixFalse = Named("false", 0);
const ParmEnum* const s_Aspect[] = {&s_FixNone, &s_FixInside, &s_FixOutside, &s_FixWidth,
                                    &s_FixTrue, &s_FixFalse,  nullptr};

} // namespace

WidgetClass::WidgetClass()
{
    auto add = [this](DataVarType type, const char* name, const char* def, const char* editor, const char* params,
                      const char* label, const ParmEnum* const* enums) {
        return AddVariableDef(BaseVariableDef(type, name, def, editor, params, label, enums));
    };
    VISIBLE = add(DVT_BOOL, "visible", "true", "checkbox", nullptr, "Visible", nullptr);
    DISABLED = add(DVT_BOOL, "disabled", "false", "checkbox", nullptr, "Disabled", nullptr);
    CLIPCHILDREN = add(DVT_BOOL, "clipchildren", "true", "checkbox", nullptr, "Clip children", nullptr);
    INHERITALPHA = add(DVT_BOOL, "inheritalpha", "false", "checkbox", nullptr, "inherits alpha from parent", nullptr);
    IGNOREPOINTER = add(DVT_BOOL, "ignorepointer", "false", "checkbox", nullptr, "Ignore mouse pointer", nullptr);
    KEEPSAFEZONE = add(DVT_BOOL, "keepsafezone", "false", "checkbox", nullptr, "Keep aligned in safe zone", nullptr);
    COLOR = add(DVT_COLOR, "color", "1 1 1 1", "color", nullptr, "Color", nullptr);
    POSITION = add(DVT_VECTOR2, "position", "0 0", "editbox", nullptr, "Position", nullptr);
    SIZE = add(DVT_VECTOR2, "size", "0 0", "editbox", nullptr, "Size", nullptr);
    HALIGN = add(DVT_INT, "halign", "0", "combobox", nullptr, "Horizontal alignment", s_HAlign);
    VALIGN = add(DVT_INT, "valign", "0", "combobox", nullptr, "Vertical alignment", s_VAlign);
    EXACTPOS = add(DVT_BOOL, "exactpos", "false", "checkbox", nullptr, "Use physical coordinates", nullptr);
    EXACTSIZE = add(DVT_BOOL, "exactsize", "false", "checkbox", nullptr, "Use physical extents", nullptr);
    FIXASPECT = add(DVT_INT, "fixaspect", "0", "combobox", nullptr, "Keep the same aspect", s_Aspect);
    PRIORITY = add(DVT_INT, "priority", "0", "editbox", "0 1000 1", "Priority", nullptr);
    USERID = add(DVT_INT, "userID", "0", "editbox", nullptr, "User ID", nullptr);
}

String WidgetClass::GetName() const
{
    String name(GetTypeName());
    const uint length = name.Length();
    if (length >= 5)
        name.Assign(name.cstr(), length - 5);
    return name;
}

Widget* WidgetClass::CreateWidget() const
{
    return m_pManager ? m_pManager->Create(const_cast<WidgetClass*>(this)) : nullptr;
}

} // namespace qlr
