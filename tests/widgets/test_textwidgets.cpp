// The text widgets with a font of known glyph widths: wrapping, drawing
// positions by flag, the layout properties, the font references and the
// shared scratch string.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/qlr_memory.h"
#include "materials/material_identity.h"
#include "text_fixture.h"
#include "widgets/qlr_multilinetextwidget.h"
#include "widgets/qlr_textscratch.h"

namespace {

using namespace qlr;
using namespace texttest;

struct TextWidgets : TextFixture {
    std::vector<std::string> Lines(const MultilineTextWidget* w)
    {
        std::vector<std::string> out;
        for (uint i = 0; i < w->GetNumLines(); ++i)
            out.push_back(Narrow(w->GetLine(i)));
        return out;
    }
};

std::vector<std::string> Repeat(const std::string& line, size_t n)
{
    return std::vector<std::string>(n, line);
}

TEST_F(TextWidgets, WrapsAtBreaksAndCutsWordsThatDoNotFit)
{
    std::string seventy;
    for (int i = 0; i < 70; ++i)
        seventy += "A|";
    struct Case {
        const char* name;
        std::string text;
        float width;
        int result;
        std::vector<std::string> lines;
    } cases[] = {
        {"bar between words", "AB|CD", 100, 1, {"AB", "CD"}},
        {"bar at the end leaves the next line untouched", "AB|", 100, 1, {"AB"}},
        {"two bars make an empty line", "AB||CD", 100, 2, {"AB", "", "CD"}},
        {"a blank breaks and is trimmed", "AB CD", 30, 1, {"AB", "CD"}},
        {"the line keeps what fits", "AB CD EF", 55, 1, {"AB CD", "EF"}},
        {"a hyphen opens the next line", "AB-CD", 30, 1, {"AB", "-CD"}},
        {"a colon opens the next line", "AB:CD", 30, 1, {"AB", ":CD"}},
        {"a word exactly as wide as the line fits", "ABC", 30, 0, {"ABC"}},
        {"a word one pixel wider is cut", "ABC", 29, 2, {"AB-", "C-"}},
        {"a long word in dash-ended pieces", "ABCDEFGH", 35, 3, {"ABC-", "DEF-", "GH-"}},
        {"a cut word then the rest", "ABCDE F", 35, 2, {"ABC-", "DE-", "F"}},
        {"sixty-four lines at most", seventy, 1000, 64, Repeat("A", 64)},
        {"room for the dash alone", "AB", 4, 64, Repeat("-", 64)},
        {"room for less than the dash", "AB", 3, 64, Repeat("-", 64)},
        {"no width", "AB CD", 0, 0, {""}},
        {"an empty text stores an empty line", "", 100, 0, {""}},
    };
    // The plain font's advances and the kerned font's glyph-by-glyph
    // measures agree.
    ASSERT_NE(font->GetPlainAdvances(1.0f), nullptr);
    ASSERT_EQ(kernedFont->GetPlainAdvances(1.0f), nullptr);
    for (RenderFont* used : {font, kernedFont}) {
        for (const Case& c : cases) {
            auto* w = Make<MultilineTextWidget>(WIDGETTYPE_MULTILINETEXTWIDGET, 0, 0, c.width, 100);
            w->SetFont(used);
            EXPECT_EQ(w->SetTextEx(0, c.text.c_str(), MultilineTextWidget::TEXT_WRAP, nullptr), c.result)
                << c.name << " " << used->GetName().cstr();
            EXPECT_EQ(Lines(w), c.lines) << c.name << " " << used->GetName().cstr();
            w->Destroy();
        }
    }
}

TEST_F(TextWidgets, PlainAdvancesAddUpToTheMeasure)
{
    const float* advances = font->GetPlainAdvances(0.0f);
    ASSERT_NE(advances, nullptr);
    EXPECT_EQ(font->GetPlainAdvances(2.0f), nullptr);
    std::u16string text;
    uint32_t seed = 7;
    for (int i = 0; i < 400; ++i) {
        seed = seed * 1664525u + 1013904223u;
        text += char16_t(32 + (seed >> 8) % 224);
        PSize size;
        ASSERT_TRUE(font->MeasureText(reinterpret_cast<const ushort*>(text.data()), uint(text.size()), &size, 1.0f));
        float sum = 0.0f;
        for (char16_t c : text)
            sum += advances[c];
        ASSERT_EQ(float(size.cx), sum) << i;
    }
    // A font with a left bearing or kerning has no such table.
    WriteTexture("ui/test.tga", 64, 32);
    WriteBytes("ui/test.fnt", fontwriter::WriteFont(fontwriter::TestFont()));
    RenderFont* bearings = manager->GetFont(CStr("ui/test"), 0.0f);
    ASSERT_NE(bearings, nullptr);
    EXPECT_EQ(bearings->GetPlainAdvances(1.0f), nullptr);
    bearings->Release();
}

TEST_F(TextWidgets, WrapStartsAtTheLineGivenAndClearsTheRestOnRequest)
{
    auto* w = Make<MultilineTextWidget>(WIDGETTYPE_MULTILINETEXTWIDGET, 0, 0, 100, 100);
    for (uint i = 0; i < 5; ++i)
        EXPECT_EQ(w->SetText(i, "OLD"), 1);
    // Without clearing, the lines after the wrapped text keep theirs.
    EXPECT_EQ(w->SetTextEx(1, "AB|CD", MultilineTextWidget::TEXT_WRAP, nullptr), 2);
    EXPECT_EQ(Lines(w), (std::vector<std::string>{"OLD", "AB", "CD", "OLD", "OLD"}));
    EXPECT_EQ(w->SetTextEx(1, "EF", MultilineTextWidget::TEXT_WRAP | MultilineTextWidget::TEXT_CLEAR, nullptr), 1);
    EXPECT_EQ(Lines(w), (std::vector<std::string>{"OLD", "EF", "", "", ""}));
    // A wrap that starts at the last line or beyond writes nothing.
    EXPECT_EQ(w->SetTextEx(70, "AB", MultilineTextWidget::TEXT_WRAP, nullptr), 70);
    EXPECT_EQ(w->GetNumLines(), 71u);
    EXPECT_TRUE(w->GetLine(70).IsEmpty());
    // Without wrapping the expansion goes to the line whole, at any number.
    const char* values[] = {"five", nullptr};
    EXPECT_EQ(w->SetTextEx(80, "AB %1 CD EF GH IJ KL MN", 0, values), 80);
    EXPECT_EQ(Narrow(w->GetLine(80)), "AB five CD EF GH IJ KL MN");
    w->Clear(2, 100);
    EXPECT_EQ(w->GetNumLines(), 102u);
    EXPECT_EQ(Narrow(w->GetLine(1)), "EF");
    w->Clear(110, 0);
    EXPECT_EQ(w->GetNumLines(), 110u);
    w->Clear();
    EXPECT_TRUE(w->GetLine(1).IsEmpty());
    EXPECT_EQ(w->GetNumLines(), 110u);
    // A line number no list could hold (a script's -1) is refused.
    EXPECT_EQ(w->SetText(0xFFFFFFFFu, "X"), 0);
    EXPECT_EQ(w->SetTextEx(0xFFFFFFFFu, "X", 0, nullptr), 0);
    EXPECT_EQ(w->GetNumLines(), 110u);
    // Without a font nothing is stored and the list does not grow.
    auto* bare = static_cast<MultilineTextWidget*>(manager->Create(WIDGETTYPE_MULTILINETEXTWIDGET));
    EXPECT_EQ(bare->GetFont(), nullptr);
    EXPECT_EQ(bare->SetTextEx(3, "AB", 0, nullptr), 0);
    EXPECT_EQ(bare->GetNumLines(), 0u);
}

TEST_F(TextWidgets, WrapMeasuresAtTheTextScale)
{
    // Workspace 400 x 300 on 800 x 600 pixels: twice the size.
    manager->SetWorkspaceSize(400, 300);
    auto* w = Make<MultilineTextWidget>(WIDGETTYPE_MULTILINETEXTWIDGET, 0, 0, 30, 50);
    EXPECT_EQ(w->GetTextScale(), 2.0f);
    EXPECT_EQ(w->SetTextEx(0, "AB CD", MultilineTextWidget::TEXT_WRAP, nullptr), 1);
    EXPECT_EQ(Lines(w), (std::vector<std::string>{"AB", "CD"}));
    w->SetFlags(TextWidget::WF_EXACTTEXT, false);
    EXPECT_EQ(w->GetTextScale(), 1.0f);
    EXPECT_EQ(w->SetTextEx(0, "AB CD", MultilineTextWidget::TEXT_WRAP, nullptr), 0);
    EXPECT_EQ(Narrow(w->GetLine(0)), "AB CD");
    // The text offset narrows the room.
    w->SetTextOffset(20, 0);
    EXPECT_EQ(w->SetTextEx(0, "AB CD", MultilineTextWidget::TEXT_WRAP, nullptr), 1);
}

TEST_F(TextWidgets, OneLineIsPlacedByItsFlags)
{
    // 200 x 40 at (100, 50); "AB" is 20 wide, a line 10 + 2 high. A glyph
    // quad starts half a pixel right of and above the pen.
    struct Case {
        const char* name;
        uint flags;
        int offsetX, offsetY;
        float left, top;
    } cases[] = {
        {"top left", 0, 0, 0, 100.5f, 49.5f},
        {"centred", TextWidget::WF_CENTER, 0, 0, 190.5f, 49.5f},
        {"right", TextWidget::WF_RALIGN, 0, 0, 280.5f, 49.5f},
        {"right beats centred", TextWidget::WF_CENTER | TextWidget::WF_RALIGN, 0, 0, 280.5f, 49.5f},
        {"vertically centred", TextWidget::WF_VCENTER, 0, 0, 100.5f, 63.5f},
        {"offset", 0, 3, 4, 103.5f, 53.5f},
        {"offset from the right", TextWidget::WF_RALIGN | TextWidget::WF_VCENTER, -5, 2, 275.5f, 65.5f},
    };
    for (const Case& c : cases) {
        auto* w = Make<TextWidget>(WIDGETTYPE_TEXTWIDGET, 100, 50, 200, 40);
        w->SetFlags(c.flags, false);
        w->SetTextOffset(c.offsetX, c.offsetY);
        w->SetText("AB");
        const auto glyphs = Drawn(w, 0x80402010u);
        ASSERT_EQ(glyphs.size(), 2u) << c.name;
        EXPECT_EQ(glyphs[0].left, c.left) << c.name;
        EXPECT_EQ(glyphs[0].top, c.top) << c.name;
        EXPECT_EQ(glyphs[1].left, c.left + 10) << c.name;
        EXPECT_EQ(glyphs[0].colour, 0x80402010u) << c.name;
        w->Destroy();
    }
}

TEST_F(TextWidgets, ExactTextKeepsItsSizeWhenTheWidgetScales)
{
    manager->SetWorkspaceSize(400, 300);
    auto* w = Make<TextWidget>(WIDGETTYPE_TEXTWIDGET, 10, 10, 100, 20);
    w->SetText("A");
    auto glyphs = Drawn(w);
    ASSERT_EQ(glyphs.size(), 1u);
    EXPECT_EQ(glyphs[0].width, 20.0f);
    EXPECT_EQ(glyphs[0].height, 20.0f);
    EXPECT_EQ(w->GetTextSize().cx, 20);
    w->SetFlags(TextWidget::WF_EXACTTEXT, false);
    glyphs = Drawn(w);
    ASSERT_EQ(glyphs.size(), 1u);
    EXPECT_EQ(glyphs[0].width, 10.0f);
    EXPECT_EQ(glyphs[0].height, 10.0f);
    EXPECT_EQ(w->GetTextSize().cx, 10);
    // The same bit means no-wrap to image widgets: the value is shared.
    EXPECT_EQ(uint(TextWidget::WF_EXACTTEXT), uint(WF_NOWRAP));
}

TEST_F(TextWidgets, LinesAreDrawnOneLineHeightApart)
{
    auto* w = Make<MultilineTextWidget>(WIDGETTYPE_MULTILINETEXTWIDGET, 0, 0, 100, 100);
    w->SetText(1, "A");
    w->SetText(3, "B");
    auto glyphs = Drawn(w);
    ASSERT_EQ(glyphs.size(), 2u);
    EXPECT_EQ(glyphs[0].top, 11.5f);
    EXPECT_EQ(glyphs[1].top, 35.5f);
    // Centred, the block from the first to the last non-empty line is
    // centred; the empty line inside it keeps its height.
    w->SetFlags(TextWidget::WF_VCENTER | TextWidget::WF_CENTER, false);
    glyphs = Drawn(w);
    ASSERT_EQ(glyphs.size(), 2u);
    EXPECT_EQ(glyphs[0].top, 31.5f); // (100 - 3 x 12) / 2
    EXPECT_EQ(glyphs[1].top, 55.5f);
    EXPECT_EQ(glyphs[0].left, 45.5f);
    // Lines below the bottom edge are not drawn.
    w->SetSize(100, 30, true);
    w->ClearFlags(TextWidget::WF_VCENTER);
    glyphs = Drawn(w);
    EXPECT_EQ(glyphs.size(), 1u);
    // All empty: nothing, centred or not.
    w->Clear();
    EXPECT_TRUE(Drawn(w).empty());
    w->SetFlags(TextWidget::WF_VCENTER, false);
    EXPECT_TRUE(Drawn(w).empty());
}

TEST_F(TextWidgets, LayoutsGiveFlagsTextFontOffsetAndSpacing)
{
    auto p = [](const char* name, const char* value) {
        return std::string("<property name=\"") + name + "\" value=\"" + value + "\"/>";
    };
    const std::string layout =
        "<widget class=\"TextWidget\" name=\"title\">" + p("text", "%1 Hello") + p("font", "ui/text") +
        p("exact text", "true") + p("text halign", "right") + p("text valign", "center") +
        p("text offset", "3.7 -4.2") + p("text spacing", "1 6") + "<widget class=\"MultilineTextWidget\" name=\"body\">" +
        p("size", "30 100") + p("wrap", "true") + p("text", "AB CD") + p("font", "ui/text") + "</widget>" +
        "<widget class=\"TextWidget\" name=\"missing\">" + p("font", "ui/none") + "</widget></widget>";
    WidgetSource* source = LoadLayout(layout);
    ASSERT_NE(source, nullptr);
    const int before = font->RefCount();
    Widget* root = manager->CreateWidgets(source, nullptr);
    ASSERT_NE(root, nullptr);
    auto* title = TextWidget::SafeCast(root);
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(root->GetClassTypeID(), 3001u);
    EXPECT_EQ(title->GetFlags() & 0x3C0000u, TextWidget::WF_RALIGN | TextWidget::WF_VCENTER | TextWidget::WF_EXACTTEXT);
    // Expanded: a placeholder without a value disappears.
    EXPECT_EQ(Narrow(title->GetText()), " Hello");
    EXPECT_TRUE(material_identity::SameCounted(title->GetFont(), font));
    EXPECT_EQ(title->GetTextOffset().x, 3.0f);
    EXPECT_EQ(title->GetTextOffset().y, -4.0f);
    EXPECT_EQ(title->GetXSpacing(), 1.0f);
    EXPECT_EQ(title->GetYSpacing(), 6.0f);
    auto* body = MultilineTextWidget::SafeCast(root->FindAnyWidget(CStr("body")));
    ASSERT_NE(body, nullptr);
    EXPECT_EQ(body->GetClassTypeID(), 3002u);
    EXPECT_TRUE(body->HasType(WIDGETTYPE_TEXTWIDGET));
    // Wrapped with the layout's font at the layout's width.
    EXPECT_EQ(Lines(body), (std::vector<std::string>{"AB", "CD"}));
    EXPECT_EQ(body->GetYSpacing(), 0.0f);
    // A font the manager cannot load leaves the default (none here).
    auto* missing = TextWidget::SafeCast(root->FindAnyWidget(CStr("missing")));
    ASSERT_NE(missing, nullptr);
    EXPECT_EQ(missing->GetFont(), nullptr);
    // Each widget holds one reference; the layout's lookups hold none.
    EXPECT_EQ(font->RefCount(), before + 2);
    root->DestroyWithChildren();
    EXPECT_EQ(font->RefCount(), before);
    source->Release();
}

TEST_F(TextWidgets, FontsAreCountedReferences)
{
    const int start = font->RefCount();
    auto* w = Make<TextWidget>(WIDGETTYPE_TEXTWIDGET, 0, 0, 10, 10);
    EXPECT_EQ(font->RefCount(), start + 1);
    w->SetFont(font);
    EXPECT_EQ(font->RefCount(), start + 1);
    // None means the manager's default font.
    ASSERT_TRUE(material_identity::SameCounted(manager->LoadDefaultFont("ui/text"), font));
    manager->ReleaseFont(font); // the caller's reference
    const int withDefault = font->RefCount();
    auto* other = static_cast<TextWidget*>(manager->Create(WIDGETTYPE_TEXTWIDGET));
    EXPECT_TRUE(material_identity::SameCounted(other->GetFont(), font)); // taken as it entered the manager
    EXPECT_EQ(font->RefCount(), withDefault + 1);
    w->SetFont(nullptr);
    EXPECT_TRUE(material_identity::SameCounted(w->GetFont(), font));
    EXPECT_EQ(font->RefCount(), withDefault + 1);
    other->Destroy();
    w->Destroy();
    EXPECT_EQ(font->RefCount(), withDefault - 1);
    // The script natives take only fonts the manager knows.
    EXPECT_TRUE(manager->HasFont(font));
    int notAFont = 0;
    EXPECT_FALSE(manager->HasFont(&notAFont));
    EXPECT_FALSE(manager->HasFont(nullptr));
}

TEST_F(TextWidgets, TheScratchStringEmptiesOnAFullFlush)
{
    auto* w = Make<MultilineTextWidget>(WIDGETTYPE_MULTILINETEXTWIDGET, 0, 0, 100, 100);
    ASSERT_EQ(w->SetTextEx(0, "AB CD", MultilineTextWidget::TEXT_WRAP, nullptr), 0);
    TextScratch& scratch = TextScratch::Get();
    bool registered = false;
    for (FlushableObject* o = MemoryManager::GetFlushableObjects(); o; o = o->GetNextFlushableObject())
        registered = registered || o == &scratch;
    EXPECT_TRUE(registered);
    EXPECT_FALSE(scratch.text.IsEmpty());
    scratch.Flush(99);
    EXPECT_FALSE(scratch.text.IsEmpty());
    MemoryManager::Flush(100);
    EXPECT_TRUE(scratch.text.IsEmpty());
    EXPECT_EQ(scratch.text.Capacity(), 0u);
    // The lines are the widget's own.
    EXPECT_EQ(Narrow(w->GetLine(0)), "AB CD");
}

} // namespace
