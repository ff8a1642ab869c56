#include "shell/qlr_log.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "common/qlr_memoryallocator.h"
#include "common/qlr_strings.h"
#include "shell/qlr_engine.h"
#include "core/qlr_logseam.h"
#include "files/qlr_filesystem.h"
#include "qlr_errorbox.h"
#include "qlr_profilepath.h"
#include "common/qlr_stream.h"
#include "plat_debug.h"
#include "plat_file.h"
#include "plat_shell.h"
#include "plat_time.h"

namespace qlr {

bool ResolveThroughFileSystem(const char* name, char* out256)
{
    out256[0] = 0;
    Engine* engine = GetEngine();
    if (FileSystem* files = engine ? engine->GetFileSystem() : nullptr)
        return files->GetAbsoluteName(name, out256, false) && out256[0];
    if (FileSystem* files = GetFileSystem())
        return files->GetAbsoluteName(name, out256, false) && out256[0];
    return false;
}

namespace {

bool HaveFileSystem()
{
    Engine* engine = GetEngine();
    return (engine && engine->GetFileSystem()) || IsFileSystem();
}

} // namespace

// ---------------------------------------------------------------- LogFile

namespace {

void WriteText(plat::FileHandle out, const char* text)
{
    plat::WriteFile(out, text, std::strlen(text));
}

// Formats on the stack, or on the heap for a longer text, and writes the
// result; a text that finds no memory is written cut to the stack buffer.
void FormatAndWrite(plat::FileHandle out, const char* format, va_list args)
{
    char local[1024];
    va_list again;
    va_copy(again, args);
    int n = std::vsnprintf(local, sizeof(local), format, args);
    if (n >= 0 && static_cast<size_t>(n) < sizeof(local)) {
        plat::WriteFile(out, local, static_cast<size_t>(n));
    } else if (n >= 0) {
        auto* text = static_cast<char*>(MemoryManager::Alloc(static_cast<uint>(n) + 1));
        if (text) {
            std::vsnprintf(text, static_cast<size_t>(n) + 1, format, again);
            plat::WriteFile(out, text, static_cast<size_t>(n));
            MemoryManager::Free(text);
        } else {
            plat::WriteFile(out, local, sizeof(local) - 1);
        }
    }
    va_end(again);
}

void PrintTo(plat::FileHandle out, const char* format, ...) __attribute__((format(printf, 2, 3)));
void PrintTo(plat::FileHandle out, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    FormatAndWrite(out, format, args);
    va_end(args);
}

} // namespace

LogFile::LogFile(const char* name, uint flags) : m_iFlags(flags)
{
    SetName(name);
}

LogFile::~LogFile()
{
    Close();
}

bool LogFile::Open()
{
    if (IsOpen())
        return true;
    if (!(m_iFlags & FLAG_OPENATTEMPTED)) {
        // Without a file system there is no profile folder to put the log in:
        // the caller hands the text to standard error and the open is tried
        // again on the next write, so nothing is lost and no log file lands
        // in the working folder.
        if (!HaveFileSystem())
            return false;
        m_iFlags |= FLAG_OPENATTEMPTED;
        char prefixed[300];
        std::snprintf(prefixed, sizeof(prefixed), "$profile:%s", m_szName);
        char absolute[256];
        if (ResolveThroughFileSystem(prefixed, absolute))
            std::snprintf(m_szName, sizeof(m_szName), "%s", absolute);
        m_hFile = plat::CreateFile(m_szName,
                                   (m_iFlags & FLAG_NEWFILE) ? plat::FileAccess::Create : plat::FileAccess::Append);
        if (IsOpen()) {
            WriteText(m_hFile, "---------------------------------------------\n");
            PrintTo(m_hFile, "Log %s started at ", m_szName);
            WriteDateUnlocked(m_hFile);
            WriteText(m_hFile, "\n\n");
        }
        return IsOpen();
    }
    if (m_szName[0])
        m_hFile = plat::CreateFile(m_szName, plat::FileAccess::Append);
    return IsOpen();
}

plat::FileHandle LogFile::Target()
{
    if (Open())
        return m_hFile;
    return (m_iFlags & FLAG_OPENATTEMPTED) ? plat::INVALID_FILE_HANDLE : plat::GetStandardError();
}

void LogFile::Write(const char* text)
{
    ScopedLock lock(&m_Lock);
    plat::FileHandle out = text ? Target() : plat::INVALID_FILE_HANDLE;
    if (out != plat::INVALID_FILE_HANDLE)
        WriteText(out, text);
}

void LogFile::WriteF(const char* format, ...)
{
    ScopedLock lock(&m_Lock);
    plat::FileHandle out = format ? Target() : plat::INVALID_FILE_HANDLE;
    if (out == plat::INVALID_FILE_HANDLE)
        return;
    va_list args;
    va_start(args, format);
    FormatAndWrite(out, format, args);
    va_end(args);
}

void LogFile::WriteTimeF(const char* format, ...)
{
    ScopedLock lock(&m_Lock);
    plat::FileHandle out = format ? Target() : plat::INVALID_FILE_HANDLE;
    if (out == plat::INVALID_FILE_HANDLE)
        return;
    plat::CalendarTime now = plat::GetLocalTime();
    PrintTo(out, "%02d:%02d:%02d:%04d", now.hour, now.minute, now.second, now.millisecond);
    va_list args;
    va_start(args, format);
    FormatAndWrite(out, format, args);
    va_end(args);
}

void LogFile::WriteDateUnlocked(plat::FileHandle out)
{
    plat::CalendarTime now = plat::GetLocalTime();
    PrintTo(out, "%02d.%02d. %02d:%02d:%02d", now.day, now.month, now.hour, now.minute, now.second);
}

void LogFile::WriteDate()
{
    ScopedLock lock(&m_Lock);
    plat::FileHandle out = Target();
    if (out != plat::INVALID_FILE_HANDLE)
        WriteDateUnlocked(out);
}

void LogFile::Write(int value)
{
    WriteF("%d", value);
}

void LogFile::Write(float value)
{
    WriteF("%f", static_cast<double>(value));
}

void LogFile::Write(char c)
{
    WriteF("%c", c);
}

void LogFile::SetName(const char* name)
{
    ScopedLock lock(&m_Lock);
    std::snprintf(m_szName, sizeof(m_szName), "%s", name ? name : "");
}

void LogFile::AddFlags(uint flags)
{
    ScopedLock lock(&m_Lock);
    m_iFlags |= flags;
}

void LogFile::Close()
{
    ScopedLock lock(&m_Lock);
    if (IsOpen()) {
        plat::CloseFile(m_hFile);
        m_hFile = plat::INVALID_FILE_HANDLE;
    }
}

LogFile& GetErrorLog()
{
    static LogFile log("error.log", LogFile::FLAG_NEWFILE);
    return log;
}

LogFile& GetCrashLog()
{
    static LogFile log;
    return log;
}

// ---------------------------------------------------------------- LogF

void LogF(int level, const char* format, ...)
{
    if (level < 0 || !format)
        return;
    char message[LOG_MAX_MESSAGE + 2];
    size_t formatLength = std::strlen(format);
    if (formatLength > LOG_MAX_MESSAGE) {
        std::memcpy(message, format, LOG_MAX_MESSAGE);
        message[LOG_MAX_MESSAGE] = 0;
    } else {
        va_list args;
        va_start(args, format);
        std::vsnprintf(message, LOG_MAX_MESSAGE + 1, format, args);
        va_end(args);
    }
    size_t length = std::strlen(message);
    if (length == 0)
        return;
    if (message[length - 1] != '\n') {
        message[length] = '\n';
        message[length + 1] = 0;
    }
    if (level == 1)
        return;
    Engine* engine = GetEngine();
    if (!engine)
        return;
    if (level < 3)
        engine->ConsoleMessage(message);
    else
        engine->ErrorMessage(message);
}

// ---------------------------------------------------------------- hooks

namespace {

// Parts that also run without an engine report through a seam; while an
// engine exists it leads here.
void SeamToLog(int level, const char* text, void*)
{
    if (level < 0)
        ErrorF("%s", text);
    else
        LogF(level, "%s", text);
}

} // namespace

void InstallLogHooks(bool install)
{
    if (install) {
        SetLogSeamSink(SeamToLog, nullptr);
        return;
    }
    void* user = nullptr;
    LogSeamSink current = SetLogSeamSink(nullptr, nullptr, &user);
    if (current != SeamToLog) // someone else's sink stays
        SetLogSeamSink(current, user);
}

// ---------------------------------------------------------------- errors

void ShowEngineErrorBox(const char* text)
{
    plat::ShowCursor(true);
    plat::MessageBox(plat::MB_KIND_OK, "Engine error", text);
    plat::ShowCursor(false);
}

namespace {

// Formats an error text into a 32 KB block from the memory manager (or a
// small local buffer when that is refused), writes the crash report and
// hands the text to the engine. Without an engine, a fatal error shows the
// error box and breaks into the debugger.
void ReportErrorText(const char* prefix, bool fatal, const char* format, va_list args)
{
    static constexpr size_t SIZE = 32768;
    char* text = static_cast<char*>(MemoryManager::Alloc(SIZE));
    char local[512];
    size_t room = text ? SIZE : sizeof(local);
    if (!text)
        text = local;
    int used = std::snprintf(text, room, "%s", prefix);
    std::vsnprintf(text + used, room - used, format ? format : "", args);
    WriteCrashReport(text);
    if (Engine* engine = GetEngine()) {
        engine->Error(0, text);
    } else if (fatal) {
        ShowEngineErrorBox(text);
        plat::DebugBreak();
    }
    if (text != local)
        MemoryManager::Free(text);
}

} // namespace

void ErrorF(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    ReportErrorText("ERROR: ", true, format, args);
    va_end(args);
}

void ErrorTextF(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    ReportErrorText("", false, format, args);
    va_end(args);
}

bool IsSecretParamKey(const char* key)
{
    if (!key)
        return false;
    static const char* const secrets[] = {"password", "passwd", "pwd",  "secret",
                                          "token",    "key",    "auth", "credential"};
    char lower[256];
    size_t n = 0;
    for (; key[n] && n < sizeof(lower) - 1; ++n)
        lower[n] = FoldAscii(key[n]);
    lower[n] = 0;
    for (const char* secret : secrets) {
        if (std::strstr(lower, secret))
            return true;
    }
    return false;
}

void WriteCrashReport(const char* text)
{
    LogFile& log = GetCrashLog();
    char machine[64];
    plat::GetComputerName(machine, sizeof(machine));
    plat::CalendarTime now = plat::GetLocalTime();
    log.WriteF("\n\n------------------------------------\n%s, %02d.%02d %04d %02d:%02d:%02d\n", machine, now.day,
               now.month, now.year, now.hour, now.minute, now.second);
    log.Write(text ? text : "");
    log.Write("\n\n");
    Engine* engine = GetEngine();
    if (!engine)
        return;
    log.Write(engine->GetRuntimeMode() ? "Runtime mode\n" : "Dornloft mode\n");
    if (engine->GetNumParams()) {
        log.Write("CLI params: ");
        for (uint i = 0; i < engine->GetNumParams(); ++i) {
            const ParamPair& pair = engine->GetParam(i);
            // Passwords, keys and tokens given on the command line stay out
            // of reports that users send around.
            const char* value =
                IsSecretParamKey(pair.key.cstr()) && !pair.value.IsEmpty() ? "***" : pair.value.cstr();
            log.WriteF("%s %s ", pair.key.cstr(), value);
        }
        log.Write("\n");
    }
    engine->SendEvent(CrashLogEvent(&log));
}

MsgBoxResult _MessageBox(MsgBoxType kind, const char* caption, const char* text)
{
    return static_cast<MsgBoxResult>(plat::MessageBox(kind, caption, text));
}

void _qlr_assert(const char* expression, const char* file, int line)
{
    ErrorResponse answer = _ShowError("Quellar engine", "Assertion failed", expression, file, line);
    if (answer == ERRORRESPONSE_ABORT)
        plat::ExitProcess(3);
    if (answer == ERRORRESPONSE_RETRY)
        plat::DebugBreak();
}

// ---------------------------------------------------------------- small wrappers

bool _OpenURL(const char* address, const char*)
{
    return plat::OpenURL(address);
}

void _OutputDebugString(const char* text)
{
    plat::OutputDebugString(text);
}

short _GetAsyncKeyState(int virtualKey)
{
    return plat::GetAsyncKeyState(virtualKey);
}

} // namespace qlr
