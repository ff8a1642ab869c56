#include "shell/qlr_log.h"

#include <cstdarg>
#include <cstring>
#include <ctime>
#include <sys/time.h>

#include "common/qlr_memoryallocator.h"
#include "common/qlr_strings.h"
#include "shell/qlr_engine.h"
#include "core/qlr_logseam.h"
#include "files/qlr_filesystem.h"
#include "qlr_profilepath.h"
#include "common/qlr_stream.h"
#include "plat_debug.h"
#include "plat_shell.h"

namespace qlr {

namespace {

void LocalNow(struct tm& local, int& milliseconds)
{
    struct timeval now;
    gettimeofday(&now, nullptr);
    time_t seconds = now.tv_sec;
    localtime_r(&seconds, &local);
    milliseconds = static_cast<int>(now.tv_usec / 1000);
}

// Copies text with a newline added when it lacks one, cut to fit the buffer.
const char* WithNewline(const char* text, char* buffer, size_t size)
{
    size_t length = std::strlen(text);
    if (length && text[length - 1] == '\n')
        return text;
    std::snprintf(buffer, size, "%s\n", text);
    size_t written = std::strlen(buffer);
    if (written && buffer[written - 1] != '\n')
        buffer[written - 1] = '\n'; // cut: keep the line ending
    return buffer;
}

} // namespace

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
    if (m_pFile)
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
        m_pFile = std::fopen(m_szName, (m_iFlags & FLAG_NEWFILE) ? "w" : "a+");
        if (m_pFile) {
            std::fputs("---------------------------------------------\n", m_pFile);
            std::fprintf(m_pFile, "Log %s started at ", m_szName);
            WriteDateUnlocked(m_pFile);
            std::fputs("\n\n", m_pFile);
        }
        return m_pFile != nullptr;
    }
    if (m_szName[0])
        m_pFile = std::fopen(m_szName, "a");
    return m_pFile != nullptr;
}

FILE* LogFile::Target()
{
    if (Open())
        return m_pFile;
    return (m_iFlags & FLAG_OPENATTEMPTED) ? nullptr : stderr;
}

void LogFile::Write(const char* text)
{
    ScopedLock lock(&m_Lock);
    FILE* out = text ? Target() : nullptr;
    if (out) {
        std::fputs(text, out);
        std::fflush(out);
    }
}

void LogFile::WriteF(const char* format, ...)
{
    ScopedLock lock(&m_Lock);
    FILE* out = format ? Target() : nullptr;
    if (!out)
        return;
    va_list args;
    va_start(args, format);
    std::vfprintf(out, format, args);
    va_end(args);
    std::fflush(out);
}

void LogFile::WriteTimeF(const char* format, ...)
{
    ScopedLock lock(&m_Lock);
    FILE* out = format ? Target() : nullptr;
    if (!out)
        return;
    struct tm local;
    int milliseconds;
    LocalNow(local, milliseconds);
    std::fprintf(out, "%02d:%02d:%02d:%04d", local.tm_hour, local.tm_min, local.tm_sec, milliseconds);
    va_list args;
    va_start(args, format);
    std::vfprintf(out, format, args);
    va_end(args);
    std::fflush(out);
}

void LogFile::WriteDateUnlocked(FILE* out)
{
    struct tm local;
    int milliseconds;
    LocalNow(local, milliseconds);
    std::fprintf(out, "%02d.%02d. %02d:%02d:%02d", local.tm_mday, local.tm_mon + 1, local.tm_hour, local.tm_min,
                 local.tm_sec);
}

