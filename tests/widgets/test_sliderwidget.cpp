// Sliders and progress bars: the value a pointer position picks (whole
// steps, ties to even, no width), mouse and controller changes, clamping,
// layouts, and the clip rectangle the filled bar is drawn under.
#include <cstring>

#include "input_fixture.h"
#include "ui_resource_fixture.h"
#include "widgets/qlr_progressbarwidget.h"
#include "widgets/qlr_simpleprogressbarwidget.h"
#include "widgets/qlr_simpleprogressbarwidgetclass.h"
#include "widgets/qlr_sliderwidget.h"
#include "widgets/qlr_sliderwidgetclass.h"
#include "widgets/qlr_uiwidgetclass.h"
#include "widgets/qlr_widgetsource.h"

namespace inputtest {

namespace {

using Log = std::vector<std::string>;

struct Sliders : InputFixture {
    Sliders()
    {
        manager.RegisterWidgetKinds();
        window = Add<InputWindow>(nullptr, "window", 0, 0, 400, 300);
        Record(window, false);
    }
    template <class T> T* Control(const char* name, float x, float y, float w, float h)
    {
        auto* control = static_cast<T*>(manager.Create(T::TYPE_ID));
        EXPECT_NE(control, nullptr);
        control->SetName(CStr(name));
        window->AddChild(control, false);
        control->SetFlags(WF_VISIBLE, false);
        control->SetPos(Rect2D{x, y, w, h}, true);
        return control;
    }
    InputWindow* window = nullptr;
};

} // namespace

TEST_F(Sliders, ThePointerPicksWholeStepsRoundingTiesToEven)
{
    auto* slider = Control<SliderWidget>("s", 20, 10, 100, 30);
    const Rect2D at = slider->GetPhysicalRect();
    struct Case {
        float minimum, maximum, width;
        int offset;
        float value;
    } cases[] = {
        {0, 10, 100, 44, 4},    // 4.4
        {0, 10, 100, 46, 5},    // 4.6
        {0, 10, 100, 0, 0},     // the left edge
        {0, 10, 100, 100, 10},  // the right edge
        {0, 10, 100, 150, 10},  // beyond it: the maximum
        {0, 20, 80, 10, 2},     // 2.5: down to the even 2
        {0, 20, 80, 30, 8},     // 7.5: up to the even 8
        {0, 0.5f, 100, 50, 0},  // under one unit: the middle is 0.5, to even 0
        {0, 0.5f, 100, 75, 0.5f},
        {5, 15, 100, 31, 8},
    };
    for (const Case& c : cases) {
        slider->SetMinMax(c.minimum, c.maximum);
        slider->SetPos(Rect2D{20, 10, c.width, 30}, true);
        slider->SetCurrent(c.maximum); // something else first
        slider->SetCurrent(-1000);
        slider->SetCurrentFromPos(static_cast<int>(at.x) + c.offset);
        EXPECT_EQ(slider->GetCurrent(), c.value) << c.minimum << ".." << c.maximum << " at " << c.offset;
    }
    // No width: the position is ignored, not turned into a number.
    slider->SetMinMax(0, 10);
    slider->SetCurrent(3);
    for (float width : {0.0f, -20.0f}) {
        slider->SetPos(Rect2D{20, 10, width, 30}, true);
        slider->SetCurrentFromPos(25);
        EXPECT_EQ(slider->GetCurrent(), 3.0f) << width;
    }
}

TEST_F(Sliders, ThePointerIsMeasuredTheWayTheBarFills)
{
    // 0 to 10 over (20, 10) 100 x 50.
    auto* slider = Control<SliderWidget>("s", 20, 10, 100, 50);
    slider->SetMinMax(0, 10);
    const Rect2D at = slider->GetPhysicalRect();
    struct Case {
        bool vertical, flipped;
        int dx, dy;
        float value;
    } cases[] = {
        {false, false, 30, 0, 3},
        {false, true, 30, 0, 7},  // from the right
        {true, false, 0, 10, 2},  // down from the top
        {true, true, 0, 10, 8},   // up from the bottom
        {true, false, 90, 45, 9}, // the x does not count
    };
    for (const Case& c : cases) {
        slider->SetVertical(c.vertical);
        slider->SetFlipped(c.flipped);
        slider->SetCurrentFromPointer(int(at.x) + c.dx, int(at.y) + c.dy);
        EXPECT_EQ(slider->GetCurrent(), c.value) << c.vertical << c.flipped << " " << c.dx << "," << c.dy;
    }
    // No height: a vertical slider ignores the pointer.
    slider->SetPos(Rect2D{20, 10, 100, 0}, true);
    slider->SetCurrent(4);
    slider->SetCurrentFromPointer(30, 12);
    EXPECT_EQ(slider->GetCurrent(), 4.0f);
}

TEST_F(Sliders, TheMouseSetsAndDragsTheValue)
{
    auto* slider = Control<SliderWidget>("s", 0, 100, 100, 20);
    Record(slider, false);
    slider->SetMinMax(0, 10);
    EXPECT_TRUE(slider->HasType(266));
    EXPECT_TRUE(slider->HasType(257));
    EXPECT_TRUE(slider->IsControlClass());
    Mouse(30, 110, true);
    EXPECT_EQ(slider->GetCurrent(), 3.0f);
    // The press is taken: it does not climb to the window.
    EXPECT_EQ(Only(Take(), {"Change", "Down"}), (Log{"s:Down0", "s:Change@30,110", "window:Change@30,110"}));
    Mouse(72, 110, true);
    EXPECT_EQ(slider->GetCurrent(), 7.0f);
    EXPECT_EQ(Only(Take(), {"Change"}), (Log{"s:Change@72,110", "window:Change@72,110"}));
    Mouse(72, 110, false);
    // Moving without the button held changes nothing.
    Mouse(50, 110);
    EXPECT_EQ(slider->GetCurrent(), 7.0f);
    EXPECT_EQ(Only(Take(), {"Change"}), (Log{}));
    // The right button is taken without a change.
    Mouse(50, 110, false, true);
    Mouse(50, 110, false, false);
    EXPECT_EQ(slider->GetCurrent(), 7.0f);
    EXPECT_EQ(Only(Take(), {"Change", "Down"}), (Log{"s:Down2"}));
    slider->SetFlags(WF_DISABLED, false);
    Mouse(10, 110, true);
    Mouse(10, 110, false);
    EXPECT_EQ(slider->GetCurrent(), 7.0f);
    EXPECT_EQ(Only(Take(), {"Change"}), (Log{}));
}

TEST_F(Sliders, TheControllerStepsWithinTheRange)
{
    auto* slider = Control<SliderWidget>("s", 0, 100, 100, 20);
    Record(slider, false);
    slider->SetMinMax(0, 10);
    struct Case {
        uint code;
        int value;
        float from, to;
        bool taken;
        bool change;
    } cases[] = {
        {17, -1, 10, 10, true, false}, // right at the maximum: nothing sent
        {16, -1, 3, 2, true, true},
        {17, -1, 3, 4, true, true},
        {16, -1, 0, 0, true, false},
        {15, 27000, 3, 2, true, true}, // the hat pointing left
        {15, 9000, 3, 4, true, true},
        {15, 18000, 3, 3, false, false}, // any other hat direction navigates
        {16, 1, 3, 3, false, false},     // released
        {18, -1, 3, 3, false, false},    // up
    };
    for (const Case& c : cases) {
        slider->SetCurrent(c.from);
        Take();
        const bool taken = slider->OnController(WidgetEventController(slider, c.code, c.value));
        EXPECT_EQ(taken, c.taken) << c.code << "=" << c.value;
        EXPECT_EQ(slider->GetCurrent(), c.to) << c.code << "=" << c.value;
        EXPECT_EQ(Only(Take(), {"Change"}), c.change ? (Log{"s:Change@0,0", "window:Change@0,0"}) : Log{})
            << c.code << "=" << c.value;
    }
}

TEST_F(Sliders, ValuesAreClampedWhenSetAndShownClampedFromLayouts)
{
    auto* bar = Control<ProgressBarWidget>("p", 0, 0, 100, 20);
    EXPECT_TRUE(bar->HasType(265));
    EXPECT_TRUE(bar->HasType(264));
    EXPECT_TRUE(bar->HasType(257));
    EXPECT_FALSE(bar->IsControlClass());
    bar->SetMinMax(0, 100);
    bar->SetCurrent(150);
    EXPECT_EQ(bar->GetCurrent(), 100.0f);
    bar->SetCurrent(-3);
    EXPECT_EQ(bar->GetCurrent(), 0.0f);
    // A minimum above the maximum wins.
    bar->SetMinMax(10, 5);
    bar->SetCurrent(7);
    EXPECT_EQ(bar->GetCurrent(), 10.0f);

    // A layout's value is kept as given; absent values take the defaults.
    WidgetClass* barClass = manager.FindWidgetClass(CStr("ProgressBarWidget"));
    ASSERT_NE(barClass, nullptr);
    EXPECT_EQ(barClass->GetTypeID(), 3019u);
    EXPECT_FALSE(barClass->HasType(3018));
    EXPECT_TRUE(barClass->HasType(3011));
    WidgetSource source(barClass);
    source.SetVariable(SimpleProgressBarWidgetClass::CURRENT, CStr("150"));
    source.SetVariable(SimpleProgressBarWidgetClass::FLIPPED, CStr("true"));
    auto* made = static_cast<ProgressBarWidget*>(manager.Create(barClass));
    made->InitFromSource(&source);
    EXPECT_EQ(made->GetCurrent(), 150.0f);
    EXPECT_EQ(made->GetMin(), 0.0f);
    EXPECT_EQ(made->GetMax(), 100.0f);
    EXPECT_TRUE(made->IsFlipped());
    EXPECT_FALSE(made->IsVertical());

    WidgetClass* sliderClass = manager.FindWidgetClass(CStr("SliderWidget"));
    ASSERT_NE(sliderClass, nullptr);
    EXPECT_EQ(sliderClass->GetTypeID(), 3020u);
    WidgetSource sliderSource(sliderClass);
    sliderSource.SetVariable(SliderWidgetClass::STEP, CStr("5"));
    auto* slider = static_cast<SliderWidget*>(manager.Create(sliderClass));
    slider->InitFromSource(&sliderSource);
    EXPECT_EQ(slider->GetStep(), 5.0f);
    EXPECT_EQ(slider->GetCurrent(), 50.0f);
    slider->OnController(WidgetEventController(slider, 17, -1));
    EXPECT_EQ(slider->GetCurrent(), 55.0f);
    // No step, or none that moves, keeps the step of 1.
    sliderSource.SetVariable(SliderWidgetClass::STEP, CStr("-2"));
    slider->InitFromSource(&sliderSource);
    EXPECT_EQ(slider->GetStep(), 1.0f);
}

// --- drawing: the clip rectangle each draw ran under

struct BarDraw : uitest::UIResourceFixture {
    void SetUp() override
    {
        UIResourceFixture::SetUp();
        WriteTexture("ui/bars.tga", 64, 64);
        WriteData("ui/bars.xml", std::string(R"(<Imageset Imagefile="bars.tga" Name="Bars">
  <Image Name="Frame" XPos="0" YPos="0" Width="8" Height="8" HorizTile="true" VertTile="true"/>
  <Image Name="Bar" XPos="8" YPos="0" Width="8" Height="8" HorizTile="true" VertTile="true"/>
</Imageset>)"));
        ASSERT_TRUE(manager->LoadImageSet(CStr("ui/bars.xml")));
        manager->RegisterWidgetKinds();
        std::string styles = "<Styles>";
        for (const char* kind : {"SimpleProgressBarWidget", "ProgressBarWidget", "SliderWidget"})
            styles += std::string("<Widget Name=\"") + kind +
                      "\"><Style Name=\"s\" ImageSet=\"Bars\"><State Name=\"Normal\">"
                      "<Item Name=\"Center\" Image=\"Frame\"/><Item Name=\"BarCenter\" Image=\"Bar\"/>"
                      "</State></Style></Widget>";
        WriteData("ui/barstyles.xml", styles + "</Styles>");
        manager->LoadStyles(CStr("ui/barstyles.xml"));
    }
    template <class T> T* Bar(uint type, const char* kind)
    {
        auto* bar = static_cast<T*>(manager->Create(type));
        auto* cls = static_cast<UIWidgetClass*>(manager->FindWidgetClass(CStr(kind)));
        bar->SetStyle(cls->GetStyle(0));
        bar->SetFlags(WF_VISIBLE, false);
        manager->AddChild(bar);
        bar->SetPos(Rect2D{100, 100, 200, 20}, true);
        return bar;
    }
    // Per draw: "F" or "B" for the images it drew, then the clip edges.
    std::vector<std::string> Draws()
    {
        device()->ClearRecords();
        manager->RenderWidgets();
        std::vector<std::string> out;
        for (const auto* s : device()->GetSnapshots()) {
            const size_t count = s->vertices.size() / sizeof(Widget::Vert);
            if (!count)
                continue;
            std::vector<Widget::Vert> v(count);
            std::memcpy(v.data(), s->vertices.data(), count * sizeof(Widget::Vert));
            std::string images;
            for (size_t q = 0; q + 5 < count; q += 6) {
                const char image = v[q].u * 64 < 8 ? 'F' : 'B';
                if (images.find(image) == std::string::npos)
                    images += image;
            }
            const float* c = s->psFloat[4];
            char text[96];
            std::snprintf(text, sizeof(text), "%s %g,%g,%g,%g", images.c_str(), c[0], c[1], c[2], c[3]);
            out.push_back(text);
        }
        return out;
    }
};

TEST_F(BarDraw, TheBarIsDrawnUnderItsOwnClip)
{
    auto* bar = Bar<ProgressBarWidget>(265, "ProgressBarWidget");
    bar->SetMinMax(0, 100);
    bar->SetCurrent(25);
    struct Case {
        bool vertical, flipped;
        const char* barClip;
    } cases[] = {
        {false, false, "B 100,100,150,120"}, // the left quarter
        {false, true, "B 250,100,300,120"},  // the right quarter
        {true, false, "B 100,100,300,105"},  // the top quarter
        {true, true, "B 100,115,300,120"},   // the bottom quarter
    };
    for (const Case& c : cases) {
        bar->SetVertical(c.vertical);
        bar->SetFlipped(c.flipped);
        EXPECT_EQ(Draws(), (std::vector<std::string>{"F 0,0,800,600", c.barClip}))
            << c.vertical << " " << c.flipped;
    }
    // Nothing filled, or no range: the frame alone.
    bar->SetCurrent(0);
    EXPECT_EQ(Draws(), (std::vector<std::string>{"F 0,0,800,600"}));
    bar->SetMinMax(5, 5);
    EXPECT_EQ(Draws(), (std::vector<std::string>{"F 0,0,800,600"}));
    // A value above the range shows a full bar.
    bar->SetMinMax(0, 100);
    bar->SetVertical(false);
    bar->SetFlipped(false);
    WidgetClass* cls = manager->FindWidgetClass(CStr("ProgressBarWidget"));
    WidgetSource source(cls);
    source.SetVariable(SimpleProgressBarWidgetClass::CURRENT, CStr("150"));
    source.SetVariable(UIWidgetClass::STYLE, CStr("s"));
    bar->InitFromSource(&source);
    bar->ClearFlags(WF_CLIPCHILDREN);
    EXPECT_EQ(Draws(), (std::vector<std::string>{"F 0,0,800,600", "B 100,100,300,120"}));
    bar->Destroy();
}

TEST_F(BarDraw, TheBareBarDrawsNoFrameAndTheSliderItsFrameFirst)
{
    auto* bare = Bar<SimpleProgressBarWidget>(264, "SimpleProgressBarWidget");
    bare->SetMinMax(0, 100);
    bare->SetCurrent(50);
    EXPECT_EQ(Draws(), (std::vector<std::string>{"B 100,100,200,120"}));
    bare->Destroy();
    auto* slider = Bar<SliderWidget>(266, "SliderWidget");
    slider->SetCurrent(75);
    EXPECT_EQ(Draws(), (std::vector<std::string>{"F 0,0,800,600", "B 100,100,250,120"}));
    slider->Destroy();
}

} // namespace inputtest
