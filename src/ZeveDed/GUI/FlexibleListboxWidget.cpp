#include "ZeveDed/GUI/FlexibleListboxWidget.h"

#include <algorithm>
#include <string>

#include "core/qlr_logseam.h"
#include "widgets/qlr_iwidgetmanager.h"
#include "widgets/qlr_renderfont.h"
#include "widgets/qlr_richtextwidget.h"
#include "widgets/qlr_widgetevent.h"
#include "widgets/qlr_widgetsource.h"

namespace {

constexpr float FlexLayoutThreshold = 0.8f;
constexpr float FlexHighlightThreshold = 0.0f;

bool FlexLive(qlr::Widget* owner, qlr::Widget* widget, qlr::uint serial)
{
    qlr::IWidgetManager* manager = owner->GetManager();
    return widget && manager && manager->IsLive(widget, serial);
}

// The parameters of the item being laid out, shared by every list.
FlexibleListboxItem::ParamScratch& FlexLayoutScratch()
{
    static FlexibleListboxItem::ParamScratch scratch;
    return scratch;
}

} // namespace

FlexibleListboxWidget::FlexibleListboxWidget() = default;

FlexibleListboxWidget::~FlexibleListboxWidget()
{
    // The widgets went in OnRemove, while the manager could still tell
    // which of them live.
    for (FlexibleListboxItem* item : m_items)
        delete item;
    m_items.clear();
    for (FlexibleListboxRow* row : m_rows)
        delete row;
    m_rows.clear();
    m_rowTemplate = nullptr;
    m_totalHeight = 0.0f;
}

void FlexibleListboxWidget::OnRemove()
{
    ReleaseWidgets();
    BaseListboxWidget::OnRemove();
}

void FlexibleListboxWidget::ReleaseWidgets()
{
    DestroyRows();
    if (FlexLive(this, m_selectionHighlight, m_highlightSerial))
        m_selectionHighlight->DestroyWithChildren();
    m_selectionHighlight = nullptr;
    if (FlexLive(this, m_measureText, m_measureSerial))
        m_measureText->DestroyWithChildren();
    m_measureText = nullptr;
}

void FlexibleListboxWidget::DestroyRows()
{
    for (FlexibleListboxRow* row : m_rows) {
        if (FlexLive(this, row->root, row->rootSerial))
            row->root->DestroyWithChildren();
        delete row;
    }
    m_rows.clear();
}

void FlexibleListboxWidget::Render(const qlr::DrawContext& ctx)
{
    BaseListboxWidget::Render(ctx);
}

void FlexibleListboxWidget::InitFromSource(const qlr::WidgetSource* source)
{
    BaseListboxWidget::InitFromSource(source);
    if (!source)
        return;
    m_itemSpacer = static_cast<qlr::uint>(std::max(0, source->GetIntegerDef("itemspacer", 0)));
    m_itemOffsetLeft = static_cast<qlr::uint>(std::max(0, source->GetIntegerDef("itemoffsetleft", 0)));
}

void FlexibleListboxWidget::OnChildDestroyed(qlr::Widget* child)
{
    for (size_t i = 0; i < m_rows.size(); ++i) {
        if (m_rows[i]->root == child) {
            delete m_rows[i];
            m_rows.erase(m_rows.begin() + static_cast<std::ptrdiff_t>(i));
            break;
        }
    }
    if (child == m_selectionHighlight)
        m_selectionHighlight = nullptr;
    BaseListboxWidget::OnChildDestroyed(child);
}

// --- templates and rows

const char* FlexibleListboxWidget::GetTemplateName() const
{
    return m_rowTemplate ? m_rowTemplate->GetName().cstr() : "";
}

void FlexibleListboxWidget::NoteMissingPart(const char* part)
{
    const std::string name = std::string(GetTemplateName()) + part;
    if (std::find(m_missingParts.begin(), m_missingParts.end(), name) != m_missingParts.end())
        return;
    m_missingParts.push_back(name);
    const char* list = GetName().cstr();
    qlr::LogSeamF(3, "!!! %s: the row template lacks '%s'; that part is left out", list ? list : "", name.c_str());
}

qlr::Widget* FlexibleListboxWidget::CreateRowWidgets()
{
    qlr::IWidgetManager* manager = GetManager();
    if (!manager || !m_rowTemplate)
        return nullptr;
    qlr::Widget* root = manager->CreateWidgets(m_rowTemplate, nullptr);
    if (!root)
        return nullptr;
    root->Show(false);
    AddChild(root, true);
    return root;
}

