// Desktop services the engine uses for its diagnostics: message boxes, the
// mouse cursor, the debugger, the clipboard, opening a web address and a few
// facts about the process. A headless run (no display, or declared headless)
// never blocks on any of them: dialogs answer through a hook, or with their
// default answer when no hook is set.
#pragma once
#include <cstddef>
#include <cstdint>

namespace plat {

// Message-box kinds (buttons) and answers.
enum MessageBoxKind : int {
    MB_KIND_OK = 0,
    MB_KIND_OKCANCEL = 1,
    MB_KIND_RETRYCANCEL = 2,
    MB_KIND_YESNO = 3,
    MB_KIND_YESNOCANCEL = 4,
    MB_KIND_ABORTRETRYIGNORE = 5,
};
enum MessageBoxAnswer : int {
    MB_ANSWER_ABORT = 0,
    MB_ANSWER_CANCEL = 1,
    MB_ANSWER_CONTINUE = 2,
    MB_ANSWER_IGNORE = 3,
    MB_ANSWER_NO = 4,
    MB_ANSWER_OK = 5,
    MB_ANSWER_RETRY = 6,
    MB_ANSWER_TRYAGAIN = 7,
    MB_ANSWER_YES = 8,
};

// Answers a dialog in place of a user. Set by tests and by programs that run
// without anyone watching.
using DialogHook = int (*)(int kind, const char* caption, const char* text, void* user);
DialogHook SetDialogHook(DialogHook hook, void* user);

// Shows a message box: asks the hook when one is set; otherwise writes the
// caption and text to standard error and answers the first button (OK, Retry,
// Yes or Abort). Never waits for input.
int MessageBox(int kind, const char* caption, const char* text);

// The cursor's display counter, as the window system keeps it: show adds one,
// hide subtracts one; the cursor is visible while the counter is at least 0.
int ShowCursor(bool show);

// True when a debugger is attached to the process.
bool IsDebuggerPresent();
// Breaks into an attached debugger; does nothing without one.
void DebugBreak();

// True when the process has no display to show anything on, or was declared
// headless.
bool IsHeadless();
void SetHeadless(bool headless);

// Opens an http or https address with the desktop's opener, started with an
// argument vector (no shell). Refuses other addresses, addresses with control
// characters, and any address in a headless run. True when the opener started.
bool OpenURL(const char* address);
// The opener program (default "xdg-open"); tests point it elsewhere.
void SetURLOpener(const char* program);

// The process's clipboard text. Without a desktop clipboard the text stays
// within the process.
bool GetClipboardText(char* buffer, size_t size, bool* hasText);
bool SetClipboardText(const char* text);

// The asynchronous key state of a virtual key: no keyboard is read here, so
// every key is up (0).
short GetAsyncKeyState(int virtualKey);

// The machine's name, cut to the buffer; "unknown" when it cannot be read.
void GetComputerName(char* buffer, size_t size);
// The executable's path; false when it cannot be read.
bool GetExecutablePath(char* buffer, size_t size);

// Flushes the C streams and ends the process at once with the code.
[[noreturn]] void ExitProcess(int code);

} // namespace plat
