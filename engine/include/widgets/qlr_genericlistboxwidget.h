// The list box whose rows are widgets: each row of a column is an Item
// wrapping a small widget tree, a child of the list box. The list box
// stacks each column's rows inside the column's area, shows only the rows
// of the scroll window, keeps the items' highlight in step with the
// selection and the focus, sorts the rows with a comparison object, and
// lets the user reorder rows by dragging them with the mouse (or moving them
// with the controller while the right trigger is held); the rows that make
// room slide back into place over a few frames.
#pragma once
#include <vector>

#include "math/qlr_vector.h"
#include "widgets/qlr_simplelistboxwidget.h"

namespace qlr {

class QLR_API GenericListboxWidget : public SimpleListboxWidget {
    QLR_TYPE_INFO(GenericListboxWidget, SimpleListboxWidget, 270)
public:
    static constexpr uint CLASS_TYPE_ID = 3024;

    // One row of a column. The item owns its widget: deleting the item
    // destroys the widget with its children.
    class QLR_API Item {
    public:
        enum HighlightType { HT_NONE = 0, HT_SELECTED = 1, HT_FOCUSED = 2 };

        Item() = default;
        explicit Item(Widget* widget) : m_pWidget(widget), m_iWidgetSerial(widget ? widget->GetSerial() : 0) {}
        // Two items never own the same widget.
        Item(const Item&) = delete;
        Item& operator=(const Item&) = delete;
        virtual ~Item();
        // Items of the game show the highlight; the base shows nothing.
        virtual void SetHighlight(HighlightType) {}

        Widget* GetWidget() const { return m_pWidget; }
        float GetVertOffset() const { return m_fVertOffset; }
        void SetVertOffset(float offset) { m_fVertOffset = offset; }
        // The widget's height in whole pixels.
        float GetHeight() const;
        // The widget's logical position, updated at once.
        void SetPos(float x, float y);

    protected:
        friend class GenericListboxWidget;
        // The widget's visible flag, under the manager's lock.
        void Show(bool show);
        // The list box lets go of a widget that is already gone.
        void ForgetWidget() { m_pWidget = nullptr; }

    private:
        Widget* m_pWidget = nullptr;
        uint m_iWidgetSerial = 0;
        float m_fVertOffset = 0.0f;
    };

    // Orders two rows: below 0, 0 or above 0 as the first sorts before,
    // with or after the second. The base finds every pair equal.
    class QLR_API ItemsCompare {
    public:
        virtual ~ItemsCompare() = default;
        virtual int Compare(const Item*, const Item*) const { return 0; }
    };

    GenericListboxWidget();
    ~GenericListboxWidget() override;

    uint GetClassTypeID() const override { return CLASS_TYPE_ID; }
    void OnRemove() override;
    // A row's widget destroyed while the list box lives: its item keeps no
    // pointer to it, and a drag of it ends.
    void OnChildDestroyed(Widget* child) override;
    void InitFromSource(const WidgetSource* source) override;
    void OnItemSelect(uint column, float x, float y) override;
    void OnScroll(uint position) override;
    bool IsEmpty() const override;
    void ClearItems() override;
    void SetColumns(uint count) override;
    uint GetNumItems() const override;
    float GetItemHeight() override;

    bool OnEvent(const WidgetEvent& event) override;
    bool OnFocus(const WidgetEventFocus& event) override;
    bool OnFocusLost(const WidgetEventFocusLost& event) override;
    bool OnMouseWheel(const WidgetEventMouseWheel& event) override;
    bool OnMouseMove(const WidgetEventMouseMove& event) override;
    bool OnMouseButtonDown(const WidgetEventMouseButtonDown& event) override;
    bool OnMouseButtonUp(const WidgetEventMouseButtonUp& event) override;
    bool OnMouseLeave(const WidgetEventMouseLeave& event) override;
    bool OnController(const WidgetEventController& event) override;

