// Scripts compiled and run: each case compiles a small script, runs its
// "main" and reads a global back, at the engine's optimisation level and
// at level 0 (no folding, no shortcuts), which must agree.
#include <cmath>
#include <fstream>
#include <sstream>

#include "code_fixture.h"

using namespace qlr;
using namespace qlr_test;

namespace {

class CodeRun : public CodeTest {};

struct RunCase {
    const char* what;
    const char* script;
    const char* global;
    double expected;
};

const RunCase kIntCases[] = {
    {"no precedence", "int r;\nvoid main() { r = 2 + 3 * 4; }\n", "r", 20},
    {"int division folds", "int r;\nvoid main() { r = 10 / 4; }\n", "r", 2},
    {"arithmetic in the destination's type", "int r;\nvoid main() { float f = 2.5; r = f * 3; }\n", "r", 6},
    {"parentheses after an operator", "int r;\nvoid main() { int a = 2; r = a * (a + 3) - 1; }\n", "r", 9},
    {"nested calls of one function", "int f(int a) { return a * 2 + 1;\n}\nint r;\nvoid main() { r = f(f(1)); }\n",
     "r", 7},
    {"two calls of one function in one expression",
     "int f(int a) { return a * 2;\n}\nint r;\nvoid main() { r = f(1) + f(10) + f(100); }\n", "r", 222},
    {"fib with a local parameter",
     "int fib(local int n)\n{\n    if (n < 2)\n        return n;\n    return fib(n - 1) + fib(n - 2);\n}\n"
     "int r;\nvoid main() { r = fib(20); }\n",
     "r", 6765},
    {"|| skips later terms",
     "int calls;\nint Count(int v) { calls = calls + 1; return v;\n}\n"
     "void main() { if (Count(1) == 1 || Count(2) == 2) calls = calls * 10; }\n",
     "calls", 10},
    {"&& stops at a false term",
     "int calls;\nint Count(int v) { calls++; return v;\n}\n"
     "void main() { if (Count(0) == 1 && Count(2) == 2) calls = 100; }\n",
     "calls", 1},
    {"a for step runs after continue",
     "int s;\nvoid main()\n{\n    int i;\n    for (i = 0; i < 10; i++)\n    {\n        if (i & 1)\n            "
     "continue;\n"
     "        s += i;\n    }\n}\n",
     "s", 20},
    {"switch: unmatched cases, a fall into default, break inside a loop",
     "int log;\nvoid main()\n{\n    int i;\n    for (i = 0; i < 4; i++)\n    {\n        switch (i)\n        {\n"
     "        case 1: log = log * 10 + 1; break;\n        case 2: log = log * 10 + 2;\n"
     "        default: log = log * 10 + 9;\n        }\n    }\n    log = log * 10 + 7;\n}\n",
     "log", 912997},
    {"goto forward and back",
     "int n;\nvoid main()\n{\n    n = 0;\nagain: n++;\n    if (n < 3)\n        goto again;\n    goto done;\n"
     "    n = 100;\ndone: n = n * 10;\n}\n",
     "n", 30},
    {"while with else inside",
     "int a; int b;\nvoid main()\n{\n    int i = 0;\n    while (i < 6)\n    {\n        if (i < 2)\n            "
     "a++;\n"
     "        else\n            b++;\n        i++;\n    }\n}\n",
     "b", 4},
    {"an empty block is a whole body",
     "int r;\nvoid main()\n{\n    int i = 0;\n    while (i > 0) { }\n    r = 5;\n}\n", "r", 5},
    {"constant subscript reads the element", "int r;\nint a[5] = {1, 2, 3, 4, 5};\nvoid main() { r = a[3]; }\n", "r",
     4},
    {"two subscripts",
     "int r;\nint m[3][4];\nvoid main() { m[2][1] = 7; int i = 2; int j = 1; r = m[i][j] + m[0][0]; }\n", "r", 7},
    {"array to array shares elements",
     "int r;\nint a[3] = {4, 5, 6};\nint b[];\nvoid main() { b = a; a[1] = 9; r = b[1] + sizeof(b); }\n", "r", 12},
    {"compound assignments",
     "int r;\nvoid main() { r = 3; r += 4; r *= 5; r -= 6; r /= 2; r ^= 1; r |= 32; r &= 47; }\n", "r", 47},
    {"a member chain on both sides",
     "class C\n{\n    int c;\n    int d;\n}\nclass B\n{\n    C b;\n}\nB a; B x;\nint r;\n"
     "void main()\n{\n    a = new B; x = new B; a.b = new C; x.b = new C;\n    x.b.d = 42;\n    a.b.c = x.b.d;\n"
     "    r = a.b.c * 100 + x.b.c;\n}\n",
     "r", 4200},
    {"a switch over an array element",
     "int r;\nint v[3] = {1, 2, 3};\nvoid main()\n{\n    int i = 2;\n    switch (v[i])\n    {\n"
     "    case 1: r = 10; break;\n    case 3: r = 30 + v[0]; break;\n    default: r = -1;\n    }\n}\n",
     "r", 31},
    {"postfix as a value", "int r; int k;\nvoid main() { k = 5; r = k++ * 10 + k; }\n", "r", 56},
    {"prefix as a value", "int r; int k;\nvoid main() { k = 5; r = ++k * 10; }\n", "r", 60},
    {"negation", "int r;\nvoid main() { int k = 5; r = -k - 2; }\n", "r", -7},
    {"a cast", "int r;\nvoid main() { float f = 7.9; r = (int)f; }\n", "r", 7},
    {"clamp", "int r;\nvoid main()\n{\n    r = 50;\n    clamp r < -5, 10 >;\n}\n", "r", 10},
    {"default parameters",
     "int f(int a, int b = 30) { return a + b;\n}\nint r;\nvoid main() { r = f(1) + f(1, 2); }\n", "r", 34},
    {"methods and members through this",
     "class Counter\n{\n    int n;\n    void Add(int k) { n = n + k;\n    }\n    int Get() { return n;\n    }\n}\n"
     "int r;\nvoid main() { Counter c = new Counter; c.Add(3); c.Add(4); r = c.Get(); delete c; }\n",
     "r", 7},
    {"a constructor with arguments",
     "class P\n{\n    int v;\n    void P(int a) { v = a;\n    }\n}\nint r;\nvoid main() { P p = new P(11); r = p.v; "
     "}\n",
     "r", 11},
    {"sums and differences returned at once",
     "int Add(int a, int b) { return a + b;\n}\nint Sub(int a, int b) { return a - b;\n}\nint r;\n"
     "void main() { r = Add(40, 2) * 100 + Sub(5, 8); }\n",
     "r", 4197},
    {"two strings grown by literals in turn",
     "int r;\nstring s; string t;\nvoid main()\n{\n    int i;\n    s = \"\";\n    t = \"x\";\n"
     "    for (i = 0; i < 4; i++)\n    {\n        s = s + \"ab\";\n        t = t + \"c\";\n        s = s + \"\";\n"
     "    }\n    if (s == \"abababab\")\n        r = 1;\n    if (t == \"xcccc\")\n        r = r + 10;\n}\n",
     "r", 11},
    {"string building and compare",
     "int r;\nvoid main() { string s = \"ab\"; s = s + \"cd\" + s; if (s == \"abcdab\") r = 1; }\n", "r", 1},
    {"a list of values given at run time", "int r;\nvoid main() { int t[3] = {4, 5, 6}; r = t[0] + t[2] * 10; }\n",
     "r", 100},
    {"string and class arrays",
     "class A\n{\n    int v;\n}\nstring names[2];\nA objects[2];\nint r;\nvoid main()\n{\n    names[1] = \"ab\";\n"
     "    string s = names[1] + \"c\";\n    objects[0] = new A;\n    objects[0].v = 4;\n"
     "    if (s == \"abc\")\n        r = objects[0].v;\n}\n",
     "r", 4},
    {"references to instances",
     "class A\n{\n    int v;\n}\nA a;\nA& ref;\nint r;\nvoid main() { a = new A; a.v = 3; ref = a; A b = ref; r = "
     "b.v; }\n",
     "r", 3},
    {"an element read in its own type, then converted",
     "int r;\nfloat fa[2] = {1.5, 7.9};\nvoid main() { r = fa[1]; }\n", "r", 7},
    {"a constant parameter is no constant inside",
     "int F(const int p) { return p * 2;\n}\nint r;\nvoid main() { r = F(5) + F(1); }\n", "r", 12},
    {"arguments swapped in a recursive call",
     "int Order(local int a, local int b, int depth)\n{\n    if (depth == 0)\n        return a * 10 + b;\n"
     "    return Order(b, a, depth - 1);\n}\nint r;\nvoid main() { r = Order(1, 2, 1); }\n",
     "r", 21},
};

TEST_F(CodeRun, IntResults)
{
    for (int level : {10, 0}) {
        for (const RunCase& c : kIntCases) {
            SCOPED_TRACE(std::string(c.what) + " at level " + std::to_string(level));
            ASSERT_TRUE(Build(c.script, level)) << (log.lines.empty() ? "" : log.lines[0]);
            ASSERT_TRUE(Run());
            EXPECT_TRUE(errors.reports.empty()) << LastError();
            EXPECT_EQ(IntOf(c.global), static_cast<int>(c.expected));
        }
    }
}

const RunCase kFloatCases[] = {
    {"division in float", "float f;\nvoid main() { f = 7 / 2; }\n", "f", 3.5},
    {"float division folds", "float f;\nvoid main() { f = 10 / 4; }\n", "f", 2.5},
    {"int operands converted", "float f;\nvoid main() { int i = 3; f = i / 2; }\n", "f", 1.5},
    {"dot product", "float f;\nvoid main() { vector v = \"1 2 3\"; vector w = \"4 5 6\"; f = v * w; }\n", "f", 32},
    {"scaling and adding",
     "float f;\nvoid main() { vector v = \"2 4 8\"; vector w = \"1 1 1\"; v = v * 0.5 + w; f = v[2]; }\n", "f", 5},
    {"a vector component", "float f;\nvoid main() { vector v; v[1] = 2.5; f = v[1] * 2; }\n", "f", 5},
    {"vector arrays",
     "float f;\nvector va[3];\nvoid main() { vector v = \"1 2 3\"; va[2] = v; va[1][2] = 5; f = va[2][1] + "
     "va[1][2]; }\n",
     "f", 7},
    {"float increment", "float f;\nvoid main() { f = 1.5; f++; f++; f--; }\n", "f", 2.5},
};

TEST_F(CodeRun, FloatResults)
{
    for (int level : {10, 0}) {
        for (const RunCase& c : kFloatCases) {
            SCOPED_TRACE(std::string(c.what) + " at level " + std::to_string(level));
            ASSERT_TRUE(Build(c.script, level)) << (log.lines.empty() ? "" : log.lines[0]);
            ASSERT_TRUE(Run());
            EXPECT_TRUE(errors.reports.empty()) << LastError();
            EXPECT_FLOAT_EQ(FloatOf(c.global), static_cast<float>(c.expected));
        }
    }
}

} // namespace

