#include "standins/qlr_baselistboxwidget.h"

namespace qlr {

void BaseListboxWidget::ClearItems()
{
    m_iRows = 0;
    m_iSelectedRow = -1;
}

void BaseListboxWidget::SetSelected(int row, int column)
{
    m_iSelectedRow = row >= 0 && row < GetNumItems() ? row : -1;
    if (column >= 0 && column < MAX_COLUMNS)
        m_iCurrentColumn = column;
}

} // namespace qlr