    // Items and columns. The item (made with new) becomes the list box's:
    // its widget a child of the list box. The answer is its row.
    uint AddItem(Item* item, uint column);
    // Deletes the item and its widget; the selection stays within the
    // column and is sent again.
    void DeleteItem(uint row, uint column);
    // The item's row in the column, or NONE.
    uint GetItemIndex(const Item* item, uint column) const;
    Item* GetColumnItem(uint row, uint column) const;
    uint GetColumnItemCount(uint column) const;
    void ClearColumns();
    void Cleanup() { ClearColumns(); }
    // Each column in ascending order of the comparison; equal rows end in
    // no particular order.
    void SortItems(const ItemsCompare* compare);

    // Enables or disables the list box and every item's widget.
    void Enable(bool enable);
    // The focused widget is the list box or one of its items' widgets.
    bool HasLogicalFocus() const;

    // Stopping the drag and drop ends a running drag.
    void EnableDragAndDrop(bool enable);
    bool DragAndDropEnabled() const { return m_bDragEnabled; }
    bool DragAndDropRunning() const { return m_pDraggedItem != nullptr; }
    bool DragAndDropPossible() const { return m_pDragCandidate != nullptr; }
    bool DragAndDropAutoScrollActive() const { return m_iAutoScrollDir != 0; }

    uint GetItemSpacer() const { return m_iItemSpacer; }
    int GetItemOffsetLeft() const { return m_iItemOffsetLeft; }
    int GetItemOffsetTop() const { return m_iItemOffsetTop; }

    // Places the rows' widgets. A frame update (true) moves the items
    // sliding back by dt and leaves the hidden rows alone.
    void UpdateLayout(bool frameUpdate, float dt);
    // The owner's step each frame: auto-scroll while dragging, then the
    // layout.
    void Update(float dt);

protected:
    uint GetLargestColumn() const;
    Item::HighlightType GetSelectionHilightType() const;
    void OnLogicalFocus();
    void OnLogicalFocusLost();
    void PrepareDragAndDrop(uint column, Item* item, float grabX, float grabY);
    void StartDragAndDrop();
    void StopDragAndDrop();
    void UpdateDragAndDrop();
    // The dragged widget's logical position under the pointer, kept within
    // the column's rows; position (physical x, y within the column) and
    // overshoot (how far the pointer went past the rows, signed) optional.
    Vector2 CalcDragAndDropItemPos(Vector2* position, float* overshoot) const;
    // The row under y (relative to the column area's top); x and the column
    // are not used. NONE without rows.
    uint GetRowFromColumnPos(uint column, float x, float y, float* fraction) const;
    bool RightPadTriggerDown() const;

private:
    // The items of one column, owned.
    struct ItemColumn {
        std::vector<Item*> items;
        virtual ~ItemColumn();
        virtual bool IsEmpty() const { return items.empty(); }
    };

    // The widget belongs to the list box itself or to one of its items.
    bool IsOurs(const Widget* widget) const;
    void HighlightSelected(Item::HighlightType type);
    Item* SelectedItem() const;
    void SortColumn(std::vector<Item*>& items, const ItemsCompare& compare);
    // Items whose widgets the manager no longer holds are let go of
    // without destroying the widgets again.
    void ForgetDeadWidgets();

    std::vector<ItemColumn*> m_Columns;
    bool m_bDragEnabled = false;
    Item* m_pDragCandidate = nullptr;
    Item* m_pDraggedItem = nullptr;
    uint m_iDragColumn = NONE;
    int m_iAutoScrollDir = 0;
    float m_fAutoScrollTime = 0.0f;
    float m_fGrabOffsetX = 0.0f, m_fGrabOffsetY = 0.0f;
    float m_fMouseX = 0.0f, m_fMouseY = 0.0f;
    uint m_iItemSpacer = 0;
    int m_iItemOffsetLeft = 0;
    int m_iItemOffsetTop = 0;
};

} // namespace qlr
