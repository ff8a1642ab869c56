#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <string>

#include "common/qlr_strings.h"

using namespace qlr;

namespace {

// The memory manager's size of the block behind a string (head of 8 bytes).
template <class S> uint BlockBytes(const S& s)
{
    return MemoryManager::GetSize(reinterpret_cast<const char*>(s.cstr()) - 8);
}

} // namespace

// ---------------------------------------------------------------------------
// CStr

TEST(CStr, NullAndEmptyAreDifferentStates)
{
    const char empty[] = "";
    CStr null, null2, e(empty), a("a");
    EXPECT_TRUE(null.IsNull());
    EXPECT_TRUE(null.IsEmpty());
    EXPECT_FALSE(e.IsNull());
    EXPECT_TRUE(e.IsEmpty());
    EXPECT_EQ(null.Length(), 0u);
    EXPECT_EQ(e.Length(), 0u);

    EXPECT_TRUE(null == null2);
    EXPECT_FALSE(null != null2);
    EXPECT_FALSE(null == e);
    EXPECT_TRUE(null != e);
    EXPECT_FALSE(e == static_cast<const char*>(nullptr));
    EXPECT_TRUE(null == static_cast<const char*>(nullptr));

    // Null orders first, and only one way round.
    EXPECT_TRUE(null < e);
    EXPECT_FALSE(e < null);
    EXPECT_TRUE(e > null);
    EXPECT_FALSE(null > e);
    EXPECT_FALSE(null < null2);
    EXPECT_FALSE(null > null2);

    EXPECT_EQ(null.cmp(null2), 0);
    EXPECT_EQ(null.cmp(a), -1);
    EXPECT_EQ(a.cmp(null), 1);
    EXPECT_EQ(null.cmpi(a), -1);
    EXPECT_EQ(a.cmpi(null), 1);
    EXPECT_EQ(null.ncmp(a, 3), -1);
    EXPECT_EQ(a.ncmp(null, 3), 1);
}

TEST(CStr, ComparisonsOfTexts)
{
    struct Row {
        const char *a, *b;
        int cmp, cmpi;
    } rows[] = {
        {"abc", "abc", 0, 0},         {"ABC", "abd", -1, 'c' - 'd'},
        {"ABC", "abc", -1, 0},        {"a", "z", -1, 'a' - 'z'}, // cmp is -1/0/1, cmpi the byte difference
        {"\xE9", "a", 1, 0xE9 - 'a'},                            // unsigned bytes
        {"a", "ab", -1, -'b'},
    };
    for (const Row& r : rows) {
        std::string a(r.a), b(r.b); // distinct pointers
        CStr x(a.c_str()), y(b.c_str());
        EXPECT_EQ(x.cmp(y), r.cmp) << r.a << " " << r.b;
        EXPECT_EQ(x.cmpi(y), r.cmpi) << r.a << " " << r.b;
        EXPECT_EQ(x == y, r.cmp == 0);
        EXPECT_EQ(x != b.c_str(), r.cmp != 0);
        EXPECT_EQ(x < y, r.cmp < 0);
        EXPECT_EQ(x > y, r.cmp > 0);
    }
    EXPECT_EQ(CStr("abcx").ncmp("abcy", 3), 0);
    EXPECT_LT(CStr("abcx").ncmp("abcy", 4), 0);
}

TEST(CStr, HashValues)
{
    struct Row {
        const char* text;
        uint hash;
    } rows[] = {
        {nullptr, 0},
        {"", 0},
        {"a", 97},
        {"abc", 136518},
        {"\xE9", static_cast<uint>(-23)}, // signed character
        {"a\xE9", 97u * 37u - 23u},
        {"\xFF\xFF", static_cast<uint>(-1 * 37 - 1)},
    };
    for (const Row& r : rows)
        EXPECT_EQ(CStr(r.text).GetHashValue(), r.hash) << (r.text ? r.text : "(null)");

    // 32-bit wrap-around on a long text: compare with the plain formula.
    std::string longText(200, 'z');
    uint h = 0;
    for (char c : longText)
        h = h * 37u + static_cast<uint>(c);
    EXPECT_EQ(CStr(longText.c_str()).GetHashValue(), h);
}

