// Strings that grow: a join that memory refuses, or one longer than a
// string may be, ends the run with its error and leaves the target's text
// as it was; so does a copy that memory refuses. A string the join replaces
// grows where it is without touching the texts copied from it.
#include "code_fixture.h"

using namespace qlr;
using namespace qlr_test;

namespace {

class Strings : public CodeTest {
protected:
    // Refuses memory past the bytes from now on; a thread record is made
    // first, which the runs then reuse.
    void Refuse(uint bytes)
    {
        context->CreateThread(false);
        context->QuitThread();
        context->refuseAbove = bytes;
    }
    std::string TextOf(const char* name)
    {
        const Variable* v = Global(name);
        return v && v->value.GetString() ? v->value.GetString() : "<null>";
    }
};

TEST_F(Strings, AJoinMemoryRefusesIsAnError)
{
    ASSERT_TRUE(Build("string s;\nint done;\nvoid main()\n{\n    s = s + \"abc\";\n"
                      "    s = s + \"defghijklmnopqrstuvwxyz0123456789\";\n    done = 1;\n}\n"))
        << (log.lines.empty() ? "" : log.lines[0]);
    Refuse(16);
    Run();
    context->refuseAbove = 0;
    EXPECT_EQ(LastError(), "Not enough memory for a string of 37 bytes");
    EXPECT_EQ(errors.reports.size(), 1u);
    EXPECT_EQ(TextOf("s"), "abc");
    EXPECT_EQ(IntOf("done"), 0);
}

TEST_F(Strings, ACopyMemoryRefusesIsAnError)
{
    ASSERT_TRUE(Build("string s;\nstring t;\nint done;\nvoid main()\n{\n    t = s;\n    done = 1;\n}\n"))
        << (log.lines.empty() ? "" : log.lines[0]);
    const std::string text(40, 'q');
    ASSERT_TRUE(context->CopyString(text.c_str(), reinterpret_cast<char**>(&Global("s")->value.p), true));
    Refuse(16);
    Run();
    context->refuseAbove = 0;
    EXPECT_EQ(LastError(), "Not enough memory for a string of 41 bytes");
    EXPECT_EQ(TextOf("t"), "");
    EXPECT_EQ(IntOf("done"), 0);
}

TEST_F(Strings, AJoinPastTheLimitIsAnError)
{
    ASSERT_TRUE(Build("string s;\nint done;\nvoid main()\n{\n    s = \"0123456789\";\n"
                      "    s = s + \"01234\";\n    s = s + \"0123456789\";\n    done = 1;\n}\n"))
        << (log.lines.empty() ? "" : log.lines[0]);
    context->SetStringLimit(20);
    Run();
    context->SetStringLimit(ScriptContext::MAX_STRING_BYTES);
    EXPECT_EQ(LastError(), "String too long: 15 + 10 characters");
    EXPECT_EQ(TextOf("s"), "012345678901234");
    EXPECT_EQ(IntOf("done"), 0);
}

// Appending to the string the join replaces, in a loop: every text copied
// from it on the way keeps what it had, joining a string with itself reads
// it whole, and a text written over a grown one is measured anew.
TEST_F(Strings, AStringGrownInPlaceLeavesItsCopiesAlone)
{
    ASSERT_TRUE(Build("string s;\nstring t;\nstring u;\nstring w;\nstring v;\nvoid Put() { v = w;\n}\nvoid main()\n{\n    int i;\n    s = \"a\";\n"
                      "    for (i = 0; i < 300; i++)\n    {\n        s = s + \"bc\";\n        if (i == 9)\n"
                      "            t = s;\n    }\n    u = s;\n    s = s + \"!\";\n    w = \"xy\";\n    w = w + w;\n"
                      "    w = w + w;\n    v = \"abcdef\";\n    v = v + \"ghijklmnop\";\n    v = v + \"qrstuvwxyz\";\n    Put();\n    v = v + \"y\";\n}\n"))
        << (log.lines.empty() ? "" : log.lines[0]);
    ASSERT_TRUE(Run());
    EXPECT_TRUE(errors.reports.empty()) << LastError();
    std::string expected = "a";
    for (int i = 0; i < 300; ++i)
        expected += "bc";
    EXPECT_EQ(TextOf("u"), expected);
    EXPECT_EQ(TextOf("s"), expected + "!");
    EXPECT_EQ(TextOf("t"), "a" + std::string("bcbcbcbcbcbcbcbcbcbc"));
    EXPECT_EQ(TextOf("w"), "xyxyxyxy");
    // A shorter text copied into the grown one's block, then grown again.
    EXPECT_EQ(TextOf("v"), "xyxyxyxyy");
}

// Literals of every short length joined onto a string that grows in place:
// each lands whole, where the text ends, and nothing past it.
TEST_F(Strings, LiteralsOfEveryShortLengthJoinWhole)
{
    const std::string letters = "abcdefghijklmnopqrstuvwxyz";
    std::string source = "string s;\nvoid main()\n{\n    int i;\n    s = \"\";\n    for (i = 0; i < 3; i++)\n    {\n";
    std::string once;
    for (size_t n = 1; n <= 24; ++n) {
        // Each literal starts where the last one stopped in the alphabet.
        const std::string literal = (letters + letters).substr(n % 26, n);
        source += "        s = s + \"" + literal + "\";\n";
        once += literal;
    }
    source += "    }\n}\n";
    ASSERT_TRUE(Build(source.c_str())) << (log.lines.empty() ? "" : log.lines[0]);
    ASSERT_TRUE(Run());
    EXPECT_TRUE(errors.reports.empty()) << LastError();
    EXPECT_EQ(TextOf("s"), once + once + once);
}

} // namespace
