// The class of the frame widgets: the plain widget's properties only.
#pragma once
#include "widgets/qlr_widgetclass.h"

namespace qlr {

class QLR_API FrameWidgetClass : public WidgetClass {
    QLR_TYPE_INFO(FrameWidgetClass, WidgetClass, 3009)
};

} // namespace qlr
