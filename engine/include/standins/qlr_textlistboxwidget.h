// Stand-in: a list box of texts, with a script instance per cell.
#pragma once

#include <vector>

#include "standins/qlr_baselistboxwidget.h"

namespace qlr {

class QLR_API TextListboxWidget : public BaseListboxWidget {
public:
    static constexpr uint WIDGET_TYPE = WTYPE_TEXTLISTBOX;
    explicit TextListboxWidget(StandInWidgetHost* manager = nullptr) : BaseListboxWidget(WIDGET_TYPE, manager) {}
    // Column 0 adds a row; another column fills that column of the last
    // row (a row is added when there is none). The row, or −1 for a column
    // outside the list.
    int AddItem(const wchar* text, Instance* data, int column);
    // The same for a script's text, converted through the widget manager's
    // text table.
    int AddItem(const char* text, Instance* data, int column);
    Instance* GetItemData(int row, int column) const;
    const wchar* GetItemText(int row, int column) const;
    void ClearItems() override;

private:
    struct Row {
        WString text[MAX_COLUMNS];
        Instance* data[MAX_COLUMNS] = {};
    };
    std::vector<Row> m_Rows;
};

} // namespace qlr
