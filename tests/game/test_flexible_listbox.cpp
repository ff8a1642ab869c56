// The flexible list box: rows sized from their items' line counts and laid
// out only while at least 80 % of them shows, the wheel moving the
// selection and the view, removals keeping the selection within the items,
// the slider following the first visible item, and row templates that lack
// or retype their named parts.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ZeveDed/GUI/FlexibleListboxItem.h"
#include "ZeveDed/GUI/FlexibleListboxWidget.h"
#include "list_widget_fixture.h"
#include "support/log_capture.h"
#include "widgets/qlr_richtextwidget.h"

namespace flexlisttest {

using namespace listwidgets;

namespace {

class TextItem : public FlexibleListboxItem {
public:
    TextItem(const char* text, uint8_t lines) : FlexibleListboxItem(lines), m_text(text) {}
    void GetText(qlr::String& text) const override { text = m_text.c_str(); }
    const char* const* GetParams(ParamScratch&) const override { return nullptr; }

private:
    std::string m_text;
};

// The list with its slider in view.
class OpenList : public FlexibleListboxWidget {
public:
    using BaseListboxWidget::GetSliderPos;
    using BaseListboxWidget::GetSliderScale;
};

struct FlexibleList : ListFixture {
    void SetUp() override
    {
        ListFixture::SetUp();
        if (HasFatalFailure())
            return;
        static InstanceFactory<OpenList> open("OpenList");
        manager->GetFactories().Register(open);
    }
    OpenList* List(float height, const std::string& row = RowTemplate("Row"))
    {
        OpenList* list = MakeList<OpenList>("OpenList", height);
        SetTemplates(list, row, "Row");
        return list;
    }
    static void Fill(FlexibleListboxWidget* list, const std::vector<int>& lines)
    {
        for (int n : lines)
            list->AddItem(new TextItem("item", static_cast<uint8_t>(n)));
        list->UpdateLayout();
    }
};

} // namespace

// Heights come from the line count (10 a line and 10 of the row around
// them); the rows stack from the view's top; a bottom row shows when at
// least 80 % of it is in view.
TEST_F(FlexibleList, RowsStackByLineCountAndAPartlyShownBottomRowIsLeftOut)
{
    const struct {
        float view;
        std::vector<int> lines;
        const char* rows;
    } cases[] = {
        {100, {1, 2, 1, 3}, "0@0:20 1@20:30 2@50:20 "},        // the last shows 30 of 40
        {102, {1, 2, 1, 3}, "0@0:20 1@20:30 2@50:20 3@70:40 "}, // 32 of 40
        {94, {1, 1, 1, 1, 1, 1}, "0@0:20 1@20:20 2@40:20 3@60:20 "}, // 70 % of the fifth
        {96, {1, 1, 1, 1, 1, 1}, "0@0:20 1@20:20 2@40:20 3@60:20 4@80:20 "},
        {300, {1, 2}, "0@0:20 1@20:30 "},
    };
    for (const auto& c : cases) {
        OpenList* list = List(c.view);
        Fill(list, c.lines);
        EXPECT_EQ(Rows(list), c.rows) << c.view;
        float total = 0;
        for (int n : c.lines)
            total += 10.0f * float(n) + 10.0f;
        EXPECT_EQ(list->GetVirtualCanvasHeight(), total) << c.view;
        // The background fills the row, the message keeps its margins.
        const FlexibleListboxRow* second = list->GetRow(1);
        EXPECT_EQ(second->messageBack->GetRect().height, 10.0f * float(c.lines[1]) + 10.0f) << c.view;
        EXPECT_EQ(second->message->GetRect().height, 10.0f * float(c.lines[1])) << c.view;
        list->DestroyWithChildren();
    }
}

// Emptied, the list hides every row, its slider is whole and at the top,
// and the wheel is not its to take.
TEST_F(FlexibleList, AnEmptyListHidesItsRowsAndPassesTheWheelOn)
{
    OpenList* list = List(50);
    Fill(list, {1, 1, 1, 1, 1});
    ASSERT_EQ(Rows(list), "0@0:20 1@20:20 ");
    list->SetPosition(3);
    EXPECT_LT(list->GetSliderScale(), 1.0f);
    EXPECT_GT(list->GetSliderPos(), 0.0f);
    list->ClearItems();
    list->UpdateLayout();
    EXPECT_EQ(Rows(list), "");
    EXPECT_EQ(list->GetRowCount(), 2u) << "rows stay for reuse";
    EXPECT_EQ(list->GetSliderScale(), 1.0f);
    EXPECT_EQ(list->GetSliderPos(), 0.0f);
    EXPECT_EQ(list->GetPosition(), 0u);
    EXPECT_EQ(list->GetSelectedRow(), -1);
    EXPECT_FALSE(Wheel(list, 1));
    EXPECT_FALSE(Wheel(list, -1));
}

// Each step moves the selection one item and scrolls just enough for it to
// show at least 80 %; at either end the step is passed on.
TEST_F(FlexibleList, TheWheelMovesTheSelectionAndTheViewFollows)
{
    OpenList* list = List(100);
    Fill(list, std::vector<int>(10, 1));
    const struct {
        int delta;
        bool handled;
        int selected;
        unsigned position;
    } steps[] = {
        {1, true, 0, 0},   // no selection: the first item
        {1, false, 0, 0},  // the top: nothing
        {-1, true, 1, 0}, {-1, true, 2, 0}, {-1, true, 3, 0}, {-1, true, 4, 0},
        {-1, true, 5, 1},  // one past the view: one item down
        {-1, true, 6, 2}, {-1, true, 7, 3}, {-1, true, 8, 4}, {-1, true, 9, 5},
        {-1, false, 9, 5}, // the last item: nothing
        {1, true, 8, 5}, {1, true, 7, 5}, {1, true, 6, 5}, {1, true, 5, 5},
        {1, true, 4, 4},   // above the view: it starts there
    };
    for (size_t i = 0; i < std::size(steps); ++i) {
        EXPECT_EQ(Wheel(list, steps[i].delta), steps[i].handled) << i;
        EXPECT_EQ(list->GetSelectedRow(), steps[i].selected) << i;
        EXPECT_EQ(list->GetPosition(), steps[i].position) << i;
    }
    EXPECT_EQ(Rows(list), "4@0:20 5@20:20 6@40:20 7@60:20 8@80:20 ");
    list->Enable(false);
    EXPECT_FALSE(Wheel(list, -1)) << "a disabled list";
    EXPECT_EQ(list->GetSelectedRow(), 4);
}

// The selection stays within the items: at or past the new count it
// becomes the last item, compared as unsigned so that no selection does
// too; an index past the end removes nothing and reads as no item.
TEST_F(FlexibleList, RemovalKeepsTheSelectionWithinTheItems)
{
    const struct {
        const char* name;
        int selected;
        unsigned remove;
        unsigned countAfter;
        int selectedAfter;
    } cases[] = {
        {"the selected last item", 3, 3, 3, 2},
        {"any item without a selection", -1, 1, 3, 2},
        {"an item below the selection", 0, 2, 3, 0},
        {"index -1", 1, 0xFFFFFFFFu, 4, 1},
        {"past the end", 1, 4, 4, 1},
    };
    for (const auto& c : cases) {
        OpenList* list = List(100);
        Fill(list, {1, 2, 1, 1});
        if (c.selected >= 0)
            list->SetSelected(unsigned(c.selected), 0);
        list->RemoveItemAt(c.remove);
        EXPECT_EQ(list->GetNumItems(), c.countAfter) << c.name;
        EXPECT_EQ(list->GetSelectedRow(), c.selectedAfter) << c.name;
        EXPECT_EQ(list->GetItem(list->GetNumItems()), nullptr) << c.name;
        EXPECT_EQ(list->GetItem(0xFFFFFFFFu), nullptr) << c.name;
        list->DestroyWithChildren();
    }
    // The last one gone leaves no selection and no height.
    OpenList* list = List(100);
    Fill(list, {2});
    list->SetSelected(0, 0);
    FlexibleListboxItem* only = list->GetItem(0);
    list->RemoveItem(only);
    EXPECT_TRUE(list->IsEmpty());
    EXPECT_EQ(list->GetSelectedRow(), -1);
    EXPECT_EQ(list->GetVirtualCanvasHeight(), 0.0f);
}

// The slider shows the part of the items above the view; moving it puts
// the item at that height first, and an item inserted above the view moves
// the slider down.
TEST_F(FlexibleList, TheSliderFollowsTheFirstVisibleItem)
{
    OpenList* list = List(100);
    Fill(list, std::vector<int>(10, 1)); // 200 pixels of items
    EXPECT_FLOAT_EQ(list->GetSliderScale(), 0.5f);
    EXPECT_EQ(list->GetSliderPos(), 0.0f);
    list->SetPosition(3);
    EXPECT_FLOAT_EQ(list->GetSliderPos(), 0.6f);
    EXPECT_EQ(Rows(list), "3@0:20 4@20:20 5@40:20 6@60:20 7@80:20 ");
    // The first visible index stays: the item before it moves into view.
    list->InsertItem(new TextItem("new", 1), 0);
    EXPECT_FLOAT_EQ(list->GetSliderPos(), 60.0f / 120.0f);
    list->InsertItem(new TextItem("tall", 4), 1);
    EXPECT_FLOAT_EQ(list->GetSliderPos(), 90.0f / 170.0f);
    list->RemoveItemAt(1);
    list->RemoveItemAt(1);
    EXPECT_FLOAT_EQ(list->GetSliderPos(), 0.6f);

    list->OnEvent(WidgetEventSliderChange(list, 0, 0, 0.5f));
    EXPECT_EQ(list->GetPosition(), 2u) << "the item 50 pixels down";
    EXPECT_EQ(Rows(list), "2@0:20 3@20:20 4@40:20 5@60:20 6@80:20 ");
    list->OnEvent(WidgetEventSliderChange(list, 0, 0, 1.0f));
    EXPECT_EQ(list->GetPosition(), 5u);
}

// The highlight lies over the selected row's background while the list
// has the focus and the row is in view.
TEST_F(FlexibleList, TheHighlightCoversTheSelectedRowWhileFocused)
{
    OpenList* list = List(100);
    Fill(list, {1, 2, 1, 1, 1, 1});
    Widget* highlight = list->GetSelectionHighlight();
    ASSERT_NE(highlight, nullptr);
    list->SetSelected(1, 0);
    EXPECT_FALSE(highlight->IsVisible()) << "no focus";
    manager->SetFocus(list, true);
    list->SetSelected(1, 0);
    EXPECT_TRUE(highlight->IsVisible());
    EXPECT_EQ(highlight->GetRect().y, 20.0f);
    EXPECT_EQ(highlight->GetRect().height, 30.0f);
    list->SetPosition(2);
    EXPECT_FALSE(highlight->IsVisible()) << "scrolled away";
}

// A template without the message's background, or whose message is not a
// rich text, still makes rows: the part is left out and logged once, and
// without a message every row takes the template's height.
TEST_F(FlexibleList, TemplatesLackingOrRetypingTheirPartsStillMakeRows)
{
    const struct {
        const char* name;
        std::string row;
        const char* missing;
        const char* rows;
    } cases[] = {
        {"no background", RowTemplate("Row", "", "RichTextWidget", false), "RowMessageBack",
         "0@0:20 1@20:30 2@50:20 3@70:20 "},
        {"message retyped", RowTemplate("Row", "", "ImageWidget"), "RowMessage", "0@0:30 1@30:30 2@60:30 "},
        {"message gone", "<widget class=\"Widget\" name=\"Row\"><property name=\"size\" value=\"200 24\"/></widget>",
         "RowMessage", "0@0:24 1@24:24 2@48:24 3@72:24 "},
    };
    for (const auto& c : cases) {
        LogCapture log;
        OpenList* list = List(100, c.row);
        Fill(list, {1, 2, 1, 1, 1, 1});
        Wheel(list, -1);
        EXPECT_EQ(Rows(list), c.rows) << c.name;
        int told = 0;
        for (const std::string& line : log.lines)
            told += line.find(std::string("'") + c.missing + "'") != std::string::npos;
        EXPECT_EQ(told, 1) << c.name;
        list->DestroyWithChildren();
    }
}

} // namespace flexlisttest