FlexibleListboxRow* FlexibleListboxWidget::CreateRow()
{
    qlr::Widget* root = CreateRowWidgets();
    if (!root)
        return nullptr;
    auto* row = new FlexibleListboxRow(root, GetTemplateName());
    CheckRowParts(*row);
    return row;
}

void FlexibleListboxWidget::CheckRowParts(const FlexibleListboxRow& row)
{
    if (!row.message)
        NoteMissingPart("Message");
    if (!row.messageBack)
        NoteMissingPart("MessageBack");
}

void FlexibleListboxWidget::SetItemTemplates(qlr::WidgetSource* rowTemplate, qlr::WidgetSource* highlightTemplate)
{
    m_rowTemplate = rowTemplate;
    qlr::IWidgetManager* manager = GetManager();
    if (highlightTemplate && manager && !m_selectionHighlight) {
        if (qlr::Widget* highlight = manager->CreateWidgets(highlightTemplate, nullptr)) {
            highlight->Show(false);
            AddChild(highlight, true);
            m_selectionHighlight = highlight;
            m_highlightSerial = highlight->GetSerial();
        }
    }
    FlexibleListboxRow* first = m_rows.empty() ? CreateRow() : m_rows.front();
    if (first && m_rows.empty())
        m_rows.push_back(first);
    if (first && first->message && manager && !m_measureText) {
        qlr::RichTextWidget* message = first->message;
        qlr::Widget* made = manager->Create(qlr::WIDGETTYPE_RICHTEXTWIDGET);
        m_measureText = qlr::RichTextWidget::SafeCast(made);
        if (m_measureText) {
            m_measureSerial = m_measureText->GetSerial();
            m_measureText->SetSort(message->GetSort(), false);
            m_measureText->SetPos(m_measureText->ComputeLogicalRect(message->GetPhysicalRect()), true);
            m_measureText->SetFlags(message->GetFlags(), true);
            m_measureText->ClearFlags(qlr::WF_VISIBLE);
            m_measureText->SetColor(0xffffffffu);
            m_measureText->SetFont(message->GetFont());
        } else if (made) {
            made->Destroy();
        }
        m_templateRect = first->root->GetRect();
        const qlr::Rect2D msg = message->GetRect();
        // Without its background the message sits on the row itself.
        const qlr::Rect2D back = first->messageBack ? first->messageBack->GetRect()
                                                    : qlr::Rect2D{0.0f, 0.0f, m_templateRect.width, m_templateRect.height};
        m_rowBottomMargin = m_templateRect.height - back.height - back.y;
        m_messageBottomMargin = back.height - msg.height - msg.y;
        m_messageBackWidth = back.width;
        qlr::RenderFont* font = message->GetFont();
        m_lineHeight = (font ? font->GetHeightF() : 0.0f) + message->GetYSpacing();
        m_rowBase = (msg.y + m_messageBottomMargin) + (back.y + m_rowBottomMargin) + message->GetTextOffset().y;
        m_messageY = msg.y;
        m_backY = back.y;
    } else if (first && first->root && m_lineHeight == 0.0f) {
        // A template the list cannot measure: every row as tall as it.
        m_templateRect = first->root->GetRect();
        m_rowBase = m_templateRect.height;
    }
    // At least a pixel a row, so that no template makes every item fit.
    if (m_lineHeight <= 0.0f && m_rowBase < 1.0f)
        m_rowBase = 1.0f;
    // Items made before the templates took heights of nothing.
    m_totalHeight = 0.0f;
    for (qlr::uint i = 0; i < m_items.size(); ++i)
        m_totalHeight += GetItemHeight(i) + static_cast<float>(m_itemSpacer);
    RecalcSlider();
    UpdateLayout();
}

// --- items

float FlexibleListboxWidget::HeightOfLines(uint8_t lines) const
{
    ++m_counts.heights;
    return static_cast<float>(lines) * m_lineHeight + m_rowBase;
}

float FlexibleListboxWidget::GetItemHeight(qlr::uint index) const
{
    return index < m_items.size() ? HeightOfLines(m_items[index]->GetLineCount()) : 0.0f;
}

qlr::uint FlexibleListboxWidget::AddItem(FlexibleListboxItem* item)
{
    return InsertItem(item, GetNumItems());
}

