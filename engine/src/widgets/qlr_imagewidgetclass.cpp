#include "widgets/qlr_imagewidgetclass.h"

namespace qlr {

uint ImageWidgetClass::IMAGE0 = 0, ImageWidgetClass::NOCACHE = 0;
ImageWidget::FlagProperties ImageWidgetClass::FLAGS = {};

namespace {

constexpr ParmEnum ImageModeNamed(const char* name, int value)
{
    ParmEnum e{name, nullptr, {}};
    e.value.i = value;
    return e;
}

const ParmEnum s_ImageOpaque = ImageModeNamed("opaque", 0), s_ImageBlend = ImageModeNamed("blend", 1),
               s_ImageAdditive = ImageModeNamed("additive", 2);
const ParmEnum* const s_ImageModes[] = {&s_ImageOpaque, &s_ImageBlend, &s_ImageAdditive, nullptr};

} // namespace

ImageWidget::FlagProperties ImageWidgetClass::AddFlagProperties(BaseClass& cls)
{
    auto add = [&cls](DataVarType type, const char* name, const char* def, const char* editor, const char* label,
                      const ParmEnum* const* enums) {
        return cls.AddVariableDef(BaseVariableDef(type, name, def, editor, nullptr, label, enums));
    };
    ImageWidget::FlagProperties at;
    at.mode = add(DVT_INT, "mode", "opaque", "combobox", "Render mode", s_ImageModes);
    at.srcAlpha = add(DVT_BOOL, "src alpha", "false", "checkbox", "Alpha from texture", nullptr);
    at.noWrap = add(DVT_BOOL, "no wrap", "false", "checkbox", "No UV wrap", nullptr);
    at.stretch = add(DVT_BOOL, "stretch", "false", "checkbox", "", nullptr);
    at.flipU = add(DVT_BOOL, "flip u", "false", "checkbox", "", nullptr);
    at.flipV = add(DVT_BOOL, "flip v", "false", "checkbox", "", nullptr);
    at.filter = add(DVT_BOOL, "filter", "true", "checkbox", "", nullptr);
    return at;
}

ImageWidgetClass::ImageWidgetClass() : ImageWidgetClass("ImageWidgetClass", TYPE_ID) {}

ImageWidgetClass::ImageWidgetClass(const char* typeName, uint typeId) : m_TypeName(typeName), m_iTypeId(typeId)
{
    auto add = [this](DataVarType type, const char* name, const char* def, const char* editor, const char* label,
                      const ParmEnum* const* enums) {
        return AddVariableDef(BaseVariableDef(type, name, def, editor, nullptr, label, enums));
    };
    IMAGE0 = add(DVT_STRING, "image0", "", "editbox", "Image 0", nullptr);
    FLAGS = AddFlagProperties(*this);
    NOCACHE = add(DVT_BOOL, "nocache", "false", "checkbox", "", nullptr);
}

} // namespace qlr
