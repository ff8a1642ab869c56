// Text widgets over a manager with a renderer: a font of known glyph widths
// ("ui/text": glyphs 10 pixels high and 10 wide, the blank 5, "-" 4, no
// bearings or kerning), the widget kinds registered, layouts read from
// text, and the glyph quads of the draws the device recorded.
#pragma once
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "common/qlr_memorybuffer.h"
#include "common/qlr_stream.h"
#include "font_writer.h"
#include "ui_resource_fixture.h"
#include "widgets/qlr_irenderfont.h"
#include "widgets/qlr_textwidget.h"
#include "widgets/qlr_widgetsource.h"

namespace texttest {

using namespace qlr;

inline int GlyphWidth(char c)
{
    return c == ' ' ? 5 : c == '-' ? 4 : 10;
}

// Codes 32 to 126.
inline fontwriter::FontSpec KnownWidthFont()
{
    fontwriter::FontSpec s;
    s.face = "Known Widths";
    s.glyphCount = 95;
    s.ranges = {{32, 95}};
    for (uint16_t i = 0; i < 95; ++i)
        s.glyphs.push_back({uint16_t((i % 64) * 16), uint16_t((i / 64) * 16), uint16_t(GlyphWidth(char(32 + i))), 10});
    s.kerning.clear();
    return s;
}

// Where one glyph quad was drawn: its left and top edges and colour.
struct Glyph {
    float left, top, width, height;
    uint colour;
};

inline std::string Narrow(const WString& text)
{
    std::string out;
    for (uint i = 0; i < text.Length(); ++i)
        out += char(text[int(i)]);
    return out;
}

struct TextFixture : uitest::UIResourceFixture {
    void SetUp() override
    {
        UIResourceFixture::SetUp();
        manager->RegisterWidgetKinds();
        WriteTexture("ui/text.tga", 1024, 32);
        WriteBytes("ui/text.fnt", fontwriter::WriteFont(KnownWidthFont()));
        font = manager->GetFont(CStr("ui/text"), 0.0f);
        ASSERT_NE(font, nullptr);
        // The same widths with a kerning pair no test text holds: measured
        // glyph by glyph, never from the table of plain advances.
        fontwriter::FontSpec kerned = KnownWidthFont();
        kerned.kerning = {{'~', '~', 1}};
        WriteTexture("ui/kerned.tga", 1024, 32);
        WriteBytes("ui/kerned.fnt", fontwriter::WriteFont(kerned));
        kernedFont = manager->GetFont(CStr("ui/kerned"), 0.0f);
        ASSERT_NE(kernedFont, nullptr);
    }
    void TearDown() override
    {
        if (font)
            font->Release();
        font = nullptr;
        if (kernedFont)
            kernedFont->Release();
        kernedFont = nullptr;
        UIResourceFixture::TearDown();
    }

    // A top-level widget of the type at the rectangle (workspace units),
    // with the test font.
    template <class W> W* Make(uint type, float x, float y, float w, float h)
    {
        auto* widget = static_cast<W*>(manager->Create(type));
        EXPECT_NE(widget, nullptr);
        manager->AddChild(widget);
        widget->SetPos(Rect2D{x, y, w, h}, true);
        widget->SetFont(font);
        return widget;
    }

    WidgetSource* LoadLayout(const std::string& body)
    {
        const std::string text = "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\n<layout>" + body + "</layout>\n";
        MemoryBuffer buffer(static_cast<uint>(text.size() + 1));
        buffer.Write(text.data(), static_cast<uint>(text.size()));
        buffer.Seek(0);
        CMemoryInputStream in(&buffer);
        return manager->LoadLayout(in, nullptr);
    }

    // Renders the widget alone and answers the glyph quads drawn, in order.
    std::vector<Glyph> Drawn(Widget* widget, uint colour = 0xFF808080u)
    {
        device()->ClearRecords();
        DrawContext ctx;
        ctx.clip = widget->GetPhysicalRect();
        ctx.colour = colour;
        widget->Render(ctx);
        std::vector<Glyph> out;
        for (const plat::gfx9::DrawSnapshot* s : device()->GetSnapshots()) {
            if (s->streams[0].stride != sizeof(IRenderFont::Vertex))
                continue;
            std::vector<IRenderFont::Vertex> v(s->vertices.size() / sizeof(IRenderFont::Vertex));
            if (!v.empty())
                std::memcpy(v.data(), s->vertices.data(), v.size() * sizeof(IRenderFont::Vertex));
            for (size_t q = 0; q + 5 < v.size(); q += 6)
                out.push_back({v[q + 1].x, v[q + 1].y, v[q + 2].x - v[q].x, v[q].y - v[q + 1].y, v[q].colour});
        }
        return out;
    }

    RenderFont* font = nullptr;
    RenderFont* kernedFont = nullptr;
};

} // namespace texttest
