// Script threads: waiting and sleeping, passes by key, the order of the
// waiting list, killing, recycling and the texts threads keep.
#include <algorithm>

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
    int Free() const
    {
        int n = 0;
        for (const ScriptThread* t = context->GetFirstFreeThread(); t; t = t->GetNext())
            ++n;
        return n;
    }
    // Which thread a list holds, told by the use number its record was
    // given when the thread was made; 0 for none.
    static uint UseOf(const ScriptThread* thread) { return thread ? thread->GetUse() : 0u; }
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
    const uint keeperUse = keeper->GetUse();
    const uint looperUse = looper->GetUse();
    EXPECT_NE(keeperUse, looperUse);
    EXPECT_EQ(UseOf(owner->GetThreads()), keeperUse);
    EXPECT_EQ(UseOf(keeper->GetOwnerNext()), looperUse);
    EXPECT_GT(keeper->GetDataCount(), 0);

    looper->Kill();
    EXPECT_EQ(UseOf(owner->GetThreads()), keeperUse);
    EXPECT_EQ(keeper->GetOwnerNext(), nullptr);
    keeper->Kill(); // its copy of the text goes back
    EXPECT_EQ(owner->GetThreads(), nullptr);
    EXPECT_LT(context->GetStats()->memory, withCopy);

    trace->value.SetInt(0);
    context->ProcessThreads(1.0f, 0);
    EXPECT_EQ(trace->value.GetInt(), 0);
    EXPECT_EQ(Waiting(), 0);
    EXPECT_EQ(UseOf(context->GetFirstFreeThread()), looperUse);
    // Recycled records serve the next threads: the first free record is
    // taken (the one after it comes first now) and no memory is taken.
    ASSERT_NE(context->GetFirstFreeThread(), nullptr);
    const int freeBefore = Free();
    const uint secondFree = UseOf(context->GetFirstFreeThread()->GetNext());
    const uint memoryBefore = context->GetStats()->memory;
    ScriptThread* next = context->CreateThread(true);
    ASSERT_NE(next, nullptr);
    EXPECT_EQ(Free(), freeBefore - 1);
    EXPECT_EQ(UseOf(context->GetFirstFreeThread()), secondFree);
    EXPECT_EQ(context->GetStats()->memory, memoryBefore);
    EXPECT_GT(next->GetUse(), std::max(keeperUse, looperUse));
    EXPECT_EQ(next->GetStackPos(), 0);
    EXPECT_TRUE(context->QuitThread());
    owner->Delete();
}

TEST_F(Threads, QuitAndFlush)
{
    const uint base = UseOf(context->GetCurrThread());
    ScriptThread* sleeper = context->CreateThread(true);
    const uint sleeperUse = sleeper->GetUse();
    sleeper->SetState(ScriptThread::ST_SLEEPING);
    context->StopThread();
    EXPECT_FALSE(context->QuitThread());
    EXPECT_EQ(UseOf(context->GetCurrThread()), base);
    EXPECT_EQ(UseOf(context->GetFirstThread()), sleeperUse);
    EXPECT_NE(UseOf(context->GetFirstFreeThread()), sleeperUse);

    ScriptThread* waiter = context->CreateThread(true);
    waiter->SetState(ScriptThread::ST_WAITING);
    context->StopThread();
    EXPECT_FALSE(context->QuitThread());
    sleeper->SetState(ScriptThread::ST_FINISHED);
    context->FlushThreads();
    EXPECT_EQ(UseOf(context->GetFirstThread()), waiter->GetUse());
    EXPECT_EQ(waiter->GetNext(), nullptr);
    EXPECT_EQ(UseOf(context->GetFirstFreeThread()), sleeperUse);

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
    EXPECT_EQ(UseOf(context->GetCurrThread()), base);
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
