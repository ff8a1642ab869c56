// Windows and their message queues. There is no desktop window system here:
// a window is headless, with a rectangle on a virtual screen, a style, focus
// and foreground state, and a queue of Windows-style messages that the
// program (or a test) posts and the owner pumps into its message procedure.
#pragma once
#include <cstddef>
#include <cstdint>

namespace plat {

// Message numbers and parameters, numbered as on Windows.
enum : uint32_t {
    WM_SETFOCUS = 0x0007,
    WM_PAINT = 0x000F,
    WM_CLOSE = 0x0010,
    WM_QUIT = 0x0012,
    WM_ACTIVATEAPP = 0x001C,
    WM_SETCURSOR = 0x0020,
    WM_NCHITTEST = 0x0084,
    WM_INPUT = 0x00FF,
    WM_KEYDOWN = 0x0100,
    WM_KEYUP = 0x0101,
    WM_CHAR = 0x0102,
    WM_SYSKEYDOWN = 0x0104,
    WM_SYSKEYUP = 0x0105,
    WM_SYSCOMMAND = 0x0112,
    WM_MOUSEMOVE = 0x0200,
    WM_LBUTTONDOWN = 0x0201,
    WM_LBUTTONUP = 0x0202,
    WM_LBUTTONDBLCLK = 0x0203,
    WM_RBUTTONDOWN = 0x0204,
    WM_RBUTTONUP = 0x0205,
    WM_RBUTTONDBLCLK = 0x0206,
    WM_MBUTTONDOWN = 0x0207,
    WM_MBUTTONUP = 0x0208,
    WM_MBUTTONDBLCLK = 0x0209,
    WM_MOUSEWHEEL = 0x020A,
    WM_XBUTTONDOWN = 0x020B,
    WM_XBUTTONUP = 0x020C,
};
enum : uint32_t {
    SC_SIZE = 0xF000,
    SC_MOVE = 0xF010,
    SC_MAXIMIZE = 0xF030,
    SC_KEYMENU = 0xF100,
    SC_TASKLIST = 0xF130,
    SC_SCREENSAVE = 0xF140,
    SC_MONITORPOWER = 0xF170,
};
enum : uint32_t {
    MK_XBUTTON1 = 0x20,
    MK_XBUTTON2 = 0x40,
};
enum : intptr_t { HTCLIENT = 1 };

// Window styles.
enum : uint32_t {
    WS_CAPTION = 0x00C00000,
    WS_WINDOWED = 0x90CE0000,   // pop-up, visible, caption, system menu, sizing frame, minimise box
    WS_FULLSCREEN = 0x90080000, // pop-up, visible, system menu
};

struct Rect {
    int left, top, right, bottom;
    int Width() const { return right - left; }
    int Height() const { return bottom - top; }
};

// Builds the parameters of mouse and key messages.
inline intptr_t MakeLParam(int low, int high)
{
    return intptr_t(uint32_t(uint16_t(low) | uint32_t(uint16_t(high)) << 16));
}
inline uintptr_t MakeWParam(int low, int high)
{
    return uintptr_t(uint32_t(uint16_t(low) | uint32_t(uint16_t(high)) << 16));
}
inline int LowWord(uintptr_t v)
{
    return int16_t(uint16_t(v));
}
inline int HighWord(uintptr_t v)
{
    return int16_t(uint16_t(v >> 16));
}

class Window;
using WindowProc = intptr_t (*)(Window* window, uint32_t message, uintptr_t wParam, intptr_t lParam, void* user);

struct Message {
    Window* window;
    uint32_t message;
    uintptr_t wParam;
    intptr_t lParam;
};

class Window {
public:
    static constexpr size_t MAX_QUEUE = 4096;

    // A visible window of the style whose client area has the given size,
    // placed at the screen's origin. Null when memory is refused.
    static Window* Create(const char* title, uint32_t style, int clientWidth, int clientHeight, WindowProc proc,
                          void* user);
    void Destroy();

    // The outer size a client area needs in a style: windows with a caption
    // carry a frame.
    static Rect AdjustWindowRect(Rect client, uint32_t style);

    const char* GetTitle() const { return m_Title; }
    uint32_t GetStyle() const { return m_iStyle; }
    void SetStyle(uint32_t style);
    // Outer rectangle in screen coordinates; the client rectangle starts at 0.
    Rect GetWindowRect() const { return m_Outer; }
    Rect GetClientRect() const;
    void MoveWindow(int x, int y, int width, int height);
    void ClientToScreen(int* x, int* y) const;
    void ScreenToClient(int* x, int* y) const;

    void SetForeground();
    bool IsForeground() const;
    void SetFocus();
    bool HasFocus() const;

    // Queues a message; false when the queue is full.
    bool PostMessage(uint32_t message, uintptr_t wParam, intptr_t lParam);
    // Takes the oldest queued message; false when none waits.
    bool PeekMessage(Message* out);
    size_t GetQueueLength() const { return m_iCount; }
    // Calls the message procedure; 0 without one.
    intptr_t SendMessage(uint32_t message, uintptr_t wParam, intptr_t lParam);
    // Sends every queued message in order (also those queued meanwhile).
    void PumpMessages();

private:
    Window() = default;
    ~Window() = default;

    char m_Title[128] = {};
    uint32_t m_iStyle = 0;
    Rect m_Outer = {};
    WindowProc m_pProc = nullptr;
    void* m_pUser = nullptr;
    Message* m_pQueue = nullptr;
    size_t m_iHead = 0;
    size_t m_iCount = 0;
};

// The mouse cursor on the virtual screen.
void GetCursorPos(int* x, int* y);
void SetCursorPos(int x, int y);

} // namespace plat
