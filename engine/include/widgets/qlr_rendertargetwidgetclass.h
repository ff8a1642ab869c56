// The class of the render-target widgets: the world's camera shown and the
// refresh limit (the view is set up on every n-th frame).
#pragma once
#include "widgets/qlr_widgetclass.h"

namespace qlr {

class QLR_API RenderTargetWidgetClass : public WidgetClass {
    QLR_TYPE_INFO(RenderTargetWidgetClass, WidgetClass, 3004)
public:
    static uint CAMERA, REFRESH;

    RenderTargetWidgetClass();
};

} // namespace qlr