void LogFile::WriteDate()
{
    ScopedLock lock(&m_Lock);
    if (FILE* out = Target()) {
        WriteDateUnlocked(out);
        std::fflush(out);
    }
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
    if (m_pFile) {
        std::fclose(m_pFile);
        m_pFile = nullptr;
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

void Engine::ConsoleMessage(const char* text)
{
    if (!text || !*text)
        return;
    char buffer[LOG_MAX_MESSAGE + 2];
    const char* line = WithNewline(text, buffer, sizeof(buffer));
    ScopedLock lock(&m_Lock);
    size_t length = std::strlen(line);
    if (m_pOutputStream)
        m_pOutputStream->Write(line, static_cast<int>(length + 1));
    if (m_pConsoleWidget) {
        char shown[256];
        size_t n = length - 1; // without the final newline
        if (n > 255)
            n = 255;
        std::memcpy(shown, line, n);
        shown[n] = 0;
        m_pConsoleWidget->AddString(shown);
    }
}

void Engine::ErrorMessage(const char* text)
{
    if (!text || !*text)
        return;
    char buffer[LOG_MAX_MESSAGE + 2];
    const char* line = WithNewline(text, buffer, sizeof(buffer));
    ScopedLock lock(&m_Lock);
    GetErrorLog().Write(line);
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

namespace {

void ShowEngineErrorBox(const char* text)
{
    plat::ShowCursor(true);
    plat::MessageBox(plat::MB_KIND_OK, "Engine error", text);
    plat::ShowCursor(false);
}

} // namespace

void Engine::Error(int type, const char* text)
{
    if (m_pErrorHandler)
        m_pErrorHandler->HandleError(type, text);
    else
        ShowEngineErrorBox(text);
    if (type != 2) {
        Destroy();
        // A fatal error is a failure: the process must not report success.
        plat::ExitProcess(1);
    }
}

void ErrorF(const char* format, ...)
{
    static constexpr size_t SIZE = 32768;
    char* text = static_cast<char*>(MemoryManager::Alloc(SIZE));
    char local[512];
    size_t room = text ? SIZE : sizeof(local);
    if (!text)
        text = local;
    int prefix = std::snprintf(text, room, "ERROR: ");
    va_list args;
    va_start(args, format);
    std::vsnprintf(text + prefix, room - prefix, format ? format : "", args);
    va_end(args);
    WriteCrashReport(text);
    if (Engine* engine = GetEngine()) {
        engine->Error(0, text);
    } else {
        ShowEngineErrorBox(text);
        plat::DebugBreak();
    }
    if (text != local)
        MemoryManager::Free(text);
}

void ErrorTextF(const char* format, ...)
{
    static constexpr size_t SIZE = 32768;
    char* text = static_cast<char*>(MemoryManager::Alloc(SIZE));
    char local[512];
    size_t room = text ? SIZE : sizeof(local);
    if (!text)
        text = local;
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, room, format ? format : "", args);
    va_end(args);
    WriteCrashReport(text);
    if (Engine* engine = GetEngine())
        engine->Error(0, text);
    if (text != local)
        MemoryManager::Free(text);
}

bool IsSecretParamKey(const char* key)
{
    if (!key)
        return false;
    static const char* const secrets[] = {"password", "passwd", "pwd", "secret", "token", "key", "auth", "credential"};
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
    struct tm local;
    int milliseconds;
    LocalNow(local, milliseconds);
    log.WriteF("\n\n------------------------------------\n%s, %02d.%02d %04d %02d:%02d:%02d\n", machine, local.tm_mday,
               local.tm_mon + 1, local.tm_year + 1900, local.tm_hour, local.tm_min, local.tm_sec);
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
            const char* value = IsSecretParamKey(pair.key.cstr()) && !pair.value.IsEmpty() ? "***" : pair.value.cstr();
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

const char* _ImportFromClipboard()
{
    static BaseString<CStrTraits>* s_pClipboard = nullptr;
    static char s_Empty[1] = {0};
    static constexpr size_t SIZE = 65536;
    char* buffer = static_cast<char*>(MemoryManager::Alloc(SIZE));
    if (!buffer)
        return s_pClipboard ? s_pClipboard->cstr() : s_Empty;
    bool hasText = false;
    if (plat::GetClipboardText(buffer, SIZE, &hasText) && hasText) {
        if (!s_pClipboard)
            s_pClipboard = new BaseString<CStrTraits>();
        if (s_pClipboard)
            *s_pClipboard = buffer;
    }
    MemoryManager::Free(buffer);
    return s_pClipboard ? s_pClipboard->cstr() : s_Empty;
}

void _ExportToClipboard(const char* text)
{
    plat::SetClipboardText(text ? text : "");
}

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
