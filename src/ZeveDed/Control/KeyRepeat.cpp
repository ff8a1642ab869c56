#include "ZeveDed/Control/KeyRepeat.h"

namespace control {

void KeyRepeat::Update(bool down, float dt, float delay, float period)
{
    m_fired = false;
    if (!down) {
        Reset();
        return;
    }
    switch (m_phase) {
    case Idle:
        m_phase = Waiting;
        m_time = 0.0f;
        m_fired = true;
        break;
    case Waiting:
        m_time += dt;
        if (m_time >= delay) {
            m_time = 0.0f;
            m_phase = Repeating;
            m_fired = true;
        }
        break;
    case Repeating:
        m_time += dt;
        if (m_time >= period) {
            // A long frame fires once; what is left over a period counts on.
            while (period > 0.0f && m_time >= period)
                m_time -= period;
            m_fired = true;
        }
        break;
    }
}

void KeyRepeat::Reset()
{
    m_phase = Idle;
    m_fired = false;
    m_time = 0.0f;
}

} // namespace control
