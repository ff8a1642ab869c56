// Calls in compiled code: what is kept around them ("local" variables,
// live registers, a shared result still waiting), arguments and defaults,
// member chains, constructors, and the limits of a module's tables.
#include <new>

#include "code_fixture.h"

using namespace qlr;
using namespace qlr_test;

namespace {

class CodeCalls : public CodeTest {
protected:
    // Builds and runs main at both levels, answering the int global r each
    // time (the two must agree).
    int RunBoth(const std::string& text)
    {
        int results[2] = {};
        const int levels[2] = {10, 0};
        for (int i = 0; i < 2; ++i) {
            EXPECT_TRUE(Build(text, levels[i])) << (log.lines.empty() ? "" : log.lines[0]);
            EXPECT_TRUE(Run());
            EXPECT_TRUE(errors.reports.empty()) << LastError();
            results[i] = IntOf("r");
        }
        EXPECT_EQ(results[0], results[1]);
        return results[0];
    }
};

using Ops = std::vector<uint>;

TEST_F(CodeCalls, LocalVariablesArePushedAroundCallsThatMayComeBack)
{
    ASSERT_TRUE(Build("proto volatile void V();\nproto void P();\nvoid H(local int a, int b)\n{\n    H(a, b);\n}\n"
                      "void K(local int a, local float f)\n{\n    V();\n    P();\n}\n"));
    EXPECT_EQ(Opcodes("H"), (Ops{OP_PUSH, OP_CALL, OP_POP, OP_RTS}));
    const auto pushes = Stats("H", OP_PUSH);
    ASSERT_EQ(pushes.size(), 1u);
    EXPECT_EQ(pushes[0]->Word(1), reinterpret_cast<CodeWord>(Function("H")->GetVariable(0u)));
    EXPECT_EQ(pushes[0]->Imm(), 1);
    // A volatile native may call back: pushes in order, pops in reverse.
    EXPECT_EQ(Opcodes("K"), (Ops{OP_PUSH, OP_PUSH, OP_ICALL, OP_POP, OP_POP, OP_ICALL, OP_RTS}));
}

TEST_F(CodeCalls, ASharedResultStillWaitingIsPushed)
{
    EXPECT_EQ(RunBoth("int f(int a) { return a + 1;\n}\nint r;\nvoid main() { r = f(f(1)) * 10 + f(2); }\n"), 33);
    // The second call of f while the first one's value waits.
    EXPECT_EQ(RunBoth("int f(int a) { return a * 3;\n}\nint g(int a, int b) { return a - b;\n}\nint r;\n"
                      "void main() { r = g(f(10), f(1)); }\n"),
              27);
}

ScriptModule* g_allFrom = nullptr;
// A native that runs script code reaching every waiting result's function.
int AllFromNative()
{
    const Variable* all = g_allFrom->CallFunction("All");
    return all ? all->value.GetInt() : -1;
}

// Many results waiting across one call that reaches every one of their
// functions again: as the arguments of another call, in a sum, and across
// a native that runs script code, each keeps its value, however many there
// are.
TEST_F(CodeCalls, ManyWaitingResultsAllKeepTheirValues)
{
    constexpr int kWaiting = 12;
    std::string functions, waiting, sum, all, parameters, total;
    for (int i = 1; i <= kWaiting; ++i) {
        const std::string f = "F" + std::to_string(i);
        functions += "int " + f + "(int a) { return a * " + std::to_string(i) + ";\n}\n";
        waiting += f + "(1), ";
        sum += f + "(1) + ";
        all += (i > 1 ? " + " : "") + f + "(100)";
        parameters += "int a" + std::to_string(i) + ", ";
        total += "a" + std::to_string(i) + " + ";
    }
    // F1(1) + ... + F12(1) and All(), which calls each of them again.
    const int expected = kWaiting * (kWaiting + 1) / 2 * 101;
    functions += "int All() { return " + all + ";\n}\n";
    functions += "int Sum(" + parameters + "int z) { return " + total + "z;\n}\nint r;\n";
    EXPECT_EQ(RunBoth(functions + "void main() { r = Sum(" + waiting + "All()); }\n"), expected);
    EXPECT_EQ(RunBoth(functions + "void main() { r = " + sum + "All(); }\n"), expected);

    g_allFrom = module;
    const std::string viaNative =
        functions + "proto native int AllFromNative();\nvoid main() { r = Sum(" + waiting + "AllFromNative()); }\n";
    for (int level : {10, 0}) {
        SCOPED_TRACE(level);
        ASSERT_TRUE(Build(viaNative, level)) << (log.lines.empty() ? "" : log.lines[0]);
        ASSERT_NE(module->LinkFunction("AllFromNative", &AllFromNative), nullptr);
        ASSERT_TRUE(Run());
        EXPECT_TRUE(errors.reports.empty()) << LastError();
        EXPECT_EQ(IntOf("r"), expected);
    }
}

ScriptModule* g_callsBackInto = nullptr;
int g_inner = 0;
// A native the compiler takes for one that does not call back: it runs
// script code that works in the registers and calls f again.
int CallsBack()
{
    const Variable* inner = g_callsBackInto->CallFunction("f", 50);
    g_inner = inner ? inner->value.GetInt() : -1;
    g_callsBackInto->CallFunction("Busy", 3, 4);
    return 1000;
}

// Script code run from a native, and a function that reaches f again,
// leave the caller's registers and the result of f still waiting as they
// were.
TEST_F(CodeCalls, CodeRunInBetweenLeavesTheCallersValues)
{
    g_callsBackInto = module;
    const std::string text =
        "int f(int a) { return a * 3;\n}\n"
        "int Busy(int a, int b) { int c = a * b + (a - b) * (b + a); return c * (a + b) + f(b);\n}\n"
        "int g() { return f(100);\n}\n"
        "proto native int CallsBack();\nint r; int s;\n"
        "void main()\n{\n    int k = 4;\n    int m = 6;\n    r = k * 5 + f(1) + CallsBack() + (m * k);\n"
        "    s = f(2) + g();\n}\n";
    for (int level : {10, 0}) {
        SCOPED_TRACE(level);
        ASSERT_TRUE(Build(text, level)) << (log.lines.empty() ? "" : log.lines[0]);
        ASSERT_NE(module->LinkFunction("CallsBack", &CallsBack), nullptr);
        g_inner = 0;
        ASSERT_TRUE(Run());
        EXPECT_TRUE(errors.reports.empty()) << LastError();
        EXPECT_EQ(IntOf("r"), 20 + 3 + 1000 + 24);
        EXPECT_EQ(IntOf("s"), 6 + 300);
        EXPECT_EQ(g_inner, 150);
    }
}

int EchoNative(int a)
{
    return a;
}
bool IsSetNative(int a)
{
    return a != 0;
}
int PairNative(int a, int b)
{
    return a * 100 + b;
}

// The same native twice in one expression: each call's answer counts,
// whether the first still waits in the shared result (a parenthesised
// term, an argument, a nested call) or has been consumed already. The
// expression runs left to right without precedence: a plus followed by a
// times multiplies the sum.
TEST_F(CodeCalls, TheSameNativeTwiceKeepsBothAnswers)
{
    const struct {
        const char* expression;
        int expected;
    } cases[] = {
        {"E(1) + 2 * E(0)", 0}, // (1 + 2) * 0
        {"E(3) + 2 * E(5)", 25},
        {"B(1) + 2 * B(0)", 0},
        {"B(0) + 2 * B(1)", 2},
        {"E(1) + (2 * E(0))", 1},
        {"B(1) + (2 * B(0))", 1},
        {"B(0) + (2 * B(1))", 2},
        {"E(3) + (2 * E(5))", 13},
        {"E(E(7) + 1)", 8},
        {"P(E(1), E(2))", 102},
        {"P(P(1, 2), P(3, 4))", 10504},
        {"E(4) * 10 + E(2) - E(1)", 41},
    };
    for (const auto& c : cases) {
        for (int level : {10, 0}) {
            SCOPED_TRACE(std::string(c.expression) + " at level " + std::to_string(level));
            ASSERT_TRUE(Build(std::string("proto native int E(int a);\nproto native int B(int a);\n"
                                          "proto native int P(int a, int b);\nint r;\nvoid main() { r = ") +
                                  c.expression + "; }\n",
                              level))
                << (log.lines.empty() ? "" : log.lines[0]);
            ASSERT_NE(module->LinkFunction("E", &EchoNative), nullptr);
            ASSERT_NE(module->LinkFunction("B", &IsSetNative), nullptr);
            ASSERT_NE(module->LinkFunction("P", &PairNative), nullptr);
            ASSERT_TRUE(Run());
            EXPECT_TRUE(errors.reports.empty()) << LastError();
            EXPECT_EQ(IntOf("r"), c.expected);
        }
    }
}

// A bound class whose objects keep a total that a native method adds to.
struct TallyObject : Instance {
    explicit TallyObject(const Class* cls) : Instance(cls) {}
    int Add(int amount) { return total += amount; }
    int total = 0;
};

struct TallyClass : Class {
    explicit TallyClass(ScriptModule* owner) : Class(owner, owner->AddString("Tally"), sizeof(TallyObject), nullptr) {}
    void Initialize(Instance* instance, const void*) const override
    {
        if (instance)
            new (instance) TallyObject(this);
    }
};

// The same native method on two objects in one expression: each object's
// answer counts, waiting in the method's shared result or not.
TEST_F(CodeCalls, TheSameNativeMethodOnTwoObjectsKeepsBothAnswers)
{
    const struct {
        const char* expression;
        int expected;
    } cases[] = {
        {"a.Add(1) + (2 * b.Add(10))", 21},
        {"a.Add(1) + 2 * b.Add(10)", 30}, // (1 + 2) * 10
        {"a.Add(b.Add(5) + 1)", 6},
        {"P(a.Add(1), b.Add(2))", 102},
        {"a.Add(3) - a.Add(4)", -4}, // 3 - 7
    };
    for (const auto& c : cases) {
        for (int level : {10, 0}) {
            SCOPED_TRACE(std::string(c.expression) + " at level " + std::to_string(level));
            ASSERT_TRUE(Build(std::string("class Tally\n{\n    proto native int Add(int a);\n}\n"
                                          "proto native int P(int a, int b);\nTally a; Tally b; int r;\n"
                                          "void main()\n{\n    a = new Tally;\n    b = new Tally;\n    r = ") +
                                  c.expression + ";\n    delete a;\n    delete b;\n}\n",
                              level))
                << (log.lines.empty() ? "" : log.lines[0]);
            auto* native = new TallyClass(module);
            ASSERT_TRUE(module->BindClass(native, 0));
            ASSERT_NE(module->LinkMethod("Tally", "Add", &TallyObject::Add), nullptr);
            ASSERT_NE(module->LinkFunction("P", &PairNative), nullptr);
            ASSERT_TRUE(Run());
            EXPECT_TRUE(errors.reports.empty()) << LastError();
            EXPECT_EQ(IntOf("r"), c.expected);
        }
    }
}

// A default is a constant of its own: the parameter keeps what the last
// call passed.
TEST_F(CodeCalls, DefaultsAreConstants)
{
    EXPECT_EQ(
        RunBoth("int S(int a, int b = 30) { return a + b;\n}\nint r;\nvoid main() { r = S(1, 2) * 100 + S(1); }\n"),
        331);
    EXPECT_EQ(RunBoth("string got;\nvoid T(string s = \"de\") { got = s;\n}\nint r;\n"
                      "void main() { T(\"ab\"); T(); if (got == \"de\") r = 1; }\n"),
              1);
}

// Each step of a member chain keeps its instance: the two sides of the
// statement do not share one.
TEST_F(CodeCalls, MemberChainsKeepEachStep)
{
    EXPECT_EQ(RunBoth(
                  "class C\n{\n    int n;\n    int Get() { return n;\n    }\n    int Add(int k) { return n + k;\n   "
                  " }\n}\n"
                  "class B\n{\n    C b;\n}\nB a; B x; int r;\n"
                  "void main()\n{\n    a = new B; x = new B; a.b = new C; x.b = new C;\n    a.b.n = 1; x.b.n = 20;\n"
                  "    r = a.b.Add(x.b.Get());\n}\n"),
              21);
}

// A return goes back to the record after its call: the "local" word popped
// after it, the caller's instance as `this`, the registers the call saved and
// the results still waiting, whatever depth the recursion reached.
TEST_F(CodeCalls, ReturnsGoOnWhereTheirCallsLeftOff)
{
    const char* fib = "int fib(local int n)\n{\n    if (n < 2)\n        return n;\n"
                      "    return fib(n - 1) + fib(n - 2);\n}\n";
    EXPECT_EQ(RunBoth(std::string(fib) + "int r;\nvoid main() { r = fib(15); }\n"), 610);
    // A method calls down a recursion that ends in another object's method,
    // and reads its own member after it.
    EXPECT_EQ(RunBoth("class D\n{\n    int k;\n    int Get() { return k;\n    }\n}\nD d;\n"
                      "int Walk(int n)\n{\n    if (n == 0)\n        return d.Get();\n    return Walk(n - 1) + 1;\n}\n"
                      "class C\n{\n    int m;\n    int Sum(int k) { return Walk(k) * 100 + m;\n    }\n}\n"
                      "int r;\nvoid main() { d = new D; d.k = 5; C c = new C; c.m = 7; r = c.Sum(3); }\n"),
              (5 + 3) * 100 + 7);
    // A running value in a register and a waiting result kept across
    // recursive calls (signs apply from left to right).
    EXPECT_EQ(RunBoth("int Down(int n)\n{\n    if (n == 0)\n        return 1;\n    return Down(n - 1) + 1;\n}\n"
                      "int r;\nvoid main() { int a = 3; int b = 4;\n"
                      "    r = a + b * Down(5) + Down(Down(2)) * 10 + a;\n}\n"),
              ((3 + 4) * 6 + 4) * 10 + 3);
}

// A method called through a holder runs the method of the class of the
// instance the holder holds at each call, with that call's arguments in the
// method's own parameters, however often the same call met another class
// before.
TEST_F(CodeCalls, OneMethodCallMeetsInstancesOfManyClasses)
{
    const std::string classes =
        "class Base\n{\n    int n;\n    void Step(int k) { n += k;\n    }\n}\n"
        "class Twice extends Base\n{\n    void Step(int k) { n += 2 * k;\n    }\n}\n"
        "class Thrice extends Base\n{\n    void Step(int k) { n += 3 * k;\n    }\n}\n"
        "class Same extends Base\n{\n}\n"
        "class Named extends Base\n{\n    string s;\n    void Step(int k) { n += k; s = s + \"x\";\n    }\n"
        "    void Set(string t, vector v)\n    {\n        s = t;\n        if (v[1] > 15.0)\n            n = 20;\n"
        "        else\n            n = 10;\n    }\n}\n"
        "Base o; int r;\n";
    const struct {
        const char* what;
        const char* main;
        int expected;
    } cases[] = {
        // Two calls in a row on each class, then the next class, round and
        // round: each instance sums only its own class's steps.
        {"classes in turn",
         "void main()\n{\n    Base a = new Base; Base b = new Twice; Base c = new Thrice;\n    int i;\n    int w;\n"
         "    for (i = 0; i < 12; i++)\n    {\n        w = i / 2 % 3;\n"
         "        if (w == 0)\n            o = a;\n        if (w == 1)\n            o = b;\n"
         "        if (w == 2)\n            o = c;\n        o.Step(i + 1);\n    }\n"
         "    r = a.n * 10000;\n    r += b.n * 100;\n    r += c.n;\n}\n",
         // a: 1 2 7 8, b: 2 x (3 4 9 10), c: 3 x (5 6 11 12)
         18 * 10000 + 52 * 100 + 102},
        // A subclass without an override shares its base's method: one
        // method, two classes.
        {"an inherited method",
         "void main()\n{\n    Base a = new Base; Base b = new Same;\n    int i;\n    int w;\n"
         "    for (i = 0; i < 6; i++)\n    {\n        w = i % 2;\n        if (w == 0)\n            o = a;\n"
         "        else\n            o = b;\n        o.Step(i);\n    }\n    r = a.n * 100;\n    r += b.n;\n}\n",
         6 * 100 + 9},
        // Arguments of a string and a vector are copied as such, call after
        // call, and a string member grows through `this`.
        {"strings and vectors",
         "void main()\n{\n    Named m = new Named; o = m;\n    vector v;\n    int i;\n    for (i = 0; i < 3; i++)\n"
         "    {\n        v[1] = i * 10;\n        m.Set(\"ab\", v);\n        o.Step(i);\n        o.Step(1);\n    }\n"
         "    r = m.n * 10;\n    if (m.s == \"abxx\")\n        r += 1;\n}\n",
         (20 + 2 + 1) * 10 + 1},
        // A method that calls another object's method between the uses of
        // its own members: `this` is its own again each time.
        {"this after a call",
         "class Node\n{\n    int n;\n    Node other;\n    void Poke(int k) { n += k;\n    }\n"
         "    void Relay(int k) { other.Poke(k); n += 100; other.Poke(k); n += 1;\n    }\n}\n"
         "void main()\n{\n    Node a = new Node; Node b = new Node; a.other = b; b.other = a;\n    int i;\n"
         "    for (i = 0; i < 3; i++)\n    {\n        a.Relay(1);\n        b.Relay(10);\n    }\n"
         "    r = a.n * 10000;\n    r += b.n;\n}\n",
         (3 * 101 + 60) * 10000 + 3 * 101 + 6},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(RunBoth(classes + c.main), c.expected);
    }
}

// A method call that went in the short way before still reports an empty
// holder and a recursion without end.
TEST_F(CodeCalls, MethodCallsKeepTheirErrors)
{
    const struct {
        const char* what;
        const char* script;
        const char* error;
        int depth;
    } cases[] = {
        {"an empty holder",
         "int depth;\nclass C\n{\n    int steps;\n    void Step() { steps++;\n    }\n}\nC o; C empty;\n"
         "void main()\n{\n    C c = new C;\n    int i;\n    for (i = 0; i < 3; i++)\n    {\n"
         "        o = c;\n        if (i == 2)\n            o = empty;\n        o.Step();\n"
         "        depth = c.steps;\n    }\n}\n",
         "NULL pointer to instance", 2},
        // main takes frame 1: Deep runs in frames 2 to 63.
        {"out of frames",
         "int depth;\nclass C\n{\n    void Deep(int n) { depth++; Deep(n + 1);\n    }\n}\nC o;\n"
         "void main()\n{\n    o = new C;\n    o.Deep(0);\n}\n",
         "Stack overflow", ScriptThread::MAX_FRAMES - 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ExpectEveryRunEndsWith(c.script, c.error, c.depth);
    }
}

// The constructors run inside "new": live registers and "local" variables
// come back as they were.
TEST_F(CodeCalls, NewKeepsLiveRegisters)
{
    EXPECT_EQ(RunBoth(
                  "class P\n{\n    int v;\n    void P(int a) { v = a * 2 + 1;\n    }\n}\n"
                  "int Val(P p) { return p.v;\n}\nint r;\nvoid main() { int k = 2; r = k * 3 + Val(new P(5)); }\n"),
              17);
}

// A class without a constructor of its own hands the arguments of "new" to
// its ancestor's, as the run time does.
TEST_F(CodeCalls, NewPassesArgumentsToAnInheritedConstructor)
{
    EXPECT_EQ(RunBoth("class A\n{\n    int v;\n    void A(int a) { v = a;\n    }\n}\nclass B extends A\n{\n}\n"
                      "int r;\nvoid main() { B b = new B(7); r = b.v; }\n"),
              7);
}

// An argument that needs converting goes to the call in a register, so a
// recursive call does not write the caller's "local" parameter before it is
// pushed.
TEST_F(CodeCalls, ConvertedArgumentsLeaveLocalParametersAlone)
{
    ASSERT_TRUE(
        Build("int k = 10; float f;\nfloat Sum(local float p, int d)\n{\n    if (d == 0)\n        return p;\n"
              "    return Sum(k, d - 1) + p;\n}\nvoid main() { f = Sum(1.5, 1); }\n"));
    ASSERT_TRUE(Run());
    EXPECT_FLOAT_EQ(FloatOf("f"), 11.5f);
}

TEST_F(CodeCalls, DeletingAnElementClearsIt)
{
    EXPECT_EQ(RunBoth("class A\n{\n    int v;\n}\nA list[2];\nint r;\n"
                      "void main() { list[1] = new A; delete list[1]; if (!list[1]) r = 1; }\n"),
              1);
}

// A switch operand read into a register is copied: the statements of a
// case reuse the register before later cases compare.
TEST_F(CodeCalls, SwitchOperandsSurviveTheBody)
{
    EXPECT_EQ(RunBoth("int r;\nint v[3] = {1, 2, 3};\nvoid main()\n{\n    int i = 2;\n    switch (v[i])\n    {\n"
                      "    case 3: r = v[0];\n    case 1: r = r + 100;\n    }\n}\n"),
              1);
}

TEST_F(CodeCalls, OtherFixesOfTheStatements)
{
    // Constants of other kinds compare at run time.
    EXPECT_EQ(RunBoth(
                  "const string A = \"x\";\nconst string B = \"x\";\nint r;\nvoid main() { if (A == B) r = 1; }\n"),
              1);
    // A quoted "=" is no assignment.
    EXPECT_EQ(RunBoth("string got;\nvoid Keep(string s) { got = s;\n}\nint r;\n"
                      "void main() { Keep(\"=\"); if (got == \"=\") r = 1; }\n"),
              1);
    // The step of a for ends at its ")": the body on the same line is not
    // taken for it.
    EXPECT_EQ(RunBoth("int r;\nvoid main() { int i; for (i = 0; i < 4; i++) r = r + i; }\n"), 6);
}

// A module names at most 8,192 call references (13 bits) and 16,384
// member references (below the first Variable address).
TEST_F(CodeCalls, ModuleTablesHaveTheirLimits)
{
    for (uint i = 0; i < CALL_REF_MASK + 1; ++i)
        ASSERT_EQ(module->AddCallRef(CallRef{context, static_cast<ushort>(i + 1), 0, nullptr}), static_cast<int>(i));
    compiler->SetOptimizationLevel(10);
    EXPECT_FALSE(Compile("void G() { }\nvoid F()\n{\n    G();\n}\n"));
    EXPECT_EQ(log.lines,
              std::vector<std::string>{Message(4, "Too many call references: more than 8192 in one module")});

    log.lines.clear();
    Variable holder;
    for (uint i = 0; i < ScriptModule::OPERAND_LIMIT; ++i)
        ASSERT_GE(module->AddMemberRef(&holder.value, reinterpret_cast<Variable*>(0x10000 + 64 * i)), 0);
    EXPECT_FALSE(Compile("class C\n{\n    int m;\n    void F()\n    {\n        m = 1;\n    }\n}\n"));
    EXPECT_EQ(log.lines,
              std::vector<std::string>{Message(6, "Too many member references: more than 16384 in one module")});
}

// The line index of a "debug" marker has 12 bits.
TEST_F(CodeCalls, DebugMarkersAndTheirLimit)
{
    ASSERT_TRUE(Build("int x;\nvoid F()\n{\n    x = 1;\n    debug\n}\n"));
    const auto markers = Stats("F", OP_LINE);
    ASSERT_EQ(markers.size(), 1u);
    EXPECT_EQ(markers[0]->UImm(), static_cast<uint>(LINE_BREAKPOINT | 1));

    std::string text = "void F()\n{\n";
    for (int i = 0; i <= 0xFFF + 1; ++i)
        text += "    debug\n";
    text += "}\n";
    EXPECT_FALSE(Build(text));
    EXPECT_EQ(log.lines, std::vector<std::string>{
                             Message(0xFFF + 4, "Too many lines for debug: line index above 4095 in one function")});
}

TEST_F(CodeCalls, ABranchBeyondItsImmediateIsAnError)
{
    EParser parser;
    ASSERT_EQ(parser.Parse(CStr(SOURCE), "x\n", 2), PE_OK);
    auto probe = std::make_unique<CompilerProbe>();
    ASSERT_NE(probe, nullptr);
    probe->Begin(context, module, nullptr);
    Funct* f = AddFunction(module, "F", {}, nullptr, FF_BODY);
    probe->Start(&parser, f, nullptr);
    probe->AddStat(OP_JUMP);
    probe->PatchJump(0, 40000);
    EXPECT_EQ(probe->StatAt(0)->Imm(), 0);
    probe->End();
    EXPECT_EQ(log.lines, std::vector<std::string>{Message(1, "Branch too far: more than 32767 code words")});
}

} // namespace
