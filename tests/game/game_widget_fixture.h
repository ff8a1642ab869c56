// The game's widget kinds over a widget manager with a renderer: the kinds
// registered as the GUI set-up does, the test font of known glyph widths
// ("ui/text": 10 pixels high, glyphs 10 wide, the blank 5), an image set of
// corner and frame images of distinct sizes ("Hud") with the style file of
// the HUD group and the console (loaded on request), layouts read from
// text, and the quads of the widget draws the device recorded.
#pragma once
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "ZeveDed/GUI/GameWidgetClasses.h"
#include "widgets/draw_fixture.h"
#include "widgets/qlr_layerloadcallback.h"
#include "widgets/qlr_widgetsource.h"
#include "widgets/text_fixture.h"

namespace gamewidgettest {

using namespace qlr;

// One quad of a widget draw: its left, top, right and bottom edges.
struct Quad {
    float x0, y0, x1, y1;
    uint colour = 0;
    bool operator==(const Quad& other) const
    {
        return x0 == other.x0 && y0 == other.y0 && x1 == other.x1 && y1 == other.y1;
    }
};

inline std::ostream& operator<<(std::ostream& out, const Quad& q)
{
    return out << "(" << q.x0 << "," << q.y0 << " " << q.x1 << "," << q.y1 << ")";
}

// A property element of a layout.
inline std::string P(const char* name, const std::string& value)
{
    return std::string("<property name=\"") + name + "\" value=\"" + value + "\"/>";
}

// The kinds the game registers now.
constexpr int kGameWidgetKinds = 6;

// The loader's complaints, as "code name".
class LoadErrors : public LayerLoadCallback {
public:
    void OnLoadError(int code, const char* name) override
    {
        errors.push_back(std::to_string(code) + " " + (name ? name : ""));
    }
    void OnSourceLoaded(WidgetSource*, Widget*) override {}
    void OnImageSet(const char*) override {}
    std::vector<std::string> errors;
};

struct GameWidgetFixture : texttest::TextFixture {
    void SetUp() override
    {
        TextFixture::SetUp();
        manager->GetFactories().Register(drawing);
        ASSERT_EQ(GameWidgetClasses::Register(manager), kGameWidgetKinds);
        WriteTexture("ui/hud.tga", 64, 64);
        WriteData("ui/hud.xml", std::string(R"(<Imageset Imagefile="hud.tga" Name="Hud">
  <Image Name="LT" XPos="0" YPos="0" Width="10" Height="6"/>
  <Image Name="RT" XPos="10" YPos="0" Width="12" Height="6"/>
  <Image Name="RB" XPos="22" YPos="0" Width="14" Height="8"/>
  <Image Name="LB" XPos="36" YPos="0" Width="10" Height="7"/>
  <Image Name="E" XPos="0" YPos="16" Width="4" Height="4"/>
  <Image Name="D" XPos="8" YPos="16" Width="6" Height="6"/>
</Imageset>)"));
        ASSERT_TRUE(manager->LoadImageSet(CStr("ui/hud.xml")));
        manager->SetCommonStates();
    }
    void TearDown() override
    {
        if (root)
            root->DestroyWithChildren();
        root = nullptr;
        if (source)
            source->Release();
        source = nullptr;
        TextFixture::TearDown();
    }

    // The styles of the HUD group ("corners") and of the console ("panel":
    // "LeftTop" 10 x 6 and the other pieces 4 x 4 when normal, "LeftTop"
    // 6 x 6 alone when disabled).
    void LoadStyles()
    {
        WriteData("ui/styles.xml", std::string(R"(<Styles>
 <Widget Name="HUDGroupWidget">
  <Style Name="corners" ImageSet="Hud"><State Name="Normal">
   <Item Name="LeftTop" Image="LT"/><Item Name="RightTop" Image="RT"/>
   <Item Name="RightBottom" Image="RB"/><Item Name="LeftBottom" Image="LB"/>
  </State></Style>
 </Widget>
 <Widget Name="GameConsoleWidget">
  <Style Name="panel" ImageSet="Hud">
   <State Name="Normal">
    <Item Name="LeftTop" Image="LT"/><Item Name="Top" Image="E"/><Item Name="RightTop" Image="E"/>
    <Item Name="Right" Image="E"/><Item Name="RightBottom" Image="E"/><Item Name="Bottom" Image="E"/>
    <Item Name="LeftBottom" Image="E"/><Item Name="Left" Image="E"/><Item Name="Center" Image="E"/>
    <Item Name="TitleCenter" Image="LT"/>
   </State>
   <State Name="Disabled"><Item Name="LeftTop" Image="D"/><Item Name="Top" Image="D"/></State>
  </Style>
 </Widget>
</Styles>)"));
        manager->LoadStyles(CStr("ui/styles.xml"));
    }

    // The widgets of the layout (its body inside "<layout>"), a top-level
    // tree of the manager; null when the layout is refused. The loader's
    // complaints go to loadErrors.
    Widget* Create(const std::string& body)
    {
        const std::string text = "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\n<layout>" + body + "</layout>\n";
        MemoryBuffer buffer(static_cast<uint>(text.size() + 1));
        buffer.Write(text.data(), static_cast<uint>(text.size()));
        buffer.Seek(0);
        CMemoryInputStream in(&buffer);
        loadErrors.errors.clear();
        source = manager->LoadLayout(in, &loadErrors);
        if (!source)
            return nullptr;
        root = manager->CreateWidgets(source, nullptr);
        if (root) {
            manager->AddChild(root);
            root->Update();
        }
        return root;
    }

    // Renders the widget alone; the quads of its widget draws, in order.
    std::vector<Quad> Quads(Widget* widget, uint colour = 0xFFFFFFFFu)
    {
        device()->ClearRecords();
        DrawContext ctx;
        ctx.clip = {0, 0, 800, 600};
        ctx.colour = colour;
        widget->Render(ctx);
        std::vector<Quad> out;
        for (const plat::gfx9::DrawSnapshot* s : device()->GetSnapshots()) {
            if (s->streams[0].stride != sizeof(Widget::Vert))
                continue;
            const std::vector<Widget::Vert> v = drawtest::DrawFixture::Verts(s);
            for (size_t q = 0; q + 5 < v.size(); q += 6)
                out.push_back({v[q].x, v[q].y, v[q + 2].x, v[q + 2].y, v[q].colour});
        }
        return out;
    }

    InstanceFactory<drawtest::DrawingWidget> drawing{"DrawingWidget"};
    WidgetSource* source = nullptr;
    Widget* root = nullptr;
    // What the last layout's load complained of.
    LoadErrors loadErrors;
};

} // namespace gamewidgettest