TEST(CStr, CaseInsensitiveHashFoldsOnlyAtoZ)
{
    EXPECT_EQ(GetHashValueI("ABC"), 136518u);
    EXPECT_EQ(GetHashValueI("aBc"), CStr("abc").GetHashValue());
    EXPECT_EQ(GetHashValueI(CStr()), 0u);
    // Bytes outside A..Z keep their signed value: no locale folding of 0xC9
    // (E acute in Latin-1), and '[' is not '{'.
    EXPECT_EQ(GetHashValueI("\xC9"), static_cast<uint>(-55));
    EXPECT_NE(GetHashValueI("\xC9"), GetHashValueI("\xE9"));
    EXPECT_EQ(GetHashValueI("["), static_cast<uint>('['));
}

TEST(CStr, HashesAgreeWithTheOneCharacterFormulaOnEveryLength)
{
    // The hashes run several characters a step; the value must stay that of
    // h = h * 37 + c, character by character, for every length and byte:
    // half of the rounds take any byte, half plain ASCII (words without a
    // byte from 0x80 up take a shorter path), around the letters' edges too.
    std::string text;
    uint seed = 7;
    for (int length = 0; length <= 70; ++length) {
        for (int round = 0; round < 8; ++round) {
            text.clear();
            for (int i = 0; i < length; ++i) {
                seed = seed * 1103515245u + 12345u;
                if (round % 2 == 0)
                    text += static_cast<char>(1 + (seed >> 16) % 255); // every byte but 0
                else
                    text += static_cast<char>(0x3F + (seed >> 16) % 0x40); // '?' to DEL: '@', 'A'..'Z', '[', '`', 'a'..'z', '{'
            }
            uint plain = 0, folded = 0;
            for (char c : text) {
                plain = plain * 37u + static_cast<uint>(static_cast<int>(static_cast<signed char>(c)));
                char lower = c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c;
                folded = folded * 37u + static_cast<uint>(static_cast<int>(static_cast<signed char>(lower)));
            }
            ASSERT_EQ(CStr(text.c_str()).GetHashValue(), plain) << "length " << length;
            ASSERT_EQ(GetHashValueI(text.c_str()), folded) << "length " << length;
        }
    }
}

TEST(CStr, Conversions)
{
    struct Row {
        const char* text;
        int def;
        int value;
    } ints[] = {
        {nullptr, 7, 7},
        {"", 7, 0},
        {"12abc", 7, 12},
        {"abc", 7, 0},
        {"  -5", 7, -5},
        {"99999999999", 0, INT_MAX},
        {"-99999999999", 0, INT_MIN},
    };
    for (const Row& r : ints)
        EXPECT_EQ(CStr(r.text).ToInt(r.def), r.value) << (r.text ? r.text : "(null)");

    EXPECT_FLOAT_EQ(CStr("1.5x").ToFloat(9.0f), 1.5f);
    EXPECT_FLOAT_EQ(CStr().ToFloat(9.0f), 9.0f);
    EXPECT_FLOAT_EQ(CStr("x").ToFloat(9.0f), 0.0f);
    EXPECT_DOUBLE_EQ(CStr("0.1").ToDouble(), 0.1);
    EXPECT_DOUBLE_EQ(CStr().ToDouble(2.5), 2.5);
}

TEST(CStr, StepsStopOnTheTerminator)
{
    const char text[] = "abc";
    CStr s(text);
    CStr after = s++;
    EXPECT_EQ(after.cstr(), text + 1);
    EXPECT_EQ(s.cstr(), text + 1);
    s += 5;
    EXPECT_EQ(s.cstr(), text + 3);
    s++;
    EXPECT_EQ(s.cstr(), text + 3);
    EXPECT_EQ((CStr(text) += 2).cstr(), text + 2);
    EXPECT_EQ((CStr(text) += -1).cstr(), text);

    CStr null;
    null++;
    null += 3;
    EXPECT_TRUE(null.IsNull());
}

TEST(CStr, Searches)
{
    const char text[] = "a/b/c";
    CStr s(text);
    EXPECT_EQ(s.strstr("/c"), text + 3);
    EXPECT_EQ(s.strstr("x"), nullptr);
    EXPECT_EQ(s.strchr('/'), text + 1);
    EXPECT_EQ(s.strrchr('/'), text + 3);
    EXPECT_EQ(s.strrchr(0), text + 5); // the C library's rule
    EXPECT_EQ(CStr().strstr("a"), nullptr);
    EXPECT_EQ(CStr().strchr('a'), nullptr);
    EXPECT_EQ(CStr().strrchr('a'), nullptr);
    EXPECT_EQ(s.scanf("%d"), 0);
}

TEST(CStr, AssignmentAnswersTheNewHandle)
{
    const char text[] = "x";
    CStr s;
    CStr r = (s = text);
    EXPECT_EQ(r.cstr(), text);
    EXPECT_EQ(s.cstr(), text);
    EXPECT_EQ(s[0], 'x');
    s = CStr();
    EXPECT_TRUE(s.IsNull());
}

