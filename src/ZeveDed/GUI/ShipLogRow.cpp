#include "ZeveDed/GUI/ShipLogRow.h"

#include <string>

#include "widgets/qlr_textwidget.h"

ShipLogRow::ShipLogRow(qlr::Widget* rowRoot, const char* templateName) : FlexibleListboxRow(rowRoot, templateName)
{
    if (!root)
        return;
    const std::string prefix = templateName ? templateName : "";
    time = qlr::TextWidget::SafeCast(root->FindAnyWidget(qlr::CStr((prefix + "Time").c_str())));
    timeBack = root->FindAnyWidget(qlr::CStr((prefix + "TimeBack").c_str()));
}
