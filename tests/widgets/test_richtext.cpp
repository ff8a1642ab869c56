// Rich text with the font of known glyph widths and an image set: the
// markup's segments and where the device drew them, tags and their caps,
// the translator, centring, and values made safe for markup.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "render/qlr_texture.h"
#include "support/log_capture.h"
#include "text_fixture.h"
#include "widgets/qlr_imageset.h"
#include "widgets/qlr_richtextwidget.h"

namespace {

using namespace qlr;
using namespace texttest;

// "{key name=...}" becomes a red text tag of the name; "{loop}" answers
// true without changing anything. Each call is counted.
class KeyTranslator : public RichTextWidget::TagTranslator {
public:
    bool Translate(SString<64>& name, Array<RichTextWidget::RichTextAttribute>& attributes) override
    {
        ++calls;
        names.push_back(name.cstr());
        if (name == "loop")
            return true;
        if (name != "key")
            return false;
        name.Set("text");
        for (RichTextWidget::RichTextAttribute& a : attributes) {
            if (a.name == "name")
                a.name.Set("value");
        }
        RichTextWidget::RichTextAttribute* colour = attributes.Append();
        colour->name.Set("color");
        colour->value.Set("255,0,0");
        return true;
    }
    int calls = 0;
    std::vector<std::string> names;
};

struct RichText : TextFixture {
    void SetUp() override
    {
        TextFixture::SetUp();
        WriteTexture("ui/icons.tga", 64, 32);
        WriteData("ui/icons.xml", std::string("<Imageset Imagefile=\"icons.tga\" Name=\"Icons\">"
                                              "<Image Name=\"Key\" XPos=\"8\" YPos=\"4\" Width=\"16\" "
                                              "Height=\"20\"/></Imageset>"));
        ASSERT_TRUE(manager->LoadImageSet(CStr("ui/icons.xml")));
    }
    RichTextWidget* MakeRich(float width)
    {
        auto* w = Make<RichTextWidget>(WIDGETTYPE_RICHTEXTWIDGET, 100, 50, width, 40);
        w->SetColor(0x80FFFFFFu);
        return w;
    }
};

struct Seg {
    std::string text; // "image" for an image
    float x, y;
    int line;
    uint colour;
};

std::vector<Seg> Segments(const RichTextWidget* w)
{
    std::vector<Seg> out;
    for (uint i = 0; i < w->GetNumTextSegments(); ++i) {
        const auto* s = w->GetTextSegment(i);
        out.push_back({Narrow(s->text), s->x, s->y, s->line, s->colour});
    }
    for (uint i = 0; i < w->GetNumImageSegments(); ++i) {
        const auto* s = w->GetImageSegment(i);
        out.push_back({"image", s->x, s->y, s->line, 0});
    }
    return out;
}

void ExpectSegments(const std::vector<Seg>& got, const std::vector<Seg>& want, const char* name)
{
    ASSERT_EQ(got.size(), want.size()) << name;
    for (size_t i = 0; i < want.size(); ++i) {
        EXPECT_EQ(got[i].text, want[i].text) << name << " #" << i;
        EXPECT_EQ(got[i].x, want[i].x) << name << " #" << i;
        EXPECT_EQ(got[i].y, want[i].y) << name << " #" << i;
        EXPECT_EQ(got[i].line, want[i].line) << name << " #" << i;
        if (want[i].text != "image") {
            EXPECT_EQ(got[i].colour, want[i].colour) << name << " #" << i;
        }
    }
}

constexpr uint W = 0x80FFFFFFu; // the widget's colour

TEST_F(RichText, MarkupBecomesPositionedSegments)
{
    const std::string long255 = "text value=\"" + std::string(242, 'A') + "\"";
    const std::string long256 = "text value=\"" + std::string(243, 'A') + "\"";
    ASSERT_EQ(long255.size(), 255u);
    struct Case {
        const char* name;
        std::string text;
        float width;
        int result;
        std::vector<Seg> segments;
    } cases[] = {
        {"one character", "A", 100, 0, {{"A", 0, 0, 0, W}}},
        {"words form one run", "AB CD", 100, 0, {{"AB CD", 0, 0, 0, W}}},
        {"the second word moves down without its blank", "ABCDE FGHIJ", 80, 1,
         {{"ABCDE ", 0, 0, 0, W}, {"FGHIJ", 0, 12, 1, W}}},
        {"a bar breaks the line", "AB|CD", 100, 1, {{"AB", 0, 0, 0, W}, {"CD", 0, 12, 1, W}}},
        {"a bar at the end adds no line", "AB|", 100, 0, {{"AB", 0, 0, 0, W}}},
        {"a wide word at a line's start overflows", "ABCDEFGHIJKL", 100, 0, {{"ABCDEFGHIJKL", 0, 0, 0, W}}},
        {"a wide word met within a line moves down", "{text value=\"AB\"}ABCDEFGHIJKL", 100, 1,
         {{"AB", 0, 0, 0, W}, {"ABCDEFGHIJKL", 0, 12, 1, W}}},
        {"a wide word before a bar stays", "{text value=\"AB\"}ABCDEFGHIJ|CD", 100, 1,
         {{"AB", 0, 0, 0, W}, {"ABCDEFGHIJ", 20, 0, 0, W}, {"CD", 0, 12, 1, W}}},
        {"a tag inside a word", "AB{text value=\"CD\" color=\"255,0,0,255\"}EF", 100, 0,
         {{"AB", 0, 0, 0, W}, {"CD", 20, 0, 0, 0xFFFF0000u}, {"EF", 40, 0, 0, W}}},
        {"colour channels kept to a byte each", "{text value=\"A\" color=\"300,-5,128,999\"}", 100, 0,
         {{"A", 0, 0, 0, 0xFFFF0080u}}},
        {"channels left out are 255", "{text value=\"A\" color=\"10,20\"}", 100, 0, {{"A", 0, 0, 0, 0xFF0A14FFu}}},
        {"an image centred on the line", "AB{image id=\"set:Icons image:Key\"}CD", 100, 0,
         {{"AB", 0, 0, 0, W}, {"CD", 36, 0, 0, W}, {"image", 20, -5, 0, 0}}},
        {"an image that does not fit moves down", "ABCDEFGH{image id=\"set:Icons image:Key\"}", 90, 1,
         {{"ABCDEFGH", 0, 0, 0, W}, {"image", 0, 7, 1, 0}}},
        {"an unknown image takes no room", "{image id=\"set:Icons image:None\"}AB", 100, 0, {{"AB", 0, 0, 0, W}}},
        {"an unterminated tag is dropped", "AB{text value=\"CD\"", 100, 0, {{"AB", 0, 0, 0, W}}},
        {"an unterminated value is dropped", "{text value=\"CD}EF", 100, 0, {{"EF", 0, 0, 0, W}}},
        {"an empty tag is passed over", "{}EF", 100, 0, {{"EF", 0, 0, 0, W}}},
        {"a tag of 255 bytes is read", "{" + long255 + "}", 100, 0, {{std::string(242, 'A'), 0, 0, 0, W}}},
        {"a longer tag is dropped", "{" + long256 + "}B", 100, 0, {{"B", 0, 0, 0, W}}},
        {"an unknown tag without translator", "{key name=\"F\"}B", 100, 0, {{"B", 0, 0, 0, W}}},
    };
    for (const Case& c : cases) {
        RichTextWidget* w = MakeRich(c.width);
        LogCapture log;
        EXPECT_EQ(w->SetTextEx(c.text.c_str(), 0, nullptr), c.result) << c.name;
        ExpectSegments(Segments(w), c.segments, c.name);
        EXPECT_EQ(w->GetNumLines(), uint(c.result + 1)) << c.name;
        w->Destroy();
    }
}

TEST_F(RichText, TheDeviceDrawsSegmentsWhereTheyLie)
{
    RichTextWidget* w = MakeRich(100);
    ASSERT_EQ(w->SetTextEx("AB{text value=\"C\" color=\"1,2,3,4\"}|D{image id=\"set:Icons image:Key\"}", 0, nullptr),
              1);
    const auto glyphs = Drawn(w, 0xFF00FF00u);
    ASSERT_EQ(glyphs.size(), 4u);
    // Segment x and y over the physical top-left (100, 50), each glyph half
    // a pixel right of and above the pen; the widget's alpha with the
    // segment's colour.
    struct Expect {
        float left, top;
        uint colour;
    } want[] = {{100.5f, 49.5f, 0x80FFFFFFu}, {110.5f, 49.5f, 0x80FFFFFFu}, {120.5f, 49.5f, 0x80010203u},
                {100.5f, 61.5f, 0x80FFFFFFu}};
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(glyphs[i].left, want[i].left) << i;
        EXPECT_EQ(glyphs[i].top, want[i].top) << i;
        EXPECT_EQ(glyphs[i].colour, want[i].colour) << i;
    }
    // The image: one strip of four widget vertices in the context colour,
    // centred on line 1 (top 50 + 12 + 5 - 10).
    const plat::gfx9::DrawSnapshot* image = nullptr;
    for (const plat::gfx9::DrawSnapshot* s : device()->GetSnapshots()) {
        if (s->streams[0].stride == sizeof(Widget::Vert))
            image = s;
    }
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->call, plat::gfx9::Call::DrawPrimitiveUP);
    std::vector<Widget::Vert> v(image->vertices.size() / sizeof(Widget::Vert));
    ASSERT_EQ(v.size(), 4u);
    std::memcpy(v.data(), image->vertices.data(), v.size() * sizeof(Widget::Vert));
    const ImageSet* set = nullptr;
    const ImageDef* key = manager->FindImage(CStr("set:Icons image:Key"), set);
    ASSERT_NE(key, nullptr);
    const float xs[4] = {110, 126, 110, 126}, ys[4] = {57, 57, 77, 77};
    const float us[4] = {key->ua, key->ub, key->ua, key->ub}, vs[4] = {key->va, key->va, key->vb, key->vb};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(v[i].x, xs[i]) << i;
        EXPECT_EQ(v[i].y, ys[i]) << i;
        EXPECT_EQ(v[i].u, us[i]) << i;
        EXPECT_EQ(v[i].v, vs[i]) << i;
        EXPECT_EQ(v[i].colour, 0xFF00FF00u) << i;
    }
    EXPECT_EQ(image->textures[0], set->GetTexture()->GetD3DTexture()->GetId());
}

