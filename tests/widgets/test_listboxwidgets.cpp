// The list boxes: the "colums" text, the columns' areas inside the frame,
// the scroll bar's length and place from the rows (also with fewer rows
// than fit), the thumb dragged and the bar clicked, selection from the
// pointer, the wheel and the controller, and the text list's rows, cells
// and drawing.
#include <cmath>
#include <string>
#include <vector>

#include "text_fixture.h"
#include "widgets/qlr_baselistboxwidgetclass.h"
#include "widgets/qlr_simplelistboxwidget.h"
#include "widgets/qlr_textlistboxwidget.h"
#include "widgets/qlr_widgetevent.h"
#include "widgets/qlr_widgetsource.h"
#include "support/identity.h"

namespace texttest {

namespace {

// Rows of a fixed height and count; what the scroll arithmetic needs.
class CountedList : public SimpleListboxWidget {
public:
    void ClearItems() override { rows = 0; }
    bool IsEmpty() const override { return rows == 0; }
    uint GetNumItems() const override { return rows; }
    float GetItemHeight() override { return 10.0f; }
    float SliderPos() const { return GetSliderPos(); }
    float SliderScale() const { return GetSliderScale(); }
    uint Visible() { return GetNumVisibleItems(); }
    Rect2D Column(uint i) const { return GetColumnClippingRectangle(i); }
    Rect2D SliderArea() const { return GetSliderArea(); }
    uint rows = 0;
};

// Records the list box events it sees; takes none.
class ListEvents : public WidgetEventHandler {
public:
    bool OnEvent(const WidgetEvent& e) override
    {
        if (const auto* s = WidgetEventSliderChange::SafeCast(&e))
            slider.push_back(s->m_fValue);
        if (const auto* i = WidgetEventItemSelected::SafeCast(&e))
            selected.push_back({int(i->m_iRow), int(i->m_iColumn), int(i->m_iOldRow), int(i->m_iOldColumn)});
        return false;
    }
    struct Selection {
        int row, column, oldRow, oldColumn;
        bool operator==(const Selection&) const = default;
    };
    std::vector<float> slider;
    std::vector<Selection> selected;
};

// Frame pieces: left 4 wide, right (the scroll bar's column) 10 wide, top
// 6 high, bottom 4 high, 2 between columns.
const char* const kListImages = R"(<Imageset Imagefile="list.tga" Name="List">
  <Image Name="LT" XPos="0" YPos="0" Width="4" Height="6"/>
  <Image Name="RT" XPos="8" YPos="0" Width="10" Height="6"/>
  <Image Name="LB" XPos="0" YPos="8" Width="4" Height="4"/>
  <Image Name="RB" XPos="8" YPos="8" Width="10" Height="4"/>
  <Image Name="SEP" XPos="20" YPos="0" Width="2" Height="2"/>
  <Image Name="C" XPos="24" YPos="0" Width="8" Height="8" HorizTile="true" VertTile="true"/>
  <Image Name="H" XPos="32" YPos="0" Width="8" Height="8" HorizTile="true" VertTile="true"/>
  <Image Name="SB" XPos="40" YPos="0" Width="10" Height="8" HorizTile="true" VertTile="true"/>
</Imageset>)";

struct ListboxTest : TextFixture {
    void SetUp() override
    {
        TextFixture::SetUp();
        IWidgetManager::ResetClickTracking();
        WriteTexture("ui/list.tga", 64, 64);
        WriteData("ui/list.xml", kListImages);
        ASSERT_TRUE(manager->LoadImageSet(CStr("ui/list.xml")));
        WriteData("ui/liststyles.xml",
                  "<Styles><Widget Name=\"TextListboxWidget\"><Style Name=\"s\" ImageSet=\"List\">"
                  "<State Name=\"Normal\"><Item Name=\"LeftTop\" Image=\"LT\"/><Item Name=\"RightTop\" Image=\"RT\"/>"
                  "<Item Name=\"LeftBottom\" Image=\"LB\"/><Item Name=\"RightBottom\" Image=\"RB\"/>"
                  "<Item Name=\"Separator\" Image=\"SEP\"/><Item Name=\"Center\" Image=\"C\"/>"
                  "<Item Name=\"Highlight\" Image=\"H\"/><Item Name=\"ScrollBarCenter\" Image=\"SB\"/>"
                  "</State></Style></Widget></Styles>");
        manager->LoadStyles(CStr("ui/liststyles.xml"));
        auto* cls = static_cast<UIWidgetClass*>(manager->FindWidgetClass(CStr("TextListboxWidget")));
        ASSERT_NE(cls, nullptr);
        style = cls->GetStyle(0);
        ASSERT_NE(style, nullptr);
        rowHeight = float(font->GetHeight() + 2);
    }
    void TearDown() override
    {
        while (Widget* top = manager->GetFirstChild())
            top->DestroyWithChildren();
        IWidgetManager::ResetClickTracking();
        TextFixture::TearDown();
    }
    // A styled text list whose columns' area is rows rows high, at (100, 50).
    TextListboxWidget* List(float rows, float width = 200)
    {
        auto* list = Make<TextListboxWidget>(269, 100, 50, width, rows * rowHeight + 10);
        list->SetFlags(WF_VISIBLE, false);
        list->SetStyle(style);
        list->SetHandler(&events);
        EXPECT_EQ(list->GetPhysicalRect().height, rows * rowHeight + 10) << "the tests assume no scaling";
        return list;
    }
    void Fill(TextListboxWidget* list, uint rows)
    {
        for (uint i = 0; i < rows; ++i)
            list->AddItem(WString(std::u16string(1, char16_t('a' + i)).c_str()), nullptr, 0);
    }
    void Mouse(int x, int y, bool left, int wheel = 0)
    {
        const uint buttons[3] = {left ? 0x80000000u : 0u, 0u, 0u};
        manager->ReportMouse(x, y, buttons, wheel, nullptr);
    }
    // The rectangles the "Highlight" image was laid over.
    std::vector<Rect2D> Highlights(Widget* list)
    {
        EXPECT_EQ(identity::SerialOf(manager->GetFirstChild()), identity::SerialOf(list));
        device()->ClearRecords();
        manager->RenderWidgets();
        std::vector<Rect2D> out;
        for (const auto* s : device()->GetSnapshots()) {
            std::vector<Widget::Vert> v(s->vertices.size() / sizeof(Widget::Vert));
            if (!v.empty())
                std::memcpy(v.data(), s->vertices.data(), v.size() * sizeof(Widget::Vert));
            // One rectangle per run of highlight quads, from its corners.
            bool open = false;
            for (size_t q = 0; q + 5 < v.size(); q += 6) {
                float left = v[q].x, right = v[q].x, top = v[q].y, bottom = v[q].y;
                for (size_t k = q; k < q + 6; ++k) {
                    left = std::min(left, v[k].x), right = std::max(right, v[k].x);
                    top = std::min(top, v[k].y), bottom = std::max(bottom, v[k].y);
                }
                float u0 = v[q].u;
                for (size_t k = q; k < q + 6; ++k)
                    u0 = std::min(u0, v[k].u);
                const bool highlight = u0 * 64 >= 31.5f && u0 * 64 < 39.5f;
                if (!highlight) {
                    open = false;
                    continue;
                }
                if (!open)
                    out.push_back({left, top, right - left, bottom - top});
                else {
                    Rect2D& r = out.back();
                    const float x1 = std::max(r.x + r.width, right), y1 = std::max(r.y + r.height, bottom);
                    r.x = std::min(r.x, left), r.y = std::min(r.y, top);
                    r.width = x1 - r.x, r.height = y1 - r.y;
                }
                open = true;
            }
        }
        return out;
    }
    WidgetStyle* style = nullptr;
    float rowHeight = 0;
    ListEvents events;
};

} // namespace

