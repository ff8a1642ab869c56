// The list box of texts: rows of one line, a text cell per column, each
// cell able to carry a pointer of the caller's (a script instance, neither
// counted nor owned). It draws the rows from the first one shown, the
// selected row's highlight, and moves the selection with the wheel.
#pragma once
#include <memory>
#include <vector>

#include "common/qlr_strings.h"
#include "widgets/qlr_simplelistboxwidget.h"

namespace qlr {

class Instance;

class QLR_API TextListboxWidget : public SimpleListboxWidget {
    QLR_TYPE_INFO(TextListboxWidget, SimpleListboxWidget, 269)
public:
    TextListboxWidget() = default;
    ~TextListboxWidget() override;

    void Render(const DrawContext& ctx) override;
    uint GetClassTypeID() const override { return 3023; }
    void InitFromSource(const WidgetSource* source) override;
    void OnItemSelect(uint column, float x, float y) override;
    bool IsEmpty() const override { return m_Rows.empty(); }
    void ClearItems() override;
    uint GetNumItems() const override { return static_cast<uint>(m_Rows.size()); }
    float GetItemHeight() override;
    bool OnEvent(const WidgetEvent& event) override;
    bool OnMouseWheel(const WidgetEventMouseWheel& event) override;

    // Appends a row with a cell in that column; the new row, or -1 (and no
    // row) for a column outside the columns.
    int AddItem(const WString& text, void* data, uint column);
    // The same with the row put at that index (at the end when past it).
    int InsertItem(uint row, const WString& text, void* data, uint column);
    // Replaces the cell's text and data, making the cell when there is none.
    // A row or column outside the list changes nothing.
    void SetItem(uint row, const WString& text, void* data, uint column);
    // The later rows move up; the selection stays as it is.
    void RemoveItem(uint row);
    // An empty text and null for a cell that is not there.
    const WString& GetItem(uint row, uint column) const;
    void* GetItemData(uint row, uint column) const;

    // --- the script face: the text localised through the manager's string
    // table; a column outside the row is refused (-1).
    int _AddItem(const char* text, Instance* data, int column);
    Instance* _GetItemData(int row, int column) const;

private:
    struct Cell {
        void* data = nullptr;
        WString text;
    };
    struct Row {
        std::vector<std::unique_ptr<Cell>> cells;
    };
    const Cell* FindCell(uint row, uint column) const;
    float RowHeight() const;
    void DrawHighlight(const DrawContext& ctx, WidgetStyle* style, uint state, uint colour);

    std::vector<std::unique_ptr<Row>> m_Rows;
};

} // namespace qlr
