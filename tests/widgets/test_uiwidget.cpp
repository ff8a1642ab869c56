// The styled controls' base: a class's styles from the style file (every
// fault reported, values without gaps), a styled widget read from its
// layout source, and the nine-piece frame as the device records it.
#include <gtest/gtest.h>

#include "draw_fixture.h"
#include "materials/material_identity.h"
#include "ui_resource_fixture.h"
#include "widgets/qlr_imageset.h"
#include "widgets/qlr_uiwidget.h"
#include "widgets/qlr_uiwidgetclass.h"
#include "widgets/qlr_widgetsource.h"
#include "widgets/qlr_widgetstyle.h"

namespace {

using namespace qlr;
using Log = std::vector<std::string>;

const char* const kStates[] = {"Normal", "Pushed", "Disabled", "Normal", nullptr};
const char* const kItems[] = {"Frame", "Left", "Right", nullptr};

class TestStyledClass : public UIWidgetClass {
    QLR_TYPE_INFO(TestStyledClass, UIWidgetClass, 3960)
public:
    TestStyledClass()
    {
        SetStates(kStates);
        SetImages(kItems);
    }
};

struct UIWidgetStyles : uitest::UIResourceFixture {
    void SetUp() override
    {
        UIResourceFixture::SetUp();
        cls = new TestStyledClass();
        manager->AddWidgetClass(cls);
        manager->GetFactories().Register(factory);
        WriteTexture("ui/skin.tga", 64, 32);
        WriteData("ui/skin.xml", std::string(R"(<Imageset Imagefile="skin.tga" Name="Skin">
  <Image Name="A" XPos="0" YPos="0" Width="16" Height="8"/>
  <Image Name="B" XPos="16" YPos="8" Width="4" Height="4"/>
</Imageset>)"));
        ASSERT_TRUE(manager->LoadImageSet(CStr("ui/skin.xml")));
    }
    // The "style" property's choices as "name=value".
    Log Choices() const
    {
        Log out;
        const BaseVariableDef& def = cls->GetVariableDef(UIWidgetClass::STYLE);
        for (const ParmEnum* const* e = def.m_pEnums; e && *e; ++e)
            out.push_back(std::string((*e)->name) + "=" + std::to_string((*e)->value.i));
        return out;
    }
    TestStyledClass* cls = nullptr;
    InstanceFactory<UIWidget> factory{"TestStyled"};
};

const char* const kStyleFile = R"(<Styles>
 <Widget Name="TestStyled">
  <Style ImageSet="Skin"/>
  <Style Name="noset"/>
  <Style Name="wrongset" ImageSet="Nope"/>
  <Style Name="first" ImageSet="Skin">
   <State Name="Normal">
    <Item Name="Frame" Image="A"/>
    <Item Name="Left" Image="B"/>
    <Item Image="A"/>
    <Item Name="Top" Image="A"/>
    <Item Name="Right" Image="B"/>
    <Item Name="Right"/>
    <Item Name="Frame" Image=""/>
    <Item Name="Left" Image="Zed"/>
   </State>
   <State Name="Bogus"><Item Name="Left" Image="A"/></State>
   <State Name="Pushed"><Item Name="Frame" Image="B"/></State>
   <State Name="Normal"><Item Name="Left" Image="A"/></State>
  </Style>
  <Style Name="dropped" ImageSet="Skin">
   <State><Item Name="Left" Image="A"/></State>
   <State Name="Disabled"><Item Name="Nope" Image="A"/></State>
  </Style>
  <Style Name="second" ImageSet="Skin"><State Name="Disabled"><Item Name="Right" Image="A"/></State></Style>
 </Widget>
</Styles>)";

TEST_F(UIWidgetStyles, TheStyleFileReportsEveryFaultAndKeepsTheRest)
{
    EXPECT_EQ(Choices(), (Log{"Default=-1"}));
    EXPECT_EQ(cls->GetNumStates(), 3u); // a name given twice counts once
    EXPECT_EQ(cls->StateIndex(CStr("Disabled")), 2u);
    EXPECT_EQ(cls->ImageIndex(CStr("Right")), 2u);
    EXPECT_EQ(cls->ImageIndex(CStr("right")), UIWidgetClass::NO_INDEX);
    WriteData("ui/styles.xml", std::string(kStyleFile));
    resource_fixture::TakeLog();
    manager->LoadStyles(CStr("ui/styles.xml"));
    const char* const c = "TestStyledClass";
    auto line = [c](const std::string& format, const std::string& style = "", const std::string& more = "",
                    const std::string& last = "") {
        char buffer[256];
        std::snprintf(buffer, sizeof(buffer), format.c_str(), style.c_str(), c, more.c_str(), last.c_str());
        return "4 " + std::string(buffer);
    };
    EXPECT_EQ(resource_fixture::TakeLog(),
              (Log{
                  "4 Widget style for class 'TestStyledClass' has no 'Name' attribute",
                  line("Widget style '%s' for class '%s' has no 'ImageSet' attribute", "noset"),
                  line("Widget style '%s' for class '%s' is referencing wrong ImageSet '%s'", "wrongset", "Nope"),
                  line("Widget style '%s' for class '%s' has no Item/Name attribute", "first"),
                  line("Widget style '%s' for class '%s' using unknown item '%s'", "first", "Top"),
                  line("Widget style '%s' for class '%s' has no Item/Image attribute", "first"),
                  line("Widget style '%s' for class '%s' has Item '%s' referencing unknown Image '%s'", "first",
                       "Left", "Zed"),
                  line("Widget style '%s' for class '%s' has unknown State '%s'", "first", "Bogus"),
                  line("Widget style '%s' for class '%s' has duplicite State '%s'", "first", "Normal"),
                  line("Widget style '%s' for class '%s' has no State/Name attribute", "dropped"),
                  line("Widget style '%s' for class '%s' using unknown item '%s'", "dropped", "Nope"),
              }));
    // Values without gaps for the styles kept.
    ASSERT_EQ(cls->GetNumStyles(), 2u);
    EXPECT_EQ(Choices(), (Log{"first=0", "second=1"}));
    EXPECT_EQ(cls->FindStyle(CStr("second")), cls->GetStyle(1));
    EXPECT_EQ(cls->FindStyle(CStr("dropped")), nullptr);
    EXPECT_EQ(cls->GetStyle(2), nullptr);
    const WidgetStyle* first = cls->GetStyle(0);
    ImageSet* set = manager->FindImageSet(CStr("Skin"));
    EXPECT_TRUE(material_identity::SameCounted(set, first->GetImageSet()));
    const uint a = set->GetImageIndex(CStr("A")), b = set->GetImageIndex(CStr("B"));
    EXPECT_EQ(first->GetImageIndex(0, 0), a);  // the empty Image left it alone
    EXPECT_EQ(first->GetImageIndex(0, 1), a);  // the second Normal wrote over it
    EXPECT_EQ(first->GetImageIndex(0, 2), 0u); // no Image: cleared
    EXPECT_EQ(first->GetImageIndex(1, 0), b);
    EXPECT_TRUE(first->IsStateUsed(0));
    EXPECT_FALSE(first->IsStateUsed(1)); // only the first item: not defined
    EXPECT_FALSE(first->IsStateUsed(2));

    // Loading again replaces the styles; a widget keeps the one it holds.
    Widget* w = manager->Create(cls);
    ASSERT_NE(w, nullptr);
    auto* ui = static_cast<UIWidget*>(w);
    ui->SetStyle(cls->GetStyle(1));
    WriteData("ui/styles.xml", std::string(R"(<Styles><Widget Name="TestStyled"/></Styles>)"));
    manager->LoadStyles(CStr("ui/styles.xml"));
    EXPECT_EQ(cls->GetNumStyles(), 0u);
    EXPECT_EQ(Choices(), (Log{}));
    EXPECT_STREQ(ui->GetStyleName().cstr(), "second");
}

TEST_F(UIWidgetStyles, AWidgetReadsItsStyleColoursFocusAndNeighboursFromItsSource)
{
    // Before styles load, "Default" means none.
    {
        WidgetSource source(cls);
        source.SetVariable(UIWidgetClass::STYLE, CStr("Default"));
        Widget* w = manager->Create(cls);
        w->InitFromSource(&source);
        EXPECT_EQ(static_cast<UIWidget*>(w)->GetStyle(), nullptr);
        EXPECT_STREQ(w->GetStyleName().cstr(), "");
    }
    WriteData("ui/styles.xml", std::string(kStyleFile));
    manager->LoadStyles(CStr("ui/styles.xml"));
    struct Case {
        const char* style;
        const char* colour;
        const char* noFocus;
        const char* expectStyle;
        uint textColour;
        bool flagged;
    } cases[] = {
        {"second", "1 0.5 0 1", "true", "second", 0xFFFF7F00u, true},
        {nullptr, nullptr, nullptr, "first", 0xFFFFFFFFu, false},
        {"nosuch", "1.5 0 0 1", "false", "first", 0xFF7E0000u, false},
        {"7", "0 0 0 -1", nullptr, "", 0x01000000u, false},
    };
    for (const Case& k : cases) {
        WidgetSource source(cls);
        if (k.style)
            source.SetVariable(UIWidgetClass::STYLE, CStr(k.style));
        if (k.colour)
            source.SetVariable(UIWidgetClass::TEXTCOLOR, CStr(k.colour));
        if (k.noFocus)
            source.SetVariable(UIWidgetClass::NOFOCUS, CStr(k.noFocus));
        source.SetVariable(UIWidgetClass::NEXTLEFT, CStr("west"));
        source.SetVariable(UIWidgetClass::NEXTDOWN, CStr("south"));
        source.SetVariable(UIWidgetClass::FONT, CStr("no-such-font"));
        auto* w = static_cast<UIWidget*>(manager->Create(cls));
        w->InitFromSource(&source);
        EXPECT_STREQ(w->GetStyleName().cstr(), k.expectStyle) << k.style;
        EXPECT_EQ(w->GetTextColor(), k.textColour) << k.style;
        EXPECT_EQ(w->GetDisabledTextColor(), 0xFFFFFFFFu) << k.style;
        EXPECT_EQ(w->IsFlagSet(WF_NOFOCUS), k.flagged) << k.style;
        EXPECT_STREQ(w->GetNextLeft().cstr(), "west");
        EXPECT_STREQ(w->GetNextRight().cstr(), "");
        EXPECT_STREQ(w->GetNextDown().cstr(), "south");
        EXPECT_EQ(w->GetFont(), nullptr); // no default font and none found
    }
    EXPECT_EQ(UIWidget::ModulateAlpha(0x80112233u, 0x80000000u), 0x40112233u);
    EXPECT_EQ(UIWidget::ModulateAlpha(0xFF112233u, 0xFF000000u), 0xFE112233u);
}

// --- the nine-piece frame

class FrameWidget3x3 : public UIWidget {
public:
    using UIWidget::Draw3x3;
    using Widget::BeginImageSet;
    using Widget::BeginQuads;
    using Widget::EndQuads;
};

using UIWidgetDraw = drawtest::DrawFixture;

TEST_F(UIWidgetDraw, NinePiecesFromTheStyle)
{
    // The class order of the items: LeftTop, Top, RightTop, Right,
    // RightBottom, Bottom, LeftBottom, Left, Center.
    struct Size {
        float w, h;
    } sizes[9] = {{10, 6}, {4, 6}, {12, 6}, {12, 4}, {14, 7}, {4, 5}, {8, 5}, {10, 4}, {4, 4}};
    auto* set = new ImageSet(CStr("ui/frame.xml"), CStr("frame"), CStr("frame.tga"), nullptr);
    auto* style = new WidgetStyle(1, 9);
    style->SetImageSet(set);
    set->Release();
    for (uint i = 0; i < 9; ++i) {
        ImageDef d;
        d.width = sizes[i].w;
        d.height = sizes[i].h;
        style->SetImageIndex(0, i, set->AddImage(d));
    }
    const uint order[9] = {0, 1, 2, 7, 8, 3, 6, 5, 4};
    auto* w = new FrameWidget3x3();
    manager->AddChild(w);
    DrawContext ctx;
    ctx.clip = {0, 0, 800, 600};

    struct Quad {
        float x0, y0, x1, y1;
    };
    struct Case {
        Rect2D rect;
        std::vector<Quad> quads;
    } cases[] = {
        {{100, 50, 200, 100},
         {
             {100, 50, 110, 56},   // left-top
             {288, 50, 300, 56},   // right-top
             {100, 145, 108, 150}, // left-bottom
             {286, 145, 300, 152}, // right-bottom: its top from the left-bottom's height
             {110, 50, 288, 56},   // top
             {108, 145, 286, 150}, // bottom
             {100, 56, 110, 145},  // left
             {288, 56, 300, 145},  // right
             {110, 56, 288, 145},  // centre
         }},
        // Smaller than its corners: they overlap, the edges of no size go.
        {{0, 0, 15, 8},
         {
             {0, 0, 10, 6},
             {3, 0, 15, 6},
             {0, 3, 8, 8},
             {1, 3, 15, 10},
         }},
    };
    for (const Case& c : cases) {
        Clear();
        w->BeginQuads();
        w->BeginImageSet(set);
        w->Draw3x3(ctx, c.rect, style, 0, 0xFF00FF00u, order);
        w->EndQuads();
        auto draws = Draws();
        ASSERT_EQ(draws.size(), 1u);
        const auto v = drawtest::DrawFixture::Verts(draws[0]);
        ASSERT_EQ(v.size(), 6 * c.quads.size()) << c.rect.width;
        for (size_t q = 0; q < c.quads.size(); ++q) {
            EXPECT_EQ(v[6 * q].x, c.quads[q].x0) << q;
            EXPECT_EQ(v[6 * q].y, c.quads[q].y0) << q;
            EXPECT_EQ(v[6 * q + 2].x, c.quads[q].x1) << q;
            EXPECT_EQ(v[6 * q + 2].y, c.quads[q].y1) << q;
            EXPECT_EQ(v[6 * q].colour, 0xFF00FF00u) << q;
        }
    }
    // A piece without an image is left out.
    style->SetImageIndex(0, 8, 0);
    Clear();
    w->BeginQuads();
    w->BeginImageSet(set);
    w->Draw3x3(ctx, cases[0].rect, style, 0, 0xFFFFFFFFu, order);
    w->EndQuads();
    EXPECT_EQ(drawtest::DrawFixture::Verts(Draws()[0]).size(), 6u * 8);
    style->Release();
}

} // namespace
