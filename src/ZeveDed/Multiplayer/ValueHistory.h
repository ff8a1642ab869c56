// A value and the one before it, and whether that one was zero; a frozen
// history keeps what it holds.
#pragma once

class ValueHistory {
public:
    void Clear() { *this = ValueHistory(); }
    void Push(float x)
    {
        if (m_frozen)
            return;
        m_previousWasZero = m_previous == 0.0f;
        m_previous = m_current;
        m_current = x;
    }
    void SetFrozen(bool frozen) { m_frozen = frozen; }
    float GetCurrent() const { return m_current; }
    float GetPrevious() const { return m_previous; }
    bool PreviousWasZero() const { return m_previousWasZero; }

private:
    float m_current = 0.0f;
    float m_previous = 0.0f;
    bool m_previousWasZero = false;
    bool m_frozen = false;
};
