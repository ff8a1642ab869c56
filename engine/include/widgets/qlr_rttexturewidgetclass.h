// The class of the render-target texture widgets: a widget class without
// properties of its own.
#pragma once
#include "widgets/qlr_widgetclass.h"

namespace qlr {

class QLR_API RTTextureWidgetClass : public WidgetClass {
    QLR_TYPE_INFO(RTTextureWidgetClass, WidgetClass, 3008)
public:
    RTTextureWidgetClass() = default;
};

} // namespace qlr