TEST_F(ListboxTest, ColumsTextGivesTitlesAndWidths)
{
    struct Case {
        const char* colums;
        std::vector<std::string> titles;
        std::vector<float> widths;
    } cases[] = {
        {"A;100;B;200;", {"A", "B"}, {100, 200}},
        {"A;100;B;200", {"A", "B"}, {100, 0}}, // the last width unended: 0
        {"A;100", {"A"}, {0}},
        {"A;-5;B;7;", {"A", "B"}, {0, 7}}, // below 0: 0
        {"A;100;Tail", {"A", "Tail"}, {100, 0}}, // a title without its width
        {"Solo", {"Solo"}, {0}},
        {"", {""}, {0}}, // nothing read: the one column of a new list box
    };
    for (const Case& c : cases) {
        WidgetSource* source = LoadLayout(std::string("<widget class=\"TextListboxWidget\" name=\"l\">") +
                                          "<property name=\"title visible\" value=\"true\"/>" +
                                          (*c.colums ? std::string("<property name=\"colums\" value=\"") + c.colums +
                                                           "\"/>"
                                                     : std::string()) +
                                          "</widget>");
        ASSERT_NE(source, nullptr) << c.colums;
        auto* list = TextListboxWidget::SafeCast(manager->CreateWidgets(source, nullptr));
        ASSERT_NE(list, nullptr) << c.colums;
        EXPECT_TRUE(list->IsTitleVisible());
        ASSERT_EQ(list->GetNumColumns(), c.titles.size()) << c.colums;
        for (uint i = 0; i < list->GetNumColumns(); ++i) {
            EXPECT_EQ(Narrow(list->GetColumnTitle(i)), c.titles[i]) << c.colums << " " << i;
            EXPECT_EQ(list->GetColumnWidth(i), c.widths[i]) << c.colums << " " << i;
        }
        EXPECT_EQ(list->GetNumItems(), 0u);
        list->Destroy();
        delete source;
    }
}

