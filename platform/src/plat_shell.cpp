#include "plat_shell.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <signal.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace plat {
namespace {

std::mutex g_dialogMutex;
DialogHook g_dialogHook = nullptr;
void* g_dialogUser = nullptr;

std::atomic<int> g_cursorCounter{0};
std::atomic<int> g_headless{-1}; // -1: decided by the environment

std::mutex g_openerMutex;
std::string g_opener = "xdg-open";

std::mutex g_clipboardMutex;
std::string g_clipboard;
bool g_clipboardHasText = false;

int DefaultAnswer(int kind)
{
    switch (kind) {
    case MB_KIND_RETRYCANCEL:
        return MB_ANSWER_RETRY;
    case MB_KIND_YESNO:
    case MB_KIND_YESNOCANCEL:
        return MB_ANSWER_YES;
    case MB_KIND_ABORTRETRYIGNORE:
        return MB_ANSWER_ABORT;
    default:
        return MB_ANSWER_OK;
    }
}

bool IsWebAddress(const char* address)
{
    if (!address)
        return false;
    if (strncasecmp(address, "http://", 7) != 0 && strncasecmp(address, "https://", 8) != 0)
        return false;
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(address); *p; ++p) {
        if (*p < 0x20 || *p == 0x7f)
            return false;
    }
    return true;
}

} // namespace

DialogHook SetDialogHook(DialogHook hook, void* user)
{
    std::lock_guard<std::mutex> lock(g_dialogMutex);
    DialogHook previous = g_dialogHook;
    g_dialogHook = hook;
    g_dialogUser = user;
    return previous;
}

int MessageBox(int kind, const char* caption, const char* text)
{
    DialogHook hook;
    void* user;
    {
        std::lock_guard<std::mutex> lock(g_dialogMutex);
        hook = g_dialogHook;
        user = g_dialogUser;
    }
    if (hook)
        return hook(kind, caption, text, user);
    std::fprintf(stderr, "[%s]\n%s\n", caption ? caption : "", text ? text : "");
    std::fflush(stderr);
    return DefaultAnswer(kind);
}

int ShowCursor(bool show)
{
    return show ? g_cursorCounter.fetch_add(1) + 1 : g_cursorCounter.fetch_sub(1) - 1;
}

bool IsDebuggerPresent()
{
    FILE* status = std::fopen("/proc/self/status", "r");
    if (!status)
        return false;
    char line[256];
    bool traced = false;
    while (std::fgets(line, sizeof(line), status)) {
        if (std::strncmp(line, "TracerPid:", 10) == 0) {
            traced = std::atoi(line + 10) != 0;
            break;
        }
    }
    std::fclose(status);
    return traced;
}

void DebugBreak()
{
    if (IsDebuggerPresent())
        raise(SIGTRAP);
}

bool IsHeadless()
{
    int state = g_headless.load();
    if (state >= 0)
        return state != 0;
    const char* x11 = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    return !(x11 && *x11) && !(wayland && *wayland);
}

void SetHeadless(bool headless)
{
    g_headless.store(headless ? 1 : 0);
}

bool OpenURL(const char* address)
{
    if (!IsWebAddress(address) || IsHeadless())
        return false;
    std::string program;
    {
        std::lock_guard<std::mutex> lock(g_openerMutex);
        program = g_opener;
    }
    char* argv[] = {program.data(), const_cast<char*>(address), nullptr};
    pid_t child = 0;
    if (posix_spawnp(&child, program.c_str(), nullptr, nullptr, argv, environ) != 0)
        return false;
    // The opener hands the address on and returns at once; reap it so no
    // zombie is left behind.
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {}
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

void SetURLOpener(const char* program)
{
    std::lock_guard<std::mutex> lock(g_openerMutex);
    g_opener = program ? program : "xdg-open";
}

bool GetClipboardText(char* buffer, size_t size, bool* hasText)
{
    std::lock_guard<std::mutex> lock(g_clipboardMutex);
    if (hasText)
        *hasText = g_clipboardHasText;
    if (buffer && size) {
        size_t n = g_clipboard.size() < size - 1 ? g_clipboard.size() : size - 1;
        std::memcpy(buffer, g_clipboard.data(), n);
        buffer[n] = 0;
    }
    return true;
}

bool SetClipboardText(const char* text)
{
    std::lock_guard<std::mutex> lock(g_clipboardMutex);
    g_clipboard = text ? text : "";
    g_clipboardHasText = text != nullptr;
    return true;
}

short GetAsyncKeyState(int)
{
    return 0;
}

void GetComputerName(char* buffer, size_t size)
{
    if (!buffer || !size)
        return;
    char name[256] = {};
    if (gethostname(name, sizeof(name) - 1) != 0 || !name[0])
        std::strcpy(name, "unknown");
    std::snprintf(buffer, size, "%s", name);
}

bool GetExecutablePath(char* buffer, size_t size)
{
    if (!buffer || size < 2)
        return false;
    ssize_t n = readlink("/proc/self/exe", buffer, size - 1);
    if (n <= 0)
        return false;
    buffer[n] = 0;
    return true;
}

void ExitProcess(int code)
{
    std::fflush(nullptr);
    _exit(code);
}

} // namespace plat
