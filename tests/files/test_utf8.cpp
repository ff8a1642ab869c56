#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "common/qlr_strings.h"
#include "files/qlr_utf8.h"
#include "support/heap_requests.h"

using namespace qlr;

namespace {

std::u16string Decode(const char* text)
{
    BaseString<WStrTraits> out;
    int n = UTF8::ToUnicode(out, text);
    EXPECT_EQ(n, static_cast<int>(out.Length()));
    return std::u16string(out.cstr(), out.Length());
}

TEST(UTF8, DecodingStopsAtTheFirstInvalidSequence)
{
    struct Case {
        const char* text;
        std::u16string expected;
    };
    const Case cases[] = {
        {"abc", u"abc"},
        {"\xC3\xA9", u"\u00E9"},
        {"\xE2\x82\xAC!", u"\u20AC!"},
        {"\xEF\xBB\xBFx", u"\uFEFFx"}, // a byte-order mark is an ordinary character
        {"ab\xC3", u"ab"},             // lone lead at the end: stop at the terminator
        {"a\xC3"
         "bc",
         u"a"},              // lead without continuation: cut there
        {"a\xE2\x82", u"a"}, // three-byte sequence cut by the terminator
        {"a\xE2"
         "b\x82",
         u"a"},
        {"a\xC1\xBF", u"a"},         // overlong two-byte form
        {"a\xE0\x9F\xBF", u"a"},     // overlong three-byte form
        {"a\xED\xA0\x80", u"a"},     // encoded surrogate
        {"a\xF0\x9F\x98\x80", u"a"}, // four-byte sequences do not fit one unit
        {"a\x80", u"a"},             // stray continuation byte
        {"a\xF8\x80", u"a"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Decode(c.text), c.expected) << c.text;
}

TEST(UTF8, DecodingIntoABuffer)
{
    wchar out[4];
    EXPECT_EQ(UTF8::ToUnicode(out, "\xC3\xA9xyz", 4), 3);
    EXPECT_EQ(std::u16string(out), u"\u00E9xy");
    // An invalid sequence stores a 0 that is counted.
    wchar wide[8];
    EXPECT_EQ(UTF8::ToUnicode(wide, "ab\xC3", 8), 3);
    EXPECT_EQ(UTF8::ToUnicode(wide, "ab\x80z", 8), 3);
    EXPECT_EQ(std::u16string(wide), u"ab");
    EXPECT_EQ(UTF8::ToUnicode(wide, "abc", 1), 0);
    EXPECT_EQ(wide[0], 0);
}

TEST(UTF8, EncodingUnitByUnit)
{
    BaseString<CStrTraits> out;
    EXPECT_EQ(UTF8::ToUTF8(out, u"\u20AC"), 3);
    EXPECT_EQ(std::string(out.cstr()), "\xE2\x82\xAC");
    EXPECT_EQ(UTF8::ToUTF8(out, u"a\u00E9"), 3);
    EXPECT_EQ(std::string(out.cstr()), "a\xC3\xA9");
    // A surrogate pair is written as two three-byte units.
    EXPECT_EQ(UTF8::ToUTF8(out, u"\U0001F600"), 6);
    EXPECT_EQ(std::string(out.cstr()), "\xED\xA0\xBD\xED\xB8\x80");
}

TEST(UTF8, EncodingIntoABufferWritesOnlyWholeUnitsAndTheTerminator)
{
    struct Case {
        unsigned size;
        int written;
        const char* bytes;
    };
    // "a" then the euro sign: 1 + 3 bytes.
    const Case cases[] = {{1, 0, ""}, {2, 1, "a"}, {4, 1, "a"}, {5, 4, "a\xE2\x82\xAC"}, {9, 4, "a\xE2\x82\xAC"}};
    for (const Case& c : cases) {
        char buffer[16];
        std::memset(buffer, 'X', sizeof buffer);
        EXPECT_EQ(UTF8::ToUTF8(buffer, u"a\u20AC", c.size), c.written) << c.size;
        EXPECT_STREQ(buffer, c.bytes) << c.size;
        EXPECT_EQ(buffer[c.size], 'X') << "nothing past the buffer, size " << c.size;
    }
}

TEST(UTF8, RoundTripOfTheBasicPlane)
{
    std::u16string all;
    for (unsigned c = 1; c < 0x10000; ++c)
        if (c < 0xD800 || c > 0xDFFF)
            all.push_back(static_cast<char16_t>(c));
    BaseString<CStrTraits> bytes;
    UTF8::ToUTF8(bytes, all.c_str());
    EXPECT_EQ(Decode(bytes.cstr()), all);
}

TEST(UTF8, LongConversionsGrowTheirStringOnce)
{
    std::u16string wide;
    while (wide.size() < 200000)
        wide += u"plain text \u00E9\u20AC ";
    BaseString<CStrTraits> bytes;
    BaseString<WStrTraits> back;
    {
        HeapRequests requests;
        UTF8::ToUTF8(bytes, wide.c_str());
        EXPECT_LE(requests.count, 1);
    }
    {
        HeapRequests requests;
        UTF8::ToUnicode(back, bytes.cstr());
        EXPECT_LE(requests.count, 1);
    }
    EXPECT_EQ(std::u16string(back.cstr(), back.Length()), wide);
}

} // namespace
