#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "common/qlr_memorybuffer.h"
#include "common/qlr_staticbuffer.h"
#include "common/qlr_stream.h"
#include "files/qlr_xml.h"
#include "support/heap_requests.h"
#include "support/temp_folder.h"

using namespace qlr;

namespace {

std::string ReadData(const char* name)
{
    std::ifstream file(std::string(QLR_TEST_DATA_DIR) + "/files/" + name, std::ios::binary);
    std::stringstream all;
    all << file.rdbuf();
    return all.str();
}

bool Load(TiXmlDocument& doc, const std::string& text)
{
    CBufferInputStream stream(text.data(), static_cast<int>(text.size()));
    return doc.LoadFile(stream);
}

std::string Save(const TiXmlDocument& doc)
{
    MemoryBuffer buffer;
    CMemoryOutputStream stream(&buffer);
    EXPECT_TRUE(doc.SaveFile(stream));
    return std::string(reinterpret_cast<const char*>(buffer.GetData()), buffer.GetSize());
}

std::string Print(const TiXmlNode& node)
{
    MemoryBuffer buffer;
    CMemoryOutputStream stream(&buffer);
    node.Print(stream, 0);
    return std::string(reinterpret_cast<const char*>(buffer.GetData()), buffer.GetSize());
}

// Restores white-space condensing when a test ends.
struct CondenseOff {
    CondenseOff() { TiXmlBase::SetCondenseWhiteSpace(false); }
    ~CondenseOff() { TiXmlBase::SetCondenseWhiteSpace(true); }
};

} // namespace

TEST(Xml, PrintingMatchesTheGoldenFile)
{
    TiXmlDocument doc;
    ASSERT_TRUE(Load(doc, ReadData("print_in.xml"))) << doc.ErrorDesc();
    std::string printed = Save(doc);
    EXPECT_EQ(printed, ReadData("print_out.xml"));

    // What was printed reads back to the same document, except that a
    // reference written out unchanged is decoded on the way back.
    TiXmlDocument again;
    ASSERT_TRUE(Load(again, printed)) << again.ErrorDesc();
    std::string expected = printed;
    expected.replace(expected.find("esc=\"&#x41;\""), 12, "esc=\"A\"");
    EXPECT_EQ(Save(again), expected);
}

TEST(Xml, MalformedInputGivesItsErrorAndPlace)
{
    struct Case {
        std::string text;
        int id;
        int row, col;
    };
    const std::vector<Case> cases = {
        {"", 13, 0, 0},
        {"  \n\t ", 13, 0, 0},
        {"<a></A>", 9, 1, 4},                   // end tag of another case
        {"<a / >", 8, 1, 5},                    // "/" not followed by ">"
        {"<a x=\"1\" y>", 7, 1, 11},            // attribute without "="
        {"<a>\n\t<b>text</c>\n</a>", 9, 2, 12}, // after a tab: column 5 on
        {"<a x='&#xZZ;'/>", 4, 1, 4},           // malformed reference
        {"<a", 5, 1, 2},                        // end right after the name
        {"<a b=\"1\"", 4, 1, 4},                // end inside the start tag
        {"<a>text", 6, 0, 0},                   // content cut short
        {"<a><b/>\n  ", 6, 2, 3},               // ... after white space
        {"<a><![CDATA[x</a>", 6, 0, 0},         // CDATA never closed
        {"<?xml version='1.0'", 12, 1, 20},     // declaration cut short
        {"<a>\r\n<b>\r\n</a>", 9, 3, 1},        // CR LF counts one row
        {std::string(300 * 3, ' '), 13, 0, 0},  // white space only
        {"x", 13, 0, 0},                        // shorter than a byte-order mark
    };
    for (const Case& c : cases) {
        TiXmlDocument doc;
        EXPECT_FALSE(Load(doc, c.text)) << c.text;
        EXPECT_TRUE(doc.Error());
        EXPECT_EQ(doc.ErrorId(), c.id) << c.text;
        EXPECT_STREQ(doc.ErrorDesc(), TiXmlBase::errorString[c.id]);
        EXPECT_EQ(doc.ErrorRow(), c.row) << c.text;
        EXPECT_EQ(doc.ErrorCol(), c.col) << c.text;
    }

    const char* texts[] = {"No error",
                           "Error",
                           "Failed to open file",
                           "Memory allocation failed.",
                           "Error parsing Element.",
                           "Failed to read Element name",
                           "Error reading Element value.",
                           "Error reading Attributes.",
                           "Error: empty tag.",
                           "Error reading end tag.",
                           "Error parsing Unknown.",
                           "Error parsing Comment.",
                           "Error parsing Declaration.",
                           "Error document empty.",
                           "Error null (0) or unexpected EOF found in input stream.",
                           "Error parsing CDATA.",
                           ""};
    for (int id = 0; id <= TiXmlBase::XML_ERROR_STRING_COUNT; ++id)
        EXPECT_STREQ(TiXmlBase::errorString[id], texts[id]);
}

