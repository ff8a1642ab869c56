// The script native library through scripts: strings and their result
// blocks, tokenising, numbers, random numbers, angles, variables by name,
// sorting, threads and types.
#include <cmath>
#include <cstdlib>

#include "scriptapi_fixture.h"
#include "support/instance_identity.h"

using namespace qlr;
using namespace qlr_test;

namespace {

const char* kStrings = "proto string substr(string s, int a, int n);\n"
                       "proto string trim(string s);\n"
                       "proto int triminplace(string s);\n"
                       "proto int strlower(string s);\n"
                       "proto native int strstroff(string s, int offset, string pattern);\n"
                       "proto native int strstr(string s, string pattern);\n"
                       "proto native int strlen(string s);\n"
                       "proto string itoa(int i);\n"
                       "proto string ftoa(float f);\n"
                       "proto string tostr(int c);\n"
                       "proto native int atoi(string s);\n"
                       "proto native float atof(string s);\n"
                       "string in; string res; int n; int k; float f;\n"
                       "const string fixed = \"  keep  \";\n";

class LibraryTest : public ScriptAPITest {
protected:
    // Loads the declarations with the body of main and runs it.
    bool RunMain(const std::string& body, const char* declarations = kStrings)
    {
        Recreate();
        errors.reports.clear();
        if (!Load(std::string(declarations) + "void main()\n{\n" + body + "\n}\n"))
            return false;
        return Run();
    }
    // Puts an allocated copy of the text into the string global.
    void SetText(const char* name, const std::string& text)
    {
        Variable* v = Global(name);
        ASSERT_NE(v, nullptr);
        ScriptContext::m_pCurrent = context;
        ASSERT_TRUE(scriptlib::StoreText(&v->value, text.c_str(), static_cast<uint>(text.size())));
    }
};

TEST_F(LibraryTest, Substr)
{
    struct Case {
        const char* call;
        const char* res;
        const char* error;
    };
    const Case cases[] = {
        {"res = substr(\"abcdef\", 2, 3);", "cde", ""},
        {"res = substr(\"abcdef\", 0, 6);", "abcdef", ""},
        {"res = substr(\"abcdef\", 6, 0);", "", ""},
        {"res = substr(\"abcdef\", 4, 3);", "", "Wrong parameter value"},
        {"res = substr(\"abcdef\", -1, 2);", "", "Wrong parameter value"},
        {"res = substr(\"abcdef\", 1, -2);", "", "Wrong parameter value"},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(RunMain(c.call)) << c.call << LogText();
        EXPECT_EQ(TextOf("res"), c.res) << c.call;
        EXPECT_EQ(errors.First(), c.error) << c.call;
    }
}

TEST_F(LibraryTest, ResultTextsGrowPastTheirFirstBlocks)
{
    ASSERT_TRUE(Load(std::string(kStrings) + "void main()\n{\n    res = substr(in, 1, 9999);\n    n = strlen(res);\n"
                                             "    res = trim(in);\n    k = strlen(res);\n}\n"));
    const std::string big = " " + std::string(9998, 'x') + "y ";
    SetText("in", big);
    ASSERT_TRUE(Run());
    EXPECT_EQ(IntOf("n"), 9999);
    EXPECT_EQ(IntOf("k"), 9999);
    EXPECT_EQ(TextOf("res"), std::string(9998, 'x') + "y");
    // The function's own result block grew past its 8192 bytes.
    const Variable* result = context->GetFunction("substr")->GetReturnVariable();
    EXPECT_GE(ScriptContext::MemSize(result->value.p), 10000u);
}

TEST_F(LibraryTest, TrimAndFriends)
{
    struct Case {
        const char* body;
        const char* global;
        const char* text;
        int n;
    };
    const Case cases[] = {
        {"res = trim(\"  a b  \");", "res", "a b", 0},
        {"res = trim(\"\t a \");", "res", "\t a", 0},
        {"in = \"  pad  \"; n = triminplace(in); res = in;", "res", "pad", 3},
        {"n = triminplace(fixed); res = fixed;", "res", "  keep  ", 0},
        {"in = \"MiXeD\"; n = strlower(in); res = in;", "res", "mixed", 5},
        {"res = itoa(-42);", "res", "-42", 0},
        {"res = ftoa(2.5);", "res", "2.5", 0},
        {"res = tostr(65);", "res", "A", 0},
        {"n = strstroff(\"abcabc\", 1, \"abc\");", "", "", 3},
        {"n = strstroff(\"abc\", 2, \"bc\");", "", "", -1},
        {"n = strstroff(\"abc\", 7, \"c\");", "", "", -1},
        {"n = strstroff(\"abc\", -2, \"a\");", "", "", -1},
        {"n = strstr(\"hello\", \"ll\");", "", "", 2},
        {"n = atoi(\"  -17xyz\");", "", "", -17},
        {"n = atoi(\"99999999999\");", "", "", 2147483647},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(RunMain(c.body)) << c.body << LogText();
        if (*c.global) {
            EXPECT_EQ(TextOf(c.global), c.text) << c.body;
        }
        EXPECT_EQ(IntOf("n"), c.n) << c.body;
    }
    // The literal the strlower argument held is still the same text.
    ASSERT_TRUE(RunMain("in = \"MiXeD\"; n = strlower(in); res = \"MiXeD\";"));
    EXPECT_EQ(TextOf("res"), "MiXeD");
}

TEST_F(LibraryTest, AtofReadsTheCForm)
{
    const std::pair<const char*, float> cases[] = {
        {"1.5e3", 1500.0f}, {"  -0.25", -0.25f}, {"3.", 3.0f}, {".5", 0.5f},  {"7abc", 7.0f},
        {"abc", 0.0f},      {"1e-2", 0.01f},     {"+4", 4.0f}, {"--4", 0.0f},
    };
    for (const auto& [text, value] : cases) {
        EXPECT_EQ(static_cast<float>(ScriptAtof(text)), value) << text;
        EXPECT_EQ(static_cast<float>(ScriptAtof(text)), static_cast<float>(std::strtod(text, nullptr))) << text;
    }
    ASSERT_TRUE(RunMain("f = atof(\"2.75\");"));
    EXPECT_EQ(FloatOf("f"), 2.75f);
}

TEST_F(LibraryTest, ParseStringEx)
{
    const char* decl = "proto int ParseStringEx(string input, string token);\n"
                       "string in; string token; int kind;\n"
                       "const string fixed = \"a b\";\n";
    struct Case {
        const char* input;
        int kind;
        const char* token;
        const char* rest;
    };
    const Case cases[] = {
        {"\"quoted text\" rest", 2, "quoted text", " rest"},
        {"word next", 3, "word", " next"},
        {"  42.5 x", 4, "42.5", " x"},
        {"+= y", 1, "+=", " y"},
        {"/* skip */ name", 3, "name", ""},
        {"// until; after", 3, "after", ""},
        {"", 0, "", ""},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(RunMain("kind = ParseStringEx(in, token);", decl));
        SetText("in", c.input);
        ASSERT_TRUE(Run());
        EXPECT_EQ(IntOf("kind"), c.kind) << c.input;
        EXPECT_EQ(TextOf("token"), c.token) << c.input;
        EXPECT_EQ(TextOf("in"), c.rest) << c.input;
    }
    // A line end is a token of its own.
    ASSERT_TRUE(RunMain("kind = ParseStringEx(in, token);", decl));
    SetText("in", "\r\nnext");
    ASSERT_TRUE(Run());
    EXPECT_EQ(IntOf("kind"), 5);
    EXPECT_EQ(TextOf("token"), "\n");
    EXPECT_EQ(TextOf("in"), "next");
    // A constant input is refused.
    ASSERT_TRUE(RunMain("kind = ParseStringEx(fixed, token);", decl));
    EXPECT_EQ(errors.First(), "parameter is constant");
    EXPECT_EQ(IntOf("kind"), 0);
}

TEST_F(LibraryTest, ParseStringStoresAsManyAsTheArrayHolds)
{
    const char* decl = "proto int ParseString(string input, string tokens[]);\n"
                       "string t[3]; int n;\n";
    ASSERT_TRUE(RunMain("", decl));
    ASSERT_TRUE(Load("string in;\nvoid split() { n = ParseString(in, t); }\n", true, "scripts/split.c"));
    SetText("in", "a \"b c\" 12 + x // gone");
    ASSERT_TRUE(Run("split"));
    EXPECT_EQ(IntOf("n"), 5);
    const auto* t = static_cast<const char* const*>(Global("t")->value.p);
    EXPECT_STREQ(t[0], "a");
    EXPECT_STREQ(t[1], "\"b c\"");
    EXPECT_STREQ(t[2], "12");
}

TEST_F(LibraryTest, RandomNumbers)
{
    const char* decl = "proto native int rand(int min, int max);\nproto native float frand(float a, float b);\n"
                       "proto native int randomize(int seed);\nint same; int top; int bottom; int hits[10]; "
                       "float f; int seed;\n";
    ASSERT_TRUE(
        RunMain("    seed = randomize(1234);\n    same = rand(5, 5);\n    int i;\n"
                "    for (i = 0; i < 20000; i++)\n    {\n        int r = rand(0, 10);\n"
                "        if (r > top)\n            top = r;\n        if (r < bottom)\n            bottom = r;\n"
                "        hits[r] = hits[r] + 1;\n    }\n    f = frand(2, 3);",
                decl))
        << LogText();
    EXPECT_EQ(IntOf("seed"), 1234);
    EXPECT_EQ(IntOf("same"), 5);
    EXPECT_EQ(IntOf("top"), 9);
    EXPECT_EQ(IntOf("bottom"), 0);
    const int* hits = static_cast<const int*>(Global("hits")->value.p);
    for (int i = 0; i < 10; ++i)
        EXPECT_GT(hits[i], 1500) << i;
    EXPECT_GE(FloatOf("f"), 2.0f);
    EXPECT_LT(FloatOf("f"), 3.0f);
    // The same seed gives the same numbers.
    SeedScriptRandom(77);
    const int a = NextScriptRandom(), b = NextScriptRandom();
    SeedScriptRandom(77);
    EXPECT_EQ(NextScriptRandom(), a);
    EXPECT_EQ(NextScriptRandom(), b);
    EXPECT_GE(a, 0);
    EXPECT_LE(a, 32767);
}

TEST_F(LibraryTest, MathFunctions)
{
    const char* decl = "proto native float FixAngle(float a);\nproto native int floor(float f);\n"
                       "proto native float asin(float f);\nproto native int abs(int i);\n"
                       "float f; int n;\n";
    struct Case {
        const char* body;
        float f;
        int n;
    };
    const Case cases[] = {
        {"f = FixAngle(-30);", 330.0f, 0},
        {"f = FixAngle(720);", 0.0f, 0},
        {"f = FixAngle(359.5);", 359.5f, 0},
        {"f = FixAngle(-0.000001);", 0.0f, 0},
        {"n = floor(-2.5);", 0.0f, -3},
        {"n = floor(3e20);", 0.0f, 2147483647},
        {"f = asin(2);", static_cast<float>(M_PI / 2), 0},
        {"n = abs(-7);", 0.0f, 7},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(RunMain(c.body, decl)) << c.body << LogText();
        EXPECT_FLOAT_EQ(FloatOf("f"), c.f) << c.body;
        EXPECT_EQ(IntOf("n"), c.n) << c.body;
    }
    // A huge angle ends: the remainder, not one turn at a time.
    ASSERT_TRUE(RunMain("f = FixAngle(1e30);", decl));
    EXPECT_GE(FloatOf("f"), 0.0f);
    EXPECT_LT(FloatOf("f"), 360.0f);
}

TEST_F(LibraryTest, ValuesByNameStayInsideTheVariable)
{
    const char* decl = "proto int GetValue(class inst, string name, int index, int value);\n"
                       "proto int SetValue(class inst, string name, int index, int value);\n"
                       "class Box\n{\n    int v[4];\n    int one;\n}\n"
                       "int arr[3] = {10, 20, 30}; int single = 5; float real = 1.5;\n"
                       "int got = -1; int ok; Box box; Box none;\n";
    struct Case {
        const char* body;
        int ok;
        int got;
    };
    const Case cases[] = {
        {"ok = GetValue(none, \"arr\", 2, got);", 1, 30},
        {"ok = GetValue(none, \"arr\", 3, got);", 0, -1},
        {"ok = GetValue(none, \"arr\", -1, got);", 0, -1},
        {"ok = GetValue(none, \"single\", 0, got);", 1, 5},
        {"ok = GetValue(none, \"single\", 1, got);", 0, -1},
        {"ok = GetValue(none, \"real\", 0, got);", 0, -1}, // another kind
        {"ok = GetValue(none, \"nothing\", 0, got);", 0, -1},
        {"ok = SetValue(none, \"arr\", 1, 99); ok = GetValue(none, \"arr\", 1, got);", 1, 99},
        {"ok = SetValue(none, \"arr\", 5, 99);", 0, -1},
        {"box = new Box; ok = SetValue(box, \"v\", 3, 8); ok = GetValue(box, \"v\", 3, got);", 1, 8},
        {"box = new Box; ok = SetValue(box, \"v\", 4, 8);", 0, -1},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(RunMain(c.body, decl)) << c.body << LogText();
        EXPECT_EQ(IntOf("ok"), c.ok) << c.body;
        EXPECT_EQ(IntOf("got"), c.got) << c.body;
    }
}

TEST_F(LibraryTest, SetVarParsesByTheDeclaredKind)
{
    struct Case {
        const char* decl;
        const char* text;
        int ok;
        const char* check;
    };
    const Case cases[] = {
        {"proto int SetVar(int v, string text);\nint v;\n", "12", 1, "12"},
        {"proto int SetVar(int v, string text);\nint v;\n", " -3 ", 1, "-3"},
        {"proto int SetVar(int v, string text);\nint v;\n", "1a", 0, "0"},
        {"proto int SetVar(float v, string text);\nfloat v;\n", "2.5", 1, "2.5"},
        {"proto int SetVar(vector v, string text);\nvector v;\n", "1 2 3", 1, "1 2 3"},
        {"proto int SetVar(string v, string text);\nstring v;\n", "two words", 1, "two words"},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(RunMain("", c.decl)) << c.decl << LogText();
        ASSERT_TRUE(Load(std::string("int ok;\nstring text;\nvoid set() { ok = SetVar(v, text); }\n"), true,
                         "scripts/set.c"));
        SetText("text", c.text);
        ASSERT_TRUE(Run("set"));
        EXPECT_EQ(IntOf("ok"), c.ok) << c.text;
        const Variable* v = Global("v");
        std::string value;
        if (v->kind == VT_INT)
            value = std::to_string(v->value.i);
        else if (v->kind == VT_FLOAT)
            value = (v->value.f == 2.5f ? "2.5" : "?");
        else if (v->kind == VT_VECTOR) {
            const float* xyz = static_cast<const float*>(v->value.p);
            value = (xyz[0] == 1 && xyz[1] == 2 && xyz[2] == 3) ? "1 2 3" : "?";
        } else
            value = v->value.GetString();
        EXPECT_EQ(value, c.check) << c.text;
    }
    // A text far longer than 64 KB is taken whole.
    ASSERT_TRUE(RunMain("", "proto int SetVar(string v, string text);\nstring v;\n"));
    ASSERT_TRUE(Load("int ok;\nstring text;\nvoid set() { ok = SetVar(v, text); }\n", true, "scripts/set.c"));
    SetText("text", std::string(100000, 'q'));
    ASSERT_TRUE(Run("set"));
    EXPECT_EQ(IntOf("ok"), 1);
    EXPECT_EQ(TextOf("v").size(), 100000u);
}

TEST_F(LibraryTest, SortTakesAtMostTheArraysElements)
{
    const char* decl = "proto void Sort(int a[], int count);\nint a[5] = {5, 3, 4, 1, 2};\n"
                       "int b[4] = {4, 3, 2, 1};\n";
    ASSERT_TRUE(RunMain("Sort(a, 1000);\nSort(b, 2);", decl));
    const int* a = static_cast<const int*>(Global("a")->value.p);
    EXPECT_EQ(std::vector<int>(a, a + 5), (std::vector<int>{1, 2, 3, 4, 5}));
    const int* b = static_cast<const int*>(Global("b")->value.p);
    EXPECT_EQ(std::vector<int>(b, b + 4), (std::vector<int>{3, 4, 2, 1}));

    // Floats with NaNs among them: the numbers in order, the NaNs last.
    ASSERT_TRUE(RunMain("Sort(f, 6);", "proto void Sort(float a[], int count);\nfloat f[6];\n"));
    float* f = static_cast<float*>(Global("f")->value.p);
    const float nan = std::nanf("");
    const float values[6] = {3, nan, 1, nan, 2, -1};
    std::copy(values, values + 6, f);
    ASSERT_TRUE(Run());
    EXPECT_EQ(std::vector<float>(f, f + 4), (std::vector<float>{-1, 1, 2, 3}));
    EXPECT_TRUE(std::isnan(f[4]) && std::isnan(f[5]));

    ASSERT_TRUE(RunMain("Sort(s, 3);", "proto void Sort(string a[], int count);\n"
                                       "string s[3] = {\"beta\", \"Alpha\", \"gamma\"};\n"));
    const auto* s = static_cast<const char* const*>(Global("s")->value.p);
    EXPECT_STREQ(s[0], "Alpha");
    EXPECT_STREQ(s[1], "beta");
    EXPECT_STREQ(s[2], "gamma");
}

TEST_F(LibraryTest, ThreadFunctionStaysWithinTheFrames)
{
    const char* decl = "proto string ThreadFunction(class inst, string name, int back, int line);\n"
                       "class Holder\n{\n}\n"
                       "int gate; string top; string entry; string far; string before; int line; Holder none;\n"
                       "void Deep()\n{\n    Wait(gate);\n}\n"
                       "void Walker()\n{\n    Deep();\n}\n";
    ASSERT_TRUE(RunMain("thread Walker();", decl)) << LogText();
    ASSERT_TRUE(Load("void probe()\n{\n    top = ThreadFunction(none, \"Walker\", 0, line);\n"
                     "    entry = ThreadFunction(none, \"Walker\", 1, line);\n"
                     "    far = ThreadFunction(none, \"Walker\", 50, line);\n"
                     "    before = ThreadFunction(none, \"Walker\", -5, line);\n}\n",
                     true, "scripts/probe.c"));
    ASSERT_TRUE(Run("probe"));
    EXPECT_EQ(TextOf("top"), "Deep");
    EXPECT_EQ(TextOf("entry"), "Walker");
    EXPECT_EQ(TextOf("far"), "Walker");
    EXPECT_EQ(TextOf("before"), "Deep");
    EXPECT_GT(IntOf("line"), 0);
}

TEST_F(LibraryTest, SpawnMakesInstancesOfClassesOnly)
{
    const char* decl = "class Base\n{\n    int made;\n    void Base() { made = 1; }\n}\n"
                       "class Thing extends Base\n{\n}\n"
                       "proto native int Type(string name);\nproto Base Spawn(int type);\n"
                       "proto native int IsInherited(Base inst, int type);\nproto native string ClassName(Base i);\n"
                       "Base spawned; Base none; int inherited; string name;\n";
    ASSERT_TRUE(RunMain("spawned = Spawn(Type(\"Thing\"));\ninherited = IsInherited(spawned, Type(\"Base\"));\n"
                        "name = ClassName(spawned);",
                        decl))
        << LogText();
    auto* spawned = static_cast<Instance*>(Global("spawned")->value.p);
    ASSERT_NE(spawned, nullptr);
    EXPECT_STREQ(spawned->GetClass()->GetName(), "Thing");
    EXPECT_EQ(spawned->GetIVariable("made")->i, 1);
    EXPECT_EQ(IntOf("inherited"), 1);
    EXPECT_EQ(TextOf("name"), "Thing");
    for (const char* body :
         {"spawned = Spawn(Type(\"int\"));", "spawned = Spawn(Type(\"nothing\"));", "spawned = Spawn(12345);"}) {
        ASSERT_TRUE(RunMain(body, decl)) << body;
        EXPECT_EQ(Global("spawned")->value.p, nullptr) << body;
    }
    ASSERT_TRUE(RunMain("name = ClassName(none);", decl));
    EXPECT_EQ(errors.First(), "NULL pointer to instance");
}

} // namespace