// ---------------------------------------------------------------------------
// Free functions

TEST(StringFunctions, StrcmpOrdersUnsignedBytes)
{
    struct Row {
        const char *a, *b;
        int result;
    } rows[] = {
        {"", "", 0},    {"a", "z", -1},   {"z", "a", 1},       {"a", "ab", -1},
        {"ab", "a", 1}, {"\xE9", "a", 1}, {"\x80", "\x7F", 1}, {"same", "same", 0},
    };
    for (const Row& r : rows)
        EXPECT_EQ(qlr::strcmp(r.a, r.b), r.result) << r.a << " " << r.b;
}

TEST(StringFunctions, StrcmpiFoldsOnlyAtoZ)
{
    struct Row {
        const char *a, *b;
        int result;
    } rows[] = {
        {"abc", "ABC", 0},
        {"a", "ab", -'b'}, // the first text ends first
        {"ab", "a", 'b'},
        {"Z[", "z{", '[' - '{'},       // brackets are not folded
        {"@", "`", '@' - '`'},         // neighbours of A and Z stay apart
        {"\xC9", "\xE9", 0xC9 - 0xE9}, // no folding beyond ASCII
        {"\xE9", "A", 0xE9 - 'a'},
    };
    for (const Row& r : rows)
        EXPECT_EQ(qlr_strcmpi(r.a, r.b), r.result) << r.a << " " << r.b;
}

TEST(StringFunctions, ChrAndRchr)
{
    const char path[] = "a/b/c";
    EXPECT_EQ(qlr::strchr(path, '/'), path + 1);
    EXPECT_EQ(qlr::strrchr(path, '/'), path + 3);
    EXPECT_EQ(qlr::strchr(path, 0), path + 5);
    EXPECT_EQ(qlr::strrchr(path, 0), nullptr);
    EXPECT_EQ(qlr::strchr(path, 'x'), nullptr);
    EXPECT_EQ(qlr::strrchr(path, 'x'), nullptr);

    // strchr takes the low 8 bits; strrchr compares signed bytes.
    const char high[] = "x\xE9y\xE9";
    EXPECT_EQ(qlr::strchr(high, 0xE9), high + 1);
    EXPECT_EQ(qlr::strchr(high, 0x1E9), high + 1);
    EXPECT_EQ(qlr::strrchr(high, 0xE9), nullptr);
    EXPECT_EQ(qlr::strrchr(high, -23), high + 3);

    char writable[] = "k=v";
    char* eq = qlr::strchr(writable, '=');
    ASSERT_NE(eq, nullptr);
    *eq = 0;
    EXPECT_STREQ(writable, "k");
}

TEST(StringFunctions, CopyAndConcatenate)
{
    char buffer[16];
    EXPECT_EQ(qlr::strcpy(buffer, "ab"), buffer);
    EXPECT_EQ(qlr::strcat(buffer, "cd"), buffer);
    EXPECT_STREQ(buffer, "abcd");
    EXPECT_EQ(qlr::strlen(buffer), 4u);
    EXPECT_EQ(qlr::strlen(""), 0u);

    wchar wide[16];
    std::memset(wide, 0xFF, sizeof(wide));
    estrcnv(wide, "a\xE9");
    EXPECT_EQ(wide[0], u'a');
    EXPECT_EQ(wide[1], 0x00E9); // zero-extended, not sign-extended
    EXPECT_EQ(wide[2], 0);
    EXPECT_EQ(estrlen(wide), 2u);
    estrcat(wide, u"\u20ACz");
    EXPECT_EQ(estrlen(wide), 4u);
    EXPECT_EQ(std::u16string(wide), std::u16string(u"a\u00E9\u20ACz"));
    estrcpy(wide, u"q");
    EXPECT_EQ(std::u16string(wide), u"q");
    EXPECT_EQ(estrlen(u""), 0u);
}

TEST(StringFunctions, PackedStringBlocks)
{
    const char block[] = "ab\0c\0\0def"; // the array adds the last zero
    const uint bytes = sizeof(block);
    EXPECT_EQ(CountStrings(block, bytes), 4u);
    EXPECT_EQ(CountStrings(block, 3), 1u);
    EXPECT_EQ(CountStrings(block, 0), 0u);

    const char* table[4] = {};
    InitStringPool(table, block, 4);
    EXPECT_STREQ(table[0], "ab");
    EXPECT_STREQ(table[1], "c");
    EXPECT_EQ(table[2], block + 5);
    EXPECT_STREQ(table[2], "");
    EXPECT_STREQ(table[3], "def");
}

