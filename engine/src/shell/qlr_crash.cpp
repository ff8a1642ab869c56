// The error dialog with its stack dump, and the crash handler that writes
// the dump file and the crash report when the process faults.
#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cerrno>
#include <csignal>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <cxxabi.h>
#include <dlfcn.h>
#include <exception>
#include <execinfo.h>
#include <fcntl.h>
#include <sys/ucontext.h>
#include <unistd.h>

#include "shell/qlr_engine.h"
#include "shell/qlr_log.h"
#include "plat_shell.h"
#include "qlr_profilepath.h"

namespace qlr {

namespace {

constexpr uint STACK_LINES = 64;
constexpr int STACK_MAX_FRAMES = 1001;
constexpr size_t ERROR_TEXT = 3840;

std::atomic<bool> g_bInShowError{false};
std::atomic<bool> g_bExceptionShown{false};
int g_iDbgSymbolsResult = -1; // -1: not yet tried

// Appends printf output at the end of the zero-terminated text when the whole
// line fits; answers whether it did.
bool AppendLine(char* buffer, uint room, const char* format, ...) __attribute__((format(printf, 3, 4)));
bool AppendLine(char* buffer, uint room, const char* format, ...)
{
    size_t used = std::strlen(buffer);
    if (used + 1 >= room)
        return false;
    char line[1024];
    va_list args;
    va_start(args, format);
    int n = std::vsnprintf(line, sizeof(line), format, args);
    va_end(args);
    if (n < 0 || used + static_cast<size_t>(n) + 1 > room)
        return false;
    std::memcpy(buffer + used, line, static_cast<size_t>(n) + 1);
    return true;
}

void FormatFrame(char* line, size_t size, void* address)
{
    Dl_info info;
    if (dladdr(address, &info) && info.dli_sname) {
        int status = 0;
        char* demangled = abi::__cxa_demangle(info.dli_sname, nullptr, nullptr, &status);
        const char* name = status == 0 && demangled ? demangled : info.dli_sname;
        std::snprintf(line, size, "[%s]: ??? addr:0x%08lx\n", name, reinterpret_cast<unsigned long>(address));
        std::free(demangled);
    } else {
        std::snprintf(line, size, "SymGetSymFromAddr:%i, addr:0x%08lx\n", ENOENT,
                      reinterpret_cast<unsigned long>(address));
    }
}

// Builds the dialog text of both forms (file null for the exception form).
void ComposeErrorText(char* text, const char* message, const char* reason, const char* file, int line,
                      const void* code)
{
    char program[512];
    char shown[64];
    const char* programText = "<program name unknown>";
    if (plat::GetExecutablePath(program, sizeof(program))) {
        size_t length = std::strlen(program);
        if (length >= 50) {
            std::snprintf(shown, sizeof(shown), "...%s", program + length - 46);
            programText = shown;
        } else {
            programText = program;
        }
    }
    int n;
    if (file)
        n = std::snprintf(text, ERROR_TEXT, "%s\n\nProgram: %s\nFile: %s\nLine: %d\n\nReason: ", message, programText,
                          file, line);
    else
        n = std::snprintf(text, ERROR_TEXT, "%s\n\nProgram: %s\n\nReason: ", message, programText);
    size_t used = n < 0 ? 0 : std::min(static_cast<size_t>(n), ERROR_TEXT - 1);
    size_t reasonLength = std::strlen(reason);
    if (used + reasonLength + 2 >= 3775) {
        // Cut the reason so that the text has 3771 characters, then "...".
        size_t keep = used < 3771 ? 3771 - used : 0;
        std::memcpy(text + used, reason, keep);
        used += keep;
        std::memcpy(text + used, "...", 3);
        used += 3;
        text[used] = 0;
    } else {
        std::memcpy(text + used, reason, reasonLength);
        used += reasonLength;
        text[used] = 0;
    }
    AppendLine(text, ERROR_TEXT, "\n\n");
    DumpStack(text, ERROR_TEXT, code);
}

int AskAbortRetryIgnore(const char* caption, const char* text)
{
    int answer = plat::MessageBox(plat::MB_KIND_ABORTRETRYIGNORE, caption, text);
    if (answer == plat::MB_ANSWER_RETRY)
        return ERRORRESPONSE_RETRY;
    if (answer == plat::MB_ANSWER_IGNORE)
        return ERRORRESPONSE_IGNORE;
    return ERRORRESPONSE_ABORT;
}

} // namespace

int InitDbgSymbols()
{
    if (g_iDbgSymbolsResult < 0) {
        // Symbols come from the dynamic symbol tables of the loaded objects;
        // all that can fail is finding the program itself.
        char path[512];
        g_iDbgSymbolsResult = plat::GetExecutablePath(path, sizeof(path)) ? 0 : (errno ? errno : ENOENT);
    }
    return g_iDbgSymbolsResult;
}

void DumpStack(char* buffer, uint room, const void* code)
{
    int result = InitDbgSymbols();
    if (result != 0) {
        AppendLine(buffer, room, "SymInitialize:%i addr: 0x%08lx\n", result, reinterpret_cast<unsigned long>(code));
        return;
    }
    static void* frames[STACK_MAX_FRAMES];
    int count = backtrace(frames, STACK_MAX_FRAMES);
    // Start at the faulting code when it is on the walked stack.
    int first = 0;
    if (code) {
        for (int i = 0; i < count; ++i) {
            if (frames[i] == code) {
                first = i;
                break;
            }
        }
    }
    int walked = count - first;
    uint lines = 0;
    for (int i = first; i < count && lines < STACK_LINES; ++i, ++lines) {
        char line[1024];
        FormatFrame(line, sizeof(line), frames[i]);
        AppendLine(buffer, room, "%s", line);
    }
    if (walked >= static_cast<int>(STACK_LINES) && walked < STACK_MAX_FRAMES)
        AppendLine(buffer, room, "... not shown %i lines\n", walked - static_cast<int>(STACK_LINES));
}

ErrorResponse _ShowError(const char* caption, const char* message, const char* reason, const char* file, int line)
{
    if (g_bInShowError.exchange(true))
        return ERRORRESPONSE_IGNORE;
    char* combined = nullptr;
    Engine* engine = GetEngine();
    if (engine && engine->GetScriptContext()) {
        static constexpr uint STACK = 65536;
        char* stack = static_cast<char*>(MemoryManager::Alloc(STACK));
        if (stack) {
            stack[0] = 0;
            if (engine->GetScriptContext()->GetCallStack(stack, STACK)) {
                size_t size = std::strlen(reason ? reason : "") + std::strlen(stack) + 32;
                combined = static_cast<char*>(MemoryManager::Alloc(static_cast<uint>(size)));
                if (combined)
                    std::snprintf(combined, size, "%s\nScript callstack:%s", reason ? reason : "", stack);
            }
            MemoryManager::Free(stack);
        }
    }
    plat::ShowCursor(true);
    char* text = static_cast<char*>(MemoryManager::Alloc(ERROR_TEXT));
    int answer = ERRORRESPONSE_ABORT;
    if (text) {
        ComposeErrorText(text, message ? message : "", combined ? combined : (reason ? reason : ""),
                         file ? file : "", line, nullptr);
        AppendLine(text, ERROR_TEXT, "\n(Press Retry to debug the application - JIT must be enabled)");
        WriteCrashReport(text);
        g_bInShowError.store(false);
        answer = AskAbortRetryIgnore(caption, text);
        MemoryManager::Free(text);
    } else {
        g_bInShowError.store(false);
        answer = AskAbortRetryIgnore(caption, message);
    }
    if (combined)
        MemoryManager::Free(combined);
    return static_cast<ErrorResponse>(answer);
}

ErrorResponse _ShowError(const char* caption, const char* message, const char* reason, const void*, const void* code)
{
    if (g_bExceptionShown.exchange(true))
        return ERRORRESPONSE_IGNORE;
    plat::ShowCursor(true);
    // A fault may have left the heap unusable: the text stays on the stack.
    static char text[ERROR_TEXT];
    text[0] = 0;
    ComposeErrorText(text, message ? message : "", reason ? reason : "", nullptr, 0, code);
    AppendLine(text, ERROR_TEXT, "\n(Press Retry to debug the application - JIT must be enabled)");
    WriteCrashReport(text);
    return static_cast<ErrorResponse>(AskAbortRetryIgnore(caption, text));
}

// ---------------------------------------------------------------- crash handler

namespace {

const void* FaultCodeAddress(const void* context)
{
#if defined(__x86_64__)
    if (context)
        return reinterpret_cast<const void*>(static_cast<const ucontext_t*>(context)->uc_mcontext.gregs[REG_RIP]);
#elif defined(__aarch64__)
    if (context)
        return reinterpret_cast<const void*>(static_cast<const ucontext_t*>(context)->uc_mcontext.pc);
#endif
    return nullptr;
}

const void* FaultFrameAddress(const void* context)
{
#if defined(__x86_64__)
    if (context)
        return reinterpret_cast<const void*>(static_cast<const ucontext_t*>(context)->uc_mcontext.gregs[REG_RBP]);
#endif
    (void)context;
    return nullptr;
}

// A fault just below the stack pointer is the stack running into its guard.
bool FaultIsStackOverflow(const siginfo_t* info, const void* context)
{
#if defined(__x86_64__)
    if (info && context) {
        auto address = reinterpret_cast<uintptr_t>(info->si_addr);
        auto sp = static_cast<uintptr_t>(static_cast<const ucontext_t*>(context)->uc_mcontext.gregs[REG_RSP]);
        return address + 65536 >= sp && address <= sp + 256;
    }
#endif
    (void)info;
    (void)context;
    return false;
}

bool FaultWasWrite(const void* context)
{
#if defined(__x86_64__)
    // Bit 1 of the page-fault error code marks a write.
    if (context)
        return (static_cast<const ucontext_t*>(context)->uc_mcontext.gregs[REG_ERR] & 2) != 0;
#endif
    (void)context;
    return false;
}

// Writes the dump file: the fault record, the thread, the registers, the
// walked stack and the process's memory map, in place of a minidump.
void WriteDumpFile(int signal, const siginfo_t* info, const void* context)
{
    char path[256];
    if (!ResolveThroughFileSystem("$profile:Quellar.mdmp", path))
        std::snprintf(path, sizeof(path), "Quellar.mdmp");
    int fd = open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        return;
    char line[512];
    int n = std::snprintf(line, sizeof(line),
                          "QLRDUMP 1\nsignal %d\ncode %d\naddress 0x%lx\npid %d\nthread %ld\npc 0x%lx\nframe 0x%lx\n",
                          signal, info ? info->si_code : 0,
                          info ? reinterpret_cast<unsigned long>(info->si_addr) : 0ul, static_cast<int>(getpid()),
                          static_cast<long>(gettid()), reinterpret_cast<unsigned long>(FaultCodeAddress(context)),
                          reinterpret_cast<unsigned long>(FaultFrameAddress(context)));
    if (n > 0 && write(fd, line, static_cast<size_t>(n)) < 0)
        n = 0;
#if defined(__x86_64__)
    if (context) {
        const greg_t* regs = static_cast<const ucontext_t*>(context)->uc_mcontext.gregs;
        for (int r = 0; r < NGREG; ++r) {
            n = std::snprintf(line, sizeof(line), "reg%02d 0x%llx\n", r, static_cast<unsigned long long>(regs[r]));
            if (write(fd, line, static_cast<size_t>(n)) < 0)
                break;
        }
    }
#endif
    static void* frames[STACK_MAX_FRAMES];
    int count = backtrace(frames, STACK_MAX_FRAMES);
    if (write(fd, "stack\n", 6) >= 0)
        backtrace_symbols_fd(frames, count, fd);
    int maps = open("/proc/self/maps", O_RDONLY | O_CLOEXEC);
    if (maps >= 0 && write(fd, "maps\n", 5) >= 0) {
        char block[4096];
        ssize_t got;
        while ((got = read(maps, block, sizeof(block))) > 0) {
            if (write(fd, block, static_cast<size_t>(got)) < 0)
                break;
        }
    }
    if (maps >= 0)
        close(maps);
    close(fd);
}

constexpr int kFaultSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGTRAP, SIGABRT};

void CrashSignalHandler(int signal, siginfo_t* info, void* context)
{
    ExceptionHandler(signal, info, context);
    // Let the fault end the process as it would have without us.
    struct sigaction fallback = {};
    fallback.sa_handler = SIG_DFL;
    sigemptyset(&fallback.sa_mask);
    sigaction(signal, &fallback, nullptr);
    raise(signal);
}

void TerminateHandler()
{
    static char text[] = "Unknown C++ exception thrown.";
    static std::atomic<bool> once{false};
    if (!once.exchange(true)) {
        WriteDumpFile(SIGABRT, nullptr, nullptr);
        _ShowError("Crash info", "Unhandled exception", text, nullptr, nullptr);
    }
    struct sigaction fallback = {};
    fallback.sa_handler = SIG_DFL;
    sigemptyset(&fallback.sa_mask);
    sigaction(SIGABRT, &fallback, nullptr);
    std::abort();
}

} // namespace

