#include <gtest/gtest.h>

#include <csignal>
#include <execinfo.h>
#include <sys/ucontext.h>
#include <cstdint>
#include <string>
#include <thread>

#include "support/engine_fixture.h"
#include "plat_shell.h"

using namespace qlr;

// Writes to an address that is never mapped. Not static, so the crash report
// can name it from the program's dynamic symbol table.
extern "C++" __attribute__((noinline)) void CrashOnPurpose(int depth)
{
    if (depth > 0) {
        CrashOnPurpose(depth - 1);
        asm volatile("" ::: "memory"); // keeps the recursion a real call
        return;
    }
    volatile uintptr_t where = 0x10; // hidden from the optimiser
    *reinterpret_cast<volatile int*>(where) = 1;
}

namespace {

int QuietDialog(int, const char*, const char*, void*)
{
    return plat::MB_ANSWER_OK;
}

} // namespace

TEST(CrashDeathTest, FaultWritesCrashLogAndDump)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    TempFolder folder("QLR_TEST_CRASH_FOLDER");
    EXPECT_EXIT(
        {
            plat::SetDialogHook(QuietDialog, nullptr);
            TestEngine* engine = new TestEngine("Test", "-user bob -password hunter2 -world island.ent");
            engine->SetRuntimeMode(true);
            engine->InsertModule(NewFileSystem(folder.Path()));
            GetCrashLog().SetName("crash.log");
            InstallCrashHandler();
            CrashOnPurpose(3);
        },
        testing::KilledBySignal(SIGSEGV), "");

    std::string log = ReadWholeFile(folder.File("crash.log"));
    ASSERT_FALSE(log.empty());
    EXPECT_NE(log.find("------------------------------------\n"), std::string::npos);
    EXPECT_NE(log.find("Unhandled exception\n\nProgram: "), std::string::npos);
    EXPECT_NE(log.find("Reason: Access violation. Illegal write by "), std::string::npos) << log;
    EXPECT_NE(log.find(" at 10\n"), std::string::npos) << log; // the address written
    EXPECT_NE(log.find("[CrashOnPurpose(int)]"), std::string::npos) << log;
    EXPECT_NE(log.find("Runtime mode\nCLI params: password *** user bob world island.ent \n"), std::string::npos)
        << log;
    EXPECT_EQ(log.find("hunter2"), std::string::npos);

    std::string dump = ReadWholeFile(folder.File("Quellar.mdmp"));
    EXPECT_EQ(dump.rfind("QLRDUMP 1\nsignal 11\n", 0), 0u) << dump.substr(0, 200);
    EXPECT_NE(dump.find("address 0x10\n"), std::string::npos);
    EXPECT_NE(dump.find("\nmaps\n"), std::string::npos);
}

TEST(CrashDeathTest, ExceptionDialogShownOnce)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            static int shown = 0;
            plat::SetDialogHook([](int, const char*, const char*, void*) { return ++shown, 0; }, nullptr);
            ErrorResponse first = _ShowError("Crash info", "Unhandled exception", "x", nullptr, nullptr);
            ErrorResponse second = _ShowError("Crash info", "Unhandled exception", "x", nullptr, nullptr);
            std::_Exit(shown == 1 && first == ERRORRESPONSE_ABORT && second == ERRORRESPONSE_IGNORE ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
}

TEST(CrashDeathTest, UncaughtExceptionIsReported)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    TempFolder folder("QLR_TEST_THROW_FOLDER");
    EXPECT_EXIT(
        {
            plat::SetDialogHook(QuietDialog, nullptr);
            TestEngine* engine = new TestEngine();
            engine->InsertModule(NewFileSystem(folder.Path()));
            GetCrashLog().SetName("crash.log");
            InstallCrashHandler();
            // Nothing catches an exception that leaves a thread's function.
            std::thread([] { throw 42; }).join();
        },
        testing::KilledBySignal(SIGABRT), "");
    std::string log = ReadWholeFile(folder.File("crash.log"));
    EXPECT_NE(log.find("Reason: Unknown C++ exception thrown.\n"), std::string::npos) << log;
    EXPECT_NE(log.find("Dornloft mode\n"), std::string::npos);
    EXPECT_EQ(ReadWholeFile(folder.File("Quellar.mdmp")).rfind("QLRDUMP 1\nsignal 6\n", 0), 0u);
}