TEST_F(ListboxTest, ColumnsShareTheInnerWidthAndTheLastTakesTheRest)
{
    auto* list = new CountedList();
    manager->AddChild(list);
    list->SetPos(Rect2D{100, 50, 200, 60}, true);
    list->SetFlags(WF_EXACTSIZE, false);
    // Without a style the geometry is the snapped rectangle.
    EXPECT_EQ(list->Column(0).width, 200.0f);
    EXPECT_EQ(list->SliderArea().height, 60.0f);
    list->SetStyle(style);
    list->SetColumns(3);
    // Inner width 200 - 4 - 10 = 186, 2 between columns.
    struct Case {
        float w0, w1;
        float x[3], width[3];
    } cases[] = {
        {50, 60, {104, 156, 218}, {50, 60, 72}},
        {200, 60, {104, 292, 292}, {186, -2, -2}}, // cut at the right edge; nothing left after
        {50, 0, {104, 156, 158}, {50, 0, 132}},
    };
    for (const Case& c : cases) {
        list->SetColumnWidth(0, c.w0);
        list->SetColumnWidth(1, c.w1);
        list->SetColumnWidth(2, 999);
        for (uint i = 0; i < 3; ++i) {
            const Rect2D r = list->Column(i);
            EXPECT_EQ(r.x, c.x[i]) << c.w0 << "," << c.w1 << " column " << i;
            EXPECT_EQ(r.width, c.width[i]) << c.w0 << "," << c.w1 << " column " << i;
            EXPECT_EQ(r.y, 56.0f);
            EXPECT_EQ(r.height, 50.0f); // 60 - 6 - 4
        }
    }
    const Rect2D bar = list->SliderArea();
    EXPECT_EQ(bar.x, 290.0f);
    EXPECT_EQ(bar.y, 56.0f);
    EXPECT_EQ(bar.width, 10.0f);
    EXPECT_EQ(bar.height, 50.0f);
    // The selected column follows the count.
    list->SetColumns(0);
    EXPECT_EQ(list->GetSelectedColumn(), -1);
    list->SetColumns(2);
    EXPECT_EQ(list->GetSelectedColumn(), 0);
    list->SetSelected(0, 1);
    list->SetColumns(1);
    EXPECT_EQ(list->GetSelectedColumn(), 0);
}

TEST_F(ListboxTest, TheSliderFollowsTheRowsAndPosition)
{
    auto* list = new CountedList();
    manager->AddChild(list);
    list->SetPos(Rect2D{0, 0, 100, 40}, true); // no style: the whole height, 4 rows of 10
    list->SetHandler(&events);
    list->rows = 10;
    ASSERT_EQ(list->Visible(), 4u);
    struct Case {
        uint position;
        float slider;
    } cases[] = {{0, 0.0f}, {3, 0.5f}, {6, 1.0f}, {9, 1.0f}};
    for (const Case& c : cases) {
        list->SetPosition(c.position);
        list->RecalcSlider();
        EXPECT_FLOAT_EQ(list->SliderPos(), c.slider) << c.position;
        EXPECT_FLOAT_EQ(list->SliderScale(), 0.4f);
    }
    // Fewer rows than fit: n - v wraps around and the thumb stays at the
    // top, full length.
    for (uint rows : {0u, 1u, 3u, 4u}) {
        list->rows = rows;
        list->SetPosition(0);
        list->RecalcSlider();
        EXPECT_EQ(list->SliderPos(), 0.0f) << rows;
        EXPECT_EQ(list->SliderScale(), 1.0f) << rows;
    }
    list->rows = 1;
    list->SetPosition(1);
    EXPECT_LT(list->SliderPos(), 1e-6f);
    // A half-visible row counts: 45 high shows 5 rows.
    list->SetPos(Rect2D{0, 0, 100, 45}, true);
    EXPECT_EQ(list->Visible(), 5u);

    // Scrolling a row into view.
    list->SetPos(Rect2D{0, 0, 100, 40}, true);
    list->rows = 10;
    list->SetPosition(0);
    list->EnsureVisible(5);
    EXPECT_EQ(list->GetPosition(), 2u);
    list->EnsureVisible(1);
    EXPECT_EQ(list->GetPosition(), 1u);
    list->EnsureVisible(4);
    EXPECT_EQ(list->GetPosition(), 1u);

    // The slider's value is clamped, and sent also when unchanged.
    events.slider.clear();
    list->SetPosition(6);
    list->RecalcSlider();
    list->RecalcSlider();
    EXPECT_EQ(events.slider, (std::vector<float>{1.0f, 1.0f, 1.0f}));
}

