// One button's press history: went down, went up, held longer than half a
// second, and a suppression that lasts until the button is released.
#pragma once

#include <cstdint>

class ButtonTracker {
public:
    enum Flags : uint32_t {
        WentDown = 1,
        WentUp = 2,
        HeldLong = 4,
        Report8 = 8,
        Report16 = 16,
        Suppressed = 0x20,
    };
    static constexpr float LongHold = 0.5f;

    // The new flags when they differ from those before, else 0.
    uint32_t Update(bool pressed, float dt);
    uint32_t UpdateIfEqual(float a, float b, float dt) { return Update(a == b, dt); }
    bool HasEdge() const { return (m_flags & 3u) != 0; }
    bool IsDown() const { return m_value != 0.0f; }
    void Suppress()
    {
        m_holdTime = 0.0f;
        m_value = 0.0f;
        m_flags |= Suppressed;
    }

    uint32_t GetFlags() const { return m_flags; }
    float GetHoldTime() const { return m_holdTime; }

    int32_t m_ids[2] = {-1, -1};
    uint32_t m_reportMask = 0;
    int32_t m_id = -1;

private:
    float m_value = 0.0f;
    uint32_t m_flags = 0;
    float m_holdTime = 0.0f;
};
