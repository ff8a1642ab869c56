// One bound action as the controller polls it: its down state, what it
// reported at the last poll (went down 2, went up 4, held 8, suppressed
// 0x10), which of those it reports (its mask, with the modifier bits 0x20 to
// 0x200), its action code and its device word (bit 29 keyboard, 30 mouse,
// 31 pad; the low 16 bits the key or button).
#pragma once

#include <cstdint>

class InputBinding {
public:
    enum State : uint32_t { WentDownFlag = 2, WentUpFlag = 4, HeldFlag = 8, SuppressedFlag = 0x10 };

    void Clear() { *this = InputBinding(); }
    void Update(bool pressed)
    {
        if (m_state & SuppressedFlag) {
            if (!pressed)
                m_state &= ~uint32_t(SuppressedFlag);
            return;
        }
        if (pressed == (m_down != 0)) {
            m_state = m_down ? uint32_t(HeldFlag) : 0u;
            return;
        }
        m_state = m_mask & (pressed ? WentDownFlag : WentUpFlag);
        m_down = pressed ? 1 : 0;
    }
    bool IsTriggered() const { return (m_state & m_mask) != 0; }
    bool WentDown() const { return (m_state & WentDownFlag) != 0; }
    bool IsKeyboard() const { return (m_device >> 29) & 1u; }
    bool IsMouse() const { return (m_device >> 30) & 1u; }
    bool IsPad() const { return (m_device >> 31) & 1u; }
    unsigned GetCode() const { return m_device & 0xFFFFu; }
    bool HasLooseModifiers() const { return (m_mask & 0x100u) != 0; }
    void Suppress()
    {
        m_down = 0;
        m_state = SuppressedFlag;
    }
    bool IsDown() const { return m_down != 0; }
    uint32_t GetState() const { return m_state; }

    uint32_t m_mask = 0;
    int32_t m_action = 0;
    uint32_t m_device = 0;

private:
    uint32_t m_down = 0;
    uint32_t m_state = 0;
};
