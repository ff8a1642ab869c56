// The error dialog with its stack dump, and the crash report: the platform
// catches the fault and hands it over outside its signal handler (see
// plat_crash.h); here it is described, dumped and shown.
#include <algorithm>
#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "shell/qlr_engine.h"
#include "shell/qlr_log.h"
#include "plat_crash.h"
#include "plat_shell.h"
#include "qlr_profilepath.h"
#include "scriptapi/qlr_quellarscript.h"

namespace qlr {

namespace {

constexpr uint STACK_LINES = 64;
constexpr int STACK_MAX_FRAMES = 1001;
constexpr size_t ERROR_TEXT = 3840;

std::atomic<bool> g_bInShowError{false};
std::atomic<bool> g_bExceptionShown{false};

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
    char name[960]; // leaves room in the line for the rest
    int error = plat::GetSymbolName(address, name, sizeof(name));
    if (error == 0)
        std::snprintf(line, size, "[%s]: ??? addr:0x%08lx\n", name, reinterpret_cast<unsigned long>(address));
    else
        std::snprintf(line, size, "SymGetSymFromAddr:%i, addr:0x%08lx\n", error,
                      reinterpret_cast<unsigned long>(address));
}

// False, with the line that says why, when no symbols can be read.
bool SymbolsReady(char* buffer, uint room, const void* code)
{
    int result = InitDbgSymbols();
    if (result != 0)
        AppendLine(buffer, room, "SymInitialize:%i addr: 0x%08lx\n", result, reinterpret_cast<unsigned long>(code));
    return result == 0;
}

// Appends the frames from `first` on: 64 lines at most, then the count of
// the rest when the walk did not reach its limit.
void AppendFrames(char* buffer, uint room, void* const* frames, int count, int first)
{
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

// The dump of a faulting thread's stack, walked from the frame and code
// addresses of the fault.
void DumpFaultStack(char* buffer, uint room, const void* frame, const void* code)
{
    if (!SymbolsReady(buffer, room, code))
        return;
    void* frames[STACK_MAX_FRAMES];
    int count = plat::WalkStack(reinterpret_cast<uintptr_t>(code), reinterpret_cast<uintptr_t>(frame), frames,
                                STACK_MAX_FRAMES);
    AppendFrames(buffer, room, frames, count, 0);
}

// Builds the dialog text of both forms (file null for the exception form).
void ComposeErrorText(char* text, const char* message, const char* reason, const char* file, int line,
                      const void* frame, const void* code)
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
        n = std::snprintf(text, ERROR_TEXT, "%s\n\nProgram: %s\nFile: %s\nLine: %d\n\nReason: ", message,
                          programText, file, line);
    else
        n = std::snprintf(text, ERROR_TEXT, "%s\n\nProgram: %s\n\nReason: ", message, programText);
    size_t used = n < 0 ? 0 : std::min(static_cast<size_t>(n), ERROR_TEXT - 1);
    size_t reasonLength = std::strlen(reason);
    if (used + reasonLength >= 3775) {
        // A text that would reach 3775 characters with the whole reason
        // keeps 3771 of them, then "...".
        // When the text before the reason is already longer (a long message
        // or file name), it is cut there instead: the "..." and the
        // terminator always stay inside the buffer.
        used = std::min<size_t>(used, 3771);
        size_t keep = 3771 - used;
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
    if (frame)
        DumpFaultStack(text, ERROR_TEXT, frame, code);
    else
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
    return plat::InitSymbols();
}

void DumpStack(char* buffer, uint room, const void* code)
{
    if (!SymbolsReady(buffer, room, code))
        return;
    void* frames[STACK_MAX_FRAMES];
    int count = plat::CaptureStack(frames, STACK_MAX_FRAMES);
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
    AppendFrames(buffer, room, frames, count, first);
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
            if (engine->GetScriptContext()->GetCallStack(stack, STACK) > 0) {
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
                         file ? file : "", line, nullptr, nullptr);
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

ErrorResponse _ShowError(const char* caption, const char* message, const char* reason, const void* frame,
                         const void* code)
{
    if (g_bExceptionShown.exchange(true))
        return ERRORRESPONSE_IGNORE;
    plat::ShowCursor(true);
    // A fault may have left the heap unusable: the text stays on the stack.
    static char text[ERROR_TEXT];
    text[0] = 0;
    ComposeErrorText(text, message ? message : "", reason ? reason : "", nullptr, 0, frame, code);
    AppendLine(text, ERROR_TEXT, "\n(Press Retry to debug the application - JIT must be enabled)");
    WriteCrashReport(text);
    return static_cast<ErrorResponse>(AskAbortRetryIgnore(caption, text));
}

// ---------------------------------------------------------------- crash report

namespace {

// The description of each kind of fault; the others name their signal.
struct FaultText {
    plat::FaultKind kind;
    const char* text;
};
constexpr FaultText kFaultTexts[] = {
    {plat::FAULT_STACK_OVERFLOW, "Stack overflow"},
    {plat::FAULT_DATATYPE_MISALIGNMENT, "Datatype misalignment"},
    {plat::FAULT_IN_PAGE_ERROR, "In page error"},
    {plat::FAULT_BREAKPOINT, "Breakpoint"},
    {plat::FAULT_SINGLE_STEP, "Single step"},
    {plat::FAULT_ILLEGAL_INSTRUCTION, "Illegal instruction"},
    {plat::FAULT_PRIVILEGED_INSTRUCTION, "Private instruction"},
    {plat::FAULT_INT_DIVIDE_BY_ZERO, "Integer divide by zero"},
    {plat::FAULT_INT_OVERFLOW, "Integer overflow"},
    {plat::FAULT_FLT_DIVIDE_BY_ZERO, "Float divide by zero"},
    {plat::FAULT_FLT_OVERFLOW, "Float overflow"},
    {plat::FAULT_FLT_UNDERFLOW, "Float underflow"},
    {plat::FAULT_FLT_INEXACT_RESULT, "Float inexact result"},
    {plat::FAULT_FLT_INVALID_OPERATION, "Float invalid operation"},
    {plat::FAULT_ARRAY_BOUNDS_EXCEEDED, "Array bounds exceeded"},
    {plat::FAULT_UNCAUGHT_EXCEPTION, "Unknown C++ exception thrown."},
};

void DescribeFault(const plat::FaultRecord& fault, char* buffer, uint size)
{
    if (fault.kind == plat::FAULT_ACCESS_VIOLATION) {
        std::snprintf(buffer, size, "Access violation. Illegal %s by %lx at %lx", fault.write ? "write" : "read",
                      static_cast<unsigned long>(fault.pc), static_cast<unsigned long>(fault.address));
        return;
    }
    for (const FaultText& entry : kFaultTexts) {
        if (entry.kind == fault.kind) {
            std::snprintf(buffer, size, "%s", entry.text);
            return;
        }
    }
    std::snprintf(buffer, size, "SEH exception thrown. Exception code: %x at %lx",
                  static_cast<unsigned>(fault.signal), static_cast<unsigned long>(fault.pc));
}

// The dump file in the profile folder, or in the working folder without a
// file system.
void WriteDumpFile(const plat::FaultRecord& fault)
{
    char path[256];
    if (!ResolveThroughFileSystem("$profile:Quellar.mdmp", path))
        std::snprintf(path, sizeof(path), "Quellar.mdmp");
    plat::WriteDumpFile(path, fault);
}

// What the platform calls for each fault, outside its signal handler.
void ReportFault(const plat::FaultRecord& fault, void*)
{
    char description[256];
    DescribeFault(fault, description, sizeof(description));
    WriteDumpFile(fault);
    _ShowError("Crash info", "Unhandled exception", description, reinterpret_cast<const void*>(fault.frame),
               reinterpret_cast<const void*>(fault.pc));
}

} // namespace

void DescribeException(int signal, const void* info, const void* context, char* buffer, uint size)
{
    plat::FaultRecord fault;
    plat::ReadFault(signal, info, context, &fault);
    DescribeFault(fault, buffer, size);
}

int ExceptionHandler(int signal, const void* info, const void* context)
{
    plat::FaultRecord fault;
    plat::ReadFault(signal, info, context, &fault);
    ReportFault(fault, nullptr);
    return 0;
}

void InstallCrashHandler()
{
    plat::InstallCrashHandler(ReportFault, nullptr);
}

} // namespace qlr
