#include <gtest/gtest.h>

#include <csignal>
#include <cstdint>
#include <string>

#include "engine_fixture.h"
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
    volatile int* address = reinterpret_cast<volatile int*>(static_cast<uintptr_t>(0x10));
    *address = 1;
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
            engine->InsertModule(new StandInFileSystem(folder.Path().c_str()));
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

TEST(Crash, FaultDescriptions)
{
    struct Case {
        int signal;
        int code;
        const char* text;
    } cases[] = {
        {SIGFPE, FPE_INTDIV, "Integer divide by zero"},   {SIGFPE, FPE_INTOVF, "Integer overflow"},
        {SIGFPE, FPE_FLTDIV, "Float divide by zero"},     {SIGFPE, FPE_FLTUND, "Float underflow"},
        {SIGBUS, BUS_ADRALN, "Datatype misalignment"},    {SIGBUS, BUS_OBJERR, "In page error"},
        {SIGILL, ILL_PRVOPC, "Private instruction"},      {SIGILL, ILL_ILLOPC, "Illegal instruction"},
        {SIGTRAP, TRAP_BRKPT, "Breakpoint"},              {SIGTRAP, TRAP_TRACE, "Single step"},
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
}
