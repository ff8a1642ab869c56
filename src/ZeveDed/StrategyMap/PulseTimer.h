// A pulse animator for blinking and throbbing displays: an angle that runs
// from -pi/2 (or 0) up to pi/2 at the rising speed while it is >= 0 and the
// falling speed while it is < 0; its value is sin(angle)^2. A pulse that
// starts at -pi/2 goes from 1 down to 0 and back to 1 once a cycle; one that
// starts at zero begins at 0. It stops at pi/2 (value 1) after its cycle
// limit, or after its first cycle when not repeating.
#pragma once

#include <cstdint>

class PulseTimer {
public:
    // Everything 0.
    void ClearPulse();
    // Cycles 0, the angle at its start (0 or -pi/2), not active, not
    // repeating.
    void ResetPulse();
    // Stores the speeds (radians a time unit), the cycle limit (-1 for none)
    // and where to start, resets, and runs repeating.
    void StartPulse(float risingSpeed, float fallingSpeed, std::int32_t cycleLimit, bool startAtZero);
    // Moves the angle on by the step while active; answers the value
    // (also when not active).
    float AdvancePulse(float timeStep);
    // sin(angle)^2 clamped to 0..1.
    float PulseValue() const;

    float GetAngle() const { return m_angle; }
    std::int32_t GetCycles() const { return m_cycles; }
    bool IsActive() const { return m_active; }
    bool IsRepeating() const { return m_repeating; }

private:
    float m_angle = 0.0f;
    float m_risingSpeed = 0.0f;
    float m_fallingSpeed = 0.0f;
    std::int32_t m_cycles = 0;
    std::int32_t m_cycleLimit = 0;
    bool m_active = false;
    bool m_repeating = false;
    bool m_startAtZero = false;
};
