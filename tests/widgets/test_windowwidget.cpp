// Windows and panels: the title bar's rows and the font's height, the
// clipping rectangle below the bar, a window without its bar drawn like a
// panel, titles from code and from layouts, and the title's place.
#include <algorithm>
#include <cstring>

#include "text_fixture.h"
#include "widgets/qlr_panelwidget.h"
#include "widgets/qlr_panelwidgetclass.h"
#include "widgets/qlr_uiwidgetclass.h"
#include "widgets/qlr_widgetsource.h"
#include "widgets/qlr_windowwidget.h"
#include "widgets/qlr_windowwidgetclass.h"

namespace texttest {

namespace {

// Every image 8 x 8 but the title bar's: its top and bottom rows 4 high,
// its middle row ("TitleLeft") 16 high, its corners 6 wide.
struct Windows : TextFixture {
    void SetUp() override
    {
        TextFixture::SetUp();
        WriteTexture("ui/win.tga", 64, 64);
        WriteData("ui/win.xml", std::string(R"(<Imageset Imagefile="win.tga" Name="Win">
  <Image Name="Frame" XPos="0" YPos="0" Width="8" Height="8"/>
  <Image Name="Body" XPos="8" YPos="0" Width="8" Height="8" HorizTile="true" VertTile="true"/>
  <Image Name="TCorner" XPos="16" YPos="0" Width="6" Height="4"/>
  <Image Name="TRow" XPos="24" YPos="0" Width="6" Height="16"/>
  <Image Name="TFill" XPos="32" YPos="0" Width="8" Height="8" HorizTile="true" VertTile="true"/>
</Imageset>)"));
        ASSERT_TRUE(manager->LoadImageSet(CStr("ui/win.xml")));
        std::string frame;
        for (const char* item : {"LeftTop", "RightTop", "LeftBottom", "RightBottom"})
            frame += std::string("<Item Name=\"") + item + "\" Image=\"Frame\"/>";
        for (const char* item : {"Top", "Bottom", "Left", "Right", "Center"})
            frame += std::string("<Item Name=\"") + item + "\" Image=\"Body\"/>";
        std::string title;
        for (const char* item : {"TitleLeftTop", "TitleRightTop", "TitleLeftBottom", "TitleRightBottom"})
            title += std::string("<Item Name=\"") + item + "\" Image=\"TCorner\"/>";
        for (const char* item : {"TitleLeft", "TitleRight"})
            title += std::string("<Item Name=\"") + item + "\" Image=\"TRow\"/>";
        for (const char* item : {"TitleTop", "TitleBottom", "TitleCenter"})
            title += std::string("<Item Name=\"") + item + "\" Image=\"TFill\"/>";
        auto style = [&](const char* kind, const std::string& items) {
            return std::string("<Widget Name=\"") + kind + "\"><Style Name=\"s\" ImageSet=\"Win\"><State Name=\"Normal\">" +
                   items + "</State><State Name=\"Disabled\">" + items + "</State></Style></Widget>";
        };
        WriteData("ui/winstyles.xml",
                  "<Styles>" + style("WindowWidget", frame + title) + style("PanelWidget", frame) + "</Styles>");
        manager->LoadStyles(CStr("ui/winstyles.xml"));
    }
    RenderFont* FontOfHeight(const char* name, uint32_t height)
    {
        fontwriter::FontSpec spec = KnownWidthFont();
        for (fontwriter::Glyph& g : spec.glyphs)
            g.h = uint16_t(height);
        WriteTexture(std::string("ui/") + name + ".tga", 1024, 32);
        WriteBytes(std::string("ui/") + name + ".fnt", fontwriter::WriteFont(spec));
        return manager->GetFont(CStr((std::string("ui/") + name).c_str()), 0.0f);
    }
    template <class W> W* Styled(uint type, const char* kind)
    {
        W* widget = Make<W>(type, 100, 100, 300, 200);
        widget->SetStyle(static_cast<UIWidgetClass*>(manager->FindWidgetClass(CStr(kind)))->GetStyle(0));
        widget->SetFlags(WF_VISIBLE, false);
        return widget;
    }
    // The quads the widget's frame drew in a pass that draws it alone:
    // corners and texture coordinates.
    std::vector<std::string> Quads(Widget* widget, Widget* hidden)
    {
        hidden->ClearFlags(WF_VISIBLE);
        widget->SetFlags(WF_VISIBLE, false);
        device()->ClearRecords();
        manager->RenderWidgets();
        std::vector<std::string> out;
        for (const auto* s : device()->GetSnapshots()) {
            if (s->streams[0].stride != sizeof(Widget::Vert))
                continue;
            const size_t count = s->vertices.size() / sizeof(Widget::Vert);
            std::vector<Widget::Vert> v(count);
            if (count)
                std::memcpy(v.data(), s->vertices.data(), count * sizeof(Widget::Vert));
            for (size_t q = 0; q + 5 < count; q += 6) {
                char text[128];
                std::snprintf(text, sizeof(text), "%g,%g %g,%g u%g", v[q].x, v[q].y, v[q + 2].x, v[q + 2].y,
                              v[q].u * 64);
                out.push_back(text);
            }
        }
        return out;
    }
};

} // namespace

TEST_F(Windows, TheTitleBarsMiddleRowTakesTheFontsHeight)
{
    RenderFont* tall = FontOfHeight("tall", 20);
    RenderFont* low = FontOfHeight("low", 12);
    ASSERT_NE(tall, nullptr);
    ASSERT_NE(low, nullptr);
    ASSERT_EQ(tall->GetHeight(), 20u);
    ASSERT_EQ(low->GetHeight(), 12u);
    auto* window = Styled<WindowWidget>(260, "WindowWidget");
    EXPECT_TRUE(window->IsWindowClass());
    EXPECT_TRUE(window->HasType(257));
    // Made in code, the bar shows.
    EXPECT_TRUE(window->IsTitleVisible());
    struct Case {
        RenderFont* font;
        float bar;
    } cases[] = {{tall, 4 + 20 + 4}, {low, 4 + 16 + 4}};
    for (const Case& c : cases) {
        window->SetFont(c.font);
        EXPECT_EQ(window->GetTitleBarHeight(), c.bar) << c.font->GetHeight();
        // Children are clipped below the bar.
        const Rect2D clip = window->GetClippingRectangle();
        EXPECT_EQ(clip.x, 100.0f);
        EXPECT_EQ(clip.y, 100.0f + c.bar);
        EXPECT_EQ(clip.width, 300.0f);
        EXPECT_EQ(clip.height, 200.0f - c.bar);
    }
    window->SetTitleVisible(false);
    EXPECT_EQ(window->GetTitleBarHeight(), 0.0f);
    EXPECT_EQ(window->GetClippingRectangle().y, 100.0f);
    // A bar taller than the window leaves no room, not a negative height.
    window->SetTitleVisible(true);
    window->SetPos(Rect2D{100, 100, 300, 10}, true);
    EXPECT_EQ(window->GetClippingRectangle().height, 0.0f);
    tall->Release();
    low->Release();
}

TEST_F(Windows, WithoutItsBarAWindowDrawsLikeAPanel)
{
    auto* window = Styled<WindowWidget>(260, "WindowWidget");
    auto* panel = Styled<PanelWidget>(261, "PanelWidget");
    EXPECT_TRUE(panel->HasType(261));
    EXPECT_FALSE(panel->IsWindowClass());
    window->SetTitleVisible(false);
    const std::vector<std::string> plain = Quads(panel, window);
    ASSERT_FALSE(plain.empty());
    EXPECT_EQ(Quads(window, panel), plain);
    // With its bar: the bar's pieces and no top row of the body.
    window->SetTitleVisible(true);
    const std::vector<std::string> titled = Quads(window, panel);
    EXPECT_NE(titled, plain);
    EXPECT_EQ(std::count(titled.begin(), titled.end(), "100,100 106,104 u16.5"), 1); // title corner
    for (const std::string& q : titled)
        EXPECT_EQ(q.find("100,100 108,108"), std::string::npos) << q; // no body corner there
    // A panel clips to its rectangle, never of negative size.
    panel->SetPos(Rect2D{100, 100, -5, 20}, true);
    EXPECT_EQ(panel->GetClippingRectangle().width, 0.0f);
}

TEST_F(Windows, TitlesFromCodeAndFromLayouts)
{
    auto* window = Styled<WindowWidget>(260, "WindowWidget");
    // Bytes above 0x7F are characters 0x80 to 0xFF.
    window->SetTitle(CStr("Caf\xE9 \x80"));
    EXPECT_EQ(std::u16string(window->GetTitle().cstr()), u"Caf\u00E9 \u0080");
    for (uint i = 0; i < window->GetTitle().Length(); ++i)
        EXPECT_GE(window->GetTitle()[int(i)], 32) << i;

    WidgetClass* cls = manager->FindWidgetClass(CStr("WindowWidget"));
    ASSERT_NE(cls, nullptr);
    EXPECT_EQ(cls->GetTypeID(), 3014u);
    EXPECT_EQ(manager->FindWidgetClass(CStr("PanelWidget"))->GetTypeID(), 3015u);
    WidgetSource source(cls);
    source.SetVariable(WindowWidgetClass::TITLE, CStr("Harbour"));
    window->InitFromSource(&source);
    EXPECT_EQ(std::u16string(window->GetTitle().cstr()), u"Harbour");
    EXPECT_FALSE(window->IsTitleVisible()); // absent: hidden
    source.SetVariable(WindowWidgetClass::TITLE_VISIBLE, CStr("true"));
    window->InitFromSource(&source);
    EXPECT_TRUE(window->IsTitleVisible());
}

TEST_F(Windows, TheTitleSitsInTheBar)
{
    RenderFont* tall = FontOfHeight("tall2", 40);
    ASSERT_NE(tall, nullptr);
    auto* window = Styled<WindowWidget>(260, "WindowWidget");
    window->SetTitle(CStr("AB"));
    const std::vector<Glyph> plain = Drawn(window);
    ASSERT_EQ(plain.size(), 2u);
    EXPECT_EQ(plain[0].left, 106.5f); // after the bar's left corner (glyphs sit half a pixel on)
    // A font taller than the bar's rows: the middle row grows with it, and
    // the title starts at the top of the bar, never above it.
    window->SetFont(tall);
    const std::vector<Glyph> big = Drawn(window);
    ASSERT_EQ(big.size(), 2u);
    EXPECT_EQ(big[0].left, 106.5f);
    EXPECT_GE(big[0].top, 100.0f);
    // A disabled window draws its title in the disabled text colour.
    window->SetFlags(WF_DISABLED, false);
    EXPECT_EQ(Drawn(window).size(), 2u);
    tall->Release();
}

} // namespace texttest
