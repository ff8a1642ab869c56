#include "ZeveDed/GUI/AchievementsRow.h"

#include <string>

#include "widgets/qlr_imagewidget.h"

AchievementsRow::AchievementsRow(qlr::Widget* rowRoot, const char* templateName)
    : FlexibleListboxRow(rowRoot, templateName)
{
    if (!root)
        return;
    const std::string prefix = templateName ? templateName : "";
    icon = qlr::ImageWidget::SafeCast(root->FindAnyWidget(qlr::CStr((prefix + "Icon").c_str())));
    iconBack = root->FindAnyWidget(qlr::CStr((prefix + "IconBack").c_str()));
}
