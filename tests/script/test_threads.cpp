// Script threads: waiting and sleeping, passes by key, the order of the
// waiting list, killing, recycling and the texts threads keep.
#include "vm_fixture.h"

namespace qlr_test {
namespace {

ScriptContext* g_context = nullptr;
void KillCurrent()
{
    g_context->GetCurrThread()->Kill();
}

class Threads : public VMTest {
protected:
    void SetUp() override
    {
        VMTest::SetUp();
        g_context = context;
    }
    // A function that forever adds its digit to the trace and waits.
    void Looper(const char* name, Variable* trace, int digit)
    {
        Function(name, [&](A& a) {
            const int loop = a.NewLabel();
            a.Bind(loop);
            a.Op4(OP_MULI, A::V(trace), A::V(Int(10)), A::V(trace));
            a.Op4(OP_ADDI, A::V(trace), A::V(Int(digit)), A::V(trace));
            a.Wait();
            a.Jump(loop);
        });
    }
    int Waiting() const
    {
        int n = 0;
        for (const ScriptThread* t = context->GetFirstThread(); t; t = t->GetNext())
            ++n;
        return n;
    }
};

TEST_F(Threads, SleepersWakeWhenTheirTimeHasRunOut)
{
    Variable* woke = Int(0);
    Variable* ticks = Int(0);
    Function("Sleeper", [&](A& a) {
        a.Wait(A::V(Float(50.0f)));
        a.Imove(1, A::V(woke));
        a.Rts();
    });
    Function("Ticker", [&](A& a) {
        const int loop = a.NewLabel();
        a.Bind(loop);
        a.Wait();
        a.Inc(A::V(ticks));
        a.Jump(loop);
    });
    module->CallTFunction("Sleeper");
    module->CallTFunction("Ticker");
    EXPECT_EQ(Waiting(), 2);
    EXPECT_EQ(context->GetFirstThread()->GetNext()->GetState(), ScriptThread::ST_SLEEPING);
    for (int pass = 1; pass <= 24; ++pass)
        context->ProcessThreads(2.0f, 0);
    EXPECT_EQ(woke->value.GetInt(), 0);
    EXPECT_EQ(ticks->value.GetInt(), 24); // a wait without time wakes in every pass
    context->ProcessThreads(2.0f, 0);
    EXPECT_EQ(woke->value.GetInt(), 1);
    EXPECT_EQ(Waiting(), 1);
    EXPECT_EQ(context->GetStats()->threadsRun, 2u);
    EXPECT_TRUE(errors.reports.empty());
}

TEST_F(Threads, PassesHandleOnlyTheirKey)
{
    Variable* idle = Int(0);
    Variable* world = Int(0);
    Looper("Idle", idle, 1);
    Looper("World", world, 2);
    module->CallTFunction("Idle");
    module->CallTFunction("World");
    const std::uintptr_t worldKey = 0x1000;
    context->GetFirstThread()->SetOwner(worldKey, nullptr, nullptr);
    context->ProcessThreads(1.0f, 0);
    context->ProcessThreads(1.0f, 0);
    EXPECT_EQ(idle->value.GetInt(), 111);
    EXPECT_EQ(world->value.GetInt(), 2);
    context->ProcessThreads(1.0f, worldKey);
    EXPECT_EQ(idle->value.GetInt(), 111);
    EXPECT_EQ(world->value.GetInt(), 22);
    EXPECT_EQ(Waiting(), 2);
}

TEST_F(Threads, EachPassReversesTheThreadsThatStay)
{
    Variable* trace = Int(0);
    Looper("A", trace, 1);
    Looper("B", trace, 2);
    Looper("C", trace, 3);
    // Started c, b, a: they wait as a, b, c.
    module->CallTFunction("C");
    module->CallTFunction("B");
    module->CallTFunction("A");
    trace->value.SetInt(0);
    context->ProcessThreads(1.0f, 0);
    EXPECT_EQ(trace->value.GetInt(), 123);
    trace->value.SetInt(0);
    context->ProcessThreads(1.0f, 0);
    EXPECT_EQ(trace->value.GetInt(), 321);
}

TEST_F(Threads, KilledThreadsAreRecycledWithoutRunning)
{
    Variable* trace = Int(0);
    Looper("Loop", trace, 1);
    Variable* text = Str("a text to keep across the wait", true);
    Function("Keeper", [&](A& a) {
        a.Stack(OP_PUSHS, text);
        a.Wait();
        a.Stack(OP_POPS, text);
        a.Rts();
    });
    module->CallTFunction("Loop");
    Class* cls = AddClass(module, "Owner");
    Instance* owner = module->New(cls, false, nullptr);
    module->CallTFunction("Keeper");
    const uint withCopy = context->GetStats()->memory;
    ScriptThread* keeper = context->GetFirstThread();
    ScriptThread* looper = keeper->GetNext();
    looper->SetOwner(0, owner, owner->GetThreadListHead());
    keeper->SetOwner(0, owner, owner->GetThreadListHead());
    EXPECT_EQ(owner->GetThreads(), keeper);
    EXPECT_EQ(keeper->GetOwnerNext(), looper);
    EXPECT_GT(keeper->GetDataCount(), 0);

    looper->Kill();
    EXPECT_EQ(owner->GetThreads(), keeper);
    EXPECT_EQ(keeper->GetOwnerNext(), nullptr);
    keeper->Kill(); // its copy of the text goes back
    EXPECT_EQ(owner->GetThreads(), nullptr);
    EXPECT_LT(context->GetStats()->memory, withCopy);

    trace->value.SetInt(0);
    context->ProcessThreads(1.0f, 0);
    EXPECT_EQ(trace->value.GetInt(), 0);
    EXPECT_EQ(Waiting(), 0);
    EXPECT_EQ(context->GetFirstFreeThread(), looper);
    // Recycled records serve the next threads.
    ScriptThread* next = context->CreateThread(true);
    EXPECT_EQ(next, looper);
    EXPECT_EQ(next->GetStackPos(), 0);
    EXPECT_TRUE(context->QuitThread());
    owner->Delete();
}

TEST_F(Threads, QuitAndFlush)
{
    ScriptThread* base = context->GetCurrThread();
    ScriptThread* sleeper = context->CreateThread(true);
    sleeper->SetState(ScriptThread::ST_SLEEPING);
    context->StopThread();
    EXPECT_FALSE(context->QuitThread());
    EXPECT_EQ(context->GetCurrThread(), base);
    EXPECT_EQ(context->GetFirstThread(), sleeper);
    EXPECT_NE(context->GetFirstFreeThread(), sleeper);

    ScriptThread* waiter = context->CreateThread(true);
    waiter->SetState(ScriptThread::ST_WAITING);
    context->StopThread();
    EXPECT_FALSE(context->QuitThread());
    sleeper->SetState(ScriptThread::ST_FINISHED);
    context->FlushThreads();
    EXPECT_EQ(context->GetFirstThread(), waiter);
    EXPECT_EQ(waiter->GetNext(), nullptr);
    EXPECT_EQ(context->GetFirstFreeThread(), sleeper);

    // A thread killed while it runs ends at its wait, and is not listed twice.
    Funct* killer = AddScriptFunction(module, "KillCurrent", {}, nullptr, FF_NATIVE);
    ASSERT_NE(module->LinkFunction("KillCurrent", &KillCurrent), nullptr);
    int killerIndex = module->GetFunctionIndex("KillCurrent") + 1;
    (void)killer;
    Variable* after = Int(0);
    Function("Doomed", [&](A& a) {
        a.NCall(OP_NCALL, FunctionRef(module, module, killerIndex), {});
        a.Wait();
        a.Imove(1, A::V(after));
        a.Rts();
    });
    module->CallTFunction("Doomed");
    EXPECT_EQ(after->value.GetInt(), 0);
    EXPECT_EQ(Waiting(), 1); // only the waiter
    EXPECT_EQ(context->GetCurrThread(), base);
    EXPECT_TRUE(errors.reports.empty());
}

TEST_F(Threads, CleanupGivesBackWaitingThreadsAndTheirTexts)
{
    Variable* text = Str("kept by a waiting thread", true);
    Function("Holder", [&](A& a) {
        a.Stack(OP_PUSHS, text);
        a.Wait();
        a.Stack(OP_POPS, text);
        a.Rts();
    });
    module->CallTFunction("Holder");
    module->CallTFunction("Holder");
    EXPECT_EQ(Waiting(), 2);
    context->CleanupThreads(); // leak-checked: the pushed copies go too
    EXPECT_EQ(context->GetFirstThread(), nullptr);
    EXPECT_EQ(context->GetCurrThread(), nullptr);
    EXPECT_NE(context->CreateThread(false), nullptr);
}

} // namespace
} // namespace qlr_test
