// Compiled code that waits: Wait with its mirrored conditions, Sleep, script
// threads started with "thread", and the "local" variables kept per thread
// around the wait.
#include "code_fixture.h"

using namespace qlr;
using namespace qlr_test;

namespace {

class CodeThreads : public CodeTest {
protected:
    void Set(const char* name, int value) { Global(name)->value.SetInt(value); }
    void Pass(float step = 1.0f) { context->ProcessThreads(step, 0); }
};

TEST_F(CodeThreads, WaitWithAndResumesWhenBothHold)
{
    for (int level : {10, 0}) {
        ASSERT_TRUE(
            Build("int a; int b; int done;\nvoid Waiter()\n{\n    Wait(a && b);\n    done = 1;\n}\n", level));
        ASSERT_NE(module->CallTFunction("Waiter"), nullptr);
        EXPECT_EQ(IntOf("done"), 0);
        Set("a", 1);
        Pass();
        EXPECT_EQ(IntOf("done"), 0);
        Set("a", 0);
        Set("b", 1);
        Pass();
        EXPECT_EQ(IntOf("done"), 0);
        Set("a", 1);
        Pass();
        EXPECT_EQ(IntOf("done"), 1);
        EXPECT_EQ(context->GetFirstThread(), nullptr);
        EXPECT_TRUE(errors.reports.empty()) << LastError();
    }
}

TEST_F(CodeThreads, WaitWithOrResumesWhenEitherHolds)
{
    ASSERT_TRUE(Build("int a; int b; int done;\nvoid Waiter()\n{\n    Wait(a == 2 || !b);\n    done = 1;\n}\n"));
    Set("b", 1);
    module->CallTFunction("Waiter");
    Pass();
    EXPECT_EQ(IntOf("done"), 0);
    Set("b", 0);
    Pass();
    EXPECT_EQ(IntOf("done"), 1);

    Set("done", 0);
    Set("b", 1);
    module->CallTFunction("Waiter");
    Set("a", 2);
    Pass();
    EXPECT_EQ(IntOf("done"), 1);
}

TEST_F(CodeThreads, SleepWaitsForItsTime)
{
    ASSERT_TRUE(Build("int done;\nvoid Sleeper(int t)\n{\n    Sleep(t + 1);\n    done = 1;\n}\n"));
    module->CallTFunction("Sleeper", 2);
    Pass();
    Pass();
    EXPECT_EQ(IntOf("done"), 0);
    Pass();
    EXPECT_EQ(IntOf("done"), 1);
}

// A thread goes on right after its wait in the run form that resumes it:
// one that waited in the plain form and is resumed while a budget asks for
// the checked form runs checked (the budget counts its instructions), also
// when both forms of its function are already made, and back.
TEST_F(CodeThreads, AWaitingThreadGoesOnInTheFormItIsResumedIn)
{
    ASSERT_TRUE(Build("int ticks;\nvoid Worker()\n{\n    for (;;)\n    {\n        ticks++;\n        Sleep(0);\n"
                      "    }\n}\n"));
    context->SetInstructionBudget(1000);
    module->CallTFunction("Worker");
    EXPECT_EQ(IntOf("ticks"), 1);
    EXPECT_LT(context->GetInstructionsLeft(), 1000u);
    context->ClearInstructionBudget();
    Pass();
    EXPECT_EQ(IntOf("ticks"), 2);
    for (int pass = 0; pass < 2; ++pass) {
        context->SetInstructionBudget(1000);
        Pass();
        EXPECT_EQ(IntOf("ticks"), 3 + 2 * pass);
        EXPECT_LT(context->GetInstructionsLeft(), 1000u);
        context->ClearInstructionBudget();
        Pass();
        EXPECT_EQ(IntOf("ticks"), 4 + 2 * pass);
    }
    EXPECT_TRUE(errors.reports.empty()) << LastError();
}

// Function variables are shared by every activation; "local" ones are
// pushed around the wait, so each thread gets its own back.
TEST_F(CodeThreads, LocalVariablesSurviveAWaitPerThread)
{
    ASSERT_TRUE(
        Build("int res[2]; int shared[2]; int go;\nvoid Count(local int id)\n{\n    local int k = id * 10 + 5;\n"
              "    int plain = id * 10 + 5;\n    Wait(go);\n    res[id] = k;\n    shared[id] = plain;\n}\n"))
        << log.lines[0];
    module->CallTFunction("Count", 0);
    module->CallTFunction("Count", 1);
    Set("go", 1);
    Pass();
    const Variable* out = Global("res");
    const Variable* shared = Global("shared");
    EXPECT_EQ(Ints(out, 0), 5);
    EXPECT_EQ(Ints(out, 1), 15);
    // The plain variable holds the last activation's value for both.
    EXPECT_EQ(Ints(shared, 0), 15);
    EXPECT_EQ(Ints(shared, 1), 15);
    EXPECT_TRUE(errors.reports.empty()) << LastError();
}

TEST_F(CodeThreads, ThreadStartsAScriptThread)
{
    ASSERT_TRUE(Build("int go; int done;\nvoid Worker(local int step)\n{\n    Wait(go);\n    done += step;\n}\n"
                      "void main()\n{\n    thread Worker(1);\n    thread Worker(10);\n}\n"));
    ASSERT_TRUE(Run());
    EXPECT_EQ(IntOf("done"), 0);
    Set("go", 1);
    Pass();
    EXPECT_EQ(IntOf("done"), 11);
}

// An expression with a call whose callee sleeps: the operand computed
// before the call sits in a register that the call saves per thread, so two
// threads waiting in the callee at once each finish their own expression.
// Expressions have no precedence and go strictly from left to right:
// "k * 3 + Inner(k) * 1000" is ((k * 3) + Inner(k)) * 1000, and
// "res + m * 100000" is (res + m) * 100000, so k = 4 gives
// ((12 + 8) * 1000 + 5) * 100000 = 2000500000, the same as a callee that
// does not wait.
TEST_F(CodeThreads, ExpressionAroundASleepingCallIsKeptPerThread)
{
    ASSERT_TRUE(Build("class Walker\n{\n    int res;\n"
                      "    int Inner(local int x)\n    {\n        Sleep(10);\n        return x * 2;\n    }\n"
                      "    int Quick(int x)\n    {\n        return x * 2;\n    }\n"
                      "    void Outer(local int k)\n    {\n        local int m = k + 1;\n"
                      "        res = k * 3 + Inner(k) * 1000;\n        res = res + m * 100000;\n    }\n"
                      "    void Plain(local int k)\n    {\n        local int m = k + 1;\n"
                      "        res = k * 3 + Quick(k) * 1000;\n        res = res + m * 100000;\n    }\n}\n"))
        << (log.lines.empty() ? "" : log.lines[0]);
    const auto res = [](Instance* walker) { return walker->GetIVariable("res")->GetInt(); };

    Instance* plain = module->New("Walker", true, nullptr);
    plain->CallMethod("Plain", 4);
    EXPECT_EQ(res(plain), 2000500000);

    // Both threads wait inside Inner at once; the second overwrites the
    // registers and the shared variables before the first resumes.
    Instance* first = module->New("Walker", true, nullptr);
    Instance* second = module->New("Walker", true, nullptr);
    first->CallMethod("Outer", 4);
    second->CallMethod("Outer", 1);
    context->GetRegister(ScriptContext::REG_INT, 0)->value.SetInt(-77);
    EXPECT_EQ(res(first), 0);
    for (int pass = 0; pass < 10; ++pass)
        Pass();
    EXPECT_EQ(res(first), 2000500000);
    EXPECT_EQ(res(second), 500200000); // ((3 + 2) * 1000 + 2) * 100000
    EXPECT_EQ(context->GetFirstThread(), nullptr);
    EXPECT_TRUE(errors.reports.empty()) << LastError();
}

// A parameter that is not "local" is one variable shared by every thread:
// a thread that waits reads what the last caller passed.
TEST_F(CodeThreads, PlainParameterIsSharedAcrossAWait)
{
    ASSERT_TRUE(Build("int res[2];\nint Inner(int x)\n{\n    Sleep(1);\n    return x * 2;\n}\n"
                      "void Outer(local int id)\n{\n    res[id] = id * 3 + Inner(id + 10);\n}\n"));
    module->CallTFunction("Outer", 0);
    module->CallTFunction("Outer", 1);
    Pass();
    const Variable* out = Global("res");
    EXPECT_EQ(Ints(out, 0), 0 + 22);
    EXPECT_EQ(Ints(out, 1), 3 + 22);
    EXPECT_TRUE(errors.reports.empty()) << LastError();
}

TEST_F(CodeThreads, TheMainThreadCannotWait)
{
    ASSERT_TRUE(Build("int go;\nvoid main()\n{\n    Wait(go);\n}\n"));
    Run();
    EXPECT_EQ(LastError(), "Cannot stop main thread");
}

} // namespace
