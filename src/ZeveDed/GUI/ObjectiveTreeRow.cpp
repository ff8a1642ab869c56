#include "ZeveDed/GUI/ObjectiveTreeRow.h"

#include <string>

#include "widgets/qlr_imagewidget.h"

ObjectiveTreeRow::ObjectiveTreeRow(qlr::Widget* rowRoot, const char* templateName)
    : FlexibleListboxRow(rowRoot, templateName)
{
    if (!root)
        return;
    const std::string prefix = templateName ? templateName : "";
    statusMark = qlr::ImageWidget::SafeCast(root->FindAnyWidget(qlr::CStr((prefix + "StatusMark").c_str())));
    expandIndicator = qlr::ImageWidget::SafeCast(root->FindAnyWidget(qlr::CStr((prefix + "ExpandIndicator").c_str())));
}