// ---------------------------------------------------------------------------
// Owning strings

TEST(BaseString, EmptyStringsShareTheStaticRepresentation)
{
    const int before = MemoryManager::GetTotalAllocations();
    {
        String a, b(static_cast<const char*>(nullptr)), c(""), d{CStr()}, e(a);
        WString w, x(u"");
        for (const String* s : {&a, &b, &c, &d, &e}) {
            EXPECT_EQ(s->cstr(), a.cstr());
            EXPECT_EQ(s->Capacity(), 0u);
            EXPECT_TRUE(s->IsEmpty());
            EXPECT_EQ((*s)[0], 0);
        }
        EXPECT_EQ(w.cstr(), x.cstr());
        EXPECT_EQ(w.cstr()[0], 0);
        a += "";
        a += nullptr;
        a.Append("x", 0);
        a.SetLength(0);
        a = "";
        EXPECT_EQ(a.cstr(), b.cstr());
        EXPECT_EQ(MemoryManager::GetTotalAllocations(), before);
    }
    EXPECT_EQ(MemoryManager::GetTotalAllocations(), before);
}

TEST(BaseString, ConstructionTakesTheExactLength)
{
    String a("hello"), b(CStr("hey")), c(a);
    EXPECT_STREQ(a.cstr(), "hello");
    EXPECT_EQ(a.Length(), 5u);
    EXPECT_EQ(a.Capacity(), 5u);
    EXPECT_EQ(b.Capacity(), 3u);
    EXPECT_STREQ(c.cstr(), "hello");
    EXPECT_EQ(c.Capacity(), 5u);
    {
        // Copies do not share: text written into a copy's block (the same
        // length, so in place) leaves the original as it was.
        String d(a);
        d = "jelly";
        EXPECT_STREQ(d.cstr(), "jelly");
        EXPECT_STREQ(a.cstr(), "hello");
        EXPECT_STREQ(c.cstr(), "hello");
    }
    EXPECT_EQ(a[5], 0);
    EXPECT_EQ(a.ToCStr().cstr(), a.cstr());

    // 12 + c bytes narrow, 12 + 2c wide.
    EXPECT_EQ(BlockBytes(a), 17u);
    WString w(u"h\u00E9llo");
    EXPECT_EQ(w.Length(), 5u);
    EXPECT_EQ(w.Capacity(), 5u);
    EXPECT_EQ(BlockBytes(w), 22u);
    EXPECT_EQ(std::u16string(w.cstr()), u"h\u00E9llo");
}

TEST(BaseString, AssignShrinksOnlyBelowAThird)
{
    // From a block of capacity 100, the limit for n is 3n + 24.
    struct Row {
        uint length;
        uint capacityAfter;
        bool newBlock;
    } rows[] = {
        {25, 25, true},                      // 100 > 99
        {26, 100, false},                    // 100 <= 102
        {100, 100, false}, {101, 101, true}, // does not fit
        {1, 1, true},      {0, 100, false},  // an empty text keeps the block
    };
    const std::string source(200, 'q');
    for (const Row& r : rows) {
        String s;
        s.Reserve(92);
        ASSERT_EQ(s.Capacity(), 100u);
        s = std::string(40, 's').c_str(); // 3 * 40 + 24 >= 100: stays
        ASSERT_EQ(s.Capacity(), 100u);
        const char* block = s.cstr();
        s.Assign(source.c_str(), r.length);
        EXPECT_EQ(s.Capacity(), r.capacityAfter) << r.length;
        EXPECT_EQ(s.cstr() != block, r.newBlock) << r.length;
        EXPECT_EQ(s.Length(), r.length);
        EXPECT_EQ(std::string(s.cstr()), source.substr(0, r.length));
    }
}

TEST(BaseString, EmptyKeepsTheBlockButNullFreesIt)
{
    String s("some text");
    const int allocations = MemoryManager::GetTotalAllocations();
    s = "";
    EXPECT_EQ(s.Capacity(), 9u);
    EXPECT_EQ(s.Length(), 0u);
    EXPECT_STREQ(s.cstr(), "");
    EXPECT_EQ(MemoryManager::GetTotalAllocations(), allocations);

    s = static_cast<const char*>(nullptr);
    EXPECT_EQ(s.Capacity(), 0u);
    EXPECT_EQ(MemoryManager::GetTotalAllocations(), allocations - 1);

    s = "again";
    s = CStr();
    EXPECT_EQ(s.Capacity(), 0u);
    s = "and again";
    s.Empty();
    EXPECT_EQ(s.Capacity(), 0u);
    EXPECT_EQ(MemoryManager::GetTotalAllocations(), allocations - 1);
}

