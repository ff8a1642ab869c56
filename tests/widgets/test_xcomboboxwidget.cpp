// The combo box: stepping through its items with the arrows and the
// controller, wrapping at both ends, clicks that start and end on
// different parts, handlers that take the click, items from layouts, and
// the current item left alone by removals.
#include <algorithm>
#include <cstring>

#include "input_fixture.h"
#include "ui_resource_fixture.h"
#include "widgets/qlr_uiwidgetclass.h"
#include "widgets/qlr_widgetsource.h"
#include "widgets/qlr_xcomboboxwidget.h"
#include "widgets/qlr_xcomboboxwidgetclass.h"

namespace inputtest {

namespace {

using Log = std::vector<std::string>;

// A combo box at (100, 100), 200 x 20, with 10-pixel arrows at both ends.
struct Combo : uitest::UIResourceFixture {
    void SetUp() override
    {
        UIResourceFixture::SetUp();
        WriteTexture("ui/combo.tga", 64, 64);
        WriteData("ui/combo.xml", std::string(R"(<Imageset Imagefile="combo.tga" Name="Combo">
  <Image Name="L" XPos="0" YPos="0" Width="10" Height="8"/>
  <Image Name="R" XPos="16" YPos="0" Width="10" Height="8"/>
</Imageset>)"));
        ASSERT_TRUE(manager->LoadImageSet(CStr("ui/combo.xml")));
        manager->RegisterWidgetKinds();
        WriteData("ui/combostyles.xml",
                  "<Styles><Widget Name=\"XComboBoxWidget\"><Style Name=\"s\" ImageSet=\"Combo\">"
                  "<State Name=\"Normal\"><Item Name=\"ArrowLeft\" Image=\"L\"/><Item Name=\"ArrowRight\" "
                  "Image=\"R\"/></State></Style></Widget></Styles>");
        manager->LoadStyles(CStr("ui/combostyles.xml"));
        manager->SetClock(&clock);
        IWidgetManager::ResetClickTracking();
        window = new InputWindow();
        window->SetName(CStr("window"));
        manager->AddChild(window);
        window->SetFlags(WF_VISIBLE, false);
        window->SetPos(Rect2D{0, 0, 800, 600}, true);
        Record(window, false);
        combo = static_cast<XComboBoxWidget*>(manager->Create(271u));
        ASSERT_NE(combo, nullptr);
        combo->SetName(CStr("combo"));
        auto* cls = static_cast<UIWidgetClass*>(manager->FindWidgetClass(CStr("XComboBoxWidget")));
        combo->SetStyle(cls->GetStyle(0));
        window->AddChild(combo, false);
        combo->SetFlags(WF_VISIBLE, false);
        combo->SetPos(Rect2D{100, 100, 200, 20}, true);
        onCombo = Record(combo, false);
    }
    void TearDown() override
    {
        manager->SetClock(nullptr);
        IWidgetManager::ResetClickTracking();
        UIResourceFixture::TearDown();
    }
    EventLog* Record(Widget* w, bool answer)
    {
        handlers.push_back(std::make_unique<EventLog>(w->GetName().cstr(), &log, answer));
        w->SetHandler(handlers.back().get());
        return handlers.back().get();
    }
    void Mouse(int x, int y, bool left)
    {
        clock.ticks += 1000;
        const uint buttons[3] = {left ? 0x80000000u : 0u, 0u, 0u};
        manager->ReportMouse(x, y, buttons, 0, nullptr);
    }
    // Pressed at one x, released at another.
    void Click(int from, int to)
    {
        Mouse(from, 110, true);
        Mouse(to, 110, true);
        Mouse(to, 110, false);
    }
    Log Take()
    {
        Log out;
        out.swap(log);
        return out;
    }
    void Fill(std::initializer_list<const char*> texts)
    {
        combo->ClearAll();
        for (const char* t : texts)
            combo->AddItem(CStr(t));
    }

    static constexpr int LEFT_ARROW = 105, MIDDLE = 200, RIGHT_ARROW = 295;
    StepClock clock;
    Log log;
    std::vector<std::unique_ptr<EventLog>> handlers;
    InputWindow* window = nullptr;
    XComboBoxWidget* combo = nullptr;
    EventLog* onCombo = nullptr;
};

} // namespace

TEST_F(Combo, TheArrowsStepAndWrapAtBothEnds)
{
    EXPECT_TRUE(combo->HasType(271));
    EXPECT_FALSE(combo->HasType(257));
    EXPECT_TRUE(combo->IsControlClass());
    Fill({"a", "b", "c"});
    struct Case {
        uint from;
        int x;
        uint to;
    } cases[] = {
        {0, LEFT_ARROW, 2},  // back from the first: the last
        {2, RIGHT_ARROW, 0}, // on from the last: the first
        {1, LEFT_ARROW, 0},  {1, RIGHT_ARROW, 2}, {1, MIDDLE, 1},
        {7, RIGHT_ARROW, 0}, // from outside the items: to an end
        {7, LEFT_ARROW, 2},
    };
    for (const Case& c : cases) {
        combo->SetCurrentItem(c.from);
        Click(c.x, c.x);
        EXPECT_EQ(combo->GetCurrentItem(), c.to) << c.from << " at " << c.x;
        EXPECT_EQ(Only(Take(), {"Click"}), (Log{"combo:Click0", "window:Click0"})) << c.from << " at " << c.x;
    }
    // An empty box has nothing to step to: its current item stays.
    combo->ClearAll();
    combo->SetCurrentItem(0xFFFFFFFFu);
    Click(RIGHT_ARROW, RIGHT_ARROW);
    Click(LEFT_ARROW, LEFT_ARROW);
    EXPECT_EQ(combo->GetCurrentItem(), 0xFFFFFFFFu);
}

TEST_F(Combo, AClickMustEndWhereItBegan)
{
    Fill({"a", "b", "c"});
    combo->SetCurrentItem(1);
    Click(LEFT_ARROW, RIGHT_ARROW);
    EXPECT_EQ(Only(Take(), {"Click"}), (Log{}));
    EXPECT_EQ(combo->GetCurrentItem(), 1u);
    // A handler that takes the click keeps the item; one that does not sees
    // the item shown before the step.
    onCombo->take = {WidgetEventClick::TYPE_ID};
    Click(RIGHT_ARROW, RIGHT_ARROW);
    EXPECT_EQ(combo->GetCurrentItem(), 1u);
    onCombo->take.clear();
    uint seen = 99;
    onCombo->onEvent = [&](const WidgetEvent& e) {
        if (e.GetTypeID() == WidgetEventClick::TYPE_ID)
            seen = combo->GetCurrentItem();
    };
    Click(RIGHT_ARROW, RIGHT_ARROW);
    EXPECT_EQ(seen, 1u);
    EXPECT_EQ(combo->GetCurrentItem(), 2u);
    onCombo->onEvent = nullptr;
    // Disabled: no click, no step.
    combo->SetFlags(WF_DISABLED, false);
    Take();
    Click(RIGHT_ARROW, RIGHT_ARROW);
    EXPECT_EQ(Only(Take(), {"Click"}), (Log{}));
    EXPECT_EQ(combo->GetCurrentItem(), 2u);
}

TEST_F(Combo, TheControllerStepsAndOtherCodesNavigate)
{
    Fill({"a", "b"});
    combo->SetCurrentItem(0);
    EXPECT_TRUE(combo->OnController(WidgetEventController(combo, 16, -1)));
    EXPECT_EQ(combo->GetCurrentItem(), 1u);
    EXPECT_EQ(Only(Take(), {"Click"}), (Log{"combo:Click0", "window:Click0"}));
    EXPECT_TRUE(combo->OnController(WidgetEventController(combo, 17, -1)));
    EXPECT_EQ(combo->GetCurrentItem(), 0u);
    Take();
    // Released, up, down: not taken by the box, no step.
    for (uint code : {16u, 18u, 19u}) {
        EXPECT_FALSE(combo->OnController(WidgetEventController(combo, code, code == 16 ? 1 : -1))) << code;
        EXPECT_EQ(combo->GetCurrentItem(), 0u) << code;
    }
    EXPECT_EQ(Only(Take(), {"Click"}), (Log{}));
    combo->SetFlags(WF_DISABLED, false);
    EXPECT_FALSE(combo->OnController(WidgetEventController(combo, 17, -1)));
    EXPECT_EQ(combo->GetCurrentItem(), 0u);
}

TEST_F(Combo, ItemsAreEditedWithoutMovingTheCurrentOne)
{
    Fill({"a", "b", "c"});
    combo->SetCurrentItem(1);
    combo->RemoveItem(1);
    EXPECT_EQ(combo->GetCurrentItem(), 1u); // now shows "c"
    EXPECT_EQ(std::u16string(combo->GetItem(1)->cstr()), u"c");
    combo->RemoveItem(1);
    EXPECT_EQ(combo->GetCurrentItem(), 1u);
    EXPECT_EQ(combo->GetItem(1), nullptr); // nothing to show
    // Indices outside the items change nothing.
    combo->RemoveItem(5);
    combo->SetItem(5, CStr("x"));
    combo->SetItem(0xFFFFFFFFu, CStr("x"));
    EXPECT_EQ(combo->GetNumItems(), 1u);
    combo->SetItem(0, CStr("z"));
    EXPECT_EQ(std::u16string(combo->GetItem(0)->cstr()), u"z");
    EXPECT_EQ(combo->AddItem(CStr("y")), 1u);
    combo->ClearAll();
    EXPECT_EQ(combo->GetNumItems(), 0u);
    EXPECT_EQ(combo->GetCurrentItem(), 1u);
    // A box without a style has no arrows.
    combo->SetStyle(nullptr);
    Fill({"a", "b"});
    combo->SetCurrentItem(0);
    Click(LEFT_ARROW, LEFT_ARROW);
    EXPECT_EQ(combo->GetCurrentItem(), 0u);
}

TEST_F(Combo, LayoutItemsSplitAtSeparators)
{
    WidgetClass* cls = manager->FindWidgetClass(CStr("XComboBoxWidget"));
    ASSERT_NE(cls, nullptr);
    EXPECT_EQ(cls->GetTypeID(), 3025u);
    struct Case {
        const char* value;
        std::vector<std::u16string> items;
    } cases[] = {
        {"one;two", {u"one", u"two"}},
        {"one;two;", {u"one", u"two"}},
        {";one", {u"", u"one"}},
        {"a;;b", {u"a", u"", u"b"}},
        {"", {}},
        {";", {u""}},
    };
    for (const Case& c : cases) {
        WidgetSource source(cls);
        source.SetVariable(XComboBoxWidgetClass::ITEMS, CStr(c.value));
        auto* made = static_cast<XComboBoxWidget*>(manager->Create(cls));
        made->InitFromSource(&source);
        std::vector<std::u16string> items;
        for (uint i = 0; i < made->GetNumItems(); ++i)
            items.emplace_back(made->GetItem(i)->cstr());
        EXPECT_EQ(items, c.items) << c.value;
        made->Destroy();
    }
}

} // namespace inputtest

namespace inputtest {

// Where the arrows were drawn: the left edges and tops of the quads of the
// two arrow images.
TEST_F(Combo, ThePressedArrowSitsOnePixelDownAndRight)
{
    Fill({"a", "b"});
    auto arrows = [&] {
        device()->ClearRecords();
        manager->RenderWidgets();
        std::vector<std::string> out;
        for (const auto* s : device()->GetSnapshots()) {
            const size_t count = s->vertices.size() / sizeof(Widget::Vert);
            std::vector<Widget::Vert> v(count);
            if (count)
                std::memcpy(v.data(), s->vertices.data(), count * sizeof(Widget::Vert));
            for (size_t q = 0; q + 5 < count; q += 6) {
                const bool right = v[q].u * 64 >= 16;
                float left = v[q].x, top = v[q].y;
                for (size_t k = q; k < q + 6; ++k) {
                    left = std::min(left, v[k].x);
                    top = std::min(top, v[k].y);
                }
                out.push_back(std::string(right ? "R" : "L") + std::to_string(int(left)) + "," +
                              std::to_string(int(top)));
            }
        }
        return out;
    };
    // At rest: the left arrow at the left edge, the right one against the
    // right edge, both centred in the height (20 - 8) / 2.
    EXPECT_EQ(arrows(), (std::vector<std::string>{"L100,106", "R290,106"}));
    // A controller step shows the pressed arrow moved for one drawing.
    combo->OnController(WidgetEventController(combo, 17, -1));
    EXPECT_EQ(arrows(), (std::vector<std::string>{"L100,106", "R291,107"}));
    EXPECT_EQ(arrows(), (std::vector<std::string>{"L100,106", "R290,106"}));
    // Held with the mouse on the left arrow.
    Mouse(LEFT_ARROW, 110, true);
    EXPECT_EQ(arrows(), (std::vector<std::string>{"L101,107", "R290,106"}));
    // Moved off it while held: back in place.
    Mouse(MIDDLE, 110, true);
    EXPECT_EQ(arrows(), (std::vector<std::string>{"L100,106", "R290,106"}));
    Mouse(MIDDLE, 110, false);
}

} // namespace inputtest
