#include "ZeveDed/Control/ButtonTracker.h"

uint32_t ButtonTracker::Update(bool pressed, float dt)
{
    if (m_flags & Suppressed) {
        if (!pressed)
            m_flags &= ~uint32_t(Suppressed);
        return 0;
    }
    const uint32_t old = m_flags;
    uint32_t flags = 0;
    if (pressed) {
        m_holdTime += dt;
        flags = Report8 | Report16;
        if (m_value == 0.0f)
            flags |= WentDown;
        if (m_holdTime > LongHold)
            flags |= HeldLong;
    } else if (m_value != 0.0f) {
        flags = Report8 | Report16 | WentUp;
        m_holdTime = 0.0f;
    }
    m_value = pressed ? 1.0f : 0.0f;
    m_flags = flags & m_reportMask;
    return m_flags != old ? m_flags : 0;
}
