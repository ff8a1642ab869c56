#include "plat_crash.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cxxabi.h>
#include <dlfcn.h>
#include <exception>
#include <execinfo.h>
#include <fcntl.h>
#include <mutex>
#include <poll.h>
#include <pthread.h>
#include <sched.h>
#include <sys/syscall.h>
#include <sys/ucontext.h>
#include <time.h>
#include <unistd.h>

#include "plat_shell.h"

namespace plat {

namespace {

constexpr int kFaultSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGTRAP, SIGABRT};
constexpr int kMaxCapture = 1024;
constexpr int kDumpFrames = 1001;

long CurrentThread()
{
    return static_cast<long>(syscall(SYS_gettid));
}

// Everything the signal handler touches, set aside before any fault.
struct CrashState {
    std::atomic<FaultReporter> reporter{nullptr};
    std::atomic<void*> user{nullptr};
    int request[2] = {-1, -1}; // handler -> reporter thread
    int reply[2] = {-1, -1};   // reporter thread -> handler
    std::atomic<long> reporterThread{0};
    std::atomic<int> pid{0};
    // The thread whose fault is being reported; 0 while none is.
    std::atomic<long> reporting{0};
    // Written by the handler before it wakes the reporter thread, read by
    // that thread afterwards.
    FaultRecord record;
};

CrashState g_crash;
std::mutex g_installLock;

// ---------------------------------------------------------------- reading a fault

FaultKind KindOf(int signal, int code, bool stackOverflow)
{
    switch (signal) {
    case SIGSEGV:
        return stackOverflow ? FAULT_STACK_OVERFLOW : FAULT_ACCESS_VIOLATION;
    case SIGBUS:
        return code == BUS_ADRALN ? FAULT_DATATYPE_MISALIGNMENT : FAULT_IN_PAGE_ERROR;
    case SIGTRAP:
        return code == TRAP_TRACE ? FAULT_SINGLE_STEP : FAULT_BREAKPOINT;
    case SIGILL:
        return (code == ILL_PRVOPC || code == ILL_PRVREG) ? FAULT_PRIVILEGED_INSTRUCTION : FAULT_ILLEGAL_INSTRUCTION;
    case SIGFPE:
        switch (code) {
        case FPE_INTDIV:
            return FAULT_INT_DIVIDE_BY_ZERO;
        case FPE_INTOVF:
            return FAULT_INT_OVERFLOW;
        case FPE_FLTDIV:
            return FAULT_FLT_DIVIDE_BY_ZERO;
        case FPE_FLTOVF:
            return FAULT_FLT_OVERFLOW;
        case FPE_FLTUND:
            return FAULT_FLT_UNDERFLOW;
        case FPE_FLTRES:
            return FAULT_FLT_INEXACT_RESULT;
        case FPE_FLTSUB:
            return FAULT_ARRAY_BOUNDS_EXCEEDED;
        default:
            return FAULT_FLT_INVALID_OPERATION;
        }
    default:
        return FAULT_OTHER;
    }
}

void ReadRegisters(const ucontext_t* context, FaultRecord* record)
{
#if defined(__x86_64__)
    const greg_t* regs = context->uc_mcontext.gregs;
    record->pc = static_cast<uintptr_t>(regs[REG_RIP]);
    record->frame = static_cast<uintptr_t>(regs[REG_RBP]);
    record->stack = static_cast<uintptr_t>(regs[REG_RSP]);
    // Bit 1 of the page-fault error code marks a write.
    record->write = (regs[REG_ERR] & 2) != 0;
    record->numRegisters = NGREG < FAULT_MAX_REGISTERS ? NGREG : FAULT_MAX_REGISTERS;
    for (int r = 0; r < record->numRegisters; ++r)
        record->registers[r] = static_cast<uint64_t>(regs[r]);
#elif defined(__aarch64__)
    const auto& m = context->uc_mcontext;
    record->pc = static_cast<uintptr_t>(m.pc);
    record->frame = static_cast<uintptr_t>(m.regs[29]);
    record->stack = static_cast<uintptr_t>(m.sp);
    record->numRegisters = 31 < FAULT_MAX_REGISTERS ? 31 : FAULT_MAX_REGISTERS;
    for (int r = 0; r < record->numRegisters; ++r)
        record->registers[r] = static_cast<uint64_t>(m.regs[r]);
#else
    (void)context;
    (void)record;
#endif
}

// ---------------------------------------------------------------- the handler

void RaiseWithDefaultAction(int signal)
{
    struct sigaction fallback = {};
    fallback.sa_handler = SIG_DFL;
    sigemptyset(&fallback.sa_mask);
    sigaction(signal, &fallback, nullptr);
    raise(signal);
}

void WriteStderr(const char* text)
{
    ssize_t ignored = write(STDERR_FILENO, text, std::strlen(text));
    (void)ignored;
}

long MillisecondsSince(const timespec& start)
{
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return (now.tv_sec - start.tv_sec) * 1000L + (now.tv_nsec - start.tv_nsec) / 1000000L;
}

// Waits for the reporter thread's answer, at most CRASH_REPORT_WAIT_MS.
void WaitForReport()
{
    timespec start;
    clock_gettime(CLOCK_MONOTONIC, &start);
    for (;;) {
        long left = CRASH_REPORT_WAIT_MS - MillisecondsSince(start);
        if (left <= 0)
            break;
        pollfd answer = {g_crash.reply[0], POLLIN, 0};
        int ready = poll(&answer, 1, static_cast<int>(left));
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready > 0) {
            char byte;
            if (read(g_crash.reply[0], &byte, 1) == 1)
                return;
        }
        break;
    }
    WriteStderr("The crash report was not finished in time.\n");
}