TEST(Xml, NestingDeeperThanTheLimitIsAnError)
{
    std::string deep;
    for (int i = 0; i < 300; ++i)
        deep += "<a>";
    TiXmlDocument doc;
    EXPECT_FALSE(Load(doc, deep));
    EXPECT_EQ(doc.ErrorId(), 4);
    EXPECT_EQ(doc.ErrorCol(), TiXmlBase::MAX_PARSE_DEPTH * 3 + 1);

    std::string fits;
    for (int i = 0; i < TiXmlBase::MAX_PARSE_DEPTH; ++i)
        fits += "<a>";
    for (int i = 0; i < TiXmlBase::MAX_PARSE_DEPTH; ++i)
        fits += "</a>";
    EXPECT_TRUE(Load(doc, fits)) << doc.ErrorDesc();
}

TEST(Xml, RepeatedAttributeKeepsTheLaterValueAndTheRest)
{
    TiXmlDocument doc;
    ASSERT_TRUE(Load(doc, "<a x=\"1\" y='2' x=\"3\"><b/></a><c/>"));
    TiXmlElement* a = doc.RootElement();
    EXPECT_STREQ(a->Attribute("x", "").cstr(), "3");
    EXPECT_EQ(a->FirstAttribute()->Next()->Next(), nullptr); // x and y only
    EXPECT_NE(a->FirstChildElement("b"), nullptr);
    EXPECT_NE(doc.FirstChild("c"), nullptr); // parsing went on
}

TEST(Xml, TextsAndWhiteSpace)
{
    TiXmlDocument doc;
    ASSERT_TRUE(Load(doc, "<t>  \n\tone    two  </t>"));
    EXPECT_STREQ(doc.RootElement()->GetText(), "one two");

    // References decode; an unknown one stays as it is.
    ASSERT_TRUE(Load(doc, "<?xml version='1.0'?><t>&lt;&#x41;&#66;&amp;&nope;&#xE9;</t>"));
    EXPECT_STREQ(doc.RootElement()->GetText(), "<AB&&nope;\xC3\xA9"); // UTF-8
    ASSERT_TRUE(Load(doc, "<?xml encoding='latin1'?><t>&#xE9;&#x20AC;</t>"));
    EXPECT_STREQ(doc.RootElement()->GetText(), "\xE9\xAC"); // the low bytes

    // White space between elements never makes a text node.
    ASSERT_TRUE(Load(doc, "<a>\n  <b/>\n  </a>"));
    EXPECT_EQ(doc.RootElement()->FirstChild()->ToElement()->Value(), std::string("b"));
    EXPECT_EQ(doc.RootElement()->FirstChild()->NextSibling(), nullptr);

    // "<" and a digit is an unknown node, not an error.
    ASSERT_TRUE(Load(doc, "<a><1x></a>"));
    EXPECT_NE(doc.RootElement()->FirstChild()->ToUnknown(), nullptr);

    CondenseOff off;
    ASSERT_TRUE(Load(doc, "<t>  \n\tone    two  </t>"));
    EXPECT_STREQ(doc.RootElement()->GetText(), "  \n\tone    two  ");
}

TEST(Xml, TextsOfOneRunAndTextsOfMany)
{
    struct Case {
        const char* xml;
        const char* text;      // the element's text (null: none)
        const char* attribute; // its "v"
        const char* comment;   // the value of a comment after the text, if any
    } cases[] = {
        {"<t v='plain'>word</t>", "word", "plain", nullptr},
        {"<t v=''>x</t>", "x", "", nullptr},
        {"<t v=\"it's\">a&amp;b</t>", "a&b", "it's", nullptr},
        {"<t v='a&amp;b'>one two</t>", "one two", "a&b", nullptr},
        {"<t v='x'>tail  </t>", "tail", "x", nullptr},
        {"<t v='x'>a<!--one-two--></t>", "a", "x", "one-two"},
        {"<t v='x'>a<!--plain--></t>", "a", "x", "plain"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.xml);
        TiXmlDocument doc;
        ASSERT_TRUE(Load(doc, c.xml));
        const TiXmlElement* t = doc.RootElement();
        ASSERT_NE(t, nullptr);
        EXPECT_STREQ(t->GetText(), c.text);
        EXPECT_STREQ(t->Attribute("v", static_cast<const char*>(nullptr)).cstr(), c.attribute);
        if (c.comment) {
            const TiXmlNode* comment = t->LastChild();
            ASSERT_NE(comment, nullptr);
            ASSERT_NE(comment->ToComment(), nullptr);
            EXPECT_STREQ(comment->Value(), c.comment);
        }
    }
    // An attribute without its closing quote is an error, not a text up to
    // the end.
    TiXmlDocument doc;
    EXPECT_FALSE(Load(doc, "<t v='open/>"));
}

TEST(Xml, LineEndsRowsAndColumns)
{
    CondenseOff off;
    TiXmlDocument doc;
    ASSERT_TRUE(Load(doc, "<a>\r\n\t<b>x\r\ny\rz</b>\r\n</a>"));
    TiXmlElement* b = doc.RootElement()->FirstChildElement("b");
    ASSERT_NE(b, nullptr);
    EXPECT_STREQ(b->GetText(), "x\ny\nz");
    EXPECT_EQ(b->Row(), 2);
    EXPECT_EQ(b->Column(), 5); // after one tab of four
    EXPECT_EQ(doc.RootElement()->Row(), 1);
    EXPECT_EQ(doc.RootElement()->Column(), 1);
}

