// A list box whose rows have variable height. Every row is a copy of a
// template widget tree (a background, a rich-text message and what a
// subclass adds); each item gives a text with its parameters and its number
// of lines, and the list sizes each row to its lines, lays the visible rows
// out one under the other with a fixed gap, recycles the row widgets while
// scrolling, drives the slider, keeps a highlight over the selected row and
// moves the selection with the mouse wheel. It is the base of the ship log,
// the objective tree and the achievements list and is never made from a
// layout by itself.
//
// Heights come from the line count alone (never from the item's text), so
// the list keeps the sum of the line counts before the first visible item
// and answers the scroll offset without walking the items before it: a
// scroll step measures and places only the rows around the view.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "ZeveDed/GUI/FlexibleListboxItem.h"
#include "ZeveDed/GUI/FlexibleListboxRow.h"
#include "math/qlr_rect2d.h"
#include "widgets/qlr_baselistboxwidget.h"

namespace qlr {
class RichTextWidget;
class WidgetSource;
} // namespace qlr

class FlexibleListboxWidget : public qlr::BaseListboxWidget {
    QLR_TYPE_INFO(FlexibleListboxWidget, qlr::BaseListboxWidget, 274)
public:
    // What the layout passes did, for callers that watch their cost.
    struct LayoutCounts {
        uint64_t heights = 0;   // item heights computed
        uint64_t rowsPlaced = 0; // rows given an item and placed
        uint64_t textsMeasured = 0; // texts laid out on the hidden measure widget
    };

    FlexibleListboxWidget();
    ~FlexibleListboxWidget() override;

    // --- the engine list's operations
    void Render(const qlr::DrawContext& ctx) override;
    qlr::Rect2D GetClippingRectangle() const override { return GetPhysicalRect(); }
    void InitFromSource(const qlr::WidgetSource* source) override;
    void RecalcSlider() override;
    void OnItemSelect(qlr::uint column, float x, float y) override;
    void OnScroll(qlr::uint position) override;
    bool IsEmpty() const override { return m_items.empty(); }
    void ClearItems() override;
    float GetVirtualCanvasHeight() override { return m_totalHeight; }
    qlr::uint GetNumItems() const override { return static_cast<qlr::uint>(m_items.size()); }
    void EnsureVisible(qlr::uint index) override;
    void SetPosition(qlr::uint position) override;
    bool OnEvent(const qlr::WidgetEvent& event) override;
    bool OnFocus(const qlr::WidgetEventFocus& event) override;
    bool OnFocusLost(const qlr::WidgetEventFocusLost& event) override;
    bool OnMouseWheel(const qlr::WidgetEventMouseWheel& event) override;
    // A row's root or the highlight destroyed on its own: the list lets go.
    void OnChildDestroyed(qlr::Widget* child) override;
    // The rows, the highlight and the measuring widget go with the list.
    void OnRemove() override;

    // --- what the subclasses override
    // At the end of every layout pass: the colours of the shown rows.
    virtual void UpdateRowColours();
    // Makes one row from the row template (hidden, a child of the list).
    virtual FlexibleListboxRow* CreateRow();
    // The horizontal indent of an item's row, in pixels.
    virtual float GetItemIndent(qlr::uint index) const;

    // --- templates and items
    // Once, before the first item: the row template (its name is the prefix
    // of its parts' names) and the highlight's template. A template without
    // the message leaves the list unable to measure; a missing background
    // is logged and its part skipped.
    void SetItemTemplates(qlr::WidgetSource* rowTemplate, qlr::WidgetSource* highlightTemplate);
    // The list owns the item from now on; the answer is its index. Neither
    // runs the layout pass.
    qlr::uint AddItem(FlexibleListboxItem* item);
    qlr::uint InsertItem(FlexibleListboxItem* item, qlr::uint index);
    // Deletes the item there; an index past the end (-1 included) removes
    // nothing. The selection moves within the items left.
    void RemoveItemAt(qlr::uint index);
    void RemoveItem(const FlexibleListboxItem* item);
    // The index, or -1.
    int FindItem(const FlexibleListboxItem* item) const;
    // Null past the end.
    FlexibleListboxItem* GetItem(qlr::uint index) const;
    // The items and every row.
    void ClearAll();
    // The layout pass: callers run it after changing items.
    void UpdateLayout();
    // The number of lines the text wraps to at the message's width (1 when
    // the list cannot measure).
    qlr::uint MeasureLineCount(const char* text, const char* const* params);
    void CenterOnRow(qlr::uint index);

