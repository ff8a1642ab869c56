#include "widgets/qlr_textlistboxwidget.h"

#include <algorithm>
#include <cmath>

#include "widgets/qlr_baselistboxwidgetclass.h"
#include "widgets/qlr_iwidgetmanager.h"
#include "widgets/qlr_renderfont.h"
#include "widgets/qlr_truncint.h"
#include "widgets/qlr_widgetevent.h"
#include "widgets/qlr_widgetstyle.h"

namespace qlr {

namespace {

const WString& NoListText()
{
    static const WString empty;
    return empty;
}

} // namespace

TextListboxWidget::~TextListboxWidget() = default;

float TextListboxWidget::RowHeight() const
{
    return static_cast<float>((GetFont() ? GetFont()->GetHeight() : 0) + 2);
}

float TextListboxWidget::GetItemHeight()
{
    return RowHeight();
}

void TextListboxWidget::InitFromSource(const WidgetSource* source)
{
    BaseListboxWidget::InitFromSource(source);
    Update();
    ClearItems();
}

// --- rows

int TextListboxWidget::AddItem(const WString& text, void* data, uint column)
{
    return InsertItem(GetNumItems(), text, data, column);
}

int TextListboxWidget::InsertItem(uint row, const WString& text, void* data, uint column)
{
    if (column >= GetNumColumns())
        return -1;
    auto made = std::make_unique<Row>();
    made->cells.resize(GetNumColumns());
    made->cells[column] = std::make_unique<Cell>(Cell{data, text});
    const uint at = std::min(row, GetNumItems());
    m_Rows.insert(m_Rows.begin() + at, std::move(made));
    RecalcSlider();
    return static_cast<int>(at);
}

void TextListboxWidget::SetItem(uint row, const WString& text, void* data, uint column)
{
    if (row >= GetNumItems() || column >= m_Rows[row]->cells.size())
        return;
    std::unique_ptr<Cell>& cell = m_Rows[row]->cells[column];
    if (!cell)
        cell = std::make_unique<Cell>();
    cell->text = text;
    cell->data = data;
}

void TextListboxWidget::RemoveItem(uint row)
{
    if (row >= GetNumItems())
        return;
    m_Rows.erase(m_Rows.begin() + row);
    RecalcSlider();
}

void TextListboxWidget::ClearItems()
{
    m_Rows.clear();
    ResetSelection();
    RecalcSlider();
}

const TextListboxWidget::Cell* TextListboxWidget::FindCell(uint row, uint column) const
{
    if (row >= m_Rows.size() || column >= m_Rows[row]->cells.size())
        return nullptr;
    return m_Rows[row]->cells[column].get();
}

const WString& TextListboxWidget::GetItem(uint row, uint column) const
{
    const Cell* cell = FindCell(row, column);
    return cell ? cell->text : NoListText();
}

void* TextListboxWidget::GetItemData(uint row, uint column) const
{
    const Cell* cell = FindCell(row, column);
    return cell ? cell->data : nullptr;
}

int TextListboxWidget::_AddItem(const char* text, Instance* data, int column)
{
    if (column < 0 || static_cast<uint>(column) >= GetNumColumns())
        return -1;
    WString wide;
    Localise(wide, CStr(text ? text : ""));
    return AddItem(wide, data, static_cast<uint>(column));
}

Instance* TextListboxWidget::_GetItemData(int row, int column) const
{
    if (row < 0 || column < 0)
        return nullptr;
    return static_cast<Instance*>(GetItemData(static_cast<uint>(row), static_cast<uint>(column)));
}

// --- input

void TextListboxWidget::OnItemSelect(uint, float, float y)
{
    if (m_Rows.empty()) {
        SetSelected(NONE, NONE);
        return;
    }
    const double at = std::trunc(static_cast<double>(y) / RowHeight() + GetPosition());
    const double last = static_cast<double>(m_Rows.size() - 1);
    const uint row = static_cast<uint>(std::clamp(std::isnan(at) ? 0.0 : at, 0.0, last));
    SetSelected(row, NONE);
}

bool TextListboxWidget::OnMouseWheel(const WidgetEventMouseWheel& event)
{
    if (IsFlagSet(WF_DISABLED) || m_Rows.empty())
        return false;
    const int selected = GetSelectedRow();
    const int last = static_cast<int>(m_Rows.size()) - 1;
    const int row = event.m_iWheel < 1 ? std::min(selected + 1, last) : std::max(selected - 1, 0);
    if (row == selected)
        return false;
    SetSelected(static_cast<uint>(row), SelectedColumn());
    EnsureVisible(static_cast<uint>(row));
    return true;
}

bool TextListboxWidget::OnEvent(const WidgetEvent& event)
{
    if (event.GetTypeID() == WidgetEventSliderChange::TYPE_ID && !m_Rows.empty()) {
        const float p = static_cast<const WidgetEventSliderChange&>(event).m_fValue;
        const uint rows = GetNumItems(), visible = GetNumVisibleItems();
        SetPosition(visible < rows ? static_cast<uint>(TruncToInt(p * static_cast<float>(rows - visible))) : 0);
    }
    return BaseListboxWidget::OnEvent(event);
}

// --- drawing

void TextListboxWidget::DrawHighlight(const DrawContext& ctx, WidgetStyle* style, uint state, uint colour)
{
    const uint selected = SelectedRow();
    const uint image = style->GetImageIndex(state, BaseListboxWidgetClass::HIGHLIGHT);
    if (selected == NONE || !image)
        return;
    const float height = RowHeight();
    // A selected row above the first one shown wraps to a far offset and
    // draws nothing.
    const float d = height * static_cast<float>(selected - GetPosition());
    for (uint i = 0; i < GetNumColumns(); ++i) {
        if (SelectedColumn() != NONE && SelectedColumn() != i)
            continue;
        const Rect2D r = GetColumnClippingRectangle(i);
        const float h = std::min(height, r.height - d);
        if (h > 0.0f)
            DrawTiled(ctx, Rect2D{r.x, r.y + d, r.width, h}, image, colour);
    }
}

void TextListboxWidget::Render(const DrawContext& ctx)
{
    WidgetStyle* style = GetStyle();
    if (!style)
        return;
    RenderBackground(ctx, style, GetSnappedRect());
    IWidgetManager* manager = GetManager();
    const bool disabled = IsFlagSet(WF_DISABLED);
    if (BeginStyledQuads()) {
        DrawHighlight(ctx, style, disabled ? BaseListboxWidgetClass::DISABLED : BaseListboxWidgetClass::NORMAL,
                      ctx.colour);
        const uint focusAlpha = manager ? manager->GetFocusAlpha(this) : 0;
        if (style->IsStateUsed(BaseListboxWidgetClass::FOCUS) && focusAlpha)
            DrawHighlight(ctx, style, BaseListboxWidgetClass::FOCUS, ModulateAlpha(ctx.colour, focusAlpha));
        EndQuads();
    }
    RenderFont* font = GetFont();
    if (font) {
        const float height = RowHeight();
        const uint colour = disabled ? GetDisabledTextColor() : GetTextColor();
        for (uint i = 0; i < GetNumColumns(); ++i) {
            Rect2D r = GetColumnClippingRectangle(i);
            if (IsFlagSet(WF_CLIPCHILDREN)) {
                const float left = std::max(r.x, ctx.clip.x), top = std::max(r.y, ctx.clip.y);
                const float right = std::min(r.x + r.width, ctx.clip.x + ctx.clip.width);
                const float bottom = std::min(r.y + r.height, ctx.clip.y + ctx.clip.height);
                r = Rect2D{left, top, right - left, bottom - top};
            }
            if (!font->BeginDraw(FONT_CLIP, &r))
                continue;
            for (uint row = GetPosition(); row < GetNumItems(); ++row) {
                const float t = 1.0f + static_cast<float>(row - GetPosition()) * height;
                if (!(t < r.height))
                    break;
                const Cell* cell = FindCell(row, i);
                if (cell && cell->text.Length() > 0)
                    font->DrawText(TruncToInt(r.x), TruncToInt(r.y + t),
                                   reinterpret_cast<const ushort*>(cell->text.cstr()), cell->text.Length(), colour,
                                   0.0f, 1.0f, 1.0f);
            }
            font->EndDraw();
        }
    }
    if (manager)
        manager->SetCommonStates();
}

} // namespace qlr