// Rows and columns where a tab, a line end or a multi-byte character lies
// just before a node or attribute, or inside a long run up to it, with at
// least a word of text before: the places counted a word at a time.
TEST(Xml, RowsAndColumnsNearTabsLineEndsAndUtf8)
{
    struct Case {
        std::string text;
        int bRow, bCol, xRow, xCol;
    };
    const std::vector<Case> cases = {
        {"<aaaaaaaa>\t<b x='1'/></aaaaaaaa>", 1, 13, 1, 16},
        {"<aaaaaaaa>\n<b x='1'/></aaaaaaaa>", 2, 1, 2, 4},
        {"<aaaaaaaa>\r\n<b x='1'/></aaaaaaaa>", 2, 1, 2, 4},
        {"\xEF\xBB\xBF<aaaaaaaa>\xC3\xA9<b x='1'/></aaaaaaaa>", 1, 12, 1, 15},
        {"<aaaaaaaa><b yyyyyyyyyyyyyyyyyyyy='2' x='1'/></aaaaaaaa>", 1, 11, 1, 39},
        {"<aaaaaaaa><b y='1'\t\t\t\t\t\t\t\t\tx='2'/></aaaaaaaa>", 1, 11, 1, 53},
    };
    for (const Case& c : cases) {
        TiXmlDocument doc;
        ASSERT_TRUE(Load(doc, c.text)) << c.text;
        const TiXmlElement* b = doc.RootElement()->FirstChildElement("b");
        ASSERT_NE(b, nullptr) << c.text;
        const TiXmlAttribute* x = b->FirstAttribute();
        while (x && std::strcmp(x->Name(), "x") != 0)
            x = x->Next();
        ASSERT_NE(x, nullptr) << c.text;
        EXPECT_EQ(b->Row(), c.bRow) << c.text;
        EXPECT_EQ(b->Column(), c.bCol) << c.text;
        EXPECT_EQ(x->Row(), c.xRow) << c.text;
        EXPECT_EQ(x->Column(), c.xCol) << c.text;
    }
}

TEST(Xml, ByteOrderMarkSurvivesARoundTrip)
{
    TiXmlDocument doc;
    ASSERT_TRUE(Load(doc, "\xEF\xBB\xBF<a>\xC3\xA9</a>"));
    EXPECT_TRUE(doc.HasBOM());
    EXPECT_EQ(Save(doc), "\xEF\xBB\xBF<a>\xC3\xA9</a>\n");

    TiXmlDocument plain;
    ASSERT_TRUE(Load(plain, "<a/>"));
    EXPECT_EQ(Save(plain), "<a />\n");
    plain.SaveBOM();
    EXPECT_EQ(Save(plain), "\xEF\xBB\xBF<a />\n");
}

TEST(Xml, DottedPaths)
{
    TiXmlDocument doc;
    ASSERT_TRUE(Load(doc, "<config name=\"main\"><video width=\"800\"><mode depth='32'/></video></config>"));
    EXPECT_STREQ(doc.AttributeValue("video.width"), "800");
    EXPECT_EQ(doc.AttributeValue("video.height"), nullptr);
    EXPECT_EQ(doc.AttributeValue("audio.volume"), nullptr);
    EXPECT_STREQ(doc.AttributeValue("name"), "main"); // the root's own
    EXPECT_STREQ(doc.AttributeValue("video.mode.depth"), "32");
    auto* found = static_cast<TiXmlAttribute*>(doc.Find("video.width"));
    ASSERT_NE(found, nullptr);
    EXPECT_STREQ(found->Name(), "width");
    EXPECT_EQ(doc.AttributeValue((std::string(300, 'v') + ".x").c_str()), nullptr);

    TiXmlDocument empty;
    EXPECT_EQ(empty.AttributeValue("video.width"), nullptr);
}

TEST(Xml, AttributeQueries)
{
    TiXmlDocument doc;
    ASSERT_TRUE(Load(doc, "<a n=\"12abc\" w=\"abc\" f=\"1.5\" d=\"-2.25\"/>"));
    TiXmlElement* a = doc.RootElement();
    int i = -1;
    EXPECT_EQ(a->QueryIntAttribute("n", &i), XML_SUCCESS);
    EXPECT_EQ(i, 12);
    EXPECT_EQ(a->QueryIntAttribute("w", &i), XML_WRONG_TYPE);
    i = 7;
    EXPECT_EQ(a->QueryIntAttribute("missing", &i), XML_NO_ATTRIBUTE);
    EXPECT_EQ(i, 7);
    float f = 0;
    EXPECT_EQ(a->QueryFloatAttribute("f", &f), XML_SUCCESS);
    EXPECT_EQ(f, 1.5f);
    double d = 0;
    EXPECT_STREQ(a->Attribute("d", &d).cstr(), "-2.25");
    EXPECT_EQ(d, -2.25);
    EXPECT_TRUE(a->Attribute("missing", &i).IsNull());
    EXPECT_EQ(i, 0);
    EXPECT_STREQ(a->Attribute("missing", "fallback").cstr(), "fallback");

    EXPECT_STREQ(a->SetAttribute("count", 800).cstr(), "800");
    EXPECT_STREQ(a->SetDoubleAttribute("scale", 1.5).cstr(), "1.500000");
    EXPECT_STREQ(a->FindOrCreateAttribute("count", "1").cstr(), "800");
    EXPECT_STREQ(a->FindOrCreateAttribute("made", "yes").cstr(), "yes");
    EXPECT_STREQ(a->LastAttribute()->Name(), "made");
    a->RemoveAttribute("w");
    a->RemoveAttribute("nothing");
    EXPECT_EQ(Print(*a), "<a n=\"12abc\" f=\"1.5\" d=\"-2.25\" count=\"800\" scale=\"1.500000\" made=\"yes\" />");
}