TEST_F(ListboxTest, TheScrollBarMovesTheTextList)
{
    auto* list = List(4);
    Fill(list, 10);
    list->SetSelected(0, BaseListboxWidget::NONE);
    // 10 rows, 4 visible, the bar at 0.5: row 3 first.
    list->HandleEvent(WidgetEventSliderChange(list, 0, 0, 0.5f));
    EXPECT_EQ(list->GetPosition(), 3u);
    list->HandleEvent(WidgetEventSliderChange(list, 0, 0, 1.0f));
    EXPECT_EQ(list->GetPosition(), 6u);
    // Rows that all fit go back to the top.
    list->ClearItems();
    Fill(list, 3);
    list->SetPosition(2);
    list->HandleEvent(WidgetEventSliderChange(list, 0, 0, 0.7f));
    EXPECT_EQ(list->GetPosition(), 0u);
}

TEST_F(ListboxTest, DraggingTheThumbKeepsTheGrabPointAndAClickJumps)
{
    auto* list = List(4);
    Fill(list, 10);
    const Rect2D p = list->GetPhysicalRect();
    const float areaTop = p.y + 6, areaHeight = 4 * rowHeight, length = 0.4f * areaHeight;
    const int barX = int(p.x + p.width - 5);
    // The thumb at the top; grab it 3 pixels below its centre.
    const int grab = int(areaTop + length * 0.5f) + 3;
    const float offset = float(grab) - (areaTop + length * 0.5f);
    Mouse(barX, grab, false);
    Mouse(barX, grab, true);
    EXPECT_TRUE(list->IsDragging());
    EXPECT_EQ(identity::SerialOf(manager->GetCaptureMouse()), identity::SerialOf(list));
    EXPECT_EQ(list->GetPosition(), 0u); // a press on the thumb does not jump
    events.slider.clear();
    const int to = grab + 20;
    Mouse(barX, to, true);
    ASSERT_FALSE(events.slider.empty());
    // The thumb's centre moved with the pointer: the grab point stays put.
    const float centre = areaTop + length * 0.5f + (areaHeight - length) * events.slider.back();
    EXPECT_NEAR(centre + offset, float(to), 1.0f); // the pointer's y is whole
    const uint dragged = list->GetPosition();
    EXPECT_EQ(dragged, uint(std::trunc(events.slider.back() * 6)));
    // Releasing ends the drag without a jump.
    events.slider.clear();
    Mouse(barX, to, false);
    EXPECT_FALSE(list->IsDragging());
    EXPECT_TRUE(events.slider.empty());

    // A click below the thumb jumps: the thumb's centre under the pointer.
    const int jump = int(areaTop + areaHeight - 2);
    IWidgetManager::ResetClickTracking();
    Mouse(barX, jump, true);
    EXPECT_FALSE(list->IsDragging());
    Mouse(barX, jump, false);
    ASSERT_FALSE(events.slider.empty());
    EXPECT_EQ(events.slider.front(), 1.0f);
    EXPECT_EQ(list->GetPosition(), 6u);
}

