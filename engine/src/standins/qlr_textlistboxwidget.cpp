#include "standins/qlr_textlistboxwidget.h"

#include "standins/qlr_standinwidgethost.h"

namespace qlr {

int TextListboxWidget::AddItem(const wchar* text, Instance* data, int column)
{
    if (column < 0 || column >= MAX_COLUMNS)
        return -1;
    if (column == 0 || m_Rows.empty())
        m_Rows.emplace_back();
    Row& row = m_Rows.back();
    row.text[column] = text ? text : u"";
    row.data[column] = data;
    m_iRows = static_cast<int>(m_Rows.size());
    return m_iRows - 1;
}

int TextListboxWidget::AddItem(const char* text, Instance* data, int column)
{
    const WString wide = m_pManager ? m_pManager->ConvertText(text) : WString();
    return AddItem(wide.cstr(), data, column);
}

Instance* TextListboxWidget::GetItemData(int row, int column) const
{
    if (row < 0 || row >= m_iRows || column < 0 || column >= MAX_COLUMNS)
        return nullptr;
    return m_Rows[static_cast<size_t>(row)].data[column];
}

const wchar* TextListboxWidget::GetItemText(int row, int column) const
{
    if (row < 0 || row >= m_iRows || column < 0 || column >= MAX_COLUMNS)
        return u"";
    return m_Rows[static_cast<size_t>(row)].text[column].cstr();
}

void TextListboxWidget::ClearItems()
{
    m_Rows.clear();
    BaseListboxWidget::ClearItems();
}

} // namespace qlr