TEST(Xml, BuildingEditingAndCopying)
{
    TiXmlDocument doc("settings.xml");
    TiXmlElement* root = doc.FindOrCreateChildElement("config");
    // Asked again, the element that is there: what is set on one shows on the other.
    doc.FindOrCreateChildElement("config")->SetAttribute("seen", 1);
    EXPECT_STREQ(root->Attribute("seen", "").cstr(), "1");
    root->RemoveAttribute("seen");
    EXPECT_EQ(doc.FirstChild()->NextSibling(), nullptr);
    TiXmlElement* video = root->FindOrCreateChildElement("video");
    video->SetAttribute("width", 800);
    root->LinkEndChild(new TiXmlComment("note"));
    TiXmlElement audio("audio");
    audio.LinkEndChild(new TiXmlText("loud"));
    TiXmlNode* copy = root->InsertBeforeChild(video, audio);
    ASSERT_NE(copy, nullptr);
    EXPECT_STREQ(root->FirstChild()->Value(), "audio");
    EXPECT_STREQ(copy->Value(), "audio");
    EXPECT_STREQ(root->FirstChild()->NextSibling()->ToElement()->Attribute("width", "").cstr(), "800");
    EXPECT_EQ(root->InsertAfterChild(&audio, audio), nullptr); // not a child
    EXPECT_EQ(Print(doc), "<config>\n"
                          "    <audio>loud</audio>\n"
                          "    <video width=\"800\" />\n"
                          "    <!--note-->\n"
                          "</config>\n");

    // Small objects come from the small-block allocator.
    EXPECT_TRUE(g_pSmallBlockAllocator->CheckPointer(video));
    EXPECT_TRUE(g_pSmallBlockAllocator->CheckPointer(video->FirstAttribute()));

    IStaticBuffer pool(4096, false);
    TiXmlDocument::SetStaticBuffer(&pool);
    const char* tag = doc.RegisterTag("entdef");
    EXPECT_TRUE(pool.IsAllocated(tag));
    // Registered again, the tag takes nothing more from the pool.
    const uint pooled = pool.Allocated();
    EXPECT_STREQ(doc.RegisterTag("entdef"), "entdef");
    EXPECT_EQ(pool.Allocated(), pooled);
    EXPECT_TRUE(doc.IsTagRegistered("entdef"));

    TiXmlDocument clone(doc);
    EXPECT_STREQ(clone.Value(), "settings.xml");
    EXPECT_EQ(Print(clone), Print(doc));
    EXPECT_FALSE(clone.IsTagRegistered("entdef"));
    TiXmlDocument::SetStaticBuffer(nullptr);

    EXPECT_TRUE(root->RemoveChild(copy));
    EXPECT_FALSE(root->RemoveChild(&audio));
    TiXmlHandle handle(&doc);
    ASSERT_NE(handle.FirstChildElement("config").ChildElement(0).Element(), nullptr);
    EXPECT_STREQ(handle.FirstChildElement("config").ChildElement(0).Element()->Value(), "video");
    EXPECT_STREQ(handle.FirstChildElement("config").ChildElement(0).Element()->Attribute("width", "").cstr(), "800");
    EXPECT_EQ(handle.FirstChild("nothing").FirstChild().Child(3).Node(), nullptr);
    EXPECT_NE(handle.FirstChild("config").Child(1).Node()->ToComment(), nullptr);
}

TEST(Xml, SiblingSearchesMatchByValueAndKind)
{
    // Children, by index: 0 <x>, 1 comment "x", 2 <y>, 3 text, 4 <x>, 5 <y>, 6 <x>.
    TiXmlDocument doc;
    ASSERT_TRUE(Load(doc, "<r><x/><!--x--><y/>text<x/><y/><x/></r>"));
    TiXmlElement* r = doc.RootElement();
    std::vector<const TiXmlNode*> child;
    for (TiXmlNode* node = r->FirstChild(); node; node = node->NextSibling())
        child.push_back(node);
    ASSERT_EQ(child.size(), 7u);
    TiXmlHandle handle(r);

    struct Row {
        const char* search;
        const TiXmlNode* found;
        int expected; // index into child, -1 for none
    } rows[] = {
        {"FirstChild(x)", r->FirstChild("x"), 0},
        {"FirstChild(z)", r->FirstChild("z"), -1},
        {"LastChild(x)", r->LastChild("x"), 6},
        {"LastChild(y)", r->LastChild("y"), 5},
        {"LastChild(z)", r->LastChild("z"), -1},
        {"4.PreviousSibling(x)", child[4]->PreviousSibling("x"), 1},
        {"0.PreviousSibling(x)", child[0]->PreviousSibling("x"), -1},
        {"0.NextSibling(x)", child[0]->NextSibling("x"), 1},
        {"4.NextSibling(x)", child[4]->NextSibling("x"), 6},
        {"6.NextSibling(x)", child[6]->NextSibling("x"), -1},
        {"IterateChildren(x, 1)", r->IterateChildren("x", child[1]), 4},
        {"FirstChildElement()", r->FirstChildElement(), 0},
        {"FirstChildElement(y)", r->FirstChildElement("y"), 2},
        {"FirstChildElement(z)", r->FirstChildElement("z"), -1},
        {"2.NextSiblingElement()", child[2]->NextSiblingElement(), 4},
        {"6.NextSiblingElement()", child[6]->NextSiblingElement(), -1},
        {"0.NextSiblingElement(x)", child[0]->NextSiblingElement("x"), 4},
        {"4.NextSiblingElement(y)", child[4]->NextSiblingElement("y"), 5},
        {"Child(3)", handle.Child(3).Node(), 3},
        {"Child(7)", handle.Child(7).Node(), -1},
        {"Child(x, 1)", handle.Child("x", 1).Node(), 1},
        {"Child(x, 3)", handle.Child("x", 3).Node(), 6},
        {"Child(x, 4)", handle.Child("x", 4).Node(), -1},
        {"ChildElement(3)", handle.ChildElement(3).Node(), 5},
        {"ChildElement(5)", handle.ChildElement(5).Node(), -1},
        {"ChildElement(x, 1)", handle.ChildElement("x", 1).Node(), 4},
        {"ChildElement(x, 2)", handle.ChildElement("x", 2).Node(), 6},
        {"ChildElement(y, 2)", handle.ChildElement("y", 2).Node(), -1},
    };
    for (const Row& row : rows)
        EXPECT_EQ(row.found, row.expected < 0 ? nullptr : child[row.expected]) << row.search;
}

