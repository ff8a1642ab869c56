// The four direction keys as an x and a y value (local only), with the two
// accumulated values of the analog record, a factor and three flags.
#pragma once

#include "ZeveDed/Control/InputStateRecord.h"

class DirectionKeyState : public InputStateRecord {
public:
    void Reset() { *this = DirectionKeyState(); }
    // Pressed: key 0 x = -1, key 1 x = 1, key 2 y = 1, key 3 y = -1.
    // Released: keys 0 and 1 set x = 0, keys 2 and 3 y = 0.
    void SetKey(unsigned key, bool pressed)
    {
        if (key > 3)
            return;
        m_keys[key] = pressed;
        if (key < 2)
            m_x = pressed ? (key == 0 ? -1.0f : 1.0f) : 0.0f;
        else
            m_y = pressed ? (key == 2 ? 1.0f : -1.0f) : 0.0f;
    }
    void AddFirst(float x) { m_first += x; }
    void AddSecond(float x) { m_second += x; }
    void SetFactor(float factor) { m_factor = factor; }
    void SetFlag(unsigned i, bool flag)
    {
        if (i < 3)
            m_flags[i] = flag;
    }

    float GetX() const { return m_x; }
    float GetY() const { return m_y; }
    float GetFirst() const { return m_first; }
    float GetSecond() const { return m_second; }
    float GetFactor() const { return m_factor; }
    bool GetFlag(unsigned i) const { return i < 3 && m_flags[i]; }
    bool IsKeyDown(unsigned key) const { return key < 4 && m_keys[key]; }

private:
    float m_first = 0.0f, m_second = 0.0f;
    bool m_keys[4] = {};
    float m_x = 0.0f, m_y = 0.0f, m_factor = 0.0f;
    bool m_flags[3] = {};
};
