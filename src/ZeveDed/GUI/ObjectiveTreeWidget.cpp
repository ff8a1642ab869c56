#include "ZeveDed/GUI/ObjectiveTreeWidget.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>

#include "ZeveDed/GUI/ObjectiveEntryItem.h"
#include "ZeveDed/GUI/ObjectiveTreeRow.h"
#include "ZeveDed/Strategy/Objective.h"
#include "ZeveDed/Strategy/ObjectiveList.h"
#include "widgets/qlr_imagewidget.h"
#include "widgets/qlr_richtextwidget.h"
#include "widgets/qlr_widgetevent.h"
#include "widgets/qlr_widgetsource.h"

namespace {

constexpr qlr::uint ObjectiveAcceptControl = 20;

void LoadQuellarImage(qlr::ImageWidget* widget, const char* image)
{
    char name[128];
    std::snprintf(name, sizeof name, "set:vhgui_quellar image:%s", image);
    widget->LoadImageFile(0, qlr::CStr(name), false);
}

} // namespace

ObjectiveTreeWidget::~ObjectiveTreeWidget() = default;

void ObjectiveTreeWidget::InitFromSource(const qlr::WidgetSource* source)
{
    FlexibleListboxWidget::InitFromSource(source);
    if (source)
        m_childOffset = static_cast<float>(source->GetIntegerDef("childoffset", static_cast<int>(DefaultChildOffset)));
}

FlexibleListboxRow* ObjectiveTreeWidget::CreateRow()
{
    qlr::Widget* root = CreateRowWidgets();
    if (!root)
        return nullptr;
    auto* row = new ObjectiveTreeRow(root, GetTemplateName());
    CheckRowParts(*row);
    if (!row->statusMark)
        NoteMissingPart("StatusMark");
    if (!row->expandIndicator)
        NoteMissingPart("ExpandIndicator");
    return row;
}

void ObjectiveTreeWidget::SetFilter(const std::vector<Objective*>& objectives)
{
    m_filter.clear();
    for (const Objective* objective : objectives)
        if (objective)
            m_filter.push_back(objective->GetSerial());
}

qlr::uint ObjectiveTreeWidget::DropGoneObjectives()
{
    qlr::uint gone = 0;
    for (qlr::uint i = GetNumItems(); i-- > 0;) {
        const auto* item = static_cast<const ObjectiveEntryItem*>(GetItem(i));
        if (item && !item->GetObjective()) {
            RemoveItemAt(i);
            ++gone;
        }
    }
    return gone;
}

// --- finding

Objective* ObjectiveTreeWidget::ObjectiveAt(qlr::uint row) const
{
    const auto* item = static_cast<const ObjectiveEntryItem*>(GetItem(row));
    return item ? item->GetObjective() : nullptr;
}

int ObjectiveTreeWidget::FindObjectiveRow(const Objective* objective) const
{
    if (!objective)
        return -1;
    for (qlr::uint i = 0; i < GetNumItems(); ++i)
        if (ObjectiveAt(i) == objective)
            return static_cast<int>(i);
    return -1;
}

ObjectiveEntryItem* ObjectiveTreeWidget::FindObjectiveItem(const Objective* objective) const
{
    const int row = FindObjectiveRow(objective);
    return row < 0 ? nullptr : static_cast<ObjectiveEntryItem*>(GetItem(static_cast<qlr::uint>(row)));
}

bool ObjectiveTreeWidget::IsShown(const Objective* objective) const
{
    if (!objective || objective->GetStatus() == Objective::StatusHidden)
        return false;
    return m_filter.empty() || std::find(m_filter.begin(), m_filter.end(), objective->GetSerial()) != m_filter.end();
}

bool ObjectiveTreeWidget::CanAdd(const Objective* objective) const
{
    return IsShown(objective) && !FindObjectiveItem(objective);
}

// --- adding and removing

int ObjectiveTreeWidget::AddObjective(Objective* objective, bool update, bool expand)
{
    DropGoneObjectives();
    // A hidden objective, or one listed already, is never listed (again).
    if (!CanAdd(objective))
        return -1;
    Objective* parent = objective->GetParent();
    ObjectiveEntryItem* parentItem = parent ? FindObjectiveItem(parent) : nullptr;
    if (m_treeMode && parent && (!parentItem || !parentItem->IsExpanded()))
        return -1;
    auto* item = new ObjectiveEntryItem(objective, this);
    qlr::uint index = 0;
    if (parentItem) {
        qlr::uint i = static_cast<qlr::uint>(FindItem(parentItem)) + 1;
        while (i < GetNumItems() && ObjectiveAt(i) && ObjectiveAt(i)->HasAncestor(parent))
            ++i;
        index = i < GetNumItems() ? InsertItem(item, i) : AddItem(item);
    } else {
        index = AddItem(item);
    }
    if (m_treeMode && expand && objective->GetSubObjectiveCount() > 0) {
        item->SetExpanded(true);
        for (size_t s = 0; s < objective->GetSubObjectiveCount(); ++s) {
            Objective* sub = objective->GetSubObjective(s);
            if (CanAdd(sub))
                AddObjective(sub, false, sub->IsExpanded());
        }
    }
    if (update)
        UpdateLayout();
    return static_cast<int>(index);
}