TEST(Xml, ThreadsParseAtTheSameTime)
{
    // Each thread has its own work buffers, so parses do not mix.
    std::vector<std::thread> threads;
    std::vector<int> good(4, 0);
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([t, &good] {
            char tag[4], text[64], body[16], saved[64];
            std::snprintf(tag, sizeof tag, "t%d", t);
            std::snprintf(text, sizeof text, "<%s v='%s'>  text   of %s </%s>", tag, tag, tag, tag);
            std::snprintf(body, sizeof body, "text of %s", tag);
            std::snprintf(saved, sizeof saved, "<%s v=\"%s\">%s</%s>\n", tag, tag, body, tag);
            for (int i = 0; i < 200; ++i) {
                TiXmlDocument doc;
                if (!Load(doc, text))
                    continue;
                const TiXmlElement* root = doc.RootElement();
                if (std::string(root->GetText()) == body && root->Attribute("v", "") == tag && Save(doc) == saved)
                    ++good[t];
            }
        });
    }
    for (auto& thread : threads)
        thread.join();
    EXPECT_EQ(good, std::vector<int>(4, 200));
}

TEST(Xml, FilesByName)
{
    TempFolder folder;
    std::string path = folder.File("settings.xml");
    TiXmlDocument doc(path.c_str());
    doc.FindOrCreateChildElement("config")->SetAttribute("width", 640);
    ASSERT_TRUE(doc.SaveFile());
    TiXmlDocument back;
    ASSERT_TRUE(back.LoadFile(path.c_str()));
    EXPECT_STREQ(back.AttributeValue("width"), "640");

    TiXmlDocument missing;
    EXPECT_FALSE(missing.LoadFile((path + ".none").c_str()));
    EXPECT_EQ(missing.ErrorId(), 2);
    EXPECT_FALSE(missing.LoadFile(static_cast<VFile*>(nullptr)));
    TiXmlDocument unnamed;
    EXPECT_FALSE(unnamed.LoadFile());
    EXPECT_FALSE(unnamed.SaveFile());
}

namespace {

// What the reader makes of a printed value: a complete hexadecimal reference
// ("&#x", hexadecimal digits, ";") is printed as it stands and so reads back
// as the character it names (UTF-8, or its low byte in other encodings);
// every other byte reads back as itself. (A reference to character 0 puts a
// zero byte into the value, which ends it as a C string.)
std::string Decoded(const std::string& value, bool utf8)
{
    auto hex = [](char c) {
        return (c >= '0' && c <= '9')   ? c - '0'
               : (c >= 'a' && c <= 'f') ? c - 'a' + 10
               : (c >= 'A' && c <= 'F') ? c - 'A' + 10
                                        : -1;
    };
    std::string out;
    for (size_t i = 0; i < value.size();) {
        if (value.compare(i, 3, "&#x") == 0) {
            size_t j = i + 3;
            unsigned long long code = 0;
            while (j < value.size() && hex(value[j]) >= 0) {
                code = code * 16 + static_cast<unsigned>(hex(value[j++]));
                if (code > 0xFFFFFFFFull)
                    code = 0xFFFFFFFFull;
            }
            if (j > i + 3 && j < value.size() && value[j] == ';') {
                if (!utf8)
                    out += static_cast<char>(code & 0xFF);
                else if (code < 0x80)
                    out += static_cast<char>(code);
                else if (code < 0x800)
                    out += {static_cast<char>(0xC0 | (code >> 6)), static_cast<char>(0x80 | (code & 0x3F))};
                else if (code < 0x10000)
                    out += {static_cast<char>(0xE0 | (code >> 12)), static_cast<char>(0x80 | ((code >> 6) & 0x3F)),
                            static_cast<char>(0x80 | (code & 0x3F))};
                else if (code <= 0x1FFFFF)
                    out += {static_cast<char>(0xF0 | (code >> 18)), static_cast<char>(0x80 | ((code >> 12) & 0x3F)),
                            static_cast<char>(0x80 | ((code >> 6) & 0x3F)), static_cast<char>(0x80 | (code & 0x3F))};
                i = j + 1;
                continue;
            }
        }
        out += value[i++];
    }
    return out;
}

std::string ReadBack(const std::string& value, bool utf8)
{
    std::string decoded = Decoded(value, utf8);
    return decoded.substr(0, decoded.find('\0'));
}

bool Blank(const std::string& text)
{
    for (char c : text)
        if (!((c >= 9 && c <= 13) || c == ' '))
            return false;
    return true;
}

} // namespace

