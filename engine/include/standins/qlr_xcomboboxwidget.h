// Stand-in: a combo box of texts with a current item (−1 for none).
#pragma once

#include <vector>

#include "standins/qlr_standinwidget.h"

namespace qlr {

class QLR_API XComboBoxWidget : public StandInWidget {
public:
    static constexpr uint WIDGET_TYPE = WTYPE_XCOMBOBOX;
    explicit XComboBoxWidget(StandInWidgetHost* manager = nullptr) : StandInWidget(WIDGET_TYPE, manager) {}
    // The new item's index.
    int AddItem(const char* text);
    void ClearAll();
    // False for an index outside the items.
    bool SetItem(int index, const char* text);
    void RemoveItem(int index);
    int GetNumItems() const { return static_cast<int>(m_Items.size()); }
    // An index outside the items selects none.
    void SetCurrentItem(int index);
    int GetCurrentItem() const { return m_iCurrent; }
    const char* GetItem(int index) const;

private:
    std::vector<String> m_Items;
    int m_iCurrent = -1;
};

} // namespace qlr
