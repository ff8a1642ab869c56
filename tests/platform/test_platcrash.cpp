#include <gtest/gtest.h>

#include <csignal>
#include <cstdint>
#include <cstdio>
#include <sys/mman.h>
#include <sys/syscall.h>
#include <unistd.h>

#include "plat_crash.h"

// Writes to an address that is never mapped. Not static, so that its name
// can be found in the program's dynamic symbol table.
extern "C++" __attribute__((noinline)) void PlatCrashHere()
{
    volatile uintptr_t where = 0x20; // hidden from the optimiser
    *reinterpret_cast<volatile int*>(where) = 1;
}

namespace {

long ThreadId()
{
    return static_cast<long>(syscall(SYS_gettid));
}

// Prints what it was handed for the death test to match: the record, whether
// it runs on a thread other than the faulting one, and the name of the first
// frame of the faulting thread's stack.
void PrintingReporter(const plat::FaultRecord& fault, void*)
{
    void* frames[16];
    int count = plat::WalkStack(fault.pc, fault.frame, frames, 16);
    char name[256] = "?";
    if (count > 0)
        plat::GetSymbolName(frames[0], name, sizeof(name));
    std::fprintf(stderr, "kind %d signal %d address 0x%lx elsewhere %d first %s\n", static_cast<int>(fault.kind),
                 fault.signal, static_cast<unsigned long>(fault.address), fault.thread != ThreadId() ? 1 : 0, name);
}

void FaultingReporter(const plat::FaultRecord&, void*)
{
    PlatCrashHere();
}

} // namespace

TEST(PlatCrashDeathTest, ReporterRunsOutsideTheHandlerThenTheSignalEndsTheProcess)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            if (!plat::InstallCrashHandler(PrintingReporter, nullptr))
                std::_Exit(2);
            PlatCrashHere();
        },
        testing::KilledBySignal(SIGSEGV), "kind 1 signal 11 address 0x20 elsewhere 1 first PlatCrashHere\\(\\)");
}

// A reporter that faults itself does not leave the process waiting: its own
// fault ends the process.
TEST(PlatCrashDeathTest, FaultOfTheReporterEndsTheProcess)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            if (!plat::InstallCrashHandler(FaultingReporter, nullptr))
                std::_Exit(2);
            raise(SIGBUS);
        },
        testing::KilledBySignal(SIGSEGV), "");
}

// Frames are followed while they lead up the stack and can be read; an
// unreadable frame ends the walk instead of faulting.
TEST(PlatCrash, StackWalkStopsAtUnreadableFrames)
{
    long page = sysconf(_SC_PAGESIZE);
    void* block =
        mmap(nullptr, static_cast<size_t>(2 * page), PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    ASSERT_NE(block, MAP_FAILED);
    auto* base = static_cast<uintptr_t*>(block);
    auto guard = reinterpret_cast<uintptr_t>(block) + static_cast<uintptr_t>(page);
    ASSERT_EQ(mprotect(reinterpret_cast<void*>(guard), static_cast<size_t>(page), PROT_NONE), 0);
    base[0] = reinterpret_cast<uintptr_t>(&base[2]); // inner frame: caller's frame, return address
    base[1] = 0x2222;
    base[2] = guard; // outer frame: the next one cannot be read
    base[3] = 0x3333;

    void* frames[8];
    int count = plat::WalkStack(0x1111, reinterpret_cast<uintptr_t>(base), frames, 8);
    ASSERT_EQ(count, 3);
    EXPECT_EQ(frames[0], reinterpret_cast<void*>(0x1111));
    EXPECT_EQ(frames[1], reinterpret_cast<void*>(0x2222));
    EXPECT_EQ(frames[2], reinterpret_cast<void*>(0x3333));
    EXPECT_EQ(plat::WalkStack(0x1111, reinterpret_cast<uintptr_t>(base), frames, 2), 2);
    // A frame address that is not aligned is no frame.
    EXPECT_EQ(plat::WalkStack(0x1111, reinterpret_cast<uintptr_t>(base) + 1, frames, 8), 1);
    munmap(block, static_cast<size_t>(2 * page));
}