namespace {

// The interpreter's instruction budget (a hook for tests and fuzzing) ends
// a loop that never would.
TEST_F(CodeRun, AnInstructionBudgetEndsARunawayLoop)
{
    ASSERT_TRUE(Build("int i;\nvoid main()\n{\n    for (;;)\n        i++;\n}\n"));
    context->SetInstructionBudget(1000);
    Run();
    EXPECT_EQ(LastError(), "Instruction budget exhausted");
    EXPECT_EQ(context->GetInstructionsLeft(), 0u);
    // An increment and the jump back per pass.
    EXPECT_EQ(IntOf("i"), 500);
    context->ClearInstructionBudget();
    errors.reports.clear();
    Global("i")->value.SetInt(0);
    ASSERT_TRUE(Build("int i;\nvoid main() { i = 2; }\n"));
    Run();
    EXPECT_TRUE(errors.reports.empty());
    EXPECT_EQ(IntOf("i"), 2);
}

} // namespace

namespace {

// A recursion without end stops at the frame or data-stack limit with
// "Stack overflow", whichever way its calls go, and leaves nothing behind
// that would change a second run.
TEST_F(CodeRun, RunawayRecursionEndsAtTheStackLimits)
{
    std::string params = "local int p0";
    std::string args = "p0";
    for (int i = 1; i < 16; ++i) {
        params += ", local int p" + std::to_string(i);
        args += ", p" + std::to_string(i);
    }
    const struct {
        const char* what;
        std::string script;
        int depth;
    } cases[] = {
        // main takes frame 1: Deep runs in frames 2 to 63.
        {"out of frames",
         "int depth;\nvoid Deep(local int n)\n{\n    depth++;\n    Deep(n + 1);\n}\nvoid main() { Deep(0); }\n",
         ScriptThread::MAX_FRAMES - 2},
        // Each call from Deep pushes its sixteen parameters, two words each;
        // main's call pushes nothing.
        {"out of data stack",
         "int depth;\nvoid Deep(" + params + ")\n{\n    depth++;\n    Deep(" + args + ");\n}\n" +
             "void main() { Deep(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15); }\n",
         ScriptThread::DATA_WORDS / 32 + 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ExpectEveryRunEndsWith(c.script, "Stack overflow", c.depth);
    }
}

} // namespace

namespace {

// A program with most statement forms, also a seed of the compiler's fuzz
// target.
TEST_F(CodeRun, AWholeProgram)
{
    std::ifstream in(std::string(QLR_TEST_DATA_DIR) + "/scripts/codegen_run.c");
    std::stringstream text;
    text << in.rdbuf();
    for (int level : {10, 0}) {
        SCOPED_TRACE(level);
        ASSERT_TRUE(Build(text.str(), level)) << (log.lines.empty() ? "" : log.lines[0]);
        ASSERT_TRUE(Run());
        EXPECT_TRUE(errors.reports.empty()) << LastError();
        EXPECT_EQ(IntOf("check"), 754);
        Global("waiting")->value.SetInt(1);
        context->ProcessThreads(1.0f, 0);
        EXPECT_EQ(IntOf("check"), 755);
    }
}

} // namespace

namespace {

// Compiled compares of instances (with each other and with null) see the
// whole address: the two set here share their low 32 bits, and one of them
// has a zero low half. Nothing dereferences them.
TEST_F(CodeRun, InstanceComparesSeeTheWholeAddress)
{
    if constexpr (sizeof(void*) < 8)
        GTEST_SKIP() << "addresses fit 32 bits";
    const char* script = "class C\n{\n    int c;\n}\nC a; C b;\nint same; int differ; int aNull; int aSet;\n"
                         "void main()\n{\n    if (a == b)\n        same = 1;\n    if (a != b)\n        differ = 1;\n"
                         "    if (a == 0)\n        aNull = 1;\n    if (a != 0)\n        aSet = 1;\n}\n";
    for (int level : {10, 0}) {
        SCOPED_TRACE(level);
        ASSERT_TRUE(Build(script, level)) << (log.lines.empty() ? "" : log.lines[0]);
        Global("a")->value.SetPtr(reinterpret_cast<void*>(std::uintptr_t(0x100000000)));
        Global("b")->value.SetPtr(reinterpret_cast<void*>(std::uintptr_t(0x200000000)));
        ASSERT_TRUE(Run());
        Global("a")->value.SetPtr(nullptr);
        Global("b")->value.SetPtr(nullptr);
        EXPECT_TRUE(errors.reports.empty()) << LastError();
        EXPECT_EQ(IntOf("same"), 0);
        EXPECT_EQ(IntOf("differ"), 1);
        EXPECT_EQ(IntOf("aNull"), 0);
        EXPECT_EQ(IntOf("aSet"), 1);
    }
}

} // namespace

namespace {

// A name "#define" gave a body is replaced by the body: a valued define in
// an expression, one defined from another, and one used before its
// definition (a plain name then, which the compiler does not know).
TEST_F(CodeRun, DefinesAreReplacedByTheirBodies)
{
    ASSERT_TRUE(Build("#define LIMIT 5\n#define TWICE LIMIT * 2\nint r; int s;\n"
                      "void main()\n{\n    r = TWICE + 1;\n    s = LIMIT;\n}\n"))
        << (log.lines.empty() ? "" : log.lines[0]);
    ASSERT_TRUE(Run());
    EXPECT_EQ(IntOf("r"), 11);
    EXPECT_EQ(IntOf("s"), 5);

    EXPECT_FALSE(Build("int r;\nvoid main()\n{\n    r = LATE;\n}\n#define LATE 3\n"));
    EXPECT_EQ(log.lines, std::vector<std::string>{Message(4, "Can't find variable 'LATE'")});
}

} // namespace