TEST(Xml, OnlyCompleteReferencesPrintUnchanged)
{
    struct Case {
        const char* value;
        const char* printed; // the attribute as printed
        const char* back;    // the value read back
    };
    const Case cases[] = {
        {"5 &#x < 6", "v=\"5 &amp;#x &lt; 6\"", "5 &#x < 6"},
        {"&#x\" injected=\"1", "v=\"&amp;#x&quot; injected=&quot;1\"", "&#x\" injected=\"1"},
        {"&#x41;", "v=\"&#x41;\"", "A"},
        {"&#x41;&#x42", "v=\"&#x41;&amp;#x42\"", "A&#x42"},
        {"&#x;", "v=\"&amp;#x;\"", "&#x;"},
        {"&#xG1;", "v=\"&amp;#xG1;\"", "&#xG1;"},
        {"&#x4<1;", "v=\"&amp;#x4&lt;1;\"", "&#x4<1;"},
        {"&#x4 1;", "v=\"&amp;#x4 1;\"", "&#x4 1;"},
        {"&#65;", "v=\"&amp;#65;\"", "&#65;"},
        {"a&#x9;b", "v=\"a&#x9;b\"", "a\tb"},
        {"&", "v=\"&amp;\"", "&"},
    };
    for (const Case& c : cases) {
        TiXmlDocument doc;
        TiXmlElement* e = static_cast<TiXmlElement*>(doc.LinkEndChild(new TiXmlElement("e")));
        e->SetAttribute("v", c.value);
        e->LinkEndChild(new TiXmlText(c.value));
        std::string printed = Save(doc);
        EXPECT_NE(printed.find(c.printed), std::string::npos) << printed;

        TiXmlDocument back;
        ASSERT_TRUE(Load(back, printed)) << printed << ": " << back.ErrorDesc();
        const TiXmlElement* root = back.RootElement();
        EXPECT_STREQ(root->Attribute("v", "<none>").cstr(), c.back) << printed;
        EXPECT_EQ(root->FirstAttribute()->Next(), nullptr) << printed; // nothing injected
        EXPECT_STREQ(root->GetText(), c.back) << printed;
    }
}

TEST(Xml, RandomValuesPrintAndReadBackEqual)
{
    const char* tokens[] = {
        "&",    "&#x",  "&#",   ";", "#",  "x",  "&#x41;", "&#x20AC;", "&#x0;", "&amp;",    "&lt;",         "<",
        ">",    "\"",   "'",    " ", "  ", "\t", "\n",     "\r",       "]]>",   "\xC3\xA9", "\xE2\x82\xAC", "\xC3",
        "\xE9", "\xF0", "\x80", "A", "f",  "9",  "&#X41;", "&#x1F600;"};
    std::mt19937 random(20240611);
    auto pick = [&random](unsigned n) { return static_cast<unsigned>(random() % n); };
    auto value = [&] {
        std::string v;
        for (unsigned n = pick(12); n > 0; --n) {
            switch (pick(4)) {
            case 0: // any byte but zero
                v += static_cast<char>(1 + pick(255));
                break;
            case 1: { // a complete reference, often out of range
                v += "&#x";
                for (unsigned d = 1 + pick(9); d > 0; --d)
                    v += "0123456789abcdefABCDEF"[pick(22)];
                v += ';';
                break;
            }
            default:
                v += tokens[pick(sizeof tokens / sizeof *tokens)];
            }
        }
        return v;
    };

    CondenseOff off; // texts keep their white space, so they compare exactly
    for (bool utf8 : {true, false}) {
        for (int round = 0; round < 20; ++round) {
            TiXmlDocument doc;
            if (utf8)
                doc.LinkEndChild(new TiXmlDeclaration("1.0", "UTF-8", ""));
            TiXmlElement* root = static_cast<TiXmlElement*>(doc.LinkEndChild(new TiXmlElement("root")));
            std::vector<std::string> values;
            for (int i = 0; i < 50; ++i) {
                TiXmlElement* e = static_cast<TiXmlElement*>(root->LinkEndChild(new TiXmlElement("e")));
                for (const char* name : {"a", "b"}) {
                    values.push_back(value());
                    e->SetAttribute(name, values.back().c_str());
                }
                values.push_back(value());
                if (!values.back().empty())
                    e->LinkEndChild(new TiXmlText(values.back().c_str()));
            }
            std::string printed = Save(doc);

            TiXmlDocument back;
            ASSERT_TRUE(Load(back, printed))
                << back.ErrorDesc() << " at " << back.ErrorRow() << ":" << back.ErrorCol() << "\n"
                << printed;
            const TiXmlElement* e = back.RootElement()->FirstChildElement("e");
            for (size_t i = 0; i < values.size(); i += 3, e = e->NextSiblingElement("e")) {
                ASSERT_NE(e, nullptr);
                EXPECT_EQ(std::string(e->Attribute("a", "").cstr()), ReadBack(values[i], utf8));
                EXPECT_EQ(std::string(e->Attribute("b", "").cstr()), ReadBack(values[i + 1], utf8));
                if (Blank(Decoded(values[i + 2], utf8)))
                    EXPECT_EQ(e->GetText(), nullptr); // white space alone makes no text node
                else
                    EXPECT_EQ(std::string(e->GetText() ? e->GetText() : "<none>"), ReadBack(values[i + 2], utf8));
            }
            EXPECT_EQ(e, nullptr);
        }
    }
}

