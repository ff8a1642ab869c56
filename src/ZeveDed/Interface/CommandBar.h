// The strategic map's command bar without its widgets: the pressed state of
// its ten button slots, whether it is open and ready, and its blocking byte,
// which turns the cursor into kind 13 while set.
#pragma once

#include <cstdint>

class CommandBar {
public:
    static constexpr unsigned SlotCount = 10;
    static constexpr int BlockedCursor = 13;

    // Presses the button of slot `button` (0..9) when `pressed`, releases it
    // otherwise; other slots are refused.
    bool SelectButton(unsigned button, bool pressed);
    bool IsPressed(unsigned button) const { return button < SlotCount && m_pressed[button]; }
    void SetOpen(bool open) { m_open = open; }
    bool IsOpen() const { return m_open; }
    void SetReady(bool ready) { m_ready = ready; }
    bool IsReady() const { return m_ready; }
    // Releases every button and the blocking byte.
    void Reset();
    void SetBlocking(bool blocking) { m_blocking = blocking ? 1 : 0; }
    bool IsBlocking() const { return m_blocking != 0; }
    // The cursor kind to show: 13 while blocking, else the kind asked for.
    int CursorKind(int kind) const { return m_blocking ? BlockedCursor : kind; }
    // Whether the pointer is over one of its widgets (with extra, also its
    // extra widgets); it has none without a screen.
    bool IsPointerOver(bool extra) const;

private:
    bool m_pressed[SlotCount] = {};
    bool m_open = false;
    bool m_ready = false;
    std::uint8_t m_blocking = 0;
};
