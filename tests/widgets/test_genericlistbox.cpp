// The list box of widget rows: the rows of the scroll window shown and the
// others hidden (each column stopping at its own last row), the class's
// properties, dragging a row with the hysteresis, the rows that made room
// sliding back to exactly 0, the highlight following the selection,
// deleting the focused row, sorting, and destroying the list box with its
// rows.
#include <algorithm>
#include <string>
#include <vector>

#include "text_fixture.h"
#include "widgets/qlr_genericlistboxwidget.h"
#include "widgets/qlr_genericlistboxwidgetclass.h"
#include "widgets/qlr_widgetevent.h"
#include "widgets/qlr_widgetsource.h"

namespace texttest {

namespace {

using Item = GenericListboxWidget::Item;

// An item that notes its highlight and carries a sort key.
class KeyItem : public Item {
public:
    KeyItem(Widget* widget, int key) : Item(widget), key(key) {}
    void SetHighlight(HighlightType type) override { highlight = type; }
    int key;
    int highlight = -1;
};

class ByKey : public GenericListboxWidget::ItemsCompare {
public:
    int Compare(const Item* a, const Item* b) const override
    {
        return static_cast<const KeyItem*>(a)->key - static_cast<const KeyItem*>(b)->key;
    }
};

struct GenericListTest : TextFixture {
    void TearDown() override
    {
        while (Widget* top = manager->GetFirstChild())
            top->DestroyWithChildren();
        TextFixture::TearDown();
    }
    // A list box at (100, 50), 200 x height, without style: its one column
    // is the whole rectangle.
    GenericListboxWidget* List(float height = 100)
    {
        auto* list = Make<GenericListboxWidget>(270, 100, 50, 200, height);
        list->SetFlags(WF_VISIBLE, false);
        return list;
    }
    KeyItem* Row(int key, float height = 20)
    {
        Widget* widget = manager->Create(WIDGETTYPE_WIDGET);
        widget->SetPos(Rect2D{0, 0, 50, height}, true);
        widget->SetFlags(WF_VISIBLE, false);
        return new KeyItem(widget, key);
    }
    std::vector<KeyItem*> Fill(GenericListboxWidget* list, uint rows, uint column = 0)
    {
        std::vector<KeyItem*> items;
        for (uint i = 0; i < rows; ++i) {
            items.push_back(Row(int(i)));
            EXPECT_EQ(list->AddItem(items.back(), column), i);
        }
        return items;
    }
    // "y" for a shown row at that logical y, "-" for a hidden one.
    static std::string Shown(const std::vector<KeyItem*>& items)
    {
        std::string out;
        for (KeyItem* item : items) {
            Widget* w = item->GetWidget();
            out += w->IsVisible() ? std::to_string(int(w->GetPos().y)) : std::string("-");
            out += ' ';
        }
        return out;
    }
    static std::vector<int> Keys(GenericListboxWidget* list, uint column = 0)
    {
        std::vector<int> keys;
        for (uint r = 0; r < list->GetColumnItemCount(column); ++r)
            keys.push_back(static_cast<KeyItem*>(list->GetColumnItem(r, column))->key);
        return keys;
    }
};

} // namespace

TEST_F(GenericListTest, TheClassReadsTheItemPlacement)
{
    auto* cls = manager->FindWidgetClass(CStr("GenericListboxWidget"));
    ASSERT_NE(cls, nullptr);
    for (uint id : {3024u, 3021u, 3011u, 3000u, 0u})
        EXPECT_TRUE(cls->HasType(id)) << id;
    WidgetSource* source = LoadLayout(
        "<widget class=\"GenericListboxWidget\" name=\"g\"><property name=\"colums\" value=\"A;50;B;50;\"/>"
        "<property name=\"itemspacer\" value=\"3\"/><property name=\"itemoffsetleft\" value=\"4\"/>"
        "<property name=\"itemoffsettop\" value=\"5\"/></widget>");
    ASSERT_NE(source, nullptr);
    auto* list = GenericListboxWidget::SafeCast(manager->CreateWidgets(source, nullptr));
    ASSERT_NE(list, nullptr);
    for (uint id : {270u, 268u, 267u, 257u, 4000u})
        EXPECT_TRUE(list->HasType(id)) << id;
    EXPECT_EQ(list->GetNumColumns(), 2u);
    EXPECT_EQ(list->GetItemSpacer(), 3u);
    EXPECT_EQ(list->GetItemOffsetLeft(), 4);
    EXPECT_EQ(list->GetItemOffsetTop(), 5);
    // Both columns take items; the row pitch is the first item's height
    // and the spacer.
    list->AddItem(Row(0), 1);
    EXPECT_EQ(list->GetItemHeight(), 0.0f) << "the first column is empty";
    list->AddItem(Row(1), 0);
    EXPECT_EQ(list->GetItemHeight(), 23.0f);
    KeyItem* refused = Row(2);
    EXPECT_EQ(list->AddItem(refused, 2), GenericListboxWidget::NONE) << "no third column: the item stays the caller's";
    delete refused;
    list->Destroy();
    delete source;
}

TEST_F(GenericListTest, TheScrollWindowShowsItsRowsAndHidesTheOthers)
{
    GenericListboxWidget* list = List(100); // five rows of 20 fit
    std::vector<KeyItem*> items = Fill(list, 10);
    list->UpdateLayout(false, 0.0f);
    EXPECT_EQ(Shown(items), "0 20 40 60 80 - - - - - ");

    // Scrolling lays the rows out again: the rows that left are hidden.
    list->SetPosition(3);
    EXPECT_EQ(Shown(items), "- - - 0 20 40 60 80 - - ");
    // The scroll bar's event moves the window: 1.0 is the last window.
    list->HandleEvent(WidgetEventSliderChange(list, 0, 0, 1.0f));
    EXPECT_EQ(list->GetPosition(), 5u);
    EXPECT_EQ(Shown(items), "- - - - - 0 20 40 60 80 ");
    list->HandleEvent(WidgetEventSliderChange(list, 0, 0, 0.0f));
    EXPECT_EQ(Shown(items), "0 20 40 60 80 - - - - - ");

    // Item widgets sit on the physical rows.
    EXPECT_EQ(items[1]->GetWidget()->GetPhysicalRect().y, 70.0f);
    EXPECT_EQ(list->GetNumItems(), 10u);
}

TEST_F(GenericListTest, EachColumnStopsAtItsOwnLastRow)
{
    GenericListboxWidget* list = List(100);
    list->SetColumns(2);
    list->SetColumnWidth(0, 100);
    std::vector<KeyItem*> left = Fill(list, 2, 0);
    std::vector<KeyItem*> right = Fill(list, 7, 1);
    EXPECT_EQ(list->GetNumItems(), 7u);
    list->UpdateLayout(false, 0.0f);
    EXPECT_EQ(Shown(left), "0 20 ");
    EXPECT_EQ(Shown(right), "0 20 40 60 80 - - ");
    list->SetPosition(2);
    EXPECT_EQ(Shown(left), "- - ");
    EXPECT_EQ(Shown(right), "- - 0 20 40 60 80 ");
    EXPECT_FALSE(list->IsEmpty());
    list->ClearItems();
    EXPECT_TRUE(list->IsEmpty());
    EXPECT_EQ(list->GetPosition(), 0u);
}

TEST_F(GenericListTest, ThePointerSelectsTheRowWhateverTheColumnAndX)
{
    GenericListboxWidget* list = List(100);
    list->OnItemSelect(0, 0, 10);
    EXPECT_EQ(list->GetSelectedRow(), -1) << "no rows";
    Fill(list, 10);
    list->SetPosition(2);
    struct Case {
        uint column;
        float x, y;
        int row;
    } cases[] = {{0, 0, 30, 3}, {7, -500, 30, 3}, {0, 0, 1000, 9}, {0, 0, -1000, 0}, {0, 1e30f, 19.9f, 2}};
    for (const Case& c : cases) {
        list->OnItemSelect(c.column, c.x, c.y);
        EXPECT_EQ(list->GetSelectedRow(), c.row) << c.y;
    }
}

TEST_F(GenericListTest, ADraggedRowMovesPastTheHysteresisOnly)
{
    GenericListboxWidget* list = List(200); // ten rows of 20 fit
    list->EnableDragAndDrop(true);
    std::vector<KeyItem*> items = Fill(list, 6);
    list->UpdateLayout(false, 0.0f);
    // The dragged widget's top lands at list top (50) + d when the pointer,
    // grabbed 5 below the row's top, is at 50 + d + 5; its centre is then
    // (d + 10) / 20 rows down.
    auto drag = [&](uint row, const std::vector<int>& tops) {
        Widget* widget = list->GetColumnItem(row, 0)->GetWidget();
        const int x = int(widget->GetPhysicalRect().x) + 5, y = int(widget->GetPhysicalRect().y) + 5;
        list->OnMouseButtonDown(WidgetEventMouseButtonDown(widget, x, y, 0));
        EXPECT_TRUE(list->DragAndDropPossible());
        std::vector<std::vector<int>> orders;
        for (int d : tops) {
            list->OnMouseMove(WidgetEventMouseMove(list, x, 50 + d + 5));
            EXPECT_TRUE(list->DragAndDropRunning());
            orders.push_back(Keys(list));
        }
        list->OnMouseButtonUp(WidgetEventMouseButtonUp(list, x, 50, 0));
        EXPECT_FALSE(list->DragAndDropRunning());
        EXPECT_EQ(widget->GetSort(), 0);
        EXPECT_FALSE(widget->IsFlagSet(WF_DISABLED));
        return orders;
    };
    // Down from row 0: 0.1 into row 1 stays, 0.2 moves.
    std::vector<std::vector<int>> down = drag(0, {12, 14});
    EXPECT_EQ(down[0], (std::vector<int>{0, 1, 2, 3, 4, 5}));
    EXPECT_EQ(down[1], (std::vector<int>{1, 0, 2, 3, 4, 5}));
    EXPECT_EQ(list->GetSelectedRow(), 1);
    // The row passed over makes room from where it was.
    EXPECT_EQ(items[1]->GetVertOffset(), 20.0f);

    // Up from row 3: 0.85 into row 2 stays, 0.8 moves.
    std::vector<std::vector<int>> up = drag(3, {47, 46});
    EXPECT_EQ(up[0], (std::vector<int>{1, 0, 2, 3, 4, 5}));
    EXPECT_EQ(up[1], (std::vector<int>{1, 0, 3, 2, 4, 5}));
    EXPECT_EQ(items[2]->GetVertOffset(), -20.0f);
}

TEST_F(GenericListTest, RowsThatMadeRoomSlideBackToExactlyZero)
{
    GenericListboxWidget* list = List(200);
    list->EnableDragAndDrop(true);
    std::vector<KeyItem*> items = Fill(list, 4);
    list->UpdateLayout(false, 0.0f);
    struct Case {
        float offset, dt;
    } cases[] = {{20.0f, 0.016f}, {-20.0f, 0.016f}, {3.0f, 0.0f}, {-0.3f, 1.0f}, {7.0f, 10.0f}};
    for (const Case& c : cases) {
        Widget* widget = items[2]->GetWidget();
        items[2]->SetVertOffset(c.offset);
        widget->SetSort(1, true);
        float before = c.offset;
        int frames = 0;
        while (items[2]->GetVertOffset() != 0.0f && frames < 1000) {
            list->Update(c.dt);
            const float now = items[2]->GetVertOffset();
            // Every step moves towards 0 by at least 0.5 and never past it.
            EXPECT_LE(std::abs(now), std::max(0.0f, std::abs(before) - 0.5f)) << c.offset << " " << frames;
            EXPECT_GE(now * c.offset, 0.0f);
            // The widget sits on its row plus the offset.
            EXPECT_EQ(widget->GetPos().y, 40.0f + now);
            before = now;
            ++frames;
        }
        EXPECT_EQ(items[2]->GetVertOffset(), 0.0f) << c.offset;
        EXPECT_EQ(widget->GetSort(), 0) << c.offset;
        EXPECT_EQ(widget->GetPos().y, 40.0f);
    }
}

TEST_F(GenericListTest, LeavingTheListEndsTheDrag)
{
    GenericListboxWidget* list = List(200);
    list->EnableDragAndDrop(true);
    std::vector<KeyItem*> items = Fill(list, 3);
    list->UpdateLayout(false, 0.0f);
    Widget* widget = items[0]->GetWidget();
    list->OnMouseButtonDown(WidgetEventMouseButtonDown(widget, 105, 55, 0));
    list->OnMouseMove(WidgetEventMouseMove(list, 105, 58));
    ASSERT_TRUE(list->DragAndDropRunning());
    EXPECT_EQ(widget->GetSort(), 1);
    EXPECT_TRUE(widget->IsFlagSet(WF_DISABLED));
    // Moving between the list and its rows keeps the drag.
    list->OnMouseLeave(WidgetEventMouseLeave(list, 105, 58, items[1]->GetWidget()));
    EXPECT_TRUE(list->DragAndDropRunning());
    list->OnMouseLeave(WidgetEventMouseLeave(widget, 105, 58, nullptr));
    EXPECT_FALSE(list->DragAndDropRunning());
    EXPECT_EQ(widget->GetSort(), 0);
    EXPECT_FALSE(widget->IsFlagSet(WF_DISABLED));
    // Turning drag and drop off ends a drag too; a list box without it
    // starts none.
    list->OnMouseButtonDown(WidgetEventMouseButtonDown(widget, 105, 55, 0));
    list->OnMouseMove(WidgetEventMouseMove(list, 105, 58));
    ASSERT_TRUE(list->DragAndDropRunning());
    list->EnableDragAndDrop(false);
    EXPECT_FALSE(list->DragAndDropRunning());
    list->OnMouseButtonDown(WidgetEventMouseButtonDown(widget, 105, 55, 0));
    EXPECT_FALSE(list->DragAndDropPossible());
}

TEST_F(GenericListTest, TheHighlightFollowsSelectionAndFocus)
{
    GenericListboxWidget* list = List(100);
    std::vector<KeyItem*> items = Fill(list, 3);
    list->SetSelected(1, 0);
    EXPECT_EQ(items[1]->highlight, Item::HT_SELECTED);
    // The focus on one of the rows is the list box's.
    manager->SetFocus(items[0]->GetWidget(), true);
    EXPECT_TRUE(list->HasLogicalFocus());
    list->SetSelected(2, 0);
    EXPECT_EQ(items[1]->highlight, Item::HT_NONE);
    EXPECT_EQ(items[2]->highlight, Item::HT_FOCUSED);
    // The wheel: below 1 the next row, the last row stays.
    EXPECT_FALSE(list->OnMouseWheel(WidgetEventMouseWheel(list, 0, 0, -1)));
    EXPECT_TRUE(list->OnMouseWheel(WidgetEventMouseWheel(list, 0, 0, 1)));
    EXPECT_EQ(list->GetSelectedRow(), 1);
    manager->SetFocus(nullptr, true);
    EXPECT_FALSE(list->HasLogicalFocus());
}

TEST_F(GenericListTest, DeletingTheFocusedRowHandsTheFocusBack)
{
    GenericListboxWidget* list = List(100);
    std::vector<KeyItem*> items = Fill(list, 3);
    list->SetSelected(2, 0);
    manager->SetFocus(items[2]->GetWidget(), true);
    list->DeleteItem(2, 0);
    EXPECT_EQ(manager->GetFocus(), list);
    EXPECT_EQ(list->GetSelectedRow(), 1) << "kept within the column";
    EXPECT_EQ(list->GetNumItems(), 2u);
    list->DeleteItem(0, 0);
    list->DeleteItem(0, 0);
    EXPECT_TRUE(list->IsEmpty());
    EXPECT_EQ(list->GetSelectedRow(), -1);
    list->DeleteItem(0, 0); // nothing there: nothing happens
}

TEST_F(GenericListTest, SortingOrdersEachColumnByTheComparison)
{
    GenericListboxWidget* list = List(100);
    list->SetColumns(2);
    // Enough rows for the partitioning and the short runs; equal keys in
    // no promised order, so only the keys are compared.
    const int keys[] = {5, 3, 9, 1, 3, 7, 0, 12, 3, 8, 2, 11, 6, 4, 10, 3, 1};
    for (int key : keys) {
        list->AddItem(Row(key), 0);
        list->AddItem(Row(-key), 1);
    }
    ByKey byKey;
    list->SortItems(&byKey);
    std::vector<int> want(std::begin(keys), std::end(keys));
    std::sort(want.begin(), want.end());
    EXPECT_EQ(Keys(list, 0), want);
    std::vector<int> negative;
    for (auto it = want.rbegin(); it != want.rend(); ++it)
        negative.push_back(-*it);
    EXPECT_EQ(Keys(list, 1), negative);
    // The base comparison finds all rows equal: every row stays there.
    GenericListboxWidget::ItemsCompare equal;
    list->SortItems(&equal);
    std::vector<int> after = Keys(list, 0);
    std::sort(after.begin(), after.end());
    EXPECT_EQ(after, want);
}

// A row's widget destroyed on its own is let go of by the list box: the
// next widget made, in the same memory (script instances are pooled), is
// not destroyed with the list.
TEST_F(GenericListTest, AWidgetMadeWhereARowsWidgetLayOutlivesTheList)
{
    GenericListboxWidget* list = List(100);
    std::vector<KeyItem*> items = Fill(list, 1);
    items[0]->GetWidget()->DestroyWithChildren();
    Widget* other = manager->Create(WIDGETTYPE_WIDGET);
    ASSERT_NE(other, nullptr);
    const uint serial = other->GetSerial();
    list->DestroyWithChildren();
    EXPECT_TRUE(manager->IsLive(other, serial));
    if (manager->IsLive(other, serial))
        other->DestroyWithChildren();
}

TEST_F(GenericListTest, ARowWidgetDestroyedWhileTheListLivesIsLetGo)
{
    GenericListboxWidget* list = List(100);
    list->EnableDragAndDrop(true);
    std::vector<KeyItem*> items = Fill(list, 4);
    list->UpdateLayout(false, 0.0f);
    // Row 1 is being dragged when a script deletes its widget; row 2's is
    // destroyed alone (its children stay).
    Widget* dragged = items[1]->GetWidget();
    const int x = int(dragged->GetPhysicalRect().x) + 5, y = int(dragged->GetPhysicalRect().y) + 5;
    list->OnMouseButtonDown(WidgetEventMouseButtonDown(dragged, x, y, 0));
    list->OnMouseMove(WidgetEventMouseMove(list, x, y + 3));
    ASSERT_TRUE(list->DragAndDropRunning());
    dragged->Delete();
    items[2]->GetWidget()->Destroy();
    EXPECT_EQ(items[1]->GetWidget(), nullptr);
    EXPECT_EQ(items[2]->GetWidget(), nullptr);
    EXPECT_FALSE(list->DragAndDropRunning());
    EXPECT_NE(items[3]->GetWidget(), nullptr);

    // The list goes on with its rows: pointer, layout, deleting and clearing.
    list->OnMouseMove(WidgetEventMouseMove(list, x, y + 30));
    list->Update(0.1f);
    list->UpdateLayout(false, 0.0f);
    EXPECT_EQ(list->GetItemHeight(), 20.0f);
    list->DeleteItem(2, 0);
    EXPECT_EQ(Keys(list), (std::vector<int>{0, 1, 3}));
    list->ClearItems();
    EXPECT_TRUE(list->IsEmpty());
}

TEST_F(GenericListTest, DestroyingTheListDestroysItsRowsOnce)
{
    // With its children, and alone: the rows go with the list box either way.
    for (bool withChildren : {true, false}) {
        GenericListboxWidget* list = List(100);
        std::vector<KeyItem*> items = Fill(list, 3);
        std::vector<Widget*> widgets;
        for (KeyItem* item : items)
            widgets.push_back(item->GetWidget());
        if (withChildren)
            list->DestroyWithChildren();
        else
            list->Destroy();
        for (Widget* widget : widgets)
            EXPECT_FALSE(manager->IsLive(widget)) << withChildren;
    }
}

} // namespace texttest
