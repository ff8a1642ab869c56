// Fonts read from files written by the tests' font writer: loading and
// sharing, the refusals, measuring and drawing positions, and the batch.
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <string>

#include "font_writer.h"
#include "materials/material_identity.h"
#include "render/qlr_texture.h"
#include "ui_resource_fixture.h"
#include "widgets/qlr_irenderfont.h"

namespace {

using namespace qlr;
using fontwriter::FontSpec;
using fontwriter::TestFont;
using fontwriter::WriteFont;

struct RenderFontTest : uitest::UIResourceFixture {
    // The test font as "ui/test" (its texture 64 x 32) from its description.
    IRenderFont* Load(const FontSpec& spec, const char* name = "ui/test", float scale = 0.0f)
    {
        WriteTexture("ui/test.tga", 64, 32);
        WriteBytes("ui/test.fnt", WriteFont(spec));
        return static_cast<IRenderFont*>(manager->GetFont(CStr(name), scale));
    }
    static std::vector<IRenderFont::Vertex> Verts(const plat::gfx9::DrawSnapshot* s)
    {
        std::vector<IRenderFont::Vertex> out(s->vertices.size() / sizeof(IRenderFont::Vertex));
        if (!out.empty())
            std::memcpy(out.data(), s->vertices.data(), out.size() * sizeof(IRenderFont::Vertex));
        return out;
    }
};

TEST_F(RenderFontTest, LoadsOncePerNameWhateverTheScale)
{
    IRenderFont* font = Load(TestFont(), "ui/test", 2.0f);
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(CStr(font->GetName()), CStr("ui/test"));
    EXPECT_EQ(CStr(font->GetFontName()), CStr("Test Face"));
    EXPECT_EQ(font->GetHeight(), 20u); // the first glyph's 10 pixels x 2
    EXPECT_EQ(font->GetOriginalHeight(), 16u);
    EXPECT_EQ(font->GetScale(), 2.0f);
    RenderFont* again = manager->GetFont(CStr("UI/Test"), 1.0f);
    EXPECT_TRUE(material_identity::SameCounted(again, font)); // the font the manager has
    EXPECT_EQ(again->GetScale(), 2.0f);
    EXPECT_EQ(font->RefCount(), 2);
    again->Release();
    EXPECT_EQ(manager->GetNumFonts(), 1u);
    font->Release();
    EXPECT_EQ(manager->GetNumFonts(), 0u);
    // Gone with its last reference: the next request loads it anew.
    RenderFont* fresh = manager->GetFont(CStr("ui/test"), 0.0f);
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(fresh->GetScale(), 1.0f);
    fresh->Release();
}

TEST_F(RenderFontTest, ScaledOffsetsStayWithinRange)
{
    FontSpec spec = TestFont();
    spec.verticalOffset = -0x7FFFFFFF;
    IRenderFont* font = Load(spec, "ui/test", 2.0f);
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(font->GetVerticalOffset(), INT_MIN);
    PSize size;
    ASSERT_TRUE(font->MeasureText("AB", 2, &size, 1e30f));
    EXPECT_EQ(size.cx, INT_MAX);
    font->Release();
}

TEST_F(RenderFontTest, GlyphsAddressTheHalfTexel)
{
    IRenderFont* font = Load(TestFont());
    ASSERT_NE(font, nullptr);
    ASSERT_EQ(font->GetNumGlyphs(), 5u);
    // 'A' at (8, 0) size 6 x 10 on 64 x 32: half texels (32767 / 64) / 2 =
    // 255 and (32767 / 32) / 2 = 511.
    const IRenderFont::Glyph& a = font->GlyphOf('A');
    EXPECT_EQ(a.uL, 8 * 32767 / 64 + 255);
    EXPECT_EQ(a.vT, 511);
    EXPECT_EQ(a.uR, 14 * 32767 / 64 + 255);
    EXPECT_EQ(a.vB, 10 * 32767 / 32 + 511);
    EXPECT_EQ(a.width, 6.0f);
    EXPECT_EQ(a.left, 1.0f);
    EXPECT_EQ(a.right, 2.0f);
    // Codes below 32 get no glyph and take no index; unknown codes are spaces.
    EXPECT_EQ(&font->GlyphOf(30), &font->GlyphOf(' '));
    EXPECT_EQ(&font->GlyphOf('Z'), &font->GlyphOf(' '));
    EXPECT_EQ(font->GlyphOf('!').width, 2.0f);
    // The pairs were stored out of order: both are found.
    EXPECT_EQ(font->Kerning('A', 'B'), -2.0f);
    EXPECT_EQ(font->Kerning('B', 'A'), 3.0f);
    EXPECT_EQ(font->Kerning('A', 'C'), 0.0f);
    font->Release();
}

TEST_F(RenderFontTest, VersionTwoHasNoBearings)
{
    FontSpec spec = TestFont();
    spec.form = "FNT2";
    IRenderFont* font = Load(spec);
    ASSERT_NE(font, nullptr);
    for (uint i = 0; i < font->GetNumGlyphs(); ++i) {
        EXPECT_EQ(font->GetGlyph(i).left, 0.0f);
        EXPECT_EQ(font->GetGlyph(i).right, 0.0f);
    }
    font->Release();
}

TEST_F(RenderFontTest, RefusedFilesRegisterNothing)
{
    struct Case {
        const char* what;
        FontSpec spec;
        const char* name;
    };
    FontSpec older = TestFont();
    older.form = "FONT";
    FontSpec fewGlyphs = TestFont();
    fewGlyphs.glyphCount = 4; // five codes of 32 and above are mapped
    FontSpec shortRects = TestFont();
    shortRects.glyphs.pop_back();
    FontSpec noHead = TestFont();
    noHead.head = false; // a missing chunk leaves its data empty: accepted
    std::vector<Case> cases = {
        {"older form", older, "ui/test"},
        {"map past the glyph count", fewGlyphs, "ui/test"},
        {"fewer texture records than glyphs", shortRects, "ui/test"},
        {"name too long", TestFont(), nullptr},
        {"no file", TestFont(), "ui/none"},
    };
    const std::string longName = "ui/" + std::string(260, 'x');
    for (const Case& c : cases) {
        RenderFont* font = Load(c.spec, c.name ? c.name : longName.c_str());
        EXPECT_EQ(font, nullptr) << c.what;
        EXPECT_EQ(manager->GetNumFonts(), 0u) << c.what;
    }
    // A file without its texture.
    WriteBytes("ui/lonely.fnt", WriteFont(TestFont()));
    EXPECT_EQ(manager->GetFont(CStr("ui/lonely"), 0.0f), nullptr);
    EXPECT_EQ(manager->GetNumFonts(), 0u);
    IRenderFont* headless = Load(noHead);
    ASSERT_NE(headless, nullptr);
    EXPECT_EQ(CStr(headless->GetFontName()), CStr(""));
    headless->Release();
}

TEST_F(RenderFontTest, MeasuresLinesBearingsKerningAndUnknownCodes)
{
    IRenderFont* font = Load(TestFont());
    ASSERT_NE(font, nullptr);
    struct Case {
        const char* text;
        uint length;
        int cx, cy;
    } cases[] = {
        // With its length the pair's kerning is left out; up to the zero
        // it counts: 'A' 6 + 2 - 2, 'B' -1 + 5 + 1.
        {"AB", 2, 13, 10},
        {"AB", 100, 11, 10},
        // The first glyph: the next glyph's bearing (-9) pulls it back, so
        // the text is moved right by 1.
        {"AC", 2, 9, 10},
        // Line breaks: one height + 1 each; the glyph after one gets its
        // bearing.
        {"A\nB", 3, 8, 21},
        {"\n\n", 2, 0, 32},
        {"Z", 1, 4, 10},
        // The first glyph gets no left bearing of its own: 2 + 1.
        {"!", 1, 3, 10},
        {"AB", 0, 0, 10},
    };
    for (const Case& c : cases) {
        PSize size;
        ASSERT_TRUE(font->MeasureText(c.text, c.length, &size, 0.0f)) << c.text;
        EXPECT_EQ(size.cx, c.cx) << c.text << " " << c.length;
        EXPECT_EQ(size.cy, c.cy) << c.text << " " << c.length;
        const std::vector<ushort> wide(c.text, c.text + std::strlen(c.text) + 1);
        PSize wideSize;
        ASSERT_TRUE(font->MeasureText(wide.data(), c.length, &wideSize, 0.0f));
        EXPECT_EQ(wideSize.cx, c.cx) << c.text;
    }
    PSize scaled;
    ASSERT_TRUE(font->MeasureText("AB", 2, &scaled, 2.0f));
    EXPECT_EQ(scaled.cx, 26);
    EXPECT_EQ(scaled.cy, 20);
    PSize size;
    EXPECT_FALSE(font->MeasureText(static_cast<const char*>(nullptr), 2, &size, 0.0f));
    EXPECT_FALSE(font->MeasureText("AB", 2, nullptr, 0.0f));
    font->Release();
}

TEST_F(RenderFontTest, DrawsGlyphQuadsAtThePen)
{
    IRenderFont* font = Load(TestFont());
    ASSERT_NE(font, nullptr);
    struct Case {
        const char* text;
        std::vector<float> lefts, tops;
    } cases[] = {
        // Drawing kerns the last pair too: 'A' at 0.5, 'B' at 0.5 + 6 + 0 - 1.
        {"AB", {0.5f, 5.5f}, {-0.5f, -0.5f}},
        // The first glyph is moved right when the next one's bearing would
        // pull the pair left of the start.
        {"AC", {1.5f, 0.5f}, {-0.5f, -0.5f}},
        // A line break returns to the start one height lower; the glyph
        // after it gets its bearing.
        {"A\nB", {0.5f, -0.5f}, {-0.5f, 9.5f}},
        {"Z", {0.5f}, {-0.5f}},
    };
    for (const Case& c : cases) {
        device()->ClearRecords();
        ASSERT_TRUE(font->BeginDraw(0, nullptr));
        ASSERT_TRUE(font->DrawText(0, 0, c.text, uint(std::strlen(c.text)), 0xFF112233u, 0.0f, 0.0f, 0.0f));
        font->EndDraw();
        auto draws = device()->GetSnapshots();
        ASSERT_EQ(draws.size(), 1u) << c.text;
        EXPECT_EQ(draws[0]->call, plat::gfx9::Call::DrawPrimitive);
        EXPECT_EQ(draws[0]->args[2], 2 * c.lefts.size());
        EXPECT_EQ(draws[0]->streams[0].stride, 16u);
        const auto v = Verts(draws[0]);
        ASSERT_EQ(v.size(), 6 * c.lefts.size());
        for (size_t q = 0; q < c.lefts.size(); ++q) {
            // (L, B) (L, T) (R, B) (R, T) (R, B) (L, T)
            EXPECT_FLOAT_EQ(v[6 * q].x, c.lefts[q]) << c.text << " glyph " << q;
            EXPECT_FLOAT_EQ(v[6 * q + 1].y, c.tops[q]) << c.text << " glyph " << q;
            EXPECT_FLOAT_EQ(v[6 * q].y, c.tops[q] + 10.0f);
            EXPECT_EQ(v[6 * q].colour, 0xFF112233u);
        }
    }
    // Space's coordinates for an unknown code.
    const IRenderFont::Glyph& space = font->GlyphOf(' ');
    const auto v = Verts(device()->GetSnapshots()[0]);
    EXPECT_EQ(v[1].u, space.uL);
    EXPECT_EQ(v[1].v, space.vT);
    font->Release();
}

TEST_F(RenderFontTest, OneBatchAtATime)
{
    IRenderFont* font = Load(TestFont());
    ASSERT_NE(font, nullptr);
    EXPECT_FALSE(font->DrawText(0, 0, "A", 1, 0, 0, 0, 0));
    ASSERT_TRUE(font->BeginDraw(FONT_CLIP | FONT_SHADOW, &(const Rect2D&)Rect2D{5, 6, 10, 20}));
    EXPECT_FALSE(font->BeginDraw(0, nullptr));
    // Only control characters: nothing drawn, true.
    EXPECT_TRUE(font->DrawText(0, 0, "\n\n", 2, 0, 0, 0, 0));
    EXPECT_TRUE(font->DrawText(0, 0, "A", 0, 0, 0, 0, 0));
    device()->ClearRecords();
    // Long texts go in draws of at most 6144 vertices.
    const std::string text(2500, 'A');
    EXPECT_TRUE(font->DrawText(0, 0, text.c_str(), uint(text.size()), 0, 0, 0, 0));
    font->EndDraw();
    auto draws = device()->GetSnapshots();
    ASSERT_EQ(draws.size(), 3u);
    EXPECT_EQ(draws[0]->args[2], 2u * 1024);
    EXPECT_EQ(draws[1]->args[2], 2u * 1024);
    EXPECT_EQ(draws[2]->args[2], 2u * 452);
    // The clip and the shadow's sample offsets were set for the batch.
    EXPECT_EQ(draws[0]->psFloat[4][2], 15.0f);
    EXPECT_EQ(draws[0]->psFloat[4][3], 26.0f);
    EXPECT_FLOAT_EQ(draws[0]->psFloat[8][0], -1.5f / 64);
    EXPECT_EQ(draws[0]->psFloat[8][2], 0.5f);
    EXPECT_EQ(draws[0]->psFloat[9][2], 1.0f);
    EXPECT_EQ(draws[0]->psFloat[5][3], 1.0f);
    EXPECT_EQ(draws[0]->renderStates[plat::gfx9::RS_ALPHAFUNC], uint(CMPFUNC_GREATEREQUAL));
    EXPECT_EQ(draws[0]->renderStates[plat::gfx9::RS_ALPHAREF], 1u);
    EXPECT_FALSE(IRenderFont::IsBatchOpen());
    font->Release();
}

TEST_F(RenderFontTest, TheDefaultFontIsHeldByTheManagerAndByItsCaller)
{
    WriteTexture("ui/test.tga", 64, 32);
    WriteBytes("ui/test.fnt", WriteFont(TestFont()));
    RenderFont* font = manager->LoadDefaultFont("ui/test");
    ASSERT_NE(font, nullptr);
    EXPECT_TRUE(material_identity::SameCounted(manager->GetDefaultFont(), font));
    EXPECT_EQ(font->RefCount(), 2);
    // Another default font (none here): the caller's font stays usable
    // until it gives its reference back.
    EXPECT_EQ(manager->LoadDefaultFont("ui/none"), nullptr);
    EXPECT_EQ(manager->GetDefaultFont(), nullptr);
    ASSERT_EQ(manager->GetNumFonts(), 1u);
    EXPECT_EQ(CStr(font->GetFontName()), CStr("Test Face"));
    EXPECT_EQ(font->RefCount(), 1);
    manager->ReleaseFont(font);
    EXPECT_EQ(manager->GetNumFonts(), 0u);
}

} // namespace
