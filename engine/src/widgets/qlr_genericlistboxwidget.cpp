#include "widgets/qlr_genericlistboxwidget.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "widgets/qlr_genericlistboxwidgetclass.h"
#include "widgets/qlr_iwidgetmanager.h"
#include "widgets/qlr_widgetevent.h"
#include "widgets/qlr_widgetlock.h"
#include "widgets/qlr_widgetsource.h"

namespace qlr {

namespace {

constexpr uint kTriggerCode0 = 7;
constexpr uint kTriggerCode1 = 8;
constexpr uint kUpCode = 18;
constexpr uint kDownCode = 19;
// The auto-scroll period and the slide speed, in the owner's time unit.
constexpr float kAutoScrollPeriod = 0.09f;
// Sorting runs of this many rows or fewer goes by selection.
constexpr size_t kSelectionRun = 8;

float PixelHeight(const Rect2D& r)
{
    return std::floor(r.y + r.height) - std::floor(r.y);
}

const CMutex* ManagerMutex(const Widget* widget)
{
    IWidgetManager* manager = widget ? widget->GetManager() : nullptr;
    return manager ? &manager->GetMutex() : nullptr;
}

} // namespace

// --- Item

GenericListboxWidget::Item::~Item()
{
    if (Widget* widget = std::exchange(m_pWidget, nullptr)) {
        // The list box lets go of its own row: it leaves the list box
        // first, so that its end is not told back to it.
        if (Widget* parent = widget->GetParent())
            parent->RemoveChild(widget);
        widget->DestroyWithChildren();
    }
}

float GenericListboxWidget::Item::GetHeight() const
{
    return m_pWidget ? PixelHeight(m_pWidget->GetPhysicalRect()) : 0.0f;
}

void GenericListboxWidget::Item::SetPos(float x, float y)
{
    if (m_pWidget)
        m_pWidget->SetPos(x, y, true);
}

void GenericListboxWidget::Item::Show(bool show)
{
    if (!m_pWidget)
        return;
    WidgetLock guard(ManagerMutex(m_pWidget));
    m_pWidget->Show(show);
}

GenericListboxWidget::ItemColumn::~ItemColumn()
{
    for (Item* item : items)
        delete item;
}

// --- construction

GenericListboxWidget::GenericListboxWidget()
{
    SetColumns(1);
}

GenericListboxWidget::~GenericListboxWidget()
{
    ClearColumns();
}

void GenericListboxWidget::OnRemove()
{
    // Destroying the list box with its children has destroyed the items'
    // widgets before the manager lets go of the list box.
    ForgetDeadWidgets();
    SimpleListboxWidget::OnRemove();
}

void GenericListboxWidget::OnChildDestroyed(Widget* child)
{
    for (ItemColumn* column : m_Columns) {
        for (Item* item : column->items) {
            if (item->GetWidget() != child)
                continue;
            item->ForgetWidget();
            if (m_pDragCandidate == item)
                m_pDragCandidate = nullptr;
            if (m_pDraggedItem == item)
                StopDragAndDrop();
        }
    }
    SimpleListboxWidget::OnChildDestroyed(child);
}

void GenericListboxWidget::ForgetDeadWidgets()
{
    IWidgetManager* manager = GetManager();
    if (!manager)
        return;
    for (ItemColumn* column : m_Columns) {
        for (Item* item : column->items) {
            Widget* widget = item->GetWidget();
            if (widget && !manager->IsLive(widget, item->m_iWidgetSerial))
                item->ForgetWidget();
        }
    }
}

void GenericListboxWidget::InitFromSource(const WidgetSource* source)
{
    SimpleListboxWidget::InitFromSource(source);
    const int spacer = source->GetIntegerDef(GenericListboxWidgetClass::ITEMSPACER, 0);
    m_iItemSpacer = spacer > 0 ? static_cast<uint>(spacer) : 0u;
    m_iItemOffsetLeft = source->GetIntegerDef(GenericListboxWidgetClass::ITEMOFFSETLEFT, 0);
    m_iItemOffsetTop = source->GetIntegerDef(GenericListboxWidgetClass::ITEMOFFSETTOP, 0);
    SetColumns(GetNumColumns());
    UpdateLayout(false, 0.0f);
}

// --- items and columns

void GenericListboxWidget::SetColumns(uint count)
{
    SimpleListboxWidget::SetColumns(count);
    ClearColumns();
    m_Columns.reserve(count);
    for (uint i = 0; i < count; ++i)
        m_Columns.push_back(new ItemColumn());
}

void GenericListboxWidget::ClearColumns()
{
    StopDragAndDrop();
    m_pDragCandidate = nullptr;
    for (ItemColumn* column : m_Columns)
        delete column;
    m_Columns.clear();
}

uint GenericListboxWidget::AddItem(Item* item, uint column)
{
    if (!item || column >= m_Columns.size())
        return NONE;
    if (Widget* widget = item->GetWidget()) {
        AddChild(widget, true);
        if (IsFlagSet(WF_DISABLED))
            widget->SetFlags(WF_DISABLED, false);
        else
            widget->ClearFlags(WF_DISABLED);
    }
    std::vector<Item*>& items = m_Columns[column]->items;
    items.push_back(item);
    RecalcSlider();
    return static_cast<uint>(items.size() - 1);
}

void GenericListboxWidget::DeleteItem(uint row, uint column)
{
    if (column >= m_Columns.size() || row >= m_Columns[column]->items.size())
        return;
    const bool focused = HasLogicalFocus();
    std::vector<Item*>& items = m_Columns[column]->items;
    Item* item = items[row];
    if (m_bDragEnabled) {
        if (m_pDragCandidate == item)
            m_pDragCandidate = nullptr;
        if (m_pDraggedItem == item)
            StopDragAndDrop();
    }
    items.erase(items.begin() + row);
    delete item;
    RecalcSlider();
    const uint count = static_cast<uint>(items.size());
    // Limited to the column's last row (no row once it is empty).
    uint selected = SelectedRow(), maxSelected = static_cast<uint>(GetMaxSelected());
    if (selected != NONE && selected + 1 > count)
        selected = count - 1;
    if (maxSelected != NONE && maxSelected + 1 > count)
        maxSelected = count - 1;
    if (focused && !HasLogicalFocus()) {
        if (IWidgetManager* manager = GetManager())
            manager->SetFocus(this, true);
    }
    SetSelected(selected, maxSelected, column);
}

uint GenericListboxWidget::GetItemIndex(const Item* item, uint column) const
{
    if (column >= m_Columns.size())
        return NONE;
    const std::vector<Item*>& items = m_Columns[column]->items;
    for (size_t i = 0; i < items.size(); ++i)
        if (items[i] == item)
            return static_cast<uint>(i);
    return NONE;
}

GenericListboxWidget::Item* GenericListboxWidget::GetColumnItem(uint row, uint column) const
{
    if (column >= m_Columns.size() || row >= m_Columns[column]->items.size())
        return nullptr;
    return m_Columns[column]->items[row];
}

uint GenericListboxWidget::GetColumnItemCount(uint column) const
{
    return column < m_Columns.size() ? static_cast<uint>(m_Columns[column]->items.size()) : 0u;
}

void GenericListboxWidget::ClearItems()
{
    StopDragAndDrop();
    m_pDragCandidate = nullptr;
    SetPosition(0);
    ResetSelection();
    for (ItemColumn* column : m_Columns) {
        for (Item* item : column->items)
            delete item;
        column->items.clear();
    }
    RecalcSlider();
}

bool GenericListboxWidget::IsEmpty() const
{
    for (const ItemColumn* column : m_Columns)
        if (!column->IsEmpty())
            return false;
    return true;
}

uint GenericListboxWidget::GetNumItems() const
{
    return m_Columns.empty() ? 0u : static_cast<uint>(m_Columns[GetLargestColumn()]->items.size());
}

uint GenericListboxWidget::GetLargestColumn() const
{
    uint largest = 0;
    for (uint i = 1; i < m_Columns.size(); ++i)
        if (m_Columns[i]->items.size() > m_Columns[largest]->items.size())
            largest = i;
    return largest;
}

float GenericListboxWidget::GetItemHeight()
{
    if (m_Columns.empty() || m_Columns[0]->items.empty())
        return 0.0f;
    return m_Columns[0]->items[0]->GetHeight() + static_cast<float>(m_iItemSpacer);
}

// --- sorting

void GenericListboxWidget::SortColumn(std::vector<Item*>& items, const ItemsCompare& compare)
{
    // Quicksort with the median of three as pivot; short runs by selection.
    struct Range {
        size_t lo, hi; // [lo, hi)
    };
    std::vector<Range> pending{{0, items.size()}};
    auto less = [&](const Item* a, const Item* b) { return compare.Compare(a, b) < 0; };
    while (!pending.empty()) {
        const Range r = pending.back();
        pending.pop_back();
        if (r.hi - r.lo <= kSelectionRun) {
            for (size_t i = r.lo; i + 1 < r.hi; ++i) {
                size_t min = i;
                for (size_t j = i + 1; j < r.hi; ++j)
                    if (less(items[j], items[min]))
                        min = j;
                std::swap(items[i], items[min]);
            }
            continue;
        }
        const size_t mid = r.lo + (r.hi - r.lo) / 2, last = r.hi - 1;
        if (less(items[mid], items[r.lo]))
            std::swap(items[mid], items[r.lo]);
        if (less(items[last], items[r.lo]))
            std::swap(items[last], items[r.lo]);
        if (less(items[last], items[mid]))
            std::swap(items[last], items[mid]);
        Item* pivot = items[mid];
        size_t i = r.lo, j = last;
        for (;;) {
            while (less(items[i], pivot))
                ++i;
            while (less(pivot, items[j]))
                --j;
            if (i >= j)
                break;
            std::swap(items[i], items[j]);
            ++i;
            --j;
        }
        // [lo, j] and [j + 1, hi): both smaller than the range.
        pending.push_back({r.lo, j + 1});
        pending.push_back({j + 1, r.hi});
    }
}

void GenericListboxWidget::SortItems(const ItemsCompare* compare)
{
    if (!compare)
        return;
    for (ItemColumn* column : m_Columns)
        SortColumn(column->items, *compare);
}

// --- selection and focus

void GenericListboxWidget::Enable(bool enable)
{
    Widget::Enable(enable);
    for (ItemColumn* column : m_Columns)
        for (Item* item : column->items)
            if (Widget* widget = item->GetWidget())
                widget->Enable(enable);
}

bool GenericListboxWidget::IsOurs(const Widget* widget) const
{
    return widget && (widget == this || widget->GetParent() == this);
}

bool GenericListboxWidget::HasLogicalFocus() const
{
    IWidgetManager* manager = GetManager();
    return manager && IsOurs(manager->GetFocus());
}

GenericListboxWidget::Item::HighlightType GenericListboxWidget::GetSelectionHilightType() const
{
    if (SelectedRow() == NONE)
        return Item::HT_NONE;
    return HasLogicalFocus() ? Item::HT_FOCUSED : Item::HT_SELECTED;
}

GenericListboxWidget::Item* GenericListboxWidget::SelectedItem() const
{
    const uint column = SelectedColumn() == NONE ? 0u : SelectedColumn();
    return GetColumnItem(SelectedRow(), column);
}

void GenericListboxWidget::HighlightSelected(Item::HighlightType type)
{
    if (Item* item = SelectedItem())
        item->SetHighlight(type);
}

void GenericListboxWidget::OnLogicalFocus()
{
    HighlightSelected(Item::HT_FOCUSED);
}

void GenericListboxWidget::OnLogicalFocusLost()
{
    HighlightSelected(Item::HT_SELECTED);
}

void GenericListboxWidget::OnItemSelect(uint column, float x, float y)
{
    const uint row = GetRowFromColumnPos(column, x, y, nullptr);
    if (row != NONE)
        SetSelected(row, column);
}

uint GenericListboxWidget::GetRowFromColumnPos(uint, float, float y, float* fraction) const
{
    if (m_Columns.empty() || m_Columns[0]->items.empty())
        return NONE;
    const float height = const_cast<GenericListboxWidget*>(this)->GetItemHeight();
    const float v = height > 0.0f ? y / height : 0.0f;
    const float whole = std::trunc(v);
    if (fraction)
        *fraction = v - whole;
    const long long last = static_cast<long long>(GetNumItems()) - 1;
    long long row = static_cast<long long>(GetPosition());
    if (std::isfinite(whole))
        row += static_cast<long long>(std::clamp(whole, -4294967296.0f, 4294967296.0f));
    return static_cast<uint>(std::clamp<long long>(row, 0, last));
}

bool GenericListboxWidget::RightPadTriggerDown() const
{
    IWidgetManager* manager = GetManager();
    return manager && manager->GetControlSlider(1) > 0.0f;
}

// --- layout

void GenericListboxWidget::UpdateLayout(bool frameUpdate, float dt)
{
    if (IsEmpty())
        return;
    IWidgetManager* manager = GetManager();
    const uint first = GetPosition();
    const uint visible = GetNumVisibleItems();
    uint last = visible ? first + visible - 1 : first;
    last = std::min(last, GetNumItems() - 1);
    const Rect2D physical = GetPhysicalRect();
    const bool exact = IsFlagSet(WF_EXACTSIZE);
    for (uint c = 0; c < m_Columns.size(); ++c) {
        std::vector<Item*>& items = m_Columns[c]->items;
        const uint count = static_cast<uint>(items.size());
        if (!frameUpdate)
            for (uint r = 0; r < std::min(first, count); ++r)
                items[r]->Show(false);
        const Rect2D area = GetColumnClippingRectangle(c);
        float y = std::floor(area.y) - std::floor(physical.y) + static_cast<float>(m_iItemOffsetTop);
        float x = 0.0f;
        if (m_Columns.size() == 1) {
            if (count && items[0]->GetWidget())
                x = items[0]->GetWidget()->GetPos().x;
        } else {
            x = std::floor(area.x) - std::floor(physical.x) + static_cast<float>(m_iItemOffsetLeft);
            if (!exact && manager)
                x = manager->HUnscale(x);
        }
        if (count) {
            const uint columnLast = std::min(last, count - 1);
            for (uint r = first; r <= columnLast && r < count; ++r) {
                Item* item = items[r];
                Widget* widget = item->GetWidget();
                item->Show(true);
                const float rowY = !exact && manager ? manager->VUnscale(y) : y;
                if (m_bDragEnabled && item == m_pDraggedItem) {
                    const Vector2 at = CalcDragAndDropItemPos(nullptr, nullptr);
                    if (widget && (widget->GetPos().x != at.x || widget->GetPos().y != at.y))
                        item->SetPos(at.x, at.y);
                } else {
                    if (m_bDragEnabled && item->GetVertOffset() != 0.0f) {
                        const float offset = item->GetVertOffset();
                        float step = (offset - offset * 0.9f) * dt * 100.0f * 2.0f;
                        if (std::fabs(step) < 0.5f || !std::isfinite(step))
                            step = step > 0.0f || (step == 0.0f && offset > 0.0f) ? 0.5f : -0.5f;
                        float next = offset - step;
                        if ((offset > 0.0f && next < 0.0f) || (offset < 0.0f && next > 0.0f))
                            next = 0.0f;
                        item->SetVertOffset(next);
                        if (next == 0.0f && widget && widget->GetSort() != 0)
                            widget->SetSort(0, true);
                    }
                    if (widget) {
                        WidgetLock guard(ManagerMutex(this));
                        if (widget->IsFlagSet(WF_DISABLED) && (!manager || manager->GetFocus() != widget) &&
                            !IsFlagSet(WF_DISABLED))
                            widget->ClearFlags(WF_DISABLED);
                        const Vector2 at(x, rowY + item->GetVertOffset());
                        if (widget->GetPos().x != at.x || widget->GetPos().y != at.y)
                            widget->SetPos(at.x, at.y, true);
                    }
                }
                y += item->GetHeight() + static_cast<float>(m_iItemSpacer);
            }
        }
        if (!frameUpdate)
            for (uint r = last + 1; r < count; ++r)
                items[r]->Show(false);
    }
}

void GenericListboxWidget::Update(float dt)
{
    if (m_pDraggedItem && m_iAutoScrollDir != 0) {
        m_fAutoScrollTime += dt;
        if (m_fAutoScrollTime >= kAutoScrollPeriod) {
            m_fAutoScrollTime = 0.0f;
            const uint position = GetPosition();
            if (m_iAutoScrollDir < 0 && position > 0)
                SetPosition(position - 1);
            else if (m_iAutoScrollDir > 0 && position + GetNumVisibleItems() - 1 < GetNumItems())
                SetPosition(position + 1);
            UpdateDragAndDrop();
        }
    }
    UpdateLayout(true, dt);
}

void GenericListboxWidget::OnScroll(uint)
{
    UpdateLayout(false, 0.0f);
}

// --- drag and drop

void GenericListboxWidget::EnableDragAndDrop(bool enable)
{
    if (!enable)
        StopDragAndDrop();
    m_bDragEnabled = enable;
}

void GenericListboxWidget::PrepareDragAndDrop(uint column, Item* item, float grabX, float grabY)
{
    m_pDragCandidate = item;
    m_iDragColumn = column;
    m_fGrabOffsetX = grabX;
    m_fGrabOffsetY = grabY;
}

void GenericListboxWidget::StartDragAndDrop()
{
    m_pDraggedItem = std::exchange(m_pDragCandidate, nullptr);
    m_iAutoScrollDir = 0;
    m_fAutoScrollTime = 0.0f;
    if (Widget* widget = m_pDraggedItem ? m_pDraggedItem->GetWidget() : nullptr) {
        widget->SetSort(1, true);
        widget->SetFlags(WF_DISABLED, false);
    }
}

void GenericListboxWidget::StopDragAndDrop()
{
    if (Widget* widget = m_pDraggedItem ? m_pDraggedItem->GetWidget() : nullptr) {
        widget->SetSort(0, true);
        widget->ClearFlags(WF_DISABLED);
    }
    m_pDraggedItem = nullptr;
    m_pDragCandidate = nullptr;
    m_iDragColumn = NONE;
    m_iAutoScrollDir = 0;
    m_fAutoScrollTime = 0.0f;
    m_fGrabOffsetX = m_fGrabOffsetY = 0.0f;
}

Vector2 GenericListboxWidget::CalcDragAndDropItemPos(Vector2* position, float* overshoot) const
{
    Widget* widget = m_pDraggedItem ? m_pDraggedItem->GetWidget() : nullptr;
    if (!widget || m_iDragColumn >= m_Columns.size())
        return Vector2(0.0f, 0.0f);
    const float wanted = m_fMouseY - m_fGrabOffsetY;
    const Rect2D area = GetColumnClippingRectangle(m_iDragColumn);
    const float pitch = const_cast<GenericListboxWidget*>(this)->GetItemHeight();
    const float rows = std::min(static_cast<float>(m_Columns[m_iDragColumn]->items.size()) * pitch, area.height);
    const Rect2D physical = widget->GetPhysicalRect();
    const float top = area.y + static_cast<float>(m_iItemOffsetTop);
    const float bottom = area.y - static_cast<float>(m_iItemOffsetTop) + rows - physical.height;
    const float y = std::max(top, std::min(wanted, bottom));
    if (overshoot)
        *overshoot = wanted - y;
    if (position)
        *position = Vector2(physical.x, y - area.y);
    const Rect2D logical = widget->ComputeLogicalRect({physical.x, y, physical.width, physical.height});
    return Vector2(logical.x, logical.y);
}

void GenericListboxWidget::UpdateDragAndDrop()
{
    if (!m_pDraggedItem || m_iDragColumn >= m_Columns.size())
        return;
    Vector2 at;
    float overshoot = 0.0f;
    CalcDragAndDropItemPos(&at, &overshoot);
    const int direction = overshoot < 0.0f ? -1 : overshoot > 0.0f ? 1 : 0;
    if (direction != m_iAutoScrollDir) {
        m_iAutoScrollDir = direction;
        m_fAutoScrollTime = 0.0f;
    }
    std::vector<Item*>& items = m_Columns[m_iDragColumn]->items;
    const uint current = GetItemIndex(m_pDraggedItem, m_iDragColumn);
    if (current == NONE)
        return;
    const Vector2 size = m_pDraggedItem->GetWidget()->GetSize();
    float fraction = 0.0f;
    const uint row = GetRowFromColumnPos(m_iDragColumn, at.x + size.x * 0.5f, at.y + size.y * 0.5f, &fraction);
    const float pitch = GetItemHeight();
    const bool down = row != NONE && row > current, up = row != NONE && row < current;
    if ((down && fraction >= 0.2f) || (up && fraction <= 0.8f)) {
        // The rows passed over slide towards the place the dragged row left.
        const float slide = m_iAutoScrollDir != 0 ? 0.0f : pitch;
        Item* dragged = items[current];
        if (down) {
            for (uint r = current; r < row; ++r) {
                items[r] = items[r + 1];
                items[r]->SetVertOffset(slide);
            }
        } else {
            for (uint r = current; r > row; --r) {
                items[r] = items[r - 1];
                items[r]->SetVertOffset(-slide);
            }
        }
        items[row] = dragged;
        SetSelected(row, m_iDragColumn);
        return;
    }
    const uint position = GetPosition();
    m_pDraggedItem->SetVertOffset(current < position
                                      ? 0.0f
                                      : at.y - static_cast<float>(current - position) * pitch);
}

// --- events

bool GenericListboxWidget::OnEvent(const WidgetEvent& event)
{
    if (const auto* slider = WidgetEventSliderChange::SafeCast(&event)) {
        if (!IsEmpty()) {
            const uint rows = GetNumItems(), visible = GetNumVisibleItems();
            const float span = static_cast<float>(rows) - static_cast<float>(visible);
            const float position = std::trunc(slider->m_fValue * span);
            SetPosition(position > 0.0f ? static_cast<uint>(position) : 0u);
        }
    } else if (const auto* selected = WidgetEventItemSelected::SafeCast(&event)) {
        if (selected->m_iOldColumn != NONE && selected->m_iOldRow != NONE && selected->m_iOldRow < GetNumItems())
            if (Item* previous = GetColumnItem(selected->m_iOldRow, selected->m_iOldColumn))
                previous->SetHighlight(Item::HT_NONE);
        if (selected->m_iRow != NONE) {
            const uint column = selected->m_iColumn == NONE ? 0u : selected->m_iColumn;
            if (Item* item = GetColumnItem(selected->m_iRow, column))
                item->SetHighlight(GetSelectionHilightType());
        }
    }
    return SimpleListboxWidget::OnEvent(event);
}

bool GenericListboxWidget::OnFocus(const WidgetEventFocus& event)
{
    if (IsOurs(event.m_pWidget) && !IsOurs(event.m_pLost)) {
        OnLogicalFocus();
        return true;
    }
    return SimpleListboxWidget::OnFocus(event);
}

bool GenericListboxWidget::OnFocusLost(const WidgetEventFocusLost& event)
{
    if (m_bDragEnabled)
        StopDragAndDrop();
    if (IsOurs(event.m_pWidget) && !IsOurs(event.m_pGained)) {
        OnLogicalFocusLost();
        return true;
    }
    return SimpleListboxWidget::OnFocusLost(event);
}

bool GenericListboxWidget::OnMouseWheel(const WidgetEventMouseWheel& event)
{
    if (IsFlagSet(WF_DISABLED) || IsEmpty() || m_pDraggedItem)
        return false;
    const int selected = GetSelectedRow();
    const int last = static_cast<int>(GetNumItems()) - 1;
    const int row = event.m_iWheel < 1 ? std::min(selected + 1, last) : std::max(selected - 1, 0);
    if (row == selected)
        return false;
    SetSelected(static_cast<uint>(row), 0);
    EnsureVisible(static_cast<uint>(row));
    return true;
}

bool GenericListboxWidget::OnMouseButtonDown(const WidgetEventMouseButtonDown& event)
{
    if (m_bDragEnabled && event.m_iButton == 0 && !m_pDraggedItem && !IsFlagSet(WF_DISABLED) &&
        event.m_pWidget != this && IsOurs(event.m_pWidget)) {
        const float px = static_cast<float>(event.m_iX), py = static_cast<float>(event.m_iY);
        for (uint c = 0; c < m_Columns.size(); ++c) {
            const Rect2D area = GetColumnClippingRectangle(c);
            if (py < area.y || py >= area.y + area.height)
                continue;
            const uint row = GetRowFromColumnPos(c, px - area.x, py - area.y, nullptr);
            if (Item* item = GetColumnItem(row, c)) {
                const Rect2D at = item->GetWidget() ? item->GetWidget()->GetPhysicalRect() : Rect2D{};
                PrepareDragAndDrop(c, item, px - at.x, py - at.y);
            }
            break;
        }
    }
    return SimpleListboxWidget::OnMouseButtonDown(event);
}

bool GenericListboxWidget::OnMouseMove(const WidgetEventMouseMove& event)
{
    m_fMouseX = static_cast<float>(event.m_iX);
    m_fMouseY = static_cast<float>(event.m_iY);
    if (m_pDragCandidate) {
        if (!m_pDraggedItem)
            StartDragAndDrop();
        UpdateDragAndDrop();
    } else if (m_pDraggedItem) {
        UpdateDragAndDrop();
    }
    return SimpleListboxWidget::OnMouseMove(event);
}

bool GenericListboxWidget::OnMouseButtonUp(const WidgetEventMouseButtonUp& event)
{
    if (event.m_iButton == 0) {
        m_pDragCandidate = nullptr;
        if (m_pDraggedItem)
            StopDragAndDrop();
    }
    return SimpleListboxWidget::OnMouseButtonUp(event);
}

bool GenericListboxWidget::OnMouseLeave(const WidgetEventMouseLeave& event)
{
    if (m_pDraggedItem && IsOurs(event.m_pWidget) && !IsOurs(event.m_pNow))
        StopDragAndDrop();
    return SimpleListboxWidget::OnMouseLeave(event);
}

bool GenericListboxWidget::OnController(const WidgetEventController& event)
{
    if (event.m_iValue >= 0 || IsFlagSet(WF_DISABLED) || IsEmpty())
        return SimpleListboxWidget::OnController(event);
    if (event.m_iCode == kTriggerCode0 || event.m_iCode == kTriggerCode1) {
        Item* item = m_bDragEnabled ? SelectedItem() : nullptr;
        if (Widget* widget = item ? item->GetWidget() : nullptr) {
            if (RightPadTriggerDown()) {
                widget->SetSort(1, true);
                widget->SetFlags(WF_DISABLED, false);
            } else {
                widget->SetSort(0, true);
                widget->ClearFlags(WF_DISABLED);
            }
        }
        return SimpleListboxWidget::OnController(event);
    }
    if (event.m_iCode != kUpCode && event.m_iCode != kDownCode)
        return SimpleListboxWidget::OnController(event);
    const bool up = event.m_iCode == kUpCode;
    const int selected = GetSelectedRow();
    const int last = static_cast<int>(GetNumItems()) - 1;
    const int target = up ? std::max(selected - 1, 0) : std::min(selected + 1, last);
    if (target == selected || target < 0)
        return SimpleListboxWidget::OnController(event);
    const uint column = SelectedColumn() == NONE ? 0u : SelectedColumn();
    if (m_bDragEnabled && RightPadTriggerDown() && selected >= 0 && column < m_Columns.size()) {
        std::vector<Item*>& items = m_Columns[column]->items;
        const uint from = static_cast<uint>(selected), to = static_cast<uint>(target);
        if (from < items.size() && to < items.size()) {
            std::swap(items[from], items[to]);
            Item* moved = items[to];
            Item* displaced = items[from];
            const uint position = GetPosition(), visible = GetNumVisibleItems();
            const bool inWindow = to >= position && to < position + visible;
            if (Widget* widget = moved->GetWidget()) {
                moved->SetVertOffset(inWindow ? (up ? GetItemHeight() : -GetItemHeight()) : 0.0f);
                widget->SetSort(inWindow ? 1 : 0, true);
            }
            if (Widget* widget = displaced->GetWidget())
                widget->SetSort(0, true);
        }
    }
    SetSelected(static_cast<uint>(target), 0);
    EnsureVisible(static_cast<uint>(target));
    return true;
}

} // namespace qlr