// Waits while another thread's fault is being reported: that report ends the
// process.
void WaitForOtherReport()
{
    timespec start;
    clock_gettime(CLOCK_MONOTONIC, &start);
    while (g_crash.reporting.load() != 0 && MillisecondsSince(start) < CRASH_REPORT_WAIT_MS) {
        timespec pause = {0, 10 * 1000000L};
        nanosleep(&pause, nullptr);
    }
}

// Only async-signal-safe calls from here to the end of the handler.
void CrashSignalHandler(int signal, siginfo_t* info, void* context)
{
    int savedErrno = errno;
    long self = CurrentThread();
    bool reportable = getpid() == g_crash.pid.load() && self != g_crash.reporterThread.load();
    if (reportable) {
        long idle = 0;
        if (g_crash.reporting.compare_exchange_strong(idle, self)) {
            ReadFault(signal, info, context, &g_crash.record);
            std::atomic_thread_fence(std::memory_order_release);
            char byte = 1;
            if (write(g_crash.request[1], &byte, 1) == 1)
                WaitForReport();
        } else if (idle != self) {
            WaitForOtherReport();
        }
    }
    RaiseWithDefaultAction(signal);
    errno = savedErrno;
}

// ---------------------------------------------------------------- the reporter thread

void* ReporterThread(void*)
{
    // Signals meant for the process go to other threads; faults of this
    // thread still reach the handler, which stands aside for them.
    sigset_t blocked;
    sigfillset(&blocked);
    for (int signal : kFaultSignals)
        sigdelset(&blocked, signal);
    pthread_sigmask(SIG_BLOCK, &blocked, nullptr);
    g_crash.reporterThread.store(CurrentThread());
    for (;;) {
        char byte;
        ssize_t got = read(g_crash.request[0], &byte, 1);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return nullptr;
        std::atomic_thread_fence(std::memory_order_acquire);
        if (FaultReporter reporter = g_crash.reporter.load())
            reporter(g_crash.record, g_crash.user.load());
        char done = 1;
        ssize_t sent = write(g_crash.reply[1], &done, 1);
        (void)sent;
    }
}

void TerminateHandler()
{
    long self = CurrentThread();
    long idle = 0;
    if (g_crash.reporting.compare_exchange_strong(idle, self)) {
        FaultRecord record;
        record.kind = FAULT_UNCAUGHT_EXCEPTION;
        record.signal = SIGABRT;
        record.pid = static_cast<int>(getpid());
        record.thread = self;
        if (FaultReporter reporter = g_crash.reporter.load())
            reporter(record, g_crash.user.load());
    }
    struct sigaction fallback = {};
    fallback.sa_handler = SIG_DFL;
    sigemptyset(&fallback.sa_mask);
    sigaction(SIGABRT, &fallback, nullptr);
    std::abort();
}