TEST(BaseString, AssignFromItsOwnText)
{
    String s("hello world");
    const String& same = s; // through a reference, which the compiler does not flag
    s = same;               // same text again
    EXPECT_STREQ(s.cstr(), "hello world");
    s.Assign(s.cstr() + 6, 5); // in place, overlapping move
    EXPECT_STREQ(s.cstr(), "world");
    EXPECT_EQ(s.Capacity(), 11u);

    // A shrink to a new block reads the old block before freeing it.
    String big("0123456789abcdef");
    big.Reserve(200);
    ASSERT_EQ(big.Capacity(), 208u);
    big.Assign(big.cstr() + 10, 6);
    EXPECT_EQ(big.Capacity(), 6u);
    EXPECT_STREQ(big.cstr(), "abcdef");

    String other("xyz");
    other = other.cstr() + 1;
    EXPECT_STREQ(other.cstr(), "yz");
}

TEST(BaseString, ReserveAddsASlackOfEight)
{
    String s("abc");
    const char* block = s.cstr();
    s.Reserve(0);
    s.Reserve(3);
    EXPECT_EQ(s.cstr(), block);
    EXPECT_EQ(s.Capacity(), 3u);
    s.Reserve(4);
    EXPECT_EQ(s.Capacity(), 12u);
    EXPECT_STREQ(s.cstr(), "abc");
    EXPECT_EQ(s.Length(), 3u);

    WString w;
    w.Reserve(1);
    EXPECT_EQ(w.Capacity(), 9u);
    EXPECT_EQ(w.Length(), 0u);
    EXPECT_EQ(w.cstr()[0], 0);
}

TEST(BaseString, AppendGrowsByTheNeedPlusEight)
{
    String s;
    s.Append("abc", 3);
    EXPECT_EQ(s.Capacity(), 11u); // from m_null: count + 8
    EXPECT_STREQ(s.cstr(), "abc");

    // Appending one character at a time reallocates only when the slack is used up.
    struct Step {
        uint length;
        uint capacity;
    } steps[] = {{4, 11}, {11, 11}, {12, 20}, {20, 20}, {21, 29}};
    for (const Step& step : steps) {
        while (s.Length() < step.length)
            s.Append('x');
        EXPECT_EQ(s.Capacity(), step.capacity) << step.length;
    }
    EXPECT_EQ(std::string(s.cstr()), "abc" + std::string(18, 'x'));

    String t("ab");
    t += "cd";
    t += "";
    t.Append('e');
    EXPECT_STREQ(t.cstr(), "abcde");
    EXPECT_EQ(t.Length(), 5u);

    WString w(u"ab");
    w += u"\u00E9";
    w.Append(u'z');
    EXPECT_EQ(std::u16string(w.cstr()), u"ab\u00E9z");
    EXPECT_EQ(w.Capacity(), 11u);
}

TEST(BaseString, AppendOfItsOwnTextSurvivesTheMove)
{
    String s("abc");
    s += s.cstr(); // the block is replaced while the source lies in it
    EXPECT_STREQ(s.cstr(), "abcabc");
    s.Append(s.cstr() + 1, 2);
    EXPECT_STREQ(s.cstr(), "abcabcbc");

    WString w(u"xy");
    w.Append(w.cstr(), 2);
    EXPECT_EQ(std::u16string(w.cstr()), u"xyxy");
}

TEST(BaseString, SetLengthCutsTheText)
{
    String s("abcdef");
    s.SetLength(2);
    EXPECT_EQ(s.Length(), 2u);
    EXPECT_STREQ(s.cstr(), "ab");
    s.Reserve(10);
    s.SetLength(0);
    EXPECT_TRUE(s.IsEmpty());
    EXPECT_STREQ(s.cstr(), "");
}

TEST(BaseString, LowerCaseAndComparison)
{
    String s("MiXeD \xC9[Z]");
    s.ToLower();
    EXPECT_STREQ(s.cstr(), "mixed \xC9[z]"); // only A..Z change in the default locale

    String t("Name");
    EXPECT_EQ(t.Compare("Name", true), 0);
    EXPECT_EQ(t.Compare("name", true), -1);
    EXPECT_EQ(t.Compare("NAME", false), 0);
    EXPECT_LT(t.Compare("namf", false), 0);
    EXPECT_TRUE(t == "Name");
    EXPECT_FALSE(t == "name");
}
