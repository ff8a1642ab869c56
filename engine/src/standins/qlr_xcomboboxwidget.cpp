#include "standins/qlr_xcomboboxwidget.h"

namespace qlr {

int XComboBoxWidget::AddItem(const char* text)
{
    m_Items.emplace_back(text ? text : "");
    return static_cast<int>(m_Items.size()) - 1;
}

void XComboBoxWidget::ClearAll()
{
    m_Items.clear();
    m_iCurrent = -1;
}

bool XComboBoxWidget::SetItem(int index, const char* text)
{
    if (index < 0 || index >= GetNumItems())
        return false;
    m_Items[static_cast<size_t>(index)] = text ? text : "";
    return true;
}

void XComboBoxWidget::RemoveItem(int index)
{
    if (index < 0 || index >= GetNumItems())
        return;
    m_Items.erase(m_Items.begin() + index);
    if (m_iCurrent == index)
        m_iCurrent = -1;
    else if (m_iCurrent > index)
        --m_iCurrent;
}

void XComboBoxWidget::SetCurrentItem(int index)
{
    m_iCurrent = index >= 0 && index < GetNumItems() ? index : -1;
}

const char* XComboBoxWidget::GetItem(int index) const
{
    return index >= 0 && index < GetNumItems() ? m_Items[static_cast<size_t>(index)].cstr() : "";
}

} // namespace qlr
