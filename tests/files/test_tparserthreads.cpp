// Parsers on two threads at once (the loader thread and the main thread
// both read text files): the shared token pool and static defines are
// guarded, and what a parse records (the define being read, its messages)
// belongs to that parser alone.
#include <gtest/gtest.h>

#include <cstdio>
#include <latch>
#include <string>
#include <thread>

#include "files/qlr_tparser.h"

using namespace qlr;

namespace {

class TextParser : public CParser {
public:
    std::string text;
    bool LoadFile(CStr, void** data, unsigned* size) override
    {
        *data = const_cast<char*>(text.data());
        *size = static_cast<unsigned>(text.size());
        return true;
    }
    void UnloadFile(void*) override {}
};

class CountingHandler : public CParseErrorHandler {
public:
    void Report(const TModule*, int line, const char* message) override
    {
        last = std::to_string(line) + " " + message;
        ++count;
    }
    std::string last;
    int count = 0;
};

// The lines of a parse, without the define bodies.
std::string Lines(CParser& parser)
{
    std::string out;
    for (int l = 0; l < parser.GetNumLines(); ++l) {
        const TLine* line = parser.GetLine(l);
        out += std::to_string(line->line) + ":";
        for (int t = 0; t < line->numTokens; ++t)
            out += std::string(" ") + parser.GetToken(line, t)->text;
        out += "|";
    }
    return out;
}

} // namespace

// Each thread's text, and what one parse of it gives: its lines and its
// one message.
std::string TextOf(int which)
{
    const char* name = which ? "DB" : "DA";
    char text[256];
    std::snprintf(text, sizeof text, "#define %s a b c\\\n d e\nfirst %d\n#ifdef %s\nsecond\n#endif\n\"open %d\nlast\n",
                  name, which, name, which);
    return text;
}

std::string ParseOnce(const std::string& text)
{
    TextParser parser;
    CountingHandler handler;
    parser.SetErrorHandler(&handler);
    parser.text = text;
    parser.Parse(CStr("t"), true);
    return Lines(parser) + " / " + std::to_string(handler.count) + " " + handler.last;
}

TEST(TParserThreads, TwoThreadsParseWithDefinesAtOnce)
{
    const std::string texts[2] = {TextOf(0), TextOf(1)};
    const std::string expected[2] = {ParseOnce(texts[0]), ParseOnce(texts[1])};
    ASSERT_EQ(expected[0], "3: first 0|5: second|7: \"open 0|8: last| / 1 7 CParser: quoted string not closed on line 7, module t");

    // The first parsers of the process are made on both threads together.
    CParser::Cleanup();
    constexpr int ROUNDS = 2000;
    std::latch start(2);
    std::string failures[2];
    auto run = [&](int which) {
        start.arrive_and_wait();
        for (int i = 0; i < ROUNDS && failures[which].empty(); ++i) {
            const std::string got = ParseOnce(texts[which]);
            if (got != expected[which])
                failures[which] = "round " + std::to_string(i) + ": " + got;
        }
    };
    std::thread other(run, 1);
    run(0);
    other.join();
    EXPECT_EQ(failures[0], "");
    EXPECT_EQ(failures[1], "");
    EXPECT_STREQ(CParser::TInclude, "#include");
}