bool ObjectiveTreeWidget::RemoveObjective(const Objective* objective)
{
    DropGoneObjectives();
    ObjectiveEntryItem* item = FindObjectiveItem(objective);
    if (!item)
        return false;
    RemoveItem(item);
    return true;
}

// --- opening and closing

void ObjectiveTreeWidget::Expand(qlr::uint row, bool update)
{
    auto* item = static_cast<ObjectiveEntryItem*>(GetItem(row));
    Objective* objective = item ? item->GetObjective() : nullptr;
    if (!objective || item->IsExpanded())
        return;
    item->SetExpanded(true);
    for (size_t s = 0; s < objective->GetSubObjectiveCount(); ++s) {
        Objective* sub = objective->GetSubObjective(s);
        if (CanAdd(sub))
            AddObjective(sub, false, m_treeMode ? sub->IsExpanded() : true);
    }
    if (update)
        UpdateLayout();
}

void ObjectiveTreeWidget::Collapse(qlr::uint row)
{
    auto* item = static_cast<ObjectiveEntryItem*>(GetItem(row));
    const Objective* objective = item ? item->GetObjective() : nullptr;
    if (!objective || !item->IsExpanded())
        return;
    item->SetExpanded(false);
    qlr::uint last = row;
    while (last + 1 < GetNumItems() && ObjectiveAt(last + 1) && ObjectiveAt(last + 1)->HasAncestor(objective))
        ++last;
    if (last == row)
        return;
    std::vector<Objective*> below;
    for (qlr::uint j = last; j > row; --j)
        below.push_back(ObjectiveAt(j));
    std::stable_sort(below.begin(), below.end(),
                     [](const Objective* a, const Objective* b) { return a->GetDepth() > b->GetDepth(); });
    for (const Objective* gone : below)
        RemoveObjective(gone);
}

void ObjectiveTreeWidget::ToggleRow(qlr::uint row)
{
    // Rows of objectives gone go first; the row asked for is then the one
    // that took its place, as the player sees it.
    DropGoneObjectives();
    auto* item = static_cast<ObjectiveEntryItem*>(GetItem(row));
    if (item) {
        if (item->IsExpanded()) {
            Collapse(row);
        } else {
            const Objective* objective = item->GetObjective();
            bool any = false;
            for (size_t s = 0; s < objective->GetSubObjectiveCount() && !any; ++s)
                any = CanAdd(objective->GetSubObjective(s));
            if (any)
                Expand(row, true);
        }
    }
    SetSelected(SelectedRow(), static_cast<qlr::uint>(GetMaxSelected()), 0);
    UpdateLayout();
}

void ObjectiveTreeWidget::ExpandAll(bool update)
{
    DropGoneObjectives();
    if (IsEmpty())
        return;
    for (qlr::uint i = 0; i < GetNumItems(); ++i)
        Expand(i, false);
    if (update)
        UpdateLayout();
}

void ObjectiveTreeWidget::ExpandTo(Objective* objective)
{
    if (!objective)
        return;
    DropGoneObjectives();
    std::vector<Objective*> ancestors;
    for (Objective* p = objective->GetParent(); p; p = p->GetParent())
        ancestors.push_back(p);
    for (size_t k = ancestors.size(); k-- > 0;) {
        Objective* ancestor = ancestors[k];
        int row = FindObjectiveRow(ancestor);
        if (row < 0 && CanAdd(ancestor))
            row = AddObjective(ancestor, false, true);
        if (row >= 0 && !static_cast<ObjectiveEntryItem*>(GetItem(static_cast<qlr::uint>(row)))->IsExpanded())
            Expand(static_cast<qlr::uint>(row), false);
    }
    UpdateLayout();
    const int row = FindObjectiveRow(objective);
    if (row >= 0)
        CenterOnRow(static_cast<qlr::uint>(row));
}

