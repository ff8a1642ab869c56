#include "ZeveDed/Shell/KeyRepeater.h"

void KeyRepeater::Feed(bool held, float timeSlice, float delay, float interval)
{
    m_triggered = false;
    if (!held) {
        m_state = Idle;
        m_timer = 0.0f;
        return;
    }
    switch (m_state) {
    case Idle:
        m_state = FirstPress;
        m_timer = 0.0f;
        m_triggered = true;
        break;
    case FirstPress:
        m_timer += timeSlice;
        if (m_timer >= delay) {
            m_timer -= delay;
            m_state = Repeating;
            m_triggered = true;
        }
        break;
    case Repeating:
        m_timer += timeSlice;
        if (m_timer >= interval) {
            m_timer -= interval;
            m_triggered = true;
        }
        break;
    }
}