bool StartReporter()
{
    if (pipe2(g_crash.request, O_CLOEXEC) != 0)
        return false;
    if (pipe2(g_crash.reply, O_CLOEXEC) != 0) {
        close(g_crash.request[0]);
        close(g_crash.request[1]);
        g_crash.request[0] = g_crash.request[1] = -1;
        return false;
    }
    g_crash.reporterThread.store(0);
    pthread_t thread;
    if (pthread_create(&thread, nullptr, ReporterThread, nullptr) != 0) {
        for (int* fd : {&g_crash.request[0], &g_crash.request[1], &g_crash.reply[0], &g_crash.reply[1]}) {
            close(*fd);
            *fd = -1;
        }
        return false;
    }
    pthread_detach(thread);
    // The handler must know the reporter thread before any fault.
    while (g_crash.reporterThread.load() == 0)
        sched_yield();
    return true;
}

// ---------------------------------------------------------------- reading memory safely

// Reads a word of this process's memory without faulting: the kernel copies
// it into a pipe, and refuses (EFAULT) where it is not readable. The write is
// the bare system call, so that no checking layer reads the address first.
bool SafeRead(uintptr_t address, uintptr_t* value)
{
    static std::mutex lock;
    static int probe[2] = {-1, -1};
    std::lock_guard<std::mutex> guard(lock);
    if (probe[0] < 0 && pipe2(probe, O_CLOEXEC) != 0) {
        probe[0] = probe[1] = -1;
        return false;
    }
    ssize_t n;
    do
        n = syscall(SYS_write, probe[1], reinterpret_cast<const void*>(address), sizeof(*value));
    while (n < 0 && errno == EINTR);
    if (n != static_cast<ssize_t>(sizeof(*value)))
        return false;
    do
        n = read(probe[0], value, sizeof(*value));
    while (n < 0 && errno == EINTR);
    return n == static_cast<ssize_t>(sizeof(*value));
}

// ---------------------------------------------------------------- the dump file

void DumpLine(int fd, const char* format, ...) __attribute__((format(printf, 2, 3)));
void DumpLine(int fd, const char* format, ...)
{
    char line[512];
    va_list args;
    va_start(args, format);
    int n = std::vsnprintf(line, sizeof(line), format, args);
    va_end(args);
    if (n > 0) {
        ssize_t ignored = write(fd, line, std::min(static_cast<size_t>(n), sizeof(line) - 1));
        (void)ignored;
    }
}

} // namespace

void ReadFault(int signal, const void* infoPointer, const void* contextPointer, FaultRecord* record)
{
    const auto* info = static_cast<const siginfo_t*>(infoPointer);
    const auto* context = static_cast<const ucontext_t*>(contextPointer);
    record->signal = signal;
    record->pid = static_cast<int>(getpid());
    record->thread = CurrentThread();
    record->code = info ? info->si_code : 0;
    record->address = info ? reinterpret_cast<uintptr_t>(info->si_addr) : 0;
    record->pc = record->frame = record->stack = 0;
    record->write = false;
    record->numRegisters = 0;
    if (context)
        ReadRegisters(context, record);
    // A fault just below the stack pointer is the stack running into its guard.
    bool stackOverflow = info && context && record->stack && record->address + 65536 >= record->stack &&
                         record->address <= record->stack + 256;
    record->kind = KindOf(signal, record->code, stackOverflow);
}