TEST(Xml, StrayUtf8LeadBytesAreTakenAlone)
{
    // A lead byte takes only the continuation bytes that follow it: a Latin-1
    // "é" in a file declared UTF-8 must not swallow the closing quote.
    TiXmlDocument doc;
    ASSERT_TRUE(Load(doc, "<?xml version='1.0' encoding='UTF-8'?>"
                          "<a x=\"caf\xE9\" y='\xC3' z='\xE2\x82'>\xF0<b/>\xC3\xA9\xE2\x82\xAC</a>"))
        << doc.ErrorDesc();
    const TiXmlElement* a = doc.RootElement();
    EXPECT_STREQ(a->Attribute("x", "").cstr(), "caf\xE9");
    EXPECT_STREQ(a->Attribute("y", "").cstr(), "\xC3");
    EXPECT_STREQ(a->Attribute("z", "").cstr(), "\xE2\x82");
    EXPECT_STREQ(a->GetText(), "\xF0");
    ASSERT_NE(a->FirstChildElement("b"), nullptr);
    EXPECT_STREQ(a->LastChild()->Value(), "\xC3\xA9\xE2\x82\xAC");
}

TEST(Xml, ManyAttributesKeepTheLaterValueInTheirPlace)
{
    std::string text = "<a";
    const int count = 300000; // far too many to check each name against the whole list
    for (int i = 0; i < count; ++i)
        text += " a" + std::to_string(i) + "=\"" + std::to_string(i) + "\"";
    text += " a5='later' a299999='last' a7=x/><b/>";
    TiXmlDocument doc;
    ASSERT_TRUE(Load(doc, text)) << doc.ErrorDesc();
    const TiXmlElement* a = doc.RootElement();
    int n = 0;
    for (const TiXmlAttribute* at = a->FirstAttribute(); at; at = at->Next(), ++n) {
        const char* expected = n == 5 ? "later" : n == 7 ? "x" : n == count - 1 ? "last" : nullptr;
        std::string number = std::to_string(n);
        ASSERT_EQ(std::string(at->Name()), "a" + number);
        ASSERT_EQ(std::string(at->Value()), expected ? expected : number);
    }
    EXPECT_EQ(n, count);
    EXPECT_NE(doc.FirstChild("b"), nullptr);
}

TEST(Xml, LongTextsAndValuesDoNotGrowPerCharacter)
{
    // Reading and printing grow their buffers geometrically or once: a few
    // requests, not one per few characters.
    std::string body;
    while (body.size() < (1u << 20))
        body += "a &amp; b &lt; c \xC3\xA9 &#x41; ";
    std::string text = "<?xml version='1.0'?><r v=\"" + body + "\">" + body + "</r>";
    {
        std::thread reader([&] {
            TiXmlDocument doc;
            HeapRequests requests;
            ASSERT_TRUE(Load(doc, text)) << doc.ErrorDesc();
            EXPECT_LT(requests.count, 100);
        });
        reader.join();
    }

    TiXmlDocument doc;
    ASSERT_TRUE(Load(doc, text));
    MemoryBuffer buffer(8u << 20);
    std::thread printer([&] {
        CMemoryOutputStream stream(&buffer);
        HeapRequests requests;
        EXPECT_TRUE(doc.SaveFile(stream));
        EXPECT_LT(requests.count, 100);
    });
    printer.join();
    EXPECT_GT(buffer.GetSize(), 3u << 19);
}

TEST(Xml, CommentsAndDeclarationsPrintToReadBack)
{
    // Comments and declaration values are read with references decoded: what
    // they decode to must not end the comment or the declaration early, nor
    // the file, when printed.
    TiXmlDocument doc;
    ASSERT_TRUE(Load(doc, "<?xml version='1.0' encoding='UTF-8' standalone='&quot;&lt;?&gt;'?>"
                          "<!-- a &#x2D;&#x2D;&gt; b &amp;amp; c &#x0; d -->"
                          "<!-- plain < & -- text -->"
                          "<x/>"))
        << doc.ErrorDesc();
    std::string printed = Save(doc);
    EXPECT_NE(printed.find("<!-- plain < &amp; -- text -->"), std::string::npos) << printed;

    TiXmlDocument back;
    ASSERT_TRUE(Load(back, printed)) << printed << ": " << back.ErrorDesc();
    const TiXmlNode* declaration = back.FirstChild();
    ASSERT_NE(declaration->ToDeclaration(), nullptr);
    EXPECT_STREQ(declaration->ToDeclaration()->Standalone(), "\"<?>");
    const TiXmlNode* comment = declaration->NextSibling();
    ASSERT_NE(comment->ToComment(), nullptr);
    EXPECT_EQ(comment->ValueTStr().Length(), doc.FirstChild()->NextSibling()->ValueTStr().Length());
    EXPECT_EQ(std::string(comment->Value(), comment->ValueTStr().Length()),
              std::string(" a --> b &amp; c \0 d ", 21));
    EXPECT_STREQ(comment->NextSibling()->Value(), " plain < & -- text ");
    EXPECT_NE(back.FirstChildElement("x"), nullptr); // nothing after the comments was lost
}