qlr::uint FlexibleListboxWidget::InsertItem(FlexibleListboxItem* item, qlr::uint index)
{
    if (!item)
        return static_cast<qlr::uint>(-1);
    index = std::min(index, GetNumItems());
    m_items.insert(m_items.begin() + index, item);
    // The position stays: an item above it pushes the item before it to
    // the first visible place.
    const qlr::uint position = GetPosition();
    if (index < position) {
        m_linesBefore += item->GetLineCount();
        if (position < m_items.size())
            m_linesBefore -= m_items[position]->GetLineCount();
    }
    m_totalHeight += HeightOfLines(item->GetLineCount()) + static_cast<float>(m_itemSpacer);
    RecalcSlider();
    return index;
}

void FlexibleListboxWidget::RemoveItemAt(qlr::uint index)
{
    if (index >= GetNumItems())
        return;
    FlexibleListboxItem* item = m_items[index];
    m_items.erase(m_items.begin() + index);
    // The position stays: the first visible item moves above it.
    const qlr::uint position = GetPosition();
    if (index < position) {
        m_linesBefore -= item->GetLineCount();
        if (position <= m_items.size())
            m_linesBefore += m_items[position - 1]->GetLineCount();
    }
    m_totalHeight -= HeightOfLines(item->GetLineCount()) + static_cast<float>(m_itemSpacer);
    if (m_items.empty())
        m_totalHeight = 0.0f;
    delete item;
    RecalcSlider();
    // Compared as unsigned: no selection (-1) becomes the last item too.
    const qlr::uint count = GetNumItems();
    qlr::uint row = SelectedRow(), end = static_cast<qlr::uint>(GetMaxSelected());
    if (row >= count)
        row = count - 1;
    if (end >= count)
        end = count - 1;
    SetSelected(row, end, 0);
}

void FlexibleListboxWidget::RemoveItem(const FlexibleListboxItem* item)
{
    const int index = FindItem(item);
    if (index >= 0)
        RemoveItemAt(static_cast<qlr::uint>(index));
}

int FlexibleListboxWidget::FindItem(const FlexibleListboxItem* item) const
{
    for (size_t i = 0; i < m_items.size(); ++i)
        if (m_items[i] == item)
            return static_cast<int>(i);
    return -1;
}

FlexibleListboxItem* FlexibleListboxWidget::GetItem(qlr::uint index) const
{
    return index < m_items.size() ? m_items[index] : nullptr;
}

void FlexibleListboxWidget::ClearItems()
{
    for (FlexibleListboxItem* item : m_items)
        delete item;
    m_items.clear();
    m_linesBefore = 0;
    m_totalHeight = 0.0f;
    ResetSelection();
    SetPosition(0);
    RecalcSlider();
}

void FlexibleListboxWidget::ClearAll()
{
    ClearItems();
    DestroyRows();
}

qlr::uint FlexibleListboxWidget::MeasureLineCount(const char* text, const char* const* params)
{
    if (!m_measureText)
        return 1;
    ++m_counts.textsMeasured;
    const int last = m_measureText->SetTextEx(text, 3, params);
    return static_cast<qlr::uint>(std::max(last, 0)) + 1;
}

// --- geometry

float FlexibleListboxWidget::GetViewHeight() const
{
    return qlr::Widget::GetPixelRect(GetColumnClippingRectangle(0)).height;
}

float FlexibleListboxWidget::GetScrollOffset() const
{
    const qlr::uint before = std::min(GetPosition(), GetNumItems());
    return static_cast<float>(m_linesBefore) * m_lineHeight +
           static_cast<float>(before) * (m_rowBase + static_cast<float>(m_itemSpacer));
}

int FlexibleListboxWidget::RowAtHeight(qlr::uint first, float y, float* fraction) const
{
    if (fraction)
        *fraction = 0.0f;
    float sum = 0.0f;
    for (qlr::uint i = first; i < m_items.size(); ++i) {
        const float h = GetItemHeight(i) + static_cast<float>(m_itemSpacer);
        sum += h;
        if (y < sum) {
            if (fraction)
                *fraction = h > 0.0f ? std::clamp((h - (sum - y)) / h, 0.0f, 1.0f) : 1.0f;
            return static_cast<int>(i);
        }
    }
    return -1;
}

int FlexibleListboxWidget::GetLastVisibleRow(float threshold) const
{
    if (IsEmpty())
        return -1;
    float fraction = 0.0f;
    const int r = RowAtHeight(GetPosition(), GetViewHeight(), &fraction);
    if (r == -1)
        return static_cast<int>(GetNumItems()) - 1;
    // The first row in view counts however little of it shows.
    if (fraction < threshold && r > static_cast<int>(GetPosition()))
        return r - 1;
    return r;
}

