#include "widgets/qlr_videowidgetclass.h"

#include "widgets/qlr_imagewidgetclass.h"

namespace qlr {

uint VideoWidgetClass::VIDEO = 0;
ImageWidget::FlagProperties VideoWidgetClass::FLAGS = {};

VideoWidgetClass::VideoWidgetClass()
{
    VIDEO = AddVariableDef(BaseVariableDef(DVT_STRING, "video", "", "editbox", nullptr, "Video file", nullptr));
    FLAGS = ImageWidgetClass::AddFlagProperties(*this);
}

} // namespace qlr
