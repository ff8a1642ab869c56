// The steering record of kind 0 of a player's input packet: seven values,
// of which the third and fourth travel; the fourth is a steering value kept
// in [-1, 1], the fifth the per-frame analog value.
#pragma once

#include <algorithm>

#include "ZeveDed/Control/InputStateRecord.h"

class ControlInputState : public InputStateRecord {
public:
    void Read(qlr::PacketSerializeInputAdapter& reader) override;
    // The third value, then the fourth, which is then 0.
    void Write(qlr::PacketSerializeOutputAdapter& writer) override;
    void Clear() { std::fill(m_values, m_values + 4, 0.0f); }
    void Nudge(float x) { m_values[3] = std::clamp(m_values[3] + x * 0.1f, -1.0f, 1.0f); }
    void SetAnalogValue(float value) { m_values[4] = value; }
    float Get(unsigned i) const { return i < 7 ? m_values[i] : 0.0f; }
    void Set(unsigned i, float value)
    {
        if (i < 7)
            m_values[i] = value;
    }

private:
    float m_values[7] = {};
};