TEST_F(ListboxTest, ThePointerSelectsRows)
{
    auto* list = List(4);
    const Rect2D p = list->GetPhysicalRect();
    const int x = int(p.x + 20);
    // An empty list box deselects.
    Mouse(x, int(p.y + 10), true);
    Mouse(x, int(p.y + 10), false);
    ASSERT_EQ(events.selected.size(), 1u);
    EXPECT_EQ(events.selected[0].row, -1);
    Fill(list, 3);
    events.selected.clear();
    IWidgetManager::ResetClickTracking();
    // The second row, then (held) the pointer drags the selection along,
    // and below the last row picks the last one.
    Mouse(x, int(p.y + 6 + rowHeight * 1.5f), true);
    Mouse(x, int(p.y + 6 + rowHeight * 0.5f), true);
    Mouse(x, int(p.y + 6 + rowHeight * 3.5f), true);
    Mouse(x, int(p.y + 6 + rowHeight * 3.5f), false);
    ASSERT_EQ(events.selected.size(), 3u);
    EXPECT_EQ(events.selected[0], (ListEvents::Selection{1, -1, -1, -1}));
    EXPECT_EQ(events.selected[1].row, 0);
    EXPECT_EQ(events.selected[2].row, 2);
    // Selecting the same row again still tells.
    events.selected.clear();
    list->SetSelected(2, BaseListboxWidget::NONE);
    EXPECT_EQ(events.selected, (std::vector<ListEvents::Selection>{{2, -1, 2, -1}}));
    // A disabled list box ignores the pointer.
    list->SetFlags(WF_DISABLED, false);
    events.selected.clear();
    IWidgetManager::ResetClickTracking();
    Mouse(x, int(p.y + 6 + rowHeight * 0.5f), true);
    Mouse(x, int(p.y + 6 + rowHeight * 0.5f), false);
    EXPECT_TRUE(events.selected.empty());
}

TEST_F(ListboxTest, WheelAndControllerMoveTheSelection)
{
    auto* list = List(2);
    Fill(list, 3);
    struct Step {
        int wheel;
        bool taken;
        int row;
        uint position;
    } steps[] = {
        {-120, true, 0, 0}, // nothing selected: the first row
        {-120, true, 1, 0}, {-120, true, 2, 1}, // scrolled into view
        {-120, false, 2, 1},                    // the last row: not taken
        {120, true, 1, 1},  {120, true, 0, 0},  {120, false, 0, 0},
    };
    for (const Step& s : steps) {
        EXPECT_EQ(list->OnMouseWheel(WidgetEventMouseWheel(list, 0, 0, s.wheel)), s.taken) << s.wheel;
        EXPECT_EQ(list->GetSelectedRow(), s.row);
        EXPECT_EQ(list->GetPosition(), s.position);
    }
    // The controller: up with no selection picks row 0; down on the last
    // row falls through to navigation (not taken here).
    list->ClearItems();
    Fill(list, 3);
    EXPECT_TRUE(list->OnController(WidgetEventController(list, 18, -1)));
    EXPECT_EQ(list->GetSelectedRow(), 0);
    EXPECT_TRUE(list->OnController(WidgetEventController(list, 19, -1)));
    EXPECT_TRUE(list->OnController(WidgetEventController(list, 19, -1)));
    EXPECT_EQ(list->GetSelectedRow(), 2);
    EXPECT_EQ(list->GetPosition(), 1u);
    EXPECT_FALSE(list->OnController(WidgetEventController(list, 19, -1)));
    EXPECT_EQ(list->GetSelectedRow(), 2);
    EXPECT_FALSE(list->OnController(WidgetEventController(list, 18, 1))); // a release
}

