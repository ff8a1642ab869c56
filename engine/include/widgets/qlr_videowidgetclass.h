// The class of the video widgets: the video file, then the image widget's
// render mode and texture flags.
#pragma once
#include "widgets/qlr_imagewidget.h"
#include "widgets/qlr_widgetclass.h"

namespace qlr {

class QLR_API VideoWidgetClass : public WidgetClass {
    QLR_TYPE_INFO(VideoWidgetClass, WidgetClass, 3007)
public:
    static uint VIDEO;
    // The properties of the image flags, as the image widgets' class has them.
    static ImageWidget::FlagProperties FLAGS;

    VideoWidgetClass();
};

} // namespace qlr
