// The base of the list boxes: the columns (a title and a width each), the
// selection (a row, the last row of a range and a column), the first row
// shown and the vertical scroll bar in the right frame column. It draws the
// framed background with the optional header of column titles and turns
// mouse, keyboard and controller input into selection and scrolling; what
// a row is and how the rows are drawn is left to the subclasses.
#pragma once
#include <vector>

#include "common/qlr_strings.h"
#include "input/qlr_inputdevice.h"
#include "widgets/qlr_uiwidget.h"

namespace qlr {

class QLR_API BaseListboxWidget : public UIWidget, public KeyboardListener {
    QLR_TYPE_INFO(BaseListboxWidget, UIWidget, 267)
public:
    static constexpr uint NONE = 0xFFFFFFFFu;

    BaseListboxWidget();
    // Hands the keyboard back when this list box still holds it.
    ~BaseListboxWidget() override;

    void Render(const DrawContext& ctx) override;
    uint GetClassTypeID() const override { return 3021; }
    Rect2D GetClippingRectangle() const override { return GetPhysicalRect(); }
    void InitFromSource(const WidgetSource* source) override;
    bool IsControlClass() const override { return true; }

    // What the subclasses supply.
    virtual void RecalcSlider() = 0;
    virtual void OnItemSelect(uint column, float x, float y);
    virtual void OnScroll(uint position);
    virtual bool IsEmpty() const = 0;
    virtual void ClearItems() = 0;
    virtual float GetVirtualCanvasHeight() = 0;
    virtual void SetColumns(uint count);
    virtual uint GetNumItems() const = 0;
    virtual void EnsureVisible(uint row);
    virtual void SetPosition(uint position);
    virtual uint GetPosition() const { return m_iPosition; }

    bool OnEvent(const WidgetEvent& event) override;
    bool OnClick(const WidgetEventClick& event) override;
    bool OnFocus(const WidgetEventFocus& event) override;
    bool OnFocusLost(const WidgetEventFocusLost& event) override;
    bool OnMouseMove(const WidgetEventMouseMove& event) override;
    bool OnMouseButtonDown(const WidgetEventMouseButtonDown& event) override;
    bool OnMouseButtonUp(const WidgetEventMouseButtonUp& event) override;
    bool OnController(const WidgetEventController& event) override;
    bool OnKey(uint key, uint flags) override;
    bool OnChar(uint character) override;

    // Columns; the index must be below GetNumColumns.
    uint GetNumColumns() const { return static_cast<uint>(m_Columns.size()); }
    float GetColumnWidth(uint column) const { return m_Columns[column].width; }
    void SetColumnWidth(uint column, float width) { m_Columns[column].width = width; }
    // The title is localised through the manager's string table.
    void SetColumnTitle(uint column, CStr title);
    const WString& GetColumnTitle(uint column) const { return m_Columns[column].title; }
    bool IsTitleVisible() const { return m_bTitleVisible; }
    void SetTitleVisible(bool visible) { m_bTitleVisible = visible; }

    // Selects and always tells the handlers, also when nothing changed.
    void SetSelected(uint row, uint column) { SetSelected(row, row, column); }
    void SetSelected(uint row, uint maxRow, uint column);
    int GetSelectedRow() const { return static_cast<int>(m_iSelectedRow); }
    int GetMinSelectedRow() const { return static_cast<int>(m_iSelectedRow); }
    int GetMaxSelectedRow() const { return static_cast<int>(m_iSelectedRow); }
    int GetMinSelected() const { return static_cast<int>(m_iSelectedRow); }
    int GetMaxSelected() const { return static_cast<int>(m_iMaxSelected); }
    int GetSelectedColumn() const { return static_cast<int>(m_iSelectedColumn); }
    bool IsDragging() const { return m_bDragging; }

    // --- the script face
    void _SelectRow(int row) { SetSelected(static_cast<uint>(row), NONE); }
    void _ClearItems() { ClearItems(); }
    int _GetNumItems() const { return static_cast<int>(GetNumItems()); }

protected:
    float GetColumnWidthInPixels(uint column) const;
    float GetSliderPos() const { return m_fSliderPos; }
    float GetSliderScale() const { return m_fSliderScale; }
    void SetSliderScale(float scale);
    // Clamped to [0, 1]; a slider change is sent every time.
    void SetSliderPos(float position);
    // The thumb's centre under the pointer's y.
    void SetSliderPosFromMousePos(int y);
    Rect2D GetSliderArea() const;
    Rect2D GetColumnClippingRectangle(uint column) const;
    float GetColumnHeight() const;
    // The frame, the columns' areas, the header and the thumb over rect.
    void RenderBackground(const DrawContext& ctx, WidgetStyle* style, const Rect2D& rect);
    // The selection, for the subclasses that clear it.
    void ResetSelection();
    uint SelectedRow() const { return m_iSelectedRow; }
    uint SelectedColumn() const { return m_iSelectedColumn; }

private:
    struct Column {
        float width = 0.0f;
        WString title;
    };
    // The frame's measures in the geometry's state.
    struct Frame {
        Rect2D rect;
        float leftW = 0, rightW = 0, topH = 0, bottomH = 0, headerTopH = 0, headerBottomH = 0, separatorW = 0;
        float header = 0, bodyTop = 0, innerW = 0, innerH = 0, titleH = 0;
        bool styled = false;
    };
    Frame MeasureFrame(uint state) const;
    // The left offset and the width of each column inside the frame.
    void ColumnSpans(const Frame& frame, std::vector<float>& offsets, std::vector<float>& widths) const;
    uint GeometryState() const;
    void DrawBackground(const DrawContext& ctx, WidgetStyle* style, const Frame& frame, uint state, uint colour);
    // The first column whose rectangle holds the point, or NONE.
    uint ColumnAt(float x, float y) const;
    void SelectAt(int x, int y);
    void ReleaseKeyboard();

    bool m_bTitleVisible = false;
    std::vector<Column> m_Columns;
    float m_fSliderPos = 0.0f;
    float m_fSliderScale = 1.0f;
    bool m_bDragging = false;
    float m_fDragOffset = 0.0f;
    uint m_iPosition = 0;
    uint m_iSelectedRow = NONE;
    uint m_iMaxSelected = NONE;
    uint m_iSelectedColumn = NONE;
};

} // namespace qlr