TEST(Crash, FaultDescriptions)
{
    struct Case {
        int signal;
        int code;
        const char* text;
    } cases[] = {
        {SIGFPE, FPE_INTDIV, "Integer divide by zero"},
        {SIGFPE, FPE_INTOVF, "Integer overflow"},
        {SIGFPE, FPE_FLTDIV, "Float divide by zero"},
        {SIGFPE, FPE_FLTUND, "Float underflow"},
        {SIGBUS, BUS_ADRALN, "Datatype misalignment"},
        {SIGBUS, BUS_OBJERR, "In page error"},
        {SIGILL, ILL_PRVOPC, "Private instruction"},
        {SIGILL, ILL_ILLOPC, "Illegal instruction"},
        {SIGTRAP, TRAP_BRKPT, "Breakpoint"},
        {SIGTRAP, TRAP_TRACE, "Single step"},
        {SIGUSR1, 0, "SEH exception thrown. Exception code: a at 0"},
    };
    for (const Case& c : cases) {
        siginfo_t info = {};
        info.si_signo = c.signal;
        info.si_code = c.code;
        char text[256];
        DescribeException(c.signal, &info, nullptr, text, sizeof(text));
        EXPECT_STREQ(text, c.text) << c.signal << "/" << c.code;
    }

    // Access violations: read or write by the faulting code, and a fault at
    // the stack pointer's edge taken as a stack overflow.
    ucontext_t context = {};
    context.uc_mcontext.gregs[REG_RIP] = 0x1234;
    context.uc_mcontext.gregs[REG_RSP] = 0x7fff0000;
    siginfo_t info = {};
    info.si_addr = reinterpret_cast<void*>(0x10);
    char text[256];
    DescribeException(SIGSEGV, &info, &context, text, sizeof(text));
    EXPECT_STREQ(text, "Access violation. Illegal read by 1234 at 10");
    context.uc_mcontext.gregs[REG_ERR] = 2;
    DescribeException(SIGSEGV, &info, &context, text, sizeof(text));
    EXPECT_STREQ(text, "Access violation. Illegal write by 1234 at 10");
    info.si_addr = reinterpret_cast<void*>(0x7fff0000 - 8);
    DescribeException(SIGSEGV, &info, &context, text, sizeof(text));
    EXPECT_STREQ(text, "Stack overflow");
}

// Recurses to the given depth, then dumps the stack and counts the frames
// the dump walks (its own frame included). Not static: the dump names it.
__attribute__((noinline)) int DeepDump(int depth, std::string& text)
{
    if (depth > 0) {
        int walked = DeepDump(depth - 1, text);
        asm volatile("" ::: "memory");
        return walked;
    }
    static char buffer[65536];
    buffer[0] = 0;
    DumpStack(buffer, sizeof(buffer), nullptr);
    text = buffer;
    void* frames[1001];
    return backtrace(frames, 1001) + 1;
}

TEST(Crash, StackDumpShowsSixtyFourFrames)
{
    std::string text;
    int walked = DeepDump(70, text);
    ASSERT_GT(walked, 64);
    size_t lines = 0;
    for (size_t at = 0; (at = text.find('\n', at)) != std::string::npos; ++at)
        ++lines;
    EXPECT_EQ(lines, 65u); // 64 frames and the count of the rest
    EXPECT_NE(text.find("[DeepDump(int, std::"), std::string::npos) << text.substr(0, 300);
    std::string tail = "... not shown " + std::to_string(walked - 64) + " lines\n";
    EXPECT_EQ(text.substr(text.size() - tail.size()), tail);

    // A buffer too small for a line takes no part of it.
    char tiny[16] = {};
    DumpStack(tiny, sizeof(tiny), nullptr);
    EXPECT_STREQ(tiny, "");
}
