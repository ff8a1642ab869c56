#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "common/qlr_staticbuffer.h"
#include "files/qlr_tparser.h"
#include "support/log_capture.h"
#include "support/engine_fixture.h"
#include "common/qlr_stream.h"
#include "math/qlr_random.h"

using namespace qlr;

namespace {

struct Report {
    std::string module;
    int line;
    std::string message;
};

class RecordingHandler : public CParseErrorHandler {
public:
    void Report(const TModule* module, int line, const char* message) override
    {
        reports.push_back({module ? module->name : "", line, message});
    }
    std::vector<::Report> reports;
};

// A parser over named texts held in memory.
class MemoryParser : public CParser {
public:
    std::map<std::string, std::string> files;
    int loads = 0;

    bool LoadFile(CStr name, void** data, unsigned* size) override
    {
        auto it = files.find(name.cstr());
        if (it == files.end())
            return false;
        ++loads;
        *data = const_cast<char*>(it->second.data());
        *size = static_cast<unsigned>(it->second.size());
        return true;
    }
    void UnloadFile(void*) override {}
};

// One line per line record: "<line>: type:text type:text ...".
std::string Dump(CParser& parser)
{
    std::string out;
    for (int l = 0; l < parser.GetNumLines(); ++l) {
        const TLine* line = parser.GetLine(l);
        if (!out.empty())
            out += " | ";
        char text[32];
        std::snprintf(text, sizeof text, "%d:", line->line);
        out += text;
        for (int t = 0; t < line->numTokens; ++t) {
            const TToken* token = parser.GetToken(line, t);
            std::snprintf(text, sizeof text, " %d:", token->type);
            out += text;
            out += token->text;
        }
    }
    return out;
}

std::string DumpText(const char* text)
{
    MemoryParser parser;
    parser.files["t"] = text;
    parser.Parse(CStr("t"), true);
    return Dump(parser);
}

TEST(TParser, TokenDumps)
{
    struct Case {
        const char* text;
        const char* dump;
    };
    const Case cases[] = {
        {"x+=1;", "1: 5:x 3:+= 2:1 3:;"},
        // numbers
        {"0x1f", "1: 1:0x1f"},
        {"0xFF", "1: 5:0xFF"},
        {"0x1F", "1: 1:0x1 5:F"},
        {"1.5", "1: 2:1.5"},
        {"1.", "1: 5:1 3:."},
        {"0x", "1: 5:0x"},
        {"-3", "1: 2:-3"},
        {"5-3", "1: 2:5-3"},
        {"a - b", "1: 5:a 3:- 5:b"},
        {"1e-5", "1: 2:1e-5"},
        {"1_000", "1: 5:1_000"},
        {"1.5f", "1: 2:1.5 5:f"},
        {".5", "1: 3:. 2:5"},
        // symbols: longest first, words end at symbols
        {"a<<=b::c", "1: 5:a 3:<<= 5:b 3::: 5:c"},
        {"a.b", "1: 5:a 3:. 5:b"},
        {"mysizeofx", "1: 5:my 3:sizeof 5:x"},
        {"*/", "1: 3:*/"},
        {"#else #endif", "1: 3:#else 3:#endif"},
        // quoted strings
        {"s = \"a  b\" ;", "1: 5:s 3:= 4:a  b 3:;"},
        {"\"open\nnext", "1: 0:\"open | 2: 5:next"},
        {"a \"tail", "1: 5:a 5:\" 5:tail"},
        // comments and line numbers
        {"a // b c\nd", "1: 5:a | 2: 5:d"},
        {"a /* b\n c */ d\n e", "1: 5:a | 2: 5:d | 3: 5:e"},
        {"\n\r\n  x", "3: 5:x"},
        // __LINE__ and __FILE__
        {"\n\n\n\n\n\n__LINE__", "7: 4:7"},
        {"__FILE__", "1: 4:t"},
        {"a__LINE__b", "1: 5:a 4:1 5:b"},
        // conditionals
        {"#ifdef NOPE\na\n#else\nb\n#endif\nc", "4: 5:b | 6: 5:c"},
        {"#ifndef NOPE\na\n#endif", "2: 5:a"},
        // an #ifdef in an inactive block opens no level: the first #endif
        // closes the outer block and the second is a plain symbol
        {"#ifdef NOPE\n#ifdef X\na\n#endif\nb\n#endif\nc", "5: 5:b | 6: 3:#endif | 7: 5:c"},
        {"#ifdef NOPE\n#ifdef X\na\n#else\nb\n#endif\nc", "5: 5:b | 7: 5:c"},
        {"#ifdef\nx", "2: 5:x"},
        // defines
        {"#define N\n#ifdef N\nyes\n#endif", "3: 5:yes"},
        {"#define TWO 2\nx = TWO;", "2: 5:x 3:= 2:2 3:;"},
        {"#define P a \\\n b\nP", "3: 5:a | 3: 5:b"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DumpText(c.text), c.dump) << "text: " << c.text;
}

TEST(TParser, PredefinedTokensCompareByPointer)
{
    MemoryParser parser;
    parser << CStr("x+=1;");
    ASSERT_EQ(parser.GetNumLines(), 1);
    EXPECT_EQ(parser.GetToken(0, 1)->text, CParser::TPlusAssign);
    EXPECT_EQ(parser.GetToken(0, 3)->text, CParser::TSeparator);
    EXPECT_STREQ(parser.GetModule(0)->name, "_memory_");
}

TEST(TParser, NumberParserOnTerminatedText)
{
    // Without the exponent and underscore rules: "e" and "_" end the number.
    struct Case {
        const char* text;
        int length; // -1: no number
        int type;
    };
    const Case cases[] = {{"0x1f", 4, TT_HEXADECIMAL},
                          {"12e5", 2, TT_NUMBER},
                          {"1_0", 1, TT_NUMBER},
                          {"-", -1, 0},
                          {"1.", -1, 0},
                          {"x1", -1, 0}};
    for (const Case& c : cases) {
        int type = -1;
        const char* end = CParser::ParseNumber(c.text, &type);
        if (c.length < 0) {
            EXPECT_EQ(end, nullptr) << c.text;
        } else {
            ASSERT_NE(end, nullptr) << c.text;
            EXPECT_EQ(end - c.text, c.length) << c.text;
            EXPECT_EQ(type, c.type) << c.text;
        }
    }
}

TEST(TParser, StaticDefinesReachLaterParsersAndMatchByPrefix)
{
    static const char pc[] = "PC";
    CParser::AddStaticDef(pc);
    EXPECT_EQ(CParser::AddStaticDef("PC")->name, pc); // found by characters
    EXPECT_EQ(DumpText("#ifdef PC\npc\n#endif"), "2: 5:pc");
    EXPECT_EQ(DumpText("#ifdef P\np\n#endif"), "2: 5:p");
    EXPECT_EQ(DumpText("#ifndef PC\nno\n#else\nyes\n#endif"), "4: 5:yes");
}

TEST(TParser, DefineNamesAreInternedAcrossParsers)
{
    MemoryParser a, b;
    a << CStr("#define SHARED 1");
    b << CStr("#define SHARED 2");
    ASSERT_GT(a.GetNumDefs(), 0);
    const char* nameA = a.GetDef(a.GetNumDefs() - 1).name;
    const char* nameB = b.GetDef(b.GetNumDefs() - 1).name;
    EXPECT_STREQ(nameA, "SHARED");
    EXPECT_EQ(nameA, nameB);
}

TEST(TParser, IncludesInsertLinesAndReuseModules)
{
    MemoryParser parser;
    RecordingHandler handler;
    parser.SetErrorHandler(&handler);
    parser.files["main"] = "a\n#include \"inc\"\nb\n#include \"inc\"\n#include \"gone\"\nc\n#include \"\"";
    parser.files[""] = "never read";
    parser.files["inc"] = "i1\ni2";
    EXPECT_EQ(parser.Parse(CStr("main"), true), PE_MISSINGFILE);
    EXPECT_EQ(Dump(parser), "1: 5:a | 1: 5:i1 | 2: 5:i2 | 3: 5:b | 1: 5:i1 | 2: 5:i2 | 6: 5:c");
    // The second include loads inc again but reuses its lines; the missing
    // file adds no module.
    EXPECT_EQ(parser.loads, 3);
    EXPECT_EQ(parser.GetNumModules(), 2);
    ASSERT_EQ(handler.reports.size(), 2u);
    EXPECT_EQ(handler.reports[0].message, "Can't found file 'gone'");
    EXPECT_EQ(handler.reports[1].message, "Can't found file ''");
    EXPECT_EQ(handler.reports[0].module, "main");
    EXPECT_EQ(handler.reports[0].line, 5);
    // The code stays for the parser's life.
    parser.files["fine"] = "x";
    EXPECT_EQ(parser.Parse(CStr("fine"), true), PE_MISSINGFILE);
}

TEST(TParser, IncludeChainsAreCut)
{
    // Each name includes the next: a chain deeper than the limit is cut
    // with an error instead of recursing without end.
    MemoryParser parser;
    RecordingHandler handler;
    parser.SetErrorHandler(&handler);
    for (int i = 0; i < 40; ++i) {
        char name[16], text[32];
        std::snprintf(name, sizeof name, "f%d", i);
        std::snprintf(text, sizeof text, "w%d\n#include \"f%d\"", i, i + 1);
        parser.files[name] = text;
    }
    parser.Parse(CStr("f0"), true);
    EXPECT_EQ(parser.GetNumModules(), CParser::MAX_INCLUDE_DEPTH + 1);
    EXPECT_EQ(parser.GetNumLines(), CParser::MAX_INCLUDE_DEPTH + 1);
    ASSERT_EQ(handler.reports.size(), 1u);
    EXPECT_EQ(handler.reports[0].message, "CParser: Includes nested deeper than 32 on line 2, module f32");
}

// A file included again adds its lines again, so files that include each
// other twice double at every level: the includes and the tokens of one
// parse are bounded, and passing either fails the parse with its error.
TEST(TParser, IncludeExpansionIsBoundedPerParse)
{
    {
        // f0 includes f1 twice, f1 includes f2 twice...: a file included
        // again adds its lines with those of its includes, 2^26 tokens in all.
        MemoryParser parser;
        RecordingHandler handler;
        parser.SetErrorHandler(&handler);
        for (int i = 0; i < 25; ++i) {
            char name[16], text[64];
            std::snprintf(name, sizeof name, "f%d", i);
            std::snprintf(text, sizeof text, "#include \"f%d\"\n#include \"f%d\"\nw", i + 1, i + 1);
            parser.files[name] = text;
        }
        parser.files["f25"] = "w";
        EXPECT_EQ(parser.Parse(CStr("f0"), true), PE_TOOMANYTOKENS);
        ASSERT_EQ(handler.reports.size(), 1u);
        EXPECT_EQ(handler.reports[0].message.rfind("CParser: more than 4194304 tokens in one parse on line ", 0), 0u)
            << handler.reports[0].message;
        EXPECT_LE(parser.GetNumLines(), int(CParser::MAX_PARSE_TOKENS));
    }
    auto includes = [](int count) {
        std::string text;
        for (int i = 0; i < count; ++i)
            text += "#include \"small\"\n";
        return text;
    };
    {
        MemoryParser parser;
        RecordingHandler handler;
        parser.SetErrorHandler(&handler);
        parser.files["small"] = "s";
        parser.files["main"] = includes(5000);
        EXPECT_EQ(parser.Parse(CStr("main"), true), PE_TOOMANYTOKENS);
        ASSERT_EQ(handler.reports.size(), 1u);
        EXPECT_EQ(handler.reports[0].message, "CParser: more than 4096 includes in one parse on line 4097, module main");
        EXPECT_EQ(parser.GetNumLines(), 4096);
    }
    {
        // At the bound, and again: each parse counts afresh.
        MemoryParser parser;
        parser.files["small"] = "s";
        parser.files["main"] = includes(4096);
        for (int again = 0; again < 2; ++again) {
            EXPECT_EQ(parser.Parse(CStr("main"), true), PE_OK) << again;
            EXPECT_EQ(parser.GetNumLines(), 4096) << again;
        }
    }
}

TEST(TParser, MissingFileAndNullName)
{
    MemoryParser parser;
    EXPECT_EQ(parser.Parse(CStr("nowhere"), true), PE_MISSINGFILE);
    EXPECT_EQ(parser.Parse(CStr(), true), PE_MISSINGFILE);
    EXPECT_FALSE(parser.HasErrors()); // the caller reports a missing file
}

TEST(TParser, UnclosedQuoteReportsFileAndLine)
{
    MemoryParser parser;
    RecordingHandler handler;
    parser.SetErrorHandler(&handler);
    parser.files["q.txt"] = "ok\n\"cut here\nnext";
    EXPECT_EQ(parser.Parse(CStr("q.txt"), true), PE_QSTRINGNOTCLOSED);
    EXPECT_EQ(Dump(parser), "1: 5:ok | 2: 0:\"cut here | 3: 5:next");
    ASSERT_EQ(handler.reports.size(), 1u);
    EXPECT_EQ(handler.reports[0].message, "CParser: quoted string not closed on line 2, module q.txt");
    EXPECT_EQ(handler.reports[0].line, 2);
}

// Each token as "line/spacing/type:text", and whether equal word and number
// texts share one number and one pointer while different ones do not.
std::vector<std::string> TokensWithSharing(CParser& parser, int lineOffset, bool* shared)
{
    std::vector<std::string> out;
    std::map<std::string, std::pair<uint, const char*>> words;
    std::map<uint, std::string> texts;
    *shared = true;
    for (int l = 0; l < parser.GetNumLines(); ++l) {
        const TLine* line = parser.GetLine(l);
        for (int t = 0; t < line->numTokens; ++t) {
            const TToken* token = parser.GetToken(line, t);
            char head[48];
            std::snprintf(head, sizeof head, "%d/%d/%d:", line->line - lineOffset, token->spacing, token->type);
            out.push_back(head + std::string(token->text));
            const bool named = token->type == TT_STRING || token->type == TT_NUMBER || token->type == TT_HEXADECIMAL;
            if (!named) {
                *shared = *shared && (named || token->word == 0);
                continue;
            }
            auto known = words.emplace(token->text, std::make_pair(token->word, token->text)).first->second;
            auto text = texts.emplace(token->word, token->text).first->second;
            *shared = *shared && token->word != 0 && known.first == token->word && known.second == token->text &&
                      text == token->text;
        }
    }
    return out;
}

TEST(TParser, PlainStretchesReadAsTheGeneralPathDoes)
{
    // A define with a body sends every later word through the general path
    // (it might be the define's name): the same text read after one must
    // give the same tokens, one line further down.
    const char* const pieces[] = {
        "a",      "bb",    "size",   "sizeof", "_x",      "__y",  "x_s",   "0",      "42",     "-7",     "1.5",
        "1.",     "0x1f",  "0x",     "1e-5",   "1_0",     "-",    "--",    "-=",     "+",      "<<=",    "::",
        ".",      ";",     "(",      ")",      "{",       "}",    "*/",    "#else",  "#endif", "#",      "\\",
        " ",      "  ",    "\t",    "\r",    "\n",     "\n",  "\"q\"", "\"a b", "// c\n", "/* c */", "/*\n*/",
        "#ifdef N\n", "#ifndef N\n", "#endif\n", "#define D d e\n", "D",  "\xe9",
    };
    const int count = static_cast<int>(sizeof pieces / sizeof pieces[0]);
    uint32_t state = 0x5eed;
    for (int round = 0; round < 400; ++round) {
        std::string text;
        const int length = 1 + NextRandom(state) % 40;
        for (int i = 0; i < length; ++i)
            text += pieces[NextRandom(state) % count];
        MemoryParser plain;
        plain.files["t"] = text;
        plain.Parse(CStr("t"), true);
        MemoryParser general;
        general.files["t"] = "#define ZQ 0\n" + text;
        general.Parse(CStr("t"), true);
        bool plainShared = false, generalShared = false;
        const std::vector<std::string> plainTokens = TokensWithSharing(plain, 0, &plainShared);
        const std::vector<std::string> generalTokens = TokensWithSharing(general, 1, &generalShared);
        EXPECT_EQ(plainTokens, generalTokens) << "text: " << text;
        EXPECT_TRUE(plainShared) << "text: " << text;
        EXPECT_TRUE(generalShared) << "text: " << text;
        EXPECT_EQ(plain.GetError(), general.GetError()) << "text: " << text;
    }
}

TEST(TParser, LongWordsAndSpaceRunsInPlainStretches)
{
    // Words that share their first eight or sixteen bytes are different
    // words; equal long words share one; the last word of the text and a
    // run of spaces longer than eight are read whole up to the text's end.
    const std::string text = "abcdefgh abcdefgh1 abcdefgh2 abcdefghijklmnop abcdefghijklmnopq\n"
                             "             abcdefgh1  \t   abcdefghijklmnopq 12345678901 12345678902\n"
                             "abcdefgh2                 abcdefghijklmnopq";
    for (const bool general : {false, true}) {
        MemoryParser parser;
        parser.files["t"] = general ? "#define ZQ 0\n" + text : text;
        ASSERT_EQ(parser.Parse(CStr("t"), true), PE_OK);
        bool shared = false;
        const std::vector<std::string> tokens = TokensWithSharing(parser, general ? 1 : 0, &shared);
        const std::vector<std::string> expected{
            "1/0/5:abcdefgh",          "1/1/5:abcdefgh1",     "1/1/5:abcdefgh2",       "1/1/5:abcdefghijklmnop",
            "1/1/5:abcdefghijklmnopq", "2/13/5:abcdefgh1",    "2/8/5:abcdefghijklmnopq", "2/1/2:12345678901",
            "2/1/2:12345678902",       "3/0/5:abcdefgh2",     "3/17/5:abcdefghijklmnopq",
        };
        EXPECT_EQ(tokens, expected) << (general ? "general" : "plain");
        EXPECT_TRUE(shared) << (general ? "general" : "plain");
    }
    // The words read again after a define, by the general path, are the
    // words the plain stretch stored.
    MemoryParser mixed;
    mixed.files["t"] = text + "\n#define ZQ 0\n" + text;
    ASSERT_EQ(mixed.Parse(CStr("t"), true), PE_OK);
    bool shared = false;
    EXPECT_EQ(TokensWithSharing(mixed, 0, &shared).size(), 22u);
    EXPECT_TRUE(shared);
}

TEST(TParser, SignsOfOneToThreeBytesReadAsTheGeneralPathDoes)
{
    // Every byte that starts a predefined token, with a letter, a digit and
    // a blank, in every sequence of three (one to a line) and at the text's
    // end after one or two: the plain stretch finds the longest sign as the
    // general path does. A block comment's opening is left out of the
    // lines, as it would take the lines after it.
    CParser::Init();
    std::string bytes = "ai0 ";
    for (int b = 1; b < 256; ++b)
        if (CParser::m_pDTokens[b] && b != '"')
            bytes += static_cast<char>(b);
    const auto same = [](const std::string& text) {
        MemoryParser plain;
        plain.files["t"] = text;
        plain.Parse(CStr("t"), true);
        MemoryParser general;
        general.files["t"] = "#define ZQ 0\n" + text;
        general.Parse(CStr("t"), true);
        bool plainShared = false, generalShared = false;
        EXPECT_EQ(TokensWithSharing(plain, 0, &plainShared), TokensWithSharing(general, 1, &generalShared))
            << "text: " << text;
        EXPECT_TRUE(plainShared && generalShared) << "text: " << text;
        EXPECT_EQ(plain.GetError(), general.GetError()) << "text: " << text;
    };
    for (const char first : bytes) {
        std::string lines;
        for (const char second : bytes) {
            same(std::string{first, second});
            for (const char third : bytes) {
                const std::string sign{first, second, third};
                if (sign.find("/*") == std::string::npos)
                    lines += sign + "\n";
            }
        }
        same(std::string{first});
        same(lines);
    }
}

TEST(TParser, SpacingAndUnparse)
{
    MemoryParser parser;
    parser << CStr("\t\t x = \"a b\";\n\n  y");
    ASSERT_EQ(parser.GetNumLines(), 2);
    EXPECT_EQ(parser.GetToken(0, 0)->spacing, 7);
    char buffer[64];
    int n = CParser::Unparse(parser.GetToken(0, 0), 4, buffer, sizeof buffer);
    EXPECT_STREQ(buffer, "       x = \"a b\";");
    EXPECT_EQ(n, 17);
    // A token whose spacing does not fit is left out; nothing runs past the end.
    n = CParser::Unparse(parser.GetToken(0, 0), 4, buffer, 10);
    EXPECT_STREQ(buffer, "       x");
    n = CParser::Unparse(parser.GetToken(0, 0), 4, buffer, 8);
    EXPECT_STREQ(buffer, "");
    EXPECT_EQ(n, 0);

    char text[64];
    parser.Unparse(parser.GetLine(0), parser.GetLine(1), text, sizeof text);
    EXPECT_STREQ(text, "       x = a b;\n  y\n\n");
}

TEST(TParser, CursorAssertions)
{
    MemoryParser parser;
    RecordingHandler handler;
    parser.SetErrorHandler(&handler);
    parser << CStr("a ; b\nend");
    parser.BeginLine(0);
    EXPECT_TRUE(parser.NextToken(false));
    EXPECT_TRUE(parser.AssertToken(CParser::TSeparator));
    EXPECT_STREQ(parser.GetCurrentTokenPtr()->text, "b");
    EXPECT_FALSE(parser.AssertToken(CParser::TSeparator));
    EXPECT_TRUE(parser.AssertType(TT_STRING));
    EXPECT_FALSE(parser.AssertType(TT_NUMBER));
    EXPECT_FALSE(parser.Garbage());
    EXPECT_FALSE(parser.NextToken(true));
    EXPECT_TRUE(parser.EndOfLine());
    EXPECT_TRUE(parser.Garbage());
    EXPECT_FALSE(parser.AssertEOL());
    EXPECT_TRUE(parser.NextLine(false));
    EXPECT_FALSE(parser.NextLine(true));

    std::vector<std::string> messages;
    for (auto& r : handler.reports)
        messages.push_back(r.message);
    const std::vector<std::string> expected = {"Expected ';' ,got 'b'",  "Expected number type, got 'b'",
                                               "Unexpected 'b'",         "Unexpected end of line",
                                               "Unexpected end of line", "Unexpected end of file"};
    EXPECT_EQ(messages, expected);
    EXPECT_EQ(handler.reports[0].module, "_memory_");
    EXPECT_EQ(handler.reports[0].line, 1);
}

TEST(TParser, SearchAndSourceLines)
{
    MemoryParser parser;
    parser << CStr("alpha one\nBeta two\nalpha three");
    TLine* first = parser.GetLine(0);
    // The line found, by its number in the module (0: none).
    const auto number = [](const TLine* line) { return line ? int(line->line) : 0; };
    EXPECT_EQ(number(parser.Search("alpha", 2 | 1, first)), 3); // after line 1
    EXPECT_EQ(number(parser.Search("beta", 2, first)), 2);      // without case
    EXPECT_EQ(parser.Search("beta", 2 | 1, first), nullptr);
    EXPECT_EQ(number(parser.Search("alpha", 2 | 8, parser.GetLine(2))), 1);
    EXPECT_EQ(number(parser.Search("xxtwoxx", 0, first)), 2); // token inside the text
    EXPECT_EQ(number(parser.FindSourceLine(0, 3)), 3);
    EXPECT_EQ(parser.FindSourceLine(0, 4), nullptr);
}

TEST(TParser, ManyFileTokensGrowTheStoreAndKeepEarlierTexts)
{
    // Each __FILE__ copies the 127-character module name: far more than
    // 1.5 times the source fits into the first block.
    std::string name(127, 'n');
    std::string text;
    for (int i = 0; i < 200; ++i) {
        char line[32];
        std::snprintf(line, sizeof line, "__FILE__ w%d\n", i);
        text += line;
    }
    MemoryParser parser;
    parser.files[name] = text;
    ASSERT_EQ(parser.Parse(CStr(name.c_str()), true), PE_OK);
    ASSERT_EQ(parser.GetNumLines(), 200);
    for (int i = 0; i < 200; ++i) {
        EXPECT_EQ(parser.GetToken(i, 0)->text, name);
        char word[16];
        std::snprintf(word, sizeof word, "w%d", i);
        EXPECT_STREQ(parser.GetToken(i, 1)->text, word);
    }
}

TEST(TParser, ConditionalsDeeperThanThirtyOneAreAnError)
{
    auto nest = [](int levels) {
        std::string text;
        for (int i = 0; i < levels; ++i)
            text += "#ifndef NOPE\n";
        text += "inner\n";
        for (int i = 0; i < levels; ++i)
            text += "#endif\n";
        return text + "after";
    };
    {
        MemoryParser parser;
        RecordingHandler handler;
        parser.SetErrorHandler(&handler);
        parser << CStr(nest(31).c_str());
        EXPECT_EQ(Dump(parser), "32: 5:inner | 64: 5:after");
        EXPECT_TRUE(handler.reports.empty());
    }
    {
        MemoryParser parser;
        RecordingHandler handler;
        parser.SetErrorHandler(&handler);
        parser << CStr(nest(32).c_str());
        // The level past the limit is skipped as inactive and still closed.
        EXPECT_EQ(Dump(parser), "66: 5:after");
        ASSERT_EQ(handler.reports.size(), 1u);
        EXPECT_EQ(handler.reports[0].message,
                  "CParser: Conditionals nested deeper than 31 on line 32, module _memory_");
    }
}

// A define is not expanded inside its own body, so a body that names its
// own define cannot double with every use of the name.
TEST(TParser, ADefineIsNotExpandedInsideItsOwnBody)
{
    EXPECT_EQ(DumpText("#define A x A A\nA"), "2: 5:x 5:A 5:A");
    EXPECT_EQ(DumpText("#define A x\n#define B A B\nB"), "3: 5:x 5:B");
    // 30 uses of its own name: without the rule the body alone would hold
    // 2^30 tokens.
    std::string bomb = "#define A x";
    for (int i = 0; i < 30; ++i)
        bomb += " A";
    MemoryParser parser;
    parser.files["bomb"] = bomb + "\nA";
    EXPECT_EQ(parser.Parse(CStr("bomb"), true), PE_OK);
    ASSERT_EQ(parser.GetNumLines(), 1);
    EXPECT_EQ(parser.GetLine(0)->numTokens, 31);
}

// Defines that use each other still multiply: the tokens a define's body
// takes and the tokens that expansions add to one file are bounded, and
// passing either bound fails the parse with the file and the line.
TEST(TParser, DefineExpansionIsBoundedPerDefineAndPerFile)
{
    // Each level names the one before four times: level n takes
    // 4 * (tokens of level n - 1).
    auto chain = [](int levels) {
        std::string text = "#define D0 x x x x\n";
        for (int i = 1; i < levels; ++i) {
            char line[128];
            std::snprintf(line, sizeof line, "#define D%d D%d D%d D%d D%d\n", i, i - 1, i - 1, i - 1, i - 1);
            text += line;
        }
        return text;
    };
    {
        // D7 would take 65,536 tokens.
        MemoryParser parser;
        RecordingHandler handler;
        parser.SetErrorHandler(&handler);
        parser.files["deep.txt"] = chain(10) + "D9\n";
        EXPECT_EQ(parser.Parse(CStr("deep.txt"), true), PE_TOOMANYTOKENS);
        ASSERT_EQ(handler.reports.size(), 1u);
        EXPECT_EQ(handler.reports[0].message, "CParser: define 'D7' passes 65535 tokens on line 8, module deep.txt");
        EXPECT_EQ(parser.GetNumLines(), 0);
    }
    {
        // D6 fits (16,384 tokens); a hundred uses of it do not.
        std::string text = chain(7);
        for (int i = 0; i < 100; ++i)
            text += "D6\n";
        MemoryParser parser;
        RecordingHandler handler;
        parser.SetErrorHandler(&handler);
        parser.files["wide.txt"] = text;
        EXPECT_EQ(parser.Parse(CStr("wide.txt"), true), PE_TOOMANYTOKENS);
        ASSERT_EQ(handler.reports.size(), 1u);
        EXPECT_EQ(handler.reports[0].message.rfind("CParser: defines expand past 1048576 tokens on line ", 0), 0u)
            << handler.reports[0].message;
        EXPECT_NE(handler.reports[0].message.find("module wide.txt"), std::string::npos);
        EXPECT_LT(parser.GetNumLines(), 100);
    }
    {
        // Below both bounds nothing changes.
        std::string text = chain(7);
        for (int i = 0; i < 10; ++i)
            text += "D6\n";
        MemoryParser parser;
        parser.files["fine.txt"] = text;
        EXPECT_EQ(parser.Parse(CStr("fine.txt"), true), PE_OK);
        EXPECT_EQ(parser.GetNumLines(), 10);
        EXPECT_EQ(parser.GetLine(9)->numTokens, 16384); // the body in place of the name
    }
}

// A line record counts its tokens in 16 bits: a line with more is an error,
// not a count that wraps and hides the rest of the line.
TEST(TParser, ALineOfMoreThan65535TokensIsAnError)
{
    auto line = [](int tokens) {
        std::string text;
        for (int i = 0; i < tokens; ++i)
            text += "a ";
        return text + "\nnext";
    };
    {
        MemoryParser parser;
        parser.files["fits"] = line(65535);
        EXPECT_EQ(parser.Parse(CStr("fits"), true), PE_OK);
        ASSERT_EQ(parser.GetNumLines(), 2);
        EXPECT_EQ(parser.GetLine(0)->numTokens, 65535);
    }
    {
        MemoryParser parser;
        RecordingHandler handler;
        parser.SetErrorHandler(&handler);
        parser.files["long"] = line(65536);
        EXPECT_EQ(parser.Parse(CStr("long"), true), PE_TOOMANYTOKENS);
        ASSERT_EQ(handler.reports.size(), 1u);
        EXPECT_EQ(handler.reports[0].message, "CParser: more than 65535 tokens on line 1, module long");
        // A define's expansion counts on the line where it is used.
        MemoryParser expanded;
        expanded.SetErrorHandler(&handler);
        std::string text = "#define W";
        for (int i = 0; i < 40000; ++i)
            text += " w";
        expanded.files["expanded"] = text + "\nW W\n";
        EXPECT_EQ(expanded.Parse(CStr("expanded"), true), PE_TOOMANYTOKENS);
        ASSERT_EQ(handler.reports.size(), 2u);
        EXPECT_EQ(handler.reports[1].message, "CParser: more than 65535 tokens on line 2, module expanded");
    }
}

TEST(TParser, EParserLogsFileAndLineAndStopsAfter141)
{
    TempFolder folder;
    std::string file = folder.File("bad.txt");
    const char* path = file.c_str();
    std::string text = "ok\n";
    for (int i = 0; i < 200; ++i)
        text += "\"bad 100%\n";
    std::ofstream(file, std::ios::binary) << text;

    LogCapture log;
    {
        EParser parser;
        EXPECT_EQ(parser.Parse(CStr(path), true), PE_QSTRINGNOTCLOSED);
        EXPECT_EQ(parser.GetNumLines(), 201);
        EXPECT_EQ(parser.GetReportCount(), 141);
    }
    ASSERT_EQ(log.lines.size(), 141u);
    char first[256];
    std::snprintf(first, sizeof first, "4 %s(2) CParser: quoted string not closed on line 2, module %s", path, path);
    EXPECT_EQ(log.lines[0], first);

    EParser missing;
    EXPECT_EQ(missing.Parse(CStr("/nonexistent/qlr.txt"), true), PE_MISSINGFILE);
}

// With a file system, EParser names are the file system's names: mounts,
// prefixes and names in any case; reports carry the file's path on disk.
TEST(TParser, EParserReadsThroughTheFileSystem)
{
    TempFolder folder;
    std::string data = folder.File("data");
    ASSERT_TRUE(std::filesystem::create_directories(data + "/Scripts"));
    FILE* file = std::fopen((data + "/Scripts/Main.TXT").c_str(), "w");
    ASSERT_NE(file, nullptr);
    std::fputs("#include \"scripts/common.h\"\nvalue = LIMIT\n\"open\n", file);
    std::fclose(file);
    file = std::fopen((data + "/Scripts/common.h").c_str(), "w");
    ASSERT_NE(file, nullptr);
    std::fputs("#define LIMIT 7\n", file);
    std::fclose(file);

    IFileSystemPosix* fs = NewFileSystem(folder.File("profile"));
    ASSERT_TRUE(fs->Add(data.c_str(), 1, "data", 0));
    for (const char* name : {"scripts/main.txt", "$data:SCRIPTS/MAIN.txt"}) {
        LogCapture log;
        EParser parser;
        EXPECT_EQ(parser.Parse(CStr(name), true), PE_QSTRINGNOTCLOSED) << name;
        EXPECT_EQ(Dump(parser), "2: 5:value 3:= 2:7 | 3: 0:\"open") << name;
        ASSERT_EQ(log.lines.size(), 1u) << name;
        std::string expected = "4 " + data + "/Scripts/Main.TXT(3) CParser: quoted string not closed";
        EXPECT_EQ(log.lines[0].rfind(expected, 0), 0u) << log.lines[0];
    }
    EParser outside;
    EXPECT_EQ(outside.Parse(CStr("$nosuch:scripts/main.txt"), true), PE_MISSINGFILE);
    delete fs;

    // Without a file system the name is a path of the operating system.
    EParser plain;
    EXPECT_EQ(plain.Parse(CStr("scripts/main.txt"), true), PE_MISSINGFILE);
}

TEST(TParser, IncludesFromTheTextTakeOnlyCheckedNames)
{
    TempFolder folder;
    std::string data = folder.File("data");
    std::string secret = folder.File("secret.h");
    ASSERT_TRUE(std::filesystem::create_directories(data + "/scripts"));
    FILE* file = std::fopen(secret.c_str(), "w");
    ASSERT_NE(file, nullptr);
    std::fputs("#define LEAK 1\n", file);
    std::fclose(file);

    IFileSystemPosix* fs = NewFileSystem(folder.File("profile"));
    ASSERT_TRUE(fs->Add(data.c_str(), 1, "data", 0));
    const std::string refused[] = {"../secret.h", "scripts/../../secret.h", secret, "./../secret.h"};
    for (const std::string& include : refused) {
        file = std::fopen((data + "/scripts/main.txt").c_str(), "w");
        ASSERT_NE(file, nullptr);
        std::fputs(("#include \"" + include + "\"\n#ifdef LEAK\nleaked\n#endif\nend\n").c_str(), file);
        std::fclose(file);
        LogCapture log;
        EParser parser;
        EXPECT_EQ(parser.Parse(CStr("scripts/main.txt"), true), PE_OK) << include;
        EXPECT_EQ(Dump(parser), "5: 5:end") << include;
        ASSERT_FALSE(log.lines.empty()) << include;
        EXPECT_NE(log.lines[0].find("refused"), std::string::npos) << log.lines[0];
    }
    delete fs;
}

} // namespace

namespace {

TEST(TParser, StreamsAndClear)
{
    const char text[] = "#define K 5\nv = K";
    CBufferInputStream stream(text, static_cast<int>(sizeof text - 1));
    MemoryParser parser;
    ASSERT_EQ(parser.Parse(&stream, true), PE_OK);
    EXPECT_EQ(Dump(parser), "2: 5:v 3:= 2:5");
    EXPECT_STREQ(parser.GetModule(0)->name, "");
    EXPECT_EQ(parser.GetCurrentTokenPtr(), parser.GetToken(0, 0));
    // Clearing drops the texts and with them the define bodies; the names
    // stay known to #ifdef.
    parser.Clear();
    EXPECT_EQ(parser.GetNumLines(), 0);
    parser << BaseString<CStrTraits>("w K\n#ifdef K\nyes\n#endif");
    EXPECT_EQ(Dump(parser), "1: 5:w 5:K | 3: 5:yes");
    CBufferInputStream closed;
    EXPECT_EQ(parser.Parse(&closed, true), PE_MISSINGFILE);
}

TEST(TParser, CleanupStartsTheTokensAfresh)
{
    CParser::Cleanup();
    MemoryParser parser;
    parser << CStr("a<=b");
    EXPECT_EQ(parser.GetToken(0, 1)->text, CParser::TLessEqual);
    EXPECT_STREQ(CParser::TLessEqual, "<=");
}

} // namespace