    // The row for the item height and the highlight; pixels.
    float GetItemHeight(qlr::uint index) const;
    qlr::uint GetRowCount() const { return static_cast<qlr::uint>(m_rows.size()); }
    FlexibleListboxRow* GetRow(qlr::uint index) const { return index < m_rows.size() ? m_rows[index] : nullptr; }
    qlr::Widget* GetSelectionHighlight() const { return m_selectionHighlight; }
    qlr::uint GetItemSpacer() const { return m_itemSpacer; }
    qlr::uint GetItemOffsetLeft() const { return m_itemOffsetLeft; }
    const LayoutCounts& GetLayoutCounts() const { return m_counts; }
    // The last item at least threshold shown at the bottom of the view, or
    // -1 when empty.
    int GetLastVisibleRow(float threshold) const;

protected:
    // The template's name: the prefix of the names of a row's parts.
    const char* GetTemplateName() const;
    qlr::WidgetSource* GetRowTemplate() const { return m_rowTemplate; }
    // The widgets of one row from the template: hidden, a child of the list;
    // null when the manager cannot make them.
    qlr::Widget* CreateRowWidgets();
    // Logs once per list and part that the row template lacks a part.
    void NoteMissingPart(const char* part);
    // Notes the message and its background when the row lacks them.
    void CheckRowParts(const FlexibleListboxRow& row);
    // The highlight over the selected row, or hidden.
    void UpdateHighlight();
    // The row at height y counted from the item first, with the part of that
    // row above y; -1 past the last item.
    int RowAtHeight(qlr::uint first, float y, float* fraction) const;
    float GetViewHeight() const;
    float GetScrollOffset() const;

private:
    // The first index, going down from last, at which the items from there
    // to last no longer fit the view; -1 when they all fit.
    int FirstRowFitting(qlr::uint last) const;
    // Line counts before the first visible item, kept with the position.
    void MoveLinesBefore(qlr::uint from, qlr::uint to);
    // The height of an item of that many lines.
    float HeightOfLines(uint8_t lines) const;
    void DestroyRows();
    void ReleaseWidgets();

    std::vector<FlexibleListboxRow*> m_rows;
    std::vector<FlexibleListboxItem*> m_items;
    std::vector<std::string> m_missingParts;
    qlr::WidgetSource* m_rowTemplate = nullptr;
    qlr::Widget* m_selectionHighlight = nullptr;
    qlr::RichTextWidget* m_measureText = nullptr;
    qlr::uint m_itemSpacer = 0;
    qlr::uint m_itemOffsetLeft = 0;
    float m_totalHeight = 0.0f;
    float m_messageBottomMargin = 0.0f;
    float m_rowBottomMargin = 0.0f;
    float m_messageBackWidth = 0.0f;
    qlr::Rect2D m_templateRect;
    // Taken from the first row: the height of a line of the message and
    // what a row adds around its lines, and the tops of the message and of
    // its background.
    float m_lineHeight = 0.0f;
    float m_rowBase = 0.0f;
    float m_messageY = 0.0f;
    float m_backY = 0.0f;
    qlr::uint m_highlightSerial = 0;
    qlr::uint m_measureSerial = 0;
    uint64_t m_linesBefore = 0;
    bool m_inSliderUpdate = false;
    mutable LayoutCounts m_counts;
};
