// The steering record of kind 1 of a player's input packet: two values
// accumulated between sends.
#pragma once

#include "ZeveDed/Control/InputStateRecord.h"

class AnalogInputState : public InputStateRecord {
public:
    void Read(qlr::PacketSerializeInputAdapter& reader) override;
    // Both values, each then 0.
    void Write(qlr::PacketSerializeOutputAdapter& writer) override;
    void Clear() { m_first = m_second = 0.0f; }
    void AddFirst(float x) { m_first += x; }
    void AddSecond(float x) { m_second += x; }
    float GetFirst() const { return m_first; }
    float GetSecond() const { return m_second; }

private:
    float m_first = 0.0f;
    float m_second = 0.0f;
};
