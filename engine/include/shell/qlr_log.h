// Diagnostics: leveled log messages, log files in the profile folder, fatal
// errors, assertions, the error dialog with its stack dump and the crash
// report written when the process faults.
#pragma once
#include <cstdio>

#include "common/qlr_assert.h"
#include "common/qlr_memory.h"

namespace qlr {

// A text file that opens itself on its first write: relative to the profile
// folder, made absolute through the file system.
class QLR_API LogFile {
public:
    QLR_MEMORY_OPERATORS

    static constexpr uint FLAG_NEWFILE = 1u;           // truncate instead of appending
    static constexpr uint FLAG_OPENATTEMPTED = 1u << 31;

    LogFile() = default;
    LogFile(const char* name, uint flags);
    ~LogFile();
    LogFile(const LogFile&) = delete;
    LogFile& operator=(const LogFile&) = delete;

    void Write(const char* text);
    void WriteF(const char* format, ...) __attribute__((format(printf, 2, 3)));
    // Prefixed with the time "%02d:%02d:%02d:%04d".
    void WriteTimeF(const char* format, ...) __attribute__((format(printf, 2, 3)));
    // "%02d.%02d. %02d:%02d:%02d": day, month, hour, minute, second.
    void WriteDate();
    void Write(int value);
    void Write(float value);
    void Write(char c);
    void SetName(const char* name);
    void AddFlags(uint flags);
    void Close();

    const char* GetName() const { return m_szName; }
    uint GetFlags() const { return m_iFlags; }
    bool IsOpen() const { return m_pFile != nullptr; }

private:
    // Under the lock: opens the file when needed; true when it is open.
    bool Open();
    // Under the lock: where a write goes: the file, standard error while no
    // file system exists to place it, or nowhere when the file cannot open.
    FILE* Target();
    void WriteDateUnlocked(FILE* out);

    FILE* m_pFile = nullptr;
    char m_szName[256] = {};
    uint m_iFlags = 0;
    CriticalSection m_Lock;
};

// The engine's error log ("error.log", a new file each run) and its crash
// log (appending; the shell names it "crash.log").
QLR_API LogFile& GetErrorLog();
QLR_API LogFile& GetCrashLog();

class QLR_API ErrorHandler {
public:
    virtual ~ErrorHandler() = default;
    // type 2 means "continue"; every other type is fatal.
    virtual void HandleError(int type, const char* text) = 0;
};

enum ErrorResponse : int { ERRORRESPONSE_ABORT = 0, ERRORRESPONSE_RETRY = 1, ERRORRESPONSE_IGNORE = 2 };

enum MsgBoxType : int {
    MSGBOXTYPE_OK = 0,
    MSGBOXTYPE_OKCANCEL = 1,
    MSGBOXTYPE_RETRYCANCEL = 2,
    MSGBOXTYPE_YESNO = 3,
    MSGBOXTYPE_YESNOCANCEL = 4,
    MSGBOXTYPE_ABORTRETRYIGNORE = 5,
};
enum MsgBoxResult : int {
    MSGBOX_ABORT = 0,
    MSGBOX_CANCEL = 1,
    MSGBOX_CONTINUE = 2,
    MSGBOX_IGNORE = 3,
    MSGBOX_NO = 4,
    MSGBOX_OK = 5,
    MSGBOX_RETRY = 6,
    MSGBOX_TRYAGAIN = 7,
    MSGBOX_YES = 8,
};

// Longest format taken as a format; longer ones are logged as plain text.
constexpr uint LOG_MAX_MESSAGE = 16000;

// Levels: below 0 dropped, 1 formatted only, 0 and 2 console, 3 and up errors.
QLR_API void LogF(int level, const char* format, ...) __attribute__((format(printf, 2, 3)));
// A fatal error: "ERROR: " + the message, a crash report, then Engine::Error.
QLR_API void ErrorF(const char* format, ...) __attribute__((format(printf, 1, 2)));
QLR_API void ErrorTextF(const char* format, ...) __attribute__((format(printf, 1, 2)));

QLR_API void WriteCrashReport(const char* text);

// Leads the log seam into LogF (fatal seam messages into ErrorF), or takes it
// away again. The engine installs it while it exists; the parser, the save
// reader and the string tables also run without an engine (tools, fuzzing),
// where the seam keeps their messages non-fatal.
QLR_API void InstallLogHooks(bool install);

QLR_API ErrorResponse _ShowError(const char* caption, const char* message, const char* reason, const char* file,
                                 int line);
// The exception form: the stack dump starts at the faulting code address.
QLR_API ErrorResponse _ShowError(const char* caption, const char* message, const char* reason, const void* frame,
                                 const void* code);
QLR_API MsgBoxResult _MessageBox(MsgBoxType kind, const char* caption, const char* text);

// Appends the stack dump of the current call chain, starting at the frame
// of `code` when it is found, into buffer (room bytes, zero-terminated).
QLR_API void DumpStack(char* buffer, uint room, const void* code);
QLR_API int InitDbgSymbols();

// The crash handler: describes the fault, writes the dump file and the crash
// report. `info` and `context` are the signal's siginfo_t and ucontext_t.
QLR_API int ExceptionHandler(int signal, const void* info, const void* context);
// Installs the handler for the fault signals and for unhandled C++ exceptions.
QLR_API void InstallCrashHandler();
// The description of a fault, as written into the crash report.
QLR_API void DescribeException(int signal, const void* info, const void* context, char* buffer, uint size);

QLR_API const char* _ImportFromClipboard();
QLR_API void _ExportToClipboard(const char* text);
// Opens an http or https address in the desktop's browser; false otherwise.
QLR_API bool _OpenURL(const char* address, const char* unused);
QLR_API void _OutputDebugString(const char* text);
QLR_API short _GetAsyncKeyState(int virtualKey);

// True when a command-line key names a secret whose value must not be written
// into reports.
QLR_API bool IsSecretParamKey(const char* key);

} // namespace qlr