float ObjectiveTreeWidget::GetItemIndent(qlr::uint row) const
{
    const Objective* objective = ObjectiveAt(row);
    int depth = 0;
    for (const Objective* p = objective ? objective->GetParent() : nullptr; p && FindObjectiveItem(p);
         p = p->GetParent())
        ++depth;
    return static_cast<float>(depth) * m_childOffset;
}

// --- colours

void ObjectiveTreeWidget::AssignShades(const std::vector<Objective*>& siblings)
{
    if (siblings.empty())
        return;
    const Objective* parent = siblings.front()->GetParent();
    bool shade = parent && !parent->GetShading();
    for (Objective* sibling : siblings) {
        if (!IsShown(sibling))
            continue;
        sibling->SetShading(shade);
        std::vector<Objective*> children;
        for (size_t s = 0; s < sibling->GetSubObjectiveCount(); ++s)
            if (Objective* child = sibling->GetSubObjective(s))
                children.push_back(child);
        AssignShades(children);
        shade = !shade;
    }
}

void ObjectiveTreeWidget::UpdateRowColours()
{
    // A row whose objective went keeps its colours and shows no text until
    // the next operation on the rows drops it.
    std::vector<Objective*> roots;
    if (m_objectives) {
        for (size_t i = 0; i < m_objectives->Count(); ++i)
            if (Objective* objective = m_objectives->Get(i); objective && !objective->GetParent())
                roots.push_back(objective);
    } else {
        // Without the game's list the listed roots stand for it.
        for (qlr::uint i = 0; i < GetNumItems(); ++i)
            if (Objective* objective = ObjectiveAt(i); objective && !objective->GetParent())
                roots.push_back(objective);
    }
    AssignShades(roots);

    for (qlr::uint r = 0; r < GetRowCount(); ++r) {
        auto* row = static_cast<ObjectiveTreeRow*>(GetRow(r));
        if (!row->root->IsVisible())
            break;
        const auto* item = static_cast<const ObjectiveEntryItem*>(GetItem(static_cast<qlr::uint>(row->itemIndex)));
        const Objective* objective = item ? item->GetObjective() : nullptr;
        if (!objective)
            continue;
        row->root->SetUserData(reinterpret_cast<void*>(static_cast<intptr_t>(row->itemIndex)));
        if (row->statusMark) {
            const int status = objective->GetStatus();
            const char* mark = status == Objective::StatusCompleted ? "MarkDone"
                               : status == Objective::StatusFailed  ? "MarkFailed"
                                                                    : nullptr;
            if (mark) {
                row->statusMark->Show(true);
                LoadQuellarImage(row->statusMark, mark);
            } else {
                row->statusMark->Show(false);
            }
        }
        if (row->expandIndicator) {
            bool shownBelow = false;
            for (size_t s = 0; s < objective->GetSubObjectiveCount() && !shownBelow; ++s)
                shownBelow = IsShown(objective->GetSubObjective(s));
            if (shownBelow) {
                LoadQuellarImage(row->expandIndicator,
                                 item->IsExpanded() ? "ObjectivesPanelRollUp" : "ObjectivesPanelRollDown");
                row->expandIndicator->Show(true);
            } else {
                row->expandIndicator->Show(false);
            }
        }
        const bool shaded = objective->GetShading();
        if (row->message)
            row->message->SetTextColor(objective->IsCurrent() ? CurrentText : shaded ? ShadedText : PlainText);
        if (row->messageBack)
            row->messageBack->SetColor(shaded ? ShadedBack : PlainBack);
    }
}

// --- events

bool ObjectiveTreeWidget::OnFocus(const qlr::WidgetEventFocus& event)
{
    if (event.m_pWidget == this && !IsEmpty() && GetSelectedRow() < 0)
        SetSelected(0, NONE);
    return FlexibleListboxWidget::OnFocus(event);
}

bool ObjectiveTreeWidget::OnDoubleClick(const qlr::WidgetEventMouseDoubleClick& event)
{
    const int selected = GetSelectedRow();
    if (selected < 0)
        return FlexibleListboxWidget::OnDoubleClick(event);
    ToggleRow(static_cast<qlr::uint>(selected));
    return true;
}

bool ObjectiveTreeWidget::OnController(const qlr::WidgetEventController& event)
{
    if (!IsFlagSet(qlr::WF_DISABLED) && event.m_iCode == ObjectiveAcceptControl && event.m_iValue < 0 && GetSelectedRow() >= 0)
        ToggleRow(static_cast<qlr::uint>(GetSelectedRow()));
    return FlexibleListboxWidget::OnController(event);
}
