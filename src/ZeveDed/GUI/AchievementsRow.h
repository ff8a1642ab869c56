// An achievements row: the flexible row with the icon (template name +
// "Icon", an image) and the icon's optional background (+ "IconBack").
#pragma once
#include "ZeveDed/GUI/FlexibleListboxRow.h"

namespace qlr {
class ImageWidget;
}

class AchievementsRow : public FlexibleListboxRow {
public:
    AchievementsRow(qlr::Widget* root, const char* templateName);

    qlr::ImageWidget* icon = nullptr;
    qlr::Widget* iconBack = nullptr;
};
