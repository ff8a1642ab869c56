#include "widgets/qlr_widgetstandins.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "core/qlr_item.h"
#include "widgets/qlr_iwidgetmanager.h"
#include "widgets/qlr_widgetclass.h"

namespace qlr {

namespace {

// The class of a stand-in kind: its name is the kind's with "Class".
class StandInKindClass : public WidgetClass {
public:
    StandInKindClass(const char* kind, uint id) : m_Name(kind), m_iId(id) { m_Name += "Class"; }
    bool HasType(uint id) const override { return id == m_iId || WidgetClass::HasType(id); }
    uint GetTypeID() const override { return m_iId; }
    const char* GetTypeName() const override { return m_Name.cstr(); }

private:
    String m_Name;
    uint m_iId;
};

struct StandInKinds {
    InstanceFactory<RenderTargetWidget> renderTarget{"RenderTargetWidget"};
    InstanceFactory<RTTextureWidget> rtTexture{"RTTextureWidget"};
    InstanceFactory<BaseListboxWidget> baseListbox{"BaseListboxWidget"};
    InstanceFactory<TextListboxWidget> textListbox{"TextListboxWidget"};

    ItemFactory* All[4] = {&renderTarget, &rtTexture,   &baseListbox,  &textListbox};
};

} // namespace

void RegisterStandInWidgets(IWidgetManager* manager)
{
    if (!manager)
        return;
    // Kept until the program ends: the manager's collection does not own them.
    static StandInKinds* kinds = new StandInKinds();
    uint classId = 3100;
    for (ItemFactory* factory : kinds->All) {
        manager->GetFactories().Register(*factory);
        manager->AddWidgetClass(new StandInKindClass(factory->GetTypeName(), classId++));
    }
}

// --- list boxes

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
    WString wide;
    if (GetManager())
        GetManager()->TranslateString(wide, text, nullptr);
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
