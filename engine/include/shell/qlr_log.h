// Diagnostics: leveled log messages, log files in the profile folder, fatal
// errors, assertions, the error dialog with its stack dump and the crash
// report written when the process faults.
#pragma once
#include "common/qlr_assert.h"
#include "common/qlr_memory.h"
#include "plat_file.h"
#include "plat_shell.h"

namespace qlr {

// A text file that opens itself on its first write: relative to the profile
// folder, made absolute through the file system.
class QLR_API LogFile {
public:
    QLR_MEMORY_OPERATORS

    static constexpr uint FLAG_NEWFILE = 1u; // truncate instead of appending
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
    bool IsOpen() const { return m_hFile != plat::INVALID_FILE_HANDLE; }

private:
    // Under the lock: opens the file when needed; true when it is open.
    bool Open();
    // Under the lock: where a write goes: the file, standard error while no
    // file system exists to place it, or nowhere (an invalid handle) when the
    // file cannot open.
    plat::FileHandle Target();
    void WriteDateUnlocked(plat::FileHandle out);

    plat::FileHandle m_hFile = plat::INVALID_FILE_HANDLE;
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

// Message-box kinds and answers are the platform's own: one enumeration,
// spelled with the engine's names.
using MsgBoxType = plat::MessageBoxKind;
constexpr MsgBoxType MSGBOXTYPE_OK = plat::MB_KIND_OK;
constexpr MsgBoxType MSGBOXTYPE_OKCANCEL = plat::MB_KIND_OKCANCEL;
constexpr MsgBoxType MSGBOXTYPE_RETRYCANCEL = plat::MB_KIND_RETRYCANCEL;
constexpr MsgBoxType MSGBOXTYPE_YESNO = plat::MB_KIND_YESNO;
constexpr MsgBoxType MSGBOXTYPE_YESNOCANCEL = plat::MB_KIND_YESNOCANCEL;
constexpr MsgBoxType MSGBOXTYPE_ABORTRETRYIGNORE = plat::MB_KIND_ABORTRETRYIGNORE;

using MsgBoxResult = plat::MessageBoxAnswer;
constexpr MsgBoxResult MSGBOX_ABORT = plat::MB_ANSWER_ABORT;
constexpr MsgBoxResult MSGBOX_CANCEL = plat::MB_ANSWER_CANCEL;
constexpr MsgBoxResult MSGBOX_CONTINUE = plat::MB_ANSWER_CONTINUE;
constexpr MsgBoxResult MSGBOX_IGNORE = plat::MB_ANSWER_IGNORE;
constexpr MsgBoxResult MSGBOX_NO = plat::MB_ANSWER_NO;
constexpr MsgBoxResult MSGBOX_OK = plat::MB_ANSWER_OK;
constexpr MsgBoxResult MSGBOX_RETRY = plat::MB_ANSWER_RETRY;
constexpr MsgBoxResult MSGBOX_TRYAGAIN = plat::MB_ANSWER_TRYAGAIN;
constexpr MsgBoxResult MSGBOX_YES = plat::MB_ANSWER_YES;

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
// The exception form: the stack dump is walked from the faulting frame and
// code addresses; without a frame it is the current call chain, from the
// code address when that is on it.
QLR_API ErrorResponse _ShowError(const char* caption, const char* message, const char* reason, const void* frame,
                                 const void* code);
QLR_API MsgBoxResult _MessageBox(MsgBoxType kind, const char* caption, const char* text);

// Appends the stack dump of the current call chain, starting at the frame
// of `code` when it is found, into buffer (room bytes, zero-terminated).
QLR_API void DumpStack(char* buffer, uint room, const void* code);
QLR_API int InitDbgSymbols();

// The crash report of a fault: describes it, writes the dump file and shows
// the exception form of the error dialog, which writes the crash report.
// `info` and `context` are the signal's siginfo_t and ucontext_t. Not for a
// signal handler: the platform's crash handler calls the same report outside
// its handler (plat_crash.h).
QLR_API int ExceptionHandler(int signal, const void* info, const void* context);
// Installs the platform's handler for the fault signals and for unhandled
// C++ exceptions, reporting as ExceptionHandler does.
QLR_API void InstallCrashHandler();
// The description of a fault, as written into the crash report.
QLR_API void DescribeException(int signal, const void* info, const void* context, char* buffer, uint size);

// Opens an http or https address in the desktop's browser; false otherwise.
QLR_API bool _OpenURL(const char* address, const char* unused);
QLR_API void _OutputDebugString(const char* text);
QLR_API short _GetAsyncKeyState(int virtualKey);

// True when a command-line key names a secret whose value must not be written
// into reports.
QLR_API bool IsSecretParamKey(const char* key);

} // namespace qlr