void DescribeException(int signal, const void* infoPointer, const void* context, char* buffer, uint size)
{
    const auto* info = static_cast<const siginfo_t*>(infoPointer);
    int code = info ? info->si_code : 0;
    const void* pc = FaultCodeAddress(context);
    const char* text = nullptr;
    switch (signal) {
    case SIGSEGV:
        if (FaultIsStackOverflow(info, context)) {
            std::snprintf(buffer, size, "Stack overflow");
            return;
        }
        std::snprintf(buffer, size, "Access violation. Illegal %s by %lx at %lx", FaultWasWrite(context) ? "write" : "read",
                      reinterpret_cast<unsigned long>(pc),
                      info ? reinterpret_cast<unsigned long>(info->si_addr) : 0ul);
        return;
    case SIGBUS:
        text = code == BUS_ADRALN ? "Datatype misalignment" : "In page error";
        break;
    case SIGTRAP:
        text = code == TRAP_TRACE ? "Single step" : "Breakpoint";
        break;
    case SIGILL:
        text = (code == ILL_PRVOPC || code == ILL_PRVREG) ? "Private instruction" : "Illegal instruction";
        break;
    case SIGFPE:
        switch (code) {
        case FPE_INTDIV: text = "Integer divide by zero"; break;
        case FPE_INTOVF: text = "Integer overflow"; break;
        case FPE_FLTDIV: text = "Float divide by zero"; break;
        case FPE_FLTOVF: text = "Float overflow"; break;
        case FPE_FLTUND: text = "Float underflow"; break;
        case FPE_FLTRES: text = "Float inexact result"; break;
        case FPE_FLTINV: text = "Float invalid operation"; break;
        case FPE_FLTSUB: text = "Array bounds exceeded"; break;
        default: text = "Float invalid operation"; break;
        }
        break;
    default:
        break;
    }
    if (text)
        std::snprintf(buffer, size, "%s", text);
    else
        std::snprintf(buffer, size, "SEH exception thrown. Exception code: %x at %lx", static_cast<unsigned>(signal),
                      reinterpret_cast<unsigned long>(pc));
}

int ExceptionHandler(int signal, const void* info, const void* context)
{
    char description[256];
    DescribeException(signal, info, context, description, sizeof(description));
    WriteDumpFile(signal, static_cast<const siginfo_t*>(info), context);
    _ShowError("Crash info", "Unhandled exception", description, FaultFrameAddress(context), FaultCodeAddress(context));
    return 0;
}

void InstallCrashHandler()
{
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
    // The first stack walk loads the unwinder, which allocates: do it now,
    // while the heap is sound, not inside a fault.
    void* warm[4];
    backtrace(warm, 4);

    struct sigaction action = {};
    action.sa_sigaction = CrashSignalHandler;
    action.sa_flags = SA_SIGINFO | SA_ONSTACK;
    sigemptyset(&action.sa_mask);
    for (int signal : kFaultSignals)
        sigaction(signal, &action, nullptr);
    std::set_terminate(TerminateHandler);
}

} // namespace qlr