TEST_F(RichText, ParseTagKeepsItsCaps)
{
    SString<64> name;
    Array<RichTextWidget::RichTextAttribute> attributes;
    struct Case {
        std::string tag;
        bool result;
        std::string name;
        std::vector<std::pair<std::string, std::string>> attributes; // those with name and value
    } cases[] = {
        {"text value=\"A B\" color=\"1,2\"", true, "text", {{"value", "A B"}, {"color", "1,2"}}},
        {"  image   id = \"x\"", true, "image", {{"id", "x"}}},
        {"", false, "", {}},
        {"=x", false, "", {}},
        {"\"x", false, "", {}},
        {std::string(70, 'n'), true, std::string(63, 'n'), {}},
        {"t " + std::string(70, 'a') + "=\"v\"", true, "t", {{std::string(63, 'a'), "v"}}},
        {"t a=\"" + std::string(300, 'v') + "\"", true, "t", {{"a", std::string(255, 'v')}}},
        {"t a=\"1\" b=\"unterminated", true, "t", {{"a", "1"}}},
        {"t a=\"1\" =\"2\"", true, "t", {{"a", "1"}}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(RichTextWidget::ParseTag(c.tag.c_str(), name, attributes), c.result) << c.tag;
        EXPECT_EQ(std::string(name.cstr()), c.name) << c.tag;
        std::vector<std::pair<std::string, std::string>> got;
        for (const auto& a : attributes) {
            if (!a.name.IsEmpty() && !a.value.IsEmpty())
                got.emplace_back(a.name.cstr(), a.value.cstr());
        }
        EXPECT_EQ(got, c.attributes) << c.tag;
    }
}

TEST_F(RichText, TheTranslatorRewritesEachTagOnce)
{
    RichTextWidget* w = MakeRich(100);
    KeyTranslator translator;
    w->SetTagTranslator(&translator);
    ASSERT_EQ(w->SetTextEx("{key name=\"F\"}{loop}{other}B", 0, nullptr), 0);
    ExpectSegments(Segments(w), {{"F", 0, 0, 0, 0xFFFF0000u}, {"B", 10, 0, 0, W}}, "translated");
    // One call for each tag, however often it answers true.
    EXPECT_EQ(translator.calls, 3);
    EXPECT_EQ(translator.names, (std::vector<std::string>{"key", "loop", "other"}));
    w->SetTagTranslator(nullptr);
    w->SetTextEx("{key name=\"F\"}B", 0, nullptr);
    EXPECT_EQ(translator.calls, 3);
    EXPECT_EQ(w->GetNumTextSegments(), 1u);
}

// Lays out a text of its own in another widget for every tag it sees.
class NestingTranslator : public RichTextWidget::TagTranslator {
public:
    explicit NestingTranslator(RichTextWidget* other) : m_pOther(other) {}
    bool Translate(SString<64>& name, Array<RichTextWidget::RichTextAttribute>&) override
    {
        m_pOther->SetTextEx("INNER WORDS|AND MORE OF THEM", 0, nullptr);
        name.Set("none");
        return false;
    }

private:
    RichTextWidget* m_pOther;
};

TEST_F(RichText, ATranslatorMayLayOutAnotherText)
{
    RichTextWidget* outer = MakeRich(1000);
    RichTextWidget* inner = MakeRich(1000);
    NestingTranslator translator(inner);
    outer->SetTagTranslator(&translator);
    ASSERT_EQ(outer->SetTextEx("AB {x} CD {y} EF", 0, nullptr), 0);
    ExpectSegments(Segments(outer), {{"AB ", 0, 0, 0, W}, {" CD ", 25, 0, 0, W}, {" EF", 55, 0, 0, W}}, "outer");
    EXPECT_EQ(inner->GetNumLines(), 2u);
}

TEST_F(RichText, LogsOnlyTheImagesItCannotShow)
{
    RichTextWidget* w = MakeRich(100);
    LogCapture log;
    w->SetTextEx("{image id=\"set:Icons image:None\"}{image id=\"Icons\"}{image}{text}{text value=\"\"}", 0, nullptr);
    EXPECT_TRUE(w->IsEmpty());
    EXPECT_EQ(log.lines, (std::vector<std::string>{
                             "4 ImageWidget::LoadImageFile can't set image 'set:Icons image:None'",
                             "4 ImageWidget::LoadImageFile can't load 'set:Icons image:None'",
                             "4 ImageWidget::LoadImageFile can't load 'Icons'",
                         }));
}

TEST_F(RichText, CentringAndContentWidth)
{
    RichTextWidget* w = MakeRich(100);
    w->SetTextOffset(10, 0);
    w->SetFlags(TextWidget::WF_CENTER, false);
    // Available 90: "AB" 20 wide starts at 35 whatever the offset; the
    // image follows the text of its line.
    ASSERT_EQ(w->SetTextEx("AB|C{image id=\"set:Icons image:Key\"}", 0, nullptr), 1);
    ExpectSegments(Segments(w), {{"AB", 35, 0, 0, W}, {"C", 32, 12, 1, W}, {"image", 42, 7, 1, 0}}, "centred");
    EXPECT_EQ(w->CalcContentWidth(), 26.0f);
    w->SetTextColor(0xFF123456u);
    EXPECT_EQ(w->GetTextSegment(0)->colour, 0xFF123456u);
    w->Clear();
    EXPECT_TRUE(w->IsEmpty());
    EXPECT_EQ(w->GetNumLines(), 0u);
    EXPECT_EQ(w->CalcContentWidth(), 0.0f);
    // No font or no room: nothing laid out.
    w->SetSize(10, 40, true);
    EXPECT_EQ(w->SetTextEx("AB", 0, nullptr), 0);
    EXPECT_TRUE(w->IsEmpty());
}

TEST_F(RichText, LayoutsAndTheFontsReferences)
{
    const int before = font->RefCount();
    WidgetSource* source = LoadLayout(
        "<widget class=\"RichTextWidget\" name=\"tip\"><property name=\"size\" value=\"100 40\"/>"
        "<property name=\"font\" value=\"ui/text\"/><property name=\"wrap\" value=\"true\"/>"
        "<property name=\"text\" value=\"AB{image id=&quot;set:Icons image:Key&quot;}\"/></widget>");
    ASSERT_NE(source, nullptr);
    Widget* root = manager->CreateWidgets(source, nullptr);
    auto* tip = RichTextWidget::SafeCast(root);
    ASSERT_NE(tip, nullptr);
    EXPECT_EQ(tip->GetClassTypeID(), 3003u);
    EXPECT_TRUE(tip->HasType(WIDGETTYPE_TEXTWIDGET));
    EXPECT_FALSE(tip->HasType(WIDGETTYPE_MULTILINETEXTWIDGET));
    EXPECT_EQ(tip->GetNumTextSegments(), 1u);
    EXPECT_EQ(tip->GetNumImageSegments(), 1u);
    EXPECT_EQ(font->RefCount(), before + 1);
    const ImageSet* set = nullptr;
    ASSERT_NE(manager->FindImage(CStr("set:Icons image:Key"), set), nullptr);
    const int textureRefs = set->GetTexture()->RefCount();
    root->Destroy();
    EXPECT_EQ(font->RefCount(), before);
    EXPECT_EQ(set->GetTexture()->RefCount(), textureRefs - 1);
    source->Release();
}

TEST_F(RichText, OutsideValuesCannotAddMarkup)
{
    struct Case {
        const char* value;
        const char* escaped;
        const char* stripped;
    } cases[] = {
        {"Ann", "Ann", "Ann"},
        {"{image id=\"set:Icons image:Key\"}", "(image id='set:Icons image:Key')", "image id=set:Icons image:Key"},
        {"a|b{text value=\"x\" color=\"255,0,0\"}", "a/b(text value='x' color='255,0,0')",
         "abtext value=x color=255,0,0"},
        {nullptr, "", ""},
    };
    String out;
    for (const Case& c : cases) {
        EXPECT_STREQ(RichTextWidget::MakePlainValue(out, c.value, false), c.escaped);
        EXPECT_STREQ(RichTextWidget::MakePlainValue(out, c.value, true), c.stripped);
    }
    // A chat line placed in markup through a value stays one plain run.
    RichTextWidget* w = MakeRich(1000);
    const char* values[] = {RichTextWidget::MakePlainValue(out, "{image id=\"set:Icons image:Key\"}|x", false),
                            nullptr};
    w->SetTextEx("Said: %1", 0, values);
    EXPECT_EQ(w->GetNumImageSegments(), 0u);
    ASSERT_EQ(w->GetNumTextSegments(), 1u);
    EXPECT_EQ(Narrow(w->GetTextSegment(0)->text), "Said: (image id='set:Icons image:Key')/x");
}

} // namespace
