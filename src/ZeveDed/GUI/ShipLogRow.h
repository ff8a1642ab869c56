// A ship log row: the flexible row with its time stamp (template name +
// "Time", a text) and the stamp's background (+ "TimeBack").
#pragma once
#include "ZeveDed/GUI/FlexibleListboxRow.h"

namespace qlr {
class TextWidget;
}

class ShipLogRow : public FlexibleListboxRow {
public:
    ShipLogRow(qlr::Widget* root, const char* templateName);

    qlr::TextWidget* time = nullptr;
    qlr::Widget* timeBack = nullptr;
};