TEST(Xml, ParsedTextsShareBlocksAndStayEditable)
{
    // 600 elements with three attributes each: 3,000 names and values. The
    // texts take a few shared blocks, not a block each.
    std::string text = "<list>";
    for (int i = 0; i < 600; ++i)
        text += "<item name='n" + std::to_string(i) + "' value=\"" + std::to_string(i * 7) + "\" note='x'>t" +
                std::to_string(i) + "</item>";
    text += "</list>";
    auto doc = std::make_unique<TiXmlDocument>();
    {
        HeapRequests requests;
        ASSERT_TRUE(Load(*doc, text)) << doc->ErrorDesc();
        EXPECT_LT(requests.count, 300);
    }
    TiXmlElement* first = doc->RootElement()->FirstChildElement("item");
    ASSERT_NE(first, nullptr);
    // Texts set later get blocks of their own; shorter, longer and empty
    // ones alike, and elements renamed.
    first->SetAttribute("name", "a much longer name than the one parsed");
    first->SetAttribute("value", "");
    first->SetAttribute("note", "y");
    first->SetValue("entry");
    first->FirstAttribute()->SetName("key");
    TiXmlElement* last = doc->RootElement()->LastChild()->ToElement();
    ASSERT_NE(last, nullptr);
    EXPECT_STREQ(last->Attribute("name", "").cstr(), "n599");
    EXPECT_STREQ(last->GetText(), "t599");
    const std::string printed = Print(*doc);
    EXPECT_NE(printed.find("<entry key=\"a much longer name than the one parsed\" value=\"\" note=\"y\">t0</entry>"),
              std::string::npos);
    // A copy owns its texts: it outlives the document it came from.
    TiXmlDocument copy(*doc);
    TiXmlElement* copied = copy.RootElement()->LastChild()->ToElement();
    doc.reset();
    EXPECT_EQ(Print(copy), printed);
    EXPECT_STREQ(copied->Attribute("value", "").cstr(), "4193");
    // Loading again frees the earlier texts with the earlier nodes.
    ASSERT_TRUE(Load(copy, "<other a='1'>b</other>"));
    EXPECT_EQ(Print(copy), "<other a=\"1\">b</other>\n");
}

TEST(Xml, ParsedNodesGoWithTheirDocumentWhateverIsEditedOrCopied)
{
    // 400 elements of two attributes: the nodes and attributes lie in the
    // document's few blocks, as their texts do.
    std::string text = "<list>";
    for (int i = 0; i < 400; ++i)
        text += "<item id='" + std::to_string(i) + (i ? "' x='2'>" : "' x='1' x='2'>") + "<!--c--><sub/>t</item>";
    text += "</list>";
    auto doc = std::make_unique<TiXmlDocument>();
    {
        HeapRequests requests;
        ASSERT_TRUE(Load(*doc, text)) << doc->ErrorDesc();
        EXPECT_LT(requests.count, 100);
    }
    TiXmlElement* list = doc->RootElement();
    TiXmlElement* first = list->FirstChildElement("item");
    ASSERT_NE(first, nullptr);
    EXPECT_STREQ(first->Attribute("x", "").cstr(), "2"); // the repeated one went

    // Parsed nodes and attributes removed, replaced and edited; hand-made
    // ones mixed in; a parsed subtree copied out before the document goes.
    first->RemoveAttribute("id");
    first->SetAttribute("added", "yes");
    first->RemoveChild(first->FirstChild());
    TiXmlElement* second = first->NextSiblingElement("item");
    ASSERT_NE(second, nullptr);
    ASSERT_NE(list->ReplaceChild(second, *first), nullptr);
    list->LinkEndChild(new TiXmlElement("tail"))->ToElement()->SetAttribute("k", 3);
    std::unique_ptr<TiXmlNode> kept(list->LastChild("item")->Clone());
    ASSERT_NE(kept, nullptr);
    EXPECT_TRUE(g_pSmallBlockAllocator->CheckPointer(kept.get()));
    for (int i = 0; i < 100; ++i)
        list->RemoveChild(list->FirstChild());
    EXPECT_EQ(Print(*list->FirstChildElement("item")),
              "<item id=\"100\" x=\"2\">\n    <!--c-->\n    <sub />t\n</item>");
    doc.reset();
    EXPECT_EQ(Print(*kept), "<item id=\"399\" x=\"2\">\n    <!--c-->\n    <sub />t\n</item>");

    // An element parsed on its own, outside any document, owns its nodes.
    TiXmlElement alone("");
    const char* fragment = "<a b='c'><d/>e</a>";
    TiXmlParsingData data(fragment, 4, 0, 0);
    ASSERT_NE(alone.Parse(nullptr, fragment, &data, XML_ENCODING_UTF8), nullptr);
    EXPECT_TRUE(g_pSmallBlockAllocator->CheckPointer(alone.FirstChild()));
    EXPECT_EQ(Print(alone), "<a b=\"c\">\n    <d />e\n</a>");
}
