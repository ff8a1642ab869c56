// References to a deleted instance: deleting clears every reference that
// scripts can reach (globals, locals, members of other instances, arrays,
// the class registers, pushed locals and register saves, frames, the
// threads that belong to it), so a use of one, or a second delete, is the
// run-time error "NULL pointer to instance" and never a read or write of
// freed memory.
#include "code_fixture.h"

using namespace qlr;
using namespace qlr_test;

namespace {

class DeletedInstances : public CodeTest {};

const char kClasses[] = "class Probe\n{\n    int x;\n    void M() { x = 5; }\n}\n"
                        "class Holder\n{\n    Probe kept;\n    Probe row[3];\n}\n"
                        "Probe keep;\nProbe list[4];\nHolder holder;\nint done;\n";

// Each use after the delete ends the run with the error; what follows the
// use does not run.
TEST_F(DeletedInstances, EveryUseOfAReferenceIsAnError)
{
    struct Case {
        const char* what;
        const char* body;
    };
    const Case cases[] = {
        {"method of a global", "keep = c;\n    delete c;\n    keep.M();"},
        {"member of a global", "keep = c;\n    delete c;\n    keep.x = 9;"},
        {"second delete", "keep = c;\n    delete c;\n    delete keep;"},
        {"delete through the copy first", "keep = c;\n    delete keep;\n    c.M();"},
        {"array element", "list[2] = c;\n    delete c;\n    list[2].M();"},
        {"member of another instance", "holder.kept = c;\n    delete c;\n    holder.kept.x = 9;"},
        {"array member of another instance", "holder.row[1] = c;\n    delete c;\n    holder.row[1].M();"},
        {"local copy", "Probe mine = c;\n    delete keep;\n    mine.M();"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(Build(std::string(kClasses) + "void main()\n{\n    Probe c = new Probe;\n    keep = c;\n    " +
                          "holder = new Holder;\n    " + c.body + "\n    done = 1;\n}\n"))
            << (log.lines.empty() ? "" : log.lines[0]);
        Global("done")->value.SetInt(0);
        Run();
        EXPECT_EQ(LastError(), "NULL pointer to instance");
        EXPECT_EQ(errors.reports.size(), 1u);
        EXPECT_EQ(IntOf("done"), 0);
    }
}

// A "local" variable pushed around a call that deletes its instance comes
// back null, and so does a class register saved by the call.
TEST_F(DeletedInstances, PushedLocalsAndSavedRegistersAreCleared)
{
    ASSERT_TRUE(Build(std::string(kClasses) +
                      "int Kill() { delete keep; return 1;\n}\n"
                      "int seen;\nvoid main()\n{\n    local Probe mine = new Probe;\n    keep = mine;\n"
                      "    Kill();\n    if (mine)\n        seen = 1;\n    else\n        seen = 2;\n}\n"))
        << (log.lines.empty() ? "" : log.lines[0]);
    Run();
    EXPECT_TRUE(errors.reports.empty()) << LastError();
    EXPECT_EQ(IntOf("seen"), 2);
}

// Deleting an instance from inside a method of another one leaves the
// deleted instance's frames below without it: going back into one and using
// a member is the error, not a write into freed memory.
TEST_F(DeletedInstances, AFrameBelowLosesItsInstance)
{
    ASSERT_TRUE(Build("class Victim;\nVictim victim;\n"
                      "class Killer\n{\n    void Strike() { delete victim; }\n}\n"
                      "class Victim\n{\n    int x;\n    void Run(Killer k)\n    {\n        k.Strike();\n"
                      "        x = 7;\n    }\n}\n"
                      "Killer killer;\nint done;\n"
                      "void main()\n{\n    victim = new Victim;\n    killer = new Killer;\n    victim.Run(killer);\n"
                      "    done = 1;\n}\n"))
        << (log.lines.empty() ? "" : log.lines[0]);
    Run();
    EXPECT_EQ(LastError(), "NULL pointer to instance");
    EXPECT_EQ(IntOf("done"), 0);
}

// A pooled class: the instance that the next "new" reuses is not reached
// through the reference to the one that was deleted.
TEST_F(DeletedInstances, APooledInstanceIsNotReachedThroughAnOldReference)
{
    ASSERT_TRUE(Build("class Probe\n{\n    int x;\n    void Pool()\n    {\n        cache 4\n    }\n}\n"
                      "Probe keep;\nProbe fresh;\nint seen;\n"
                      "void main()\n{\n    Probe c = new Probe;\n    keep = c;\n    delete c;\n"
                      "    fresh = new Probe;\n    fresh.x = 3;\n    if (keep)\n        seen = 1;\n}\n"))
        << (log.lines.empty() ? "" : log.lines[0]);
    Run();
    EXPECT_TRUE(errors.reports.empty()) << LastError();
    EXPECT_EQ(IntOf("seen"), 0);
    EXPECT_EQ(Global("keep")->value.p, nullptr);
    EXPECT_NE(Global("fresh")->value.p, nullptr);
}

// A thread that belongs to a deleted instance ends with it; the passes that
// follow do not run it.
TEST_F(DeletedInstances, ItsThreadsEndWithIt)
{
    ASSERT_TRUE(Build("class Walker\n{\n    int steps;\n    void Walk()\n    {\n        for (;;)\n        {\n"
                      "            steps++;\n            Sleep(1);\n        }\n    }\n}\n"))
        << (log.lines.empty() ? "" : log.lines[0]);
    Instance* walker = module->New("Walker", true, nullptr);
    ASSERT_NE(walker, nullptr);
    walker->CallMethod("Walk");
    ScriptThread* thread = context->GetFirstThread();
    ASSERT_NE(thread, nullptr);
    thread->SetOwner(0, walker, walker->GetThreadListHead());
    walker->Delete();
    EXPECT_EQ(thread->GetState(), ScriptThread::ST_FINISHED);
    EXPECT_EQ(thread->GetOwner(), nullptr);
    context->ProcessThreads(5.0f, 0);
    EXPECT_EQ(context->GetFirstThread(), nullptr);
    EXPECT_TRUE(errors.reports.empty()) << LastError();
}

} // namespace
