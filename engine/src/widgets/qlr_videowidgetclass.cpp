#include "widgets/qlr_videowidgetclass.h"

#include "widgets/qlr_imagewidgetclass.h"

namespace qlr {

uint VideoWidgetClass::VIDEO = 0, VideoWidgetClass::MODE = 0, VideoWidgetClass::SRCALPHA = 0,
     VideoWidgetClass::NOWRAP = 0, VideoWidgetClass::STRETCH = 0, VideoWidgetClass::FLIPU = 0,
     VideoWidgetClass::FLIPV = 0, VideoWidgetClass::FILTER = 0;

VideoWidgetClass::VideoWidgetClass()
{
    auto add = [this](DataVarType type, const char* name, const char* def, const char* editor, const char* label,
                      const ParmEnum* const* enums) {
        return AddVariableDef(BaseVariableDef(type, name, def, editor, nullptr, label, enums));
    };
    VIDEO = add(DVT_STRING, "video", "", "editbox", "Video file", nullptr);
    MODE = add(DVT_INT, "mode", "opaque", "combobox", "Render mode", ImageWidgetClass::RenderModes());
    SRCALPHA = add(DVT_BOOL, "src alpha", "false", "checkbox", "Alpha from texture", nullptr);
    NOWRAP = add(DVT_BOOL, "no wrap", "false", "checkbox", "No UV wrap", nullptr);
    STRETCH = add(DVT_BOOL, "stretch", "false", "checkbox", "", nullptr);
    FLIPU = add(DVT_BOOL, "flip u", "false", "checkbox", "", nullptr);
    FLIPV = add(DVT_BOOL, "flip v", "false", "checkbox", "", nullptr);
    FILTER = add(DVT_BOOL, "filter", "true", "checkbox", "", nullptr);
}

} // namespace qlr