int FlexibleListboxWidget::FirstRowFitting(qlr::uint last) const
{
    const float view = GetViewHeight();
    float sum = 0.0f;
    for (qlr::uint i = std::min(last + 1, GetNumItems()); i-- > 0;) {
        sum += GetItemHeight(i) + static_cast<float>(m_itemSpacer);
        if (view < sum)
            return static_cast<int>(i);
    }
    return -1;
}

float FlexibleListboxWidget::GetItemIndent(qlr::uint) const
{
    return 0.0f;
}

// --- scrolling

void FlexibleListboxWidget::MoveLinesBefore(qlr::uint from, qlr::uint to)
{
    const qlr::uint count = GetNumItems();
    from = std::min(from, count);
    to = std::min(to, count);
    for (qlr::uint i = from; i < to; ++i)
        m_linesBefore += m_items[i]->GetLineCount();
    for (qlr::uint i = to; i < from; ++i)
        m_linesBefore -= m_items[i]->GetLineCount();
}

void FlexibleListboxWidget::SetPosition(qlr::uint position)
{
    const qlr::uint old = GetPosition();
    if (position == old)
        return;
    MoveLinesBefore(old, position);
    BaseListboxWidget::SetPosition(position);
}

void FlexibleListboxWidget::RecalcSlider()
{
    m_inSliderUpdate = true;
    if (IsEmpty()) {
        SetSliderScale(1.0f);
        SetSliderPos(0.0f);
    } else {
        const float total = m_totalHeight, view = GetViewHeight(), column = GetColumnHeight();
        SetSliderScale(column < total ? column / total : 1.0f);
        const float range = total - view;
        const float bottom = GetScrollOffset() + view;
        SetSliderPos(range > 0.0f ? std::clamp(std::clamp(bottom - view, 0.0f, range) / range, 0.0f, 1.0f) : 0.0f);
    }
    m_inSliderUpdate = false;
}

void FlexibleListboxWidget::OnScroll(qlr::uint)
{
    UpdateLayout();
}

void FlexibleListboxWidget::EnsureVisible(qlr::uint index)
{
    if (IsEmpty())
        return;
    if (index < GetPosition()) {
        SetPosition(index);
        return;
    }
    if (GetLastVisibleRow(FlexLayoutThreshold) >= static_cast<int>(index))
        return;
    // Start from the first item from which the items down to index overflow
    // the view and move down until index shows enough: the walk covers the
    // rows around the view, never the items before it.
    const int fitting = FirstRowFitting(index);
    qlr::uint p = fitting < 0 ? 0u : static_cast<qlr::uint>(fitting);
    const float view = GetViewHeight();
    while (p < index) {
        float fraction = 0.0f;
        const int r = RowAtHeight(p, view, &fraction);
        if (r == -1 || !(static_cast<int>(index) > r || (static_cast<int>(index) == r && fraction < FlexLayoutThreshold)))
            break;
        ++p;
    }
    SetPosition(p);
}

void FlexibleListboxWidget::CenterOnRow(qlr::uint index)
{
    if (IsEmpty())
        return;
    const int last = GetLastVisibleRow(FlexLayoutThreshold);
    if (last == -1)
        return;
    const qlr::uint half = static_cast<qlr::uint>(last - static_cast<int>(GetPosition())) >> 1;
    SetPosition(index > half ? index - half : 0u);
}

// --- the layout pass

void FlexibleListboxWidget::UpdateLayout()
{
    qlr::uint used = 0;
    if (!IsEmpty()) {
        float y = qlr::Widget::GetPixelRect(GetColumnClippingRectangle(0)).y - qlr::Widget::GetPixelRect(GetPhysicalRect()).y;
        const int last = GetLastVisibleRow(FlexLayoutThreshold);
        for (qlr::uint i = GetPosition(); static_cast<int>(i) <= last && i < m_items.size(); ++i) {
            FlexibleListboxRow* row = used < m_rows.size() ? m_rows[used] : nullptr;
            if (!row) {
                row = CreateRow();
                if (!row)
                    break;
                m_rows.push_back(row);
            }
            ++m_counts.rowsPlaced;
            row->itemIndex = static_cast<int>(i);
            FlexibleListboxItem* item = m_items[i];
            if (row->message) {
                qlr::String text;
                item->GetText(text);
                FlexibleListboxItem::ParamScratch& scratch = FlexLayoutScratch();
                row->message->SetTextEx(text.cstr(), 3, item->GetParams(scratch));
            }
            const float h = GetItemHeight(i);
            const float indent = GetItemIndent(i);
            row->root->SetPos(qlr::Rect2D{m_templateRect.x + indent, y, m_templateRect.width - indent, h}, true);
            const float backHeight = h - m_backY - m_rowBottomMargin;
            if (row->messageBack)
                row->messageBack->SetSize(m_messageBackWidth - indent, backHeight, true);
            if (row->message)
                row->message->SetSize(row->message->GetSize().x, backHeight - m_messageY - m_messageBottomMargin, true);
            row->root->Show(true);
            y += static_cast<float>(m_itemSpacer) + h;
            ++used;
        }
    }
    for (qlr::uint i = used; i < m_rows.size(); ++i) {
        m_rows[i]->itemIndex = -1;
        m_rows[i]->root->Show(false);
    }
    UpdateRowColours();
    UpdateHighlight();
}

