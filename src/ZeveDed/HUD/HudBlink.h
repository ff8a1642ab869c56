// A blink of a widget's alpha by the HUD frame's blink clock: its level
// rises while the direction is set and falls otherwise; the value is the
// base plus the frame's blink value scaled by the level over what lies above
// the base. With colour blink on, the colour also moves from white towards
// the blink colour by the level.
#pragma once

#include <cstdint>

class HudBlink {
public:
    static constexpr std::uint32_t IDLE_COLOUR = 0xFFFFFFFFu;

    bool IsActive() const { return m_rising || m_level > 0.0f; }
    void Step(float timeSlice);
    // With the frame's blink value.
    float GetValue(float frameBlink) const;
    std::uint32_t GetColour(float frameBlink) const;
    // With the current HUD frame's blink value (1 without a frame).
    float GetValue() const;
    std::uint32_t GetColour() const;

    void SetColour(std::uint32_t colour) { m_colour = colour; }
    void SetRising(bool rising) { m_rising = rising; }
    void SetColourBlink(bool on) { m_colourBlink = on; }
    void SetBase(float base) { m_base = base; }
    float GetLevel() const { return m_level; }

private:
    std::uint32_t m_colour = 0;
    bool m_rising = false;
    bool m_colourBlink = false;
    float m_level = 0.0f;
    float m_base = 0.5f;
};