bool InstallCrashHandler(FaultReporter reporter, void* user)
{
    std::lock_guard<std::mutex> guard(g_installLock);
    g_crash.reporter.store(reporter);
    g_crash.user.store(user);
    // A child forked after an installation has no reporter thread yet.
    if (g_crash.reporterThread.load() == 0 || g_crash.pid.load() != getpid()) {
        if (!StartReporter())
            return false;
        g_crash.pid.store(static_cast<int>(getpid()));
    }

    // Faults from stack overflow need a stack of their own.
    static char* s_pAltStack = nullptr;
    if (!s_pAltStack) {
        static constexpr size_t ALT_STACK = 256 * 1024;
        s_pAltStack = static_cast<char*>(std::malloc(ALT_STACK));
        if (s_pAltStack) {
            stack_t alt = {};
            alt.ss_sp = s_pAltStack;
            alt.ss_size = ALT_STACK;
            sigaltstack(&alt, nullptr);
        }
    }

    struct sigaction action = {};
    action.sa_sigaction = CrashSignalHandler;
    action.sa_flags = SA_SIGINFO | SA_ONSTACK;
    sigemptyset(&action.sa_mask);
    for (int signal : kFaultSignals)
        sigaction(signal, &action, nullptr);
    std::set_terminate(TerminateHandler);
    return true;
}

int CaptureStack(void** frames, int max)
{
    void* all[kMaxCapture + 1];
    if (max > kMaxCapture)
        max = kMaxCapture;
    if (max <= 0)
        return 0;
    int count = backtrace(all, max + 1);
    // The first frame is this function's own.
    int stored = count > 0 ? count - 1 : 0;
    std::memcpy(frames, all + 1, static_cast<size_t>(stored) * sizeof(void*));
    return stored;
}

int WalkStack(uintptr_t code, uintptr_t frame, void** frames, int max)
{
    int count = 0;
    if (code && count < max)
        frames[count++] = reinterpret_cast<void*>(code);
    // Each frame holds the caller's frame address, then the return address;
    // callers' frames lie higher up the stack.
    while (count < max && frame && frame % sizeof(uintptr_t) == 0) {
        uintptr_t next = 0;
        uintptr_t back = 0;
        if (!SafeRead(frame, &next) || !SafeRead(frame + sizeof(uintptr_t), &back) || !back)
            break;
        frames[count++] = reinterpret_cast<void*>(back);
        if (next <= frame)
            break;
        frame = next;
    }
    return count;
}

int InitSymbols()
{
    static std::atomic<int> s_iResult{-1}; // -1: not yet tried
    if (s_iResult.load() < 0) {
        // Symbols come from the dynamic symbol tables of the loaded objects;
        // all that can fail is finding the program itself.
        char path[512];
        s_iResult.store(GetExecutablePath(path, sizeof(path)) ? 0 : (errno ? errno : ENOENT));
    }
    return s_iResult.load();
}

int GetSymbolName(const void* address, char* name, size_t size)
{
    Dl_info info;
    if (!dladdr(address, &info) || !info.dli_sname)
        return ENOENT;
    int status = 0;
    char* demangled = abi::__cxa_demangle(info.dli_sname, nullptr, nullptr, &status);
    std::snprintf(name, size, "%s", status == 0 && demangled ? demangled : info.dli_sname);
    std::free(demangled);
    return 0;
}

bool WriteDumpFile(const char* path, const FaultRecord& fault)
{
    int fd = open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
    DumpLine(fd, "QLRDUMP 1\nsignal %d\ncode %d\naddress 0x%lx\npid %d\nthread %ld\npc 0x%lx\nframe 0x%lx\n",
             fault.signal, fault.code, static_cast<unsigned long>(fault.address), fault.pid, fault.thread,
             static_cast<unsigned long>(fault.pc), static_cast<unsigned long>(fault.frame));
    for (int r = 0; r < fault.numRegisters; ++r)
        DumpLine(fd, "reg%02d 0x%llx\n", r, static_cast<unsigned long long>(fault.registers[r]));
    void* frames[kDumpFrames];
    int count = fault.pc ? WalkStack(fault.pc, fault.frame, frames, kDumpFrames) : CaptureStack(frames, kDumpFrames);
    DumpLine(fd, "stack\n");
    backtrace_symbols_fd(frames, count, fd);
    int maps = open("/proc/self/maps", O_RDONLY | O_CLOEXEC);
    if (maps >= 0) {
        DumpLine(fd, "maps\n");
        char block[4096];
        ssize_t got;
        while ((got = read(maps, block, sizeof(block))) > 0) {
            if (write(fd, block, static_cast<size_t>(got)) < 0)
                break;
        }
        close(maps);
    }
    close(fd);
    return true;
}

} // namespace plat