void FlexibleListboxWidget::UpdateRowColours()
{
    for (FlexibleListboxRow* row : m_rows) {
        if (!row->root->IsVisible())
            break;
        const bool odd = (row->itemIndex & 1) != 0;
        if (row->message)
            row->message->SetTextColor(odd ? 0xffd3f3ffu : 0xbfffffffu);
        if (row->messageBack)
            row->messageBack->SetColor(odd ? 0xb33c4f59u : 0xb3181d20u);
    }
}

void FlexibleListboxWidget::UpdateHighlight()
{
    if (!m_selectionHighlight)
        return;
    const int selected = GetSelectedRow();
    qlr::IWidgetManager* manager = GetManager();
    const bool focused = manager && manager->GetFocus() == this;
    const bool show = selected >= 0 && focused && static_cast<int>(GetPosition()) <= selected &&
                      selected <= GetLastVisibleRow(FlexHighlightThreshold);
    m_selectionHighlight->Show(show);
    if (!show)
        return;
    for (FlexibleListboxRow* row : m_rows) {
        if (!row->root->IsVisible())
            break;
        if (row->itemIndex != selected)
            continue;
        qlr::Widget* over = row->messageBack ? row->messageBack : row->root;
        m_selectionHighlight->SetPos(m_selectionHighlight->ComputeLogicalRect(over->GetPhysicalRect()), true);
    }
}

// --- events

void FlexibleListboxWidget::OnItemSelect(qlr::uint column, float, float y)
{
    if (IsEmpty())
        return;
    SetSelected(static_cast<qlr::uint>(RowAtHeight(GetPosition(), y, nullptr)), column);
}

bool FlexibleListboxWidget::OnEvent(const qlr::WidgetEvent& event)
{
    // The slider's own updates from RecalcSlider move nothing.
    if (event.GetTypeID() == qlr::WidgetEventSliderChange::TYPE_ID && event.m_pWidget == this && !m_inSliderUpdate &&
        !IsEmpty()) {
        const float value = static_cast<const qlr::WidgetEventSliderChange&>(event).m_fValue;
        const int r = RowAtHeight(0, value * std::max(0.0f, m_totalHeight - GetViewHeight()), nullptr);
        if (r != -1)
            SetPosition(static_cast<qlr::uint>(r));
    } else if (event.GetTypeID() == qlr::WidgetEventItemSelected::TYPE_ID && event.m_pWidget == this) {
        UpdateHighlight();
    }
    return BaseListboxWidget::OnEvent(event);
}

bool FlexibleListboxWidget::OnFocus(const qlr::WidgetEventFocus& event)
{
    if (event.m_pWidget == this)
        UpdateHighlight();
    return BaseListboxWidget::OnFocus(event);
}

bool FlexibleListboxWidget::OnFocusLost(const qlr::WidgetEventFocusLost& event)
{
    if (event.m_pWidget == this)
        UpdateHighlight();
    return BaseListboxWidget::OnFocusLost(event);
}

bool FlexibleListboxWidget::OnMouseWheel(const qlr::WidgetEventMouseWheel& event)
{
    if (IsFlagSet(qlr::WF_DISABLED) || IsEmpty())
        return BaseListboxWidget::OnMouseWheel(event);
    const int selected = GetSelectedRow();
    int row = 0;
    if (event.m_iWheel > 0)
        row = std::max(selected - 1, 0);
    else
        row = std::max(std::min(selected + 1, static_cast<int>(GetNumItems()) - 1), 0);
    if (row == selected)
        return BaseListboxWidget::OnMouseWheel(event);
    SetSelected(static_cast<qlr::uint>(row), 0);
    EnsureVisible(static_cast<qlr::uint>(row));
    return true;
}