TEST_F(ListboxTest, TextRowsKeepTheirCells)
{
    auto* list = List(4);
    list->SetColumns(2);
    int a = 1, b = 2;
    EXPECT_EQ(list->AddItem(WString(u"one"), &a, 1), 0);
    EXPECT_EQ(list->GetItem(0, 0).Length(), 0u); // column 0 has no cell
    EXPECT_EQ(list->GetItemData(0, 0), nullptr);
    EXPECT_EQ(std::u16string(list->GetItem(0, 1).cstr()), u"one");
    // The cell holds a: a value written into a is read through it.
    auto* data = static_cast<const int*>(list->GetItemData(0, 1));
    ASSERT_NE(data, nullptr);
    a = 11;
    EXPECT_EQ(*data, 11);
    a = 1;
    EXPECT_EQ(list->AddItem(WString(u"x"), nullptr, 2), -1); // no such column: no row
    EXPECT_EQ(list->GetNumItems(), 1u);
    EXPECT_EQ(list->InsertItem(0, WString(u"zero"), &b, 0), 0);
    EXPECT_EQ(std::u16string(list->GetItem(1, 1).cstr()), u"one");
    list->SetItem(1, WString(u"first"), &b, 0);
    list->SetItem(1, WString(u"uno"), nullptr, 1);
    EXPECT_EQ(std::u16string(list->GetItem(1, 0).cstr()), u"first");
    EXPECT_EQ(std::u16string(list->GetItem(1, 1).cstr()), u"uno");
    EXPECT_EQ(list->GetItemData(1, 1), nullptr);
    list->SetItem(7, WString(u"gone"), nullptr, 0); // no such row: nothing
    list->SetSelected(1, 0);
    list->RemoveItem(0);
    EXPECT_EQ(list->GetNumItems(), 1u);
    EXPECT_EQ(std::u16string(list->GetItem(0, 0).cstr()), u"first");
    EXPECT_EQ(list->GetSelectedRow(), 1); // the selection is left alone
    // A row keeps the cells of the columns it was made with.
    list->SetColumns(3);
    list->SetItem(0, WString(u"late"), nullptr, 2);
    EXPECT_EQ(list->GetItem(0, 2).Length(), 0u);
    list->ClearItems();
    EXPECT_TRUE(list->IsEmpty());
    EXPECT_EQ(list->GetSelectedRow(), -1);
    EXPECT_EQ(list->GetMaxSelected(), -1);
    EXPECT_EQ(list->GetSelectedColumn(), -1);
}

TEST_F(ListboxTest, TheHighlightFollowsTheSelectionAndIsCut)
{
    auto* list = List(4);
    Fill(list, 6);
    const Rect2D p = list->GetPhysicalRect();
    const float top = p.y + 6, width = p.width - 14;
    list->SetSelected(1, BaseListboxWidget::NONE);
    std::vector<Rect2D> drawn = Highlights(list);
    ASSERT_EQ(drawn.size(), 1u);
    EXPECT_EQ(drawn[0].y, top + rowHeight);
    EXPECT_EQ(drawn[0].height, rowHeight);
    EXPECT_EQ(drawn[0].width, width);
    // Scrolled above the first row shown: no highlight.
    list->SetPosition(2);
    EXPECT_TRUE(Highlights(list).empty());
    // Half below the bottom: cut at the column's bottom.
    list->SetPos(Rect2D{100, 50, 200, 3.5f * rowHeight + 10}, true);
    list->SetPosition(0);
    list->SetSelected(3, BaseListboxWidget::NONE);
    drawn = Highlights(list);
    ASSERT_EQ(drawn.size(), 1u);
    EXPECT_EQ(drawn[0].y, top + 3 * rowHeight);
    EXPECT_EQ(drawn[0].height, 0.5f * rowHeight);
    // Nothing selected, nothing drawn.
    list->SetSelected(BaseListboxWidget::NONE, BaseListboxWidget::NONE);
    EXPECT_TRUE(Highlights(list).empty());
}

TEST_F(ListboxTest, TextsAreDrawnFromThePositionDown)
{
    auto* list = List(2.5f);
    list->SetColumns(2);
    list->SetColumnWidth(0, 60);
    for (const char16_t* text : {u"aa", u"bb", u"cc", u"dd"})
        list->AddItem(WString(text), nullptr, 0);
    list->AddItem(WString(u"e"), nullptr, 1); // column 0 of that row draws nothing
    const Rect2D p = list->GetPhysicalRect();
    list->SetPosition(1);
    // Rows 1 to 3 start inside the area (2.5 rows): "bb", "cc", "dd".
    std::vector<Glyph> glyphs = Drawn(list);
    ASSERT_EQ(glyphs.size(), 6u);
    const float x = glyphs[0].left;
    EXPECT_NEAR(x, p.x + 4, 0.5f);
    EXPECT_EQ(glyphs[2].left, x);
    EXPECT_EQ(glyphs[2].top - glyphs[0].top, rowHeight);
    EXPECT_EQ(glyphs[4].top - glyphs[0].top, 2 * rowHeight);
    // The scroll bar keeps the last rows filling the box: 5 rows with 3
    // shown start at row 2 at most.
    list->SetPosition(3);
    EXPECT_EQ(list->GetPosition(), 2u);
    glyphs = Drawn(list);
    ASSERT_EQ(glyphs.size(), 5u); // "cc", "dd", then "e" in the second column
    EXPECT_EQ(glyphs[4].left, x + 60 + 2);
    EXPECT_EQ(glyphs[4].top - glyphs[0].top, 2 * rowHeight);
}

} // namespace texttest