namespace {

TEST_F(LibraryTest, IdleKillThreadAndWatch)
{
    const char* decl = "class Walker\n{\n    int steps;\n    void Walk()\n    {\n        steps = 1;\n"
                       "        Sleep(50);\n        steps = 2;\n    }\n}\n"
                       "proto native void Idle();\nproto native int KillThread(Walker who, string name);\n"
                       "proto void Watch(int v);\n"
                       "int woke; int killed; Walker w; Walker none;\n"
                       "void Nap()\n{\n    Sleep(50);\n    woke = 1;\n}\n";
    // Idle resumes the sleepers of no world with the frame time in
    // hundredths of a second: 30 ms, then 30 ms more.
    engine.slice = 300.0;
    ASSERT_TRUE(RunMain("thread Nap();\nw = new Walker;\nWatch(woke);", decl)) << LogText();
    ASSERT_TRUE(Load("void tick() { Idle(); }\n", true, "scripts/tick.c"));
    ASSERT_TRUE(Run("tick"));
    EXPECT_EQ(IntOf("woke"), 0);
    ASSERT_TRUE(Run("tick"));
    EXPECT_EQ(IntOf("woke"), 1);
    EXPECT_EQ(context->GetNumWatchVariables(), 1u);
    EXPECT_TRUE(identity::IsSameVariable(context->GetWatchVariable(0), Global("woke")));

    // KillThread ends the instance's threads of that entry function.
    auto* walker = static_cast<Instance*>(Global("w")->value.p);
    ASSERT_NE(walker, nullptr);
    walker->CallMethod("Walk");
    ASSERT_NE(walker->GetThreads(), nullptr);
    ASSERT_TRUE(Load("void kill() { killed = KillThread(w, \"Walk\") * 10 + KillThread(w, \"Walk\"); }\n", true,
                     "scripts/kill.c"));
    ASSERT_TRUE(Run("kill"));
    EXPECT_EQ(IntOf("killed"), 10);
    EXPECT_EQ(walker->GetThreads(), nullptr);
    ASSERT_TRUE(Run("tick"));
    EXPECT_EQ(walker->GetIVariable("steps")->i, 1);
    ASSERT_TRUE(Load("void killnone() { killed = KillThread(none, \"Walk\"); }\n", true, "scripts/killnone.c"));
    ASSERT_TRUE(Run("killnone"));
    EXPECT_EQ(errors.First(), "NULL pointer to instance");
}

TEST_F(LibraryTest, ClockAndTypes)
{
    const char* decl = "proto void GetHourMinuteSecond(int h, int m, int s);\n"
                       "proto void GetYearMonthDayUTC(int y, int m, int d);\n"
                       "proto native int Type(string name);\nproto native int IsTypeInherited(int t, int base);\n"
                       "class Base\n{\n}\nclass Derived extends Base\n{\n}\n"
                       "int h; int mi; int s; int y; int mo; int d; int yes; int no;\n";
    ASSERT_TRUE(RunMain("GetHourMinuteSecond(h, mi, s);\nGetYearMonthDayUTC(y, mo, d);\n"
                        "yes = IsTypeInherited(Type(\"Derived\"), Type(\"Base\"));\n"
                        "no = IsTypeInherited(Type(\"Base\"), Type(\"Derived\"));",
                        decl))
        << LogText();
    EXPECT_GE(IntOf("h"), 0);
    EXPECT_LT(IntOf("h"), 24);
    EXPECT_LT(IntOf("mi"), 60);
    EXPECT_LT(IntOf("s"), 61);
    EXPECT_GE(IntOf("y"), 2024);
    EXPECT_GE(IntOf("mo"), 1);
    EXPECT_LE(IntOf("mo"), 12);
    EXPECT_GE(IntOf("d"), 1);
    EXPECT_EQ(IntOf("yes"), 1);
    EXPECT_EQ(IntOf("no"), 0);
}

} // namespace
