// The player controller's control settings: seven factors (the sixth and
// seventh are the invert multipliers), the mouse speed, two further
// factors, the pad sensitivities and auto-aim, and the two invert flags.
#pragma once

class InputSettings {
public:
    // The sixth factor is -1 when the first flag is set, else 1; the seventh
    // likewise from the second.
    void SetInvertFlags(bool first, bool second)
    {
        m_invert[0] = first;
        m_invert[1] = second;
        m_factors[5] = first ? -1.0f : 1.0f;
        m_factors[6] = second ? -1.0f : 1.0f;
    }
    // s in [0, 1]: 32 at 0, 320 at 1.
    void SetMouseSpeed(float s) { m_mouseSpeed = (s * 90.0f + 10.0f) * 0.01f * 320.0f; }

    float GetFactor(unsigned i) const { return i < 7 ? m_factors[i] : 0.0f; }
    float GetMouseSpeed() const { return m_mouseSpeed; }
    float GetExtraFactor(unsigned i) const { return i < 2 ? m_extra[i] : 0.0f; }
    bool GetInvert(unsigned i) const { return i < 2 && m_invert[i]; }

    float m_padVertical = 1.0f;
    float m_padHorizontal = 1.0f;
    float m_padMap = 1.0f;
    float m_autoAim = 0.0f;

private:
    float m_factors[7] = {1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f};
    float m_mouseSpeed = 128.0f;
    float m_extra[2] = {0.25f, 0.25f};
    bool m_invert[2] = {false, false};
};
