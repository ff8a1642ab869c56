// Tokenises arbitrary bytes with the preprocessor (includes answered from
// the input itself), then walks every line with the cursor and writes it back.
#include <cstddef>
#include <cstdint>

#include "files/qlr_tparser.h"

using namespace qlr;

namespace {

class FuzzParser : public CParser {
public:
    const uint8_t* data = nullptr;
    size_t size = 0;

    // Short names answer the input again; others are missing.
    bool LoadFile(CStr name, void** out, unsigned* length) override
    {
        if (name.Length() > 6)
            return false;
        *out = const_cast<uint8_t*>(data);
        *length = static_cast<unsigned>(size);
        return true;
    }
    void UnloadFile(void*) override {}
    // Inputs that include themselves over and over run into the parser's
    // bounds on includes and tokens, millions of line records each, and the
    // walk below visits every one: the fuzzer would run a handful of inputs
    // a minute. A parse here makes at most 16 includes, and none once it
    // holds 1,000 lines (an include adds at most as many again); the
    // bounds themselves are the unit tests' business.
    bool IncludeAllowed(const char*) override { return ++includes <= kIncludes && GetNumLines() < kLines; }

    static constexpr int kIncludes = 16;
    static constexpr int kLines = 1000;
    int includes = 0;
};

class Quiet : public CParseErrorHandler {
    void Report(const TModule*, int, const char*) override {}
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Quiet quiet;
    FuzzParser parser;
    parser.SetErrorHandler(&quiet);
    parser.data = data;
    parser.size = size;
    parser.Parse(CStr("main"), true);

    char buffer[256];
    for (int l = 0; l < parser.GetNumLines(); ++l) {
        parser.BeginLine(l);
        CParser::Unparse(parser.GetToken(parser.GetLine(l), 0), parser.GetLine(l)->numTokens, buffer, sizeof buffer);
        while (!parser.EndOfLine()) {
            parser.AssertToken(CParser::TSeparator);
            if (!parser.EndOfLine())
                parser.AssertType(TT_STRING);
            parser.NextToken(false);
        }
    }
    if (parser.GetNumLines())
        parser.Search("x", 4 | 8, parser.GetLine(0));
    return 0;
}
