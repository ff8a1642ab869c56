#include "widgets/qlr_rendertargetwidgetclass.h"

namespace qlr {

uint RenderTargetWidgetClass::CAMERA = 0, RenderTargetWidgetClass::REFRESH = 0;

RenderTargetWidgetClass::RenderTargetWidgetClass()
{
    CAMERA = AddVariableDef(BaseVariableDef(DVT_INT, "camera", "0", "editbox", "0 31 1", "Camera ID", nullptr));
    REFRESH = AddVariableDef(
        BaseVariableDef(DVT_INT, "refresh", "0", "editbox", "0 255 1", "Limit refresh to n-th frame", nullptr));
}

} // namespace qlr
