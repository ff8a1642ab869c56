// An objective tree row: the flexible row with the status mark (template
// name + "StatusMark") and the expand indicator (+ "ExpandIndicator"), both
// images.
#pragma once
#include "ZeveDed/GUI/FlexibleListboxRow.h"

namespace qlr {
class ImageWidget;
}

class ObjectiveTreeRow : public FlexibleListboxRow {
public:
    ObjectiveTreeRow(qlr::Widget* root, const char* templateName);

    qlr::ImageWidget* statusMark = nullptr;
    qlr::ImageWidget* expandIndicator = nullptr;
};
