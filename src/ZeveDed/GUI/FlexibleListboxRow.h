// One recycled row of a flexible list box: the widget tree made from the
// row template, its message and the message's background (either left
// null when the template lacks it), and the item the row shows now (-1 when
// none). The list owns its rows; the widgets are the list's children.
#pragma once

namespace qlr {
class RichTextWidget;
class Widget;
} // namespace qlr

class FlexibleListboxRow {
public:
    // Finds the message (template name + "Message", a rich text) and its
    // background (template name + "MessageBack") under root.
    FlexibleListboxRow(qlr::Widget* root, const char* templateName);
    virtual ~FlexibleListboxRow() = default;
    FlexibleListboxRow(const FlexibleListboxRow&) = delete;
    FlexibleListboxRow& operator=(const FlexibleListboxRow&) = delete;

    qlr::Widget* root = nullptr;
    // The root's serial, to tell whether the list still holds it.
    unsigned rootSerial = 0;
    qlr::RichTextWidget* message = nullptr;
    qlr::Widget* messageBack = nullptr;
    int itemIndex = -1;
};
