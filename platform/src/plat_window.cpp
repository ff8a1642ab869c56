#include "plat_window.h"

#include <cstdlib>
#include <cstring>
#include <new>

namespace plat {

namespace {
// The frame of a captioned window: borders and the title bar.
constexpr int FRAME_SIDE = 8;
constexpr int FRAME_TOP = 31;

Window* g_pForeground = nullptr;
Window* g_pFocus = nullptr;
int g_iCursorX = 0;
int g_iCursorY = 0;
} // namespace

Rect Window::AdjustWindowRect(Rect client, uint32_t style)
{
    if (style & WS_CAPTION)
        return {client.left - FRAME_SIDE, client.top - FRAME_TOP, client.right + FRAME_SIDE,
                client.bottom + FRAME_SIDE};
    return client;
}

Window* Window::Create(const char* title, uint32_t style, int clientWidth, int clientHeight, WindowProc proc,
                       void* user)
{
    Window* window = new (std::nothrow) Window;
    if (!window)
        return nullptr;
    window->m_pQueue = static_cast<Message*>(std::calloc(MAX_QUEUE, sizeof(Message)));
    if (!window->m_pQueue) {
        delete window;
        return nullptr;
    }
    std::strncpy(window->m_Title, title ? title : "", sizeof(window->m_Title) - 1);
    window->m_iStyle = style;
    Rect outer = AdjustWindowRect({0, 0, clientWidth, clientHeight}, style);
    window->m_Outer = {0, 0, outer.Width(), outer.Height()};
    window->m_pProc = proc;
    window->m_pUser = user;
    return window;
}

void Window::Destroy()
{
    if (g_pForeground == this)
        g_pForeground = nullptr;
    if (g_pFocus == this)
        g_pFocus = nullptr;
    std::free(m_pQueue);
    delete this;
}

void Window::SetStyle(uint32_t style)
{
    // The client area keeps its place and size; the frame changes around it.
    Rect client = GetClientRect();
    int x = 0, y = 0;
    ClientToScreen(&x, &y);
    m_iStyle = style;
    m_Outer = AdjustWindowRect({x, y, x + client.right, y + client.bottom}, style);
}

Rect Window::GetClientRect() const
{
    Rect frame = AdjustWindowRect({0, 0, 0, 0}, m_iStyle);
    int width = m_Outer.Width() - frame.Width();
    int height = m_Outer.Height() - frame.Height();
    return {0, 0, width > 0 ? width : 0, height > 0 ? height : 0};
}

void Window::MoveWindow(int x, int y, int width, int height)
{
    m_Outer = {x, y, x + width, y + height};
}

void Window::ClientToScreen(int* x, int* y) const
{
    Rect frame = AdjustWindowRect({0, 0, 0, 0}, m_iStyle);
    *x += m_Outer.left - frame.left;
    *y += m_Outer.top - frame.top;
}

void Window::ScreenToClient(int* x, int* y) const
{
    Rect frame = AdjustWindowRect({0, 0, 0, 0}, m_iStyle);
    *x -= m_Outer.left - frame.left;
    *y -= m_Outer.top - frame.top;
}

void Window::SetForeground()
{
    g_pForeground = this;
}
bool Window::IsForeground() const
{
    return g_pForeground == this;
}
void Window::SetFocus()
{
    g_pFocus = this;
}
bool Window::HasFocus() const
{
    return g_pFocus == this;
}

bool Window::PostMessage(uint32_t message, uintptr_t wParam, intptr_t lParam)
{
    if (m_iCount == MAX_QUEUE)
        return false;
    m_pQueue[(m_iHead + m_iCount) % MAX_QUEUE] = {this, message, wParam, lParam};
    ++m_iCount;
    return true;
}

bool Window::PeekMessage(Message* out)
{
    if (!m_iCount)
        return false;
    *out = m_pQueue[m_iHead];
    m_iHead = (m_iHead + 1) % MAX_QUEUE;
    --m_iCount;
    return true;
}

intptr_t Window::SendMessage(uint32_t message, uintptr_t wParam, intptr_t lParam)
{
    return m_pProc ? m_pProc(this, message, wParam, lParam, m_pUser) : 0;
}

void Window::PumpMessages()
{
    Message message;
    while (PeekMessage(&message))
        SendMessage(message.message, message.wParam, message.lParam);
}

void GetCursorPos(int* x, int* y)
{
    *x = g_iCursorX;
    *y = g_iCursorY;
}

void SetCursorPos(int x, int y)
{
    g_iCursorX = x;
    g_iCursorY = y;
}

} // namespace plat
