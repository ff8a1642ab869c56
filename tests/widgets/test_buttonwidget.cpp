// Buttons and check boxes: the click sequences of the three switch modes
// and of the controller, the check box's two changes, events climbing to
// the window, caption placement and the states drawn.
#include "input_fixture.h"
#include "ui_resource_fixture.h"
#include "widgets/qlr_buttonwidget.h"
#include "widgets/qlr_buttonwidgetclass.h"
#include "widgets/qlr_checkboxwidget.h"
#include "widgets/qlr_checkboxwidgetclass.h"
#include "widgets/qlr_imageset.h"
#include "widgets/qlr_widgetsource.h"
#include "widgets/qlr_widgetstyle.h"
#include "support/identity.h"

namespace inputtest {

namespace {

using Log = std::vector<std::string>;

struct Controls : InputFixture {
    Controls()
    {
        manager.RegisterWidgetKinds();
        window = Add<InputWindow>(nullptr, "window", 0, 0, 400, 300);
        Record(window, false);
    }
    template <class T> T* Control(const char* name, float x, float y, float w = 100, float h = 30)
    {
        Widget* made = manager.Create(T::TYPE_ID);
        EXPECT_NE(made, nullptr);
        auto* control = static_cast<T*>(made);
        control->SetName(CStr(name));
        window->AddChild(control, false);
        control->SetFlags(WF_VISIBLE, false);
        control->SetPos(Rect2D{x, y, w, h}, true);
        return control;
    }
    void Click(int x, int y, bool right = false)
    {
        Mouse(x, y, !right, right);
        Mouse(x, y, false, false);
    }
    InputWindow* window = nullptr;
};

} // namespace

TEST_F(Controls, ButtonsClickByTheirSwitchMode)
{
    auto* button = Control<ButtonWidget>("b", 10, 10);
    Record(button, false);
    EXPECT_TRUE(button->HasType(258));
    EXPECT_TRUE(button->HasType(4000));
    EXPECT_FALSE(button->HasType(257));
    EXPECT_TRUE(button->IsControlClass());

    enum Action { PRESS, RELEASE, RIGHT_PRESS, RIGHT_RELEASE, DRAG_OFF, RELEASE_OFF };
    struct Case {
        ButtonWidget::SwitchMode mode;
        std::vector<Action> actions;
        Log clicks;
        bool state;
    } cases[] = {
        // Toggle: each press clicks and flips; twice ends up not down.
        {ButtonWidget::SWITCH_TOGGLE, {PRESS, RELEASE}, {"b:Click0", "window:Click0"}, true},
        {ButtonWidget::SWITCH_TOGGLE,
         {PRESS, RELEASE, PRESS, RELEASE},
         {"b:Click0", "window:Click0", "b:Click0", "window:Click0"},
         false},
        // Once: stays down; the right button clicks without changing it.
        {ButtonWidget::SWITCH_ONCE, {PRESS, RELEASE, PRESS, RELEASE}, {"b:Click0", "window:Click0", "b:Click0", "window:Click0"}, true},
        {ButtonWidget::SWITCH_ONCE, {RIGHT_PRESS, RIGHT_RELEASE}, {"b:Click2", "window:Click2"}, false},
        // Normal: a click on the release over the button it was pressed on.
        {ButtonWidget::SWITCH_NORMAL, {PRESS}, {}, true},
        {ButtonWidget::SWITCH_NORMAL, {PRESS, RELEASE}, {"b:Click0", "window:Click0"}, false},
        {ButtonWidget::SWITCH_NORMAL, {PRESS, DRAG_OFF}, {}, false},
        {ButtonWidget::SWITCH_NORMAL, {PRESS, DRAG_OFF, RELEASE_OFF}, {}, false},
        {ButtonWidget::SWITCH_NORMAL, {RIGHT_PRESS, RIGHT_RELEASE}, {"b:Click2", "window:Click2"}, false},
    };
    int row = 0;
    for (const Case& c : cases) {
        button->SetSwitchMode(c.mode);
        button->SetState(false);
        IWidgetManager::ResetClickTracking();
        Mouse(300, 200);
        Take();
        for (Action a : c.actions) {
            switch (a) {
            case PRESS: Mouse(20, 20, true); break;
            case RELEASE: Mouse(20, 20, false); break;
            case RIGHT_PRESS: Mouse(20, 20, false, true); break;
            case RIGHT_RELEASE: Mouse(20, 20, false, false); break;
            case DRAG_OFF: Mouse(300, 200, true); break;
            case RELEASE_OFF: Mouse(300, 200, false); break;
            }
        }
        EXPECT_EQ(Only(Take(), {"Click"}), c.clicks) << "row " << row;
        EXPECT_EQ(button->GetState(), c.state) << "row " << row;
        Mouse(300, 200, false, false);
        ++row;
    }

    // The button's own handling lets the press climb on to the window.
    button->SetSwitchMode(ButtonWidget::SWITCH_ONCE);
    Mouse(20, 20, true);
    EXPECT_EQ(Only(Take(), {"Down", "Click"}), (Log{"b:Down0", "b:Click0", "window:Click0", "window:Down0"}));
    Mouse(20, 20, false);

    // A disabled button neither clicks nor changes.
    button->SetState(false);
    button->SetFlags(WF_DISABLED, false);
    Click(20, 20);
    EXPECT_EQ(Only(Take(), {"Click"}), (Log{}));
    EXPECT_FALSE(button->GetState());
}

TEST_F(Controls, TheControllerActivatesAndStillNavigates)
{
    auto* first = Control<ButtonWidget>("first", 10, 10);
    auto* second = Control<ButtonWidget>("second", 200, 10);
    Record(first, false);
    manager.SetActiveWindow(window, true);
    EXPECT_EQ(identity::SerialOf(manager.GetFocus()), identity::SerialOf(first));
    Take();
    manager.ReportControls(0x10, nullptr); // activate
    manager.ReportControls(0, nullptr);
    EXPECT_EQ(Only(Take(), {"Click", "Ctrl"}),
              (Log{"first:Ctrl20=800000FF", "first:Click0", "window:Click0", "window:Ctrl20=800000FF"}));
    first->SetSwitchMode(ButtonWidget::SWITCH_TOGGLE);
    manager.ReportControls(0x10, nullptr);
    manager.ReportControls(0, nullptr);
    EXPECT_TRUE(first->GetState());
    Take();
    // Right: the button does not take it; the window moves the focus.
    manager.ReportControls(0x02, nullptr);
    EXPECT_EQ(identity::SerialOf(manager.GetFocus()), identity::SerialOf(second));
    EXPECT_EQ(Only(Take(), {"Ctrl"}), (Log{"first:Ctrl17=800000FF", "window:Ctrl17=800000FF"}));
}

TEST_F(Controls, ACheckBoxSendsTwoChangesForAClick)
{
    auto* box = Control<CheckBoxWidget>("box", 10, 100);
    EventLog* onBox = Record(box, false);
    EXPECT_FALSE(box->HasType(257));
    Click(25, 110);
    EXPECT_TRUE(box->IsChecked());
    EXPECT_EQ(Only(Take(), {"Click", "Change"}),
              (Log{"box:Click0", "box:Change@0,0", "window:Change@0,0", "box:Change@25,110", "window:Change@25,110",
                   "window:Click0"}));
    // Other buttons click but do not flip it.
    Click(25, 110, true);
    EXPECT_TRUE(box->IsChecked());
    EXPECT_EQ(Only(Take(), {"Click", "Change"}), (Log{"box:Click2", "window:Click2"}));
    // A handler that takes the click keeps it as it is.
    onBox->take = {WidgetEventClick::TYPE_ID};
    Click(25, 110);
    EXPECT_TRUE(box->IsChecked());
    EXPECT_EQ(Only(Take(), {"Click", "Change"}), (Log{"box:Click0"}));
    onBox->take.clear();
    // The same value sends nothing; a new one one change.
    box->SetChecked(true);
    EXPECT_EQ(Take(), (Log{}));
    box->SetChecked(false);
    EXPECT_EQ(Take(), (Log{"box:Change@0,0", "window:Change@0,0"}));
    // The controller's activate flips it and goes no further.
    manager.SetFocus(box, false);
    Take();
    manager.ReportControls(0x10, nullptr);
    manager.ReportControls(0, nullptr);
    EXPECT_TRUE(box->IsChecked());
    EXPECT_EQ(Take(), (Log{"box:Ctrl20=800000FF", "box:Change@0,0", "window:Change@0,0"}));
    // Disabled: nothing.
    box->SetFlags(WF_DISABLED, false);
    Click(25, 110);
    EXPECT_EQ(Only(Take(), {"Click", "Change"}), (Log{}));
}

TEST_F(Controls, LayoutsSetCaptionsModesAndTheStartingCheck)
{
    WidgetClass* buttonClass = manager.FindWidgetClass(CStr("ButtonWidget"));
    WidgetClass* boxClass = manager.FindWidgetClass(CStr("CheckBoxWidget"));
    ASSERT_NE(buttonClass, nullptr);
    ASSERT_NE(boxClass, nullptr);
    EXPECT_EQ(buttonClass->GetTypeID(), 3012u);
    EXPECT_TRUE(buttonClass->HasType(3011));
    EXPECT_EQ(boxClass->GetTypeID(), 3013u);
    ASSERT_NE(manager.FindWidgetClass(CStr("UIWidget")), nullptr);
    WidgetSource source(buttonClass);
    source.SetVariable(ButtonWidgetClass::TEXT, CStr("Go"));
    source.SetVariable(ButtonWidgetClass::SWITCH, CStr("toggle"));
    source.SetVariable(ButtonWidgetClass::TEXT_HALIGN, CStr("right"));
    source.SetVariable(ButtonWidgetClass::TEXT_VALIGN, CStr("bottom"));
    source.SetVariable(ButtonWidgetClass::TEXT_OFFSET, CStr("3 4"));
    auto* button = static_cast<ButtonWidget*>(manager.Create(buttonClass));
    button->InitFromSource(&source);
    EXPECT_EQ(std::u16string(button->GetText().cstr()), u"Go");
    EXPECT_EQ(button->GetSwitchMode(), ButtonWidget::SWITCH_TOGGLE);
    EXPECT_EQ(button->GetTextHorizontalAlignment(), ALIGN_RIGHT);
    EXPECT_EQ(button->GetTextVerticalAlignment(), ALIGN_BOTTOM);
    EXPECT_EQ(button->GetTextOffsetX(), 3.0f);
    EXPECT_EQ(button->GetTextOffsetY(), 4.0f);

    WidgetSource boxSource(boxClass);
    boxSource.SetVariable(CheckBoxWidgetClass::CHECKED, CStr("true"));
    boxSource.SetVariable(CheckBoxWidgetClass::TEXT, CStr("Sound"));
    auto* box = static_cast<CheckBoxWidget*>(manager.Create(boxClass));
    Record(box);
    box->InitFromSource(&boxSource);
    EXPECT_TRUE(box->IsChecked());
    EXPECT_EQ(Take(), (Log{})); // no change while it is built
    EXPECT_EQ(std::u16string(box->GetText().cstr()), u"Sound");
}

TEST_F(Controls, CaptionsSitByAlignmentOffsetAndPush)
{
    auto* button = Control<ButtonWidget>("b", 10, 10);
    button->SetTextOffset(3, 4);
    struct Case {
        Alignment h, v;
        bool pushed;
        int x, y;
    } cases[] = {
        // Box (10, 20) 100 x 30, text 40 x 10.
        {ALIGN_CENTER, ALIGN_CENTER, false, 43, 34},
        {ALIGN_RIGHT, ALIGN_BOTTOM, false, 67, 36},
        {ALIGN_LEFT, ALIGN_TOP, false, 13, 24},
        // The other axis's values place the caption at the start.
        {ALIGN_TOP, ALIGN_LEFT, false, 13, 24},
        {ALIGN_BOTTOM, ALIGN_RIGHT, true, 14, 25},
        {ALIGN_CENTER, ALIGN_CENTER, true, 44, 35},
    };
    for (const Case& c : cases) {
        button->SetTextHorizontalAlignment(c.h);
        button->SetTextVerticalAlignment(c.v);
        int x = 0, y = 0;
        button->GetCaptionPosition(10.7f, 20.2f, 100, 30, 40, 10, c.pushed, &x, &y);
        EXPECT_EQ(x, c.x) << c.h << "/" << c.v;
        EXPECT_EQ(y, c.y) << c.h << "/" << c.v;
    }
}

// --- drawing: which state's images the device receives

struct ButtonDraw : uitest::UIResourceFixture {
    void SetUp() override
    {
        UIResourceFixture::SetUp();
        WriteTexture("ui/skin.tga", 64, 64);
        // One image per state, each a different column of the texture.
        WriteData("ui/skin.xml", std::string(R"(<Imageset Imagefile="skin.tga" Name="Skin">
  <Image Name="N" XPos="0" YPos="0" Width="8" Height="8"/>
  <Image Name="P" XPos="8" YPos="0" Width="8" Height="8"/>
  <Image Name="H" XPos="16" YPos="0" Width="8" Height="8"/>
  <Image Name="D" XPos="24" YPos="0" Width="8" Height="8"/>
  <Image Name="F" XPos="32" YPos="0" Width="8" Height="8"/>
</Imageset>)"));
        ASSERT_TRUE(manager->LoadImageSet(CStr("ui/skin.xml")));
        manager->RegisterWidgetKinds();
    }
    void LoadStyle(bool highlight)
    {
        std::string states;
        for (const char* s : {"Normal:N", "Pushed:P", "Disabled:D", "Focus:F", "Highlight:H"}) {
            const std::string pair(s);
            const std::string name = pair.substr(0, pair.find(':')), image = pair.substr(pair.find(':') + 1);
            if (name == "Highlight" && !highlight)
                continue;
            states += "<State Name=\"" + name + "\"><Item Name=\"Center\" Image=\"" + image + "\"/></State>";
        }
        WriteData("ui/styles.xml", "<Styles><Widget Name=\"ButtonWidget\"><Style Name=\"s\" ImageSet=\"Skin\" "
                                   "VerticalOffset=\"-2\">" +
                                       states + "</Style></Widget></Styles>");
        manager->LoadStyles(CStr("ui/styles.xml"));
    }
    // The images drawn, by the column their left u falls in.
    std::string Drawn()
    {
        std::string out;
        for (const auto* s : device()->GetSnapshots()) {
            const size_t count = s->vertices.size() / sizeof(Widget::Vert);
            std::vector<Widget::Vert> v(count);
            if (count)
                std::memcpy(v.data(), s->vertices.data(), count * sizeof(Widget::Vert));
            for (size_t q = 0; q + 5 < count; q += 6)
                out += "NPHDF"[static_cast<int>(v[q].u * 64) / 8];
        }
        return out;
    }
    void Render(Widget* w)
    {
        device()->ClearRecords();
        manager->RenderWidgets();
        (void)w;
    }
};

TEST_F(ButtonDraw, StatesAndOverlays)
{
    auto* clock = new StepClock();
    manager->SetClock(clock);
    IWidgetManager::ResetClickTracking();
    const uint none[3] = {};
    for (bool highlight : {true, false}) {
        manager->ReportMouse(0, 0, none, 0, nullptr);
        LoadStyle(highlight);
        auto* button = static_cast<ButtonWidget*>(manager->Create(258u));
        ASSERT_NE(button, nullptr);
        auto* cls = static_cast<UIWidgetClass*>(manager->FindWidgetClass(CStr("ButtonWidget")));
        button->SetStyle(cls->GetStyle(0));
        button->SetFlags(WF_VISIBLE, false);
        manager->AddChild(button);
        button->SetPos(Rect2D{100, 100, 80, 20}, true);
        Render(button);
        EXPECT_EQ(Drawn(), "N") << highlight;
        // The pointer over it: the highlight (or, without one, the focus
        // images) faded in over the state.
        manager->ReportMouse(120, 110, none, 0, nullptr);
        clock->ticks += 1000;
        Render(button);
        EXPECT_EQ(Drawn(), highlight ? "NH" : "NF") << highlight;
        // Pressed: the pushed images, no highlight; the press focused it.
        const uint left[3] = {0x80000000u, 0, 0};
        manager->ReportMouse(120, 110, left, 0, nullptr);
        clock->ticks += 1000;
        Render(button);
        EXPECT_EQ(Drawn(), "PF") << highlight;
        manager->ReportMouse(120, 110, none, 0, nullptr);
        button->SetFlags(WF_DISABLED, false);
        manager->SetFocus(nullptr, false);
        clock->ticks += 1000;
        Render(button);
        EXPECT_EQ(Drawn(), "D") << highlight;
        button->Destroy();
    }
    manager->SetClock(nullptr);
    delete clock;
}

} // namespace inputtest
