// Stand-in: a list box of rows with a selected row and a current column.
#pragma once

#include "standins/qlr_standinwidget.h"

namespace qlr {

class QLR_API BaseListboxWidget : public StandInWidget {
public:
    static constexpr uint WIDGET_TYPE = WTYPE_BASELISTBOX;
    static constexpr int MAX_COLUMNS = 8;
    explicit BaseListboxWidget(uint type = WIDGET_TYPE, StandInWidgetHost* manager = nullptr) : StandInWidget(type, manager) {}
    bool HasType(uint id) const override { return id == WTYPE_BASELISTBOX || StandInWidget::HasType(id); }
    virtual void ClearItems();
    virtual int GetNumItems() const { return m_iRows; }
    void SelectRow(int row) { SetSelected(row, m_iCurrentColumn); }
    int GetSelectedRow() const { return m_iSelectedRow; }
    // A row outside the list (−1 included) selects none.
    void SetSelected(int row, int column);
    int m_iCurrentColumn = 0;

protected:
    int m_iRows = 0;
    int m_iSelectedRow = -1;
};

} // namespace qlr
