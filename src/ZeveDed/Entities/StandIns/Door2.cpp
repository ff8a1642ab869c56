#include "ZeveDed/Entities/StandIns/Door2.h"

namespace game {

void Door2::Open()
{
    if (m_doorState == OPENED || m_doorState == BROKEN || m_doorState == JAMMED)
        return;
    if (IsLocked()) {
        m_sounds.push_back("locked");
        PlaySound("locked");
        return;
    }
    m_doorState = OPENING;
    m_sounds.push_back("open");
    PlaySound("open");
    if (m_rate <= 0.0f)
        Advance(0.0f);
}

void Door2::Close()
{
    if (m_doorState == CLOSED || m_doorState == BROKEN)
        return;
    m_doorState = CLOSING;
    m_sounds.push_back("close");
    PlaySound("close");
    if (m_rate <= 0.0f)
        Advance(0.0f);
}

void Door2::SetMoveTime(float seconds)
{
    // No time (or a time that is not a number) moves the door at once.
    m_rate = seconds > 0.0f ? 1.0f / seconds : 0.0f;
}

void Door2::Advance(float dt)
{
    if (m_doorState == OPENING) {
        m_openFraction = m_rate > 0.0f ? m_openFraction + dt * m_rate : 1.0f;
        if (m_openFraction >= 1.0f) {
            m_openFraction = 1.0f;
            m_doorState = OPENED;
        }
    } else if (m_doorState == CLOSING) {
        m_openFraction = m_rate > 0.0f ? m_openFraction - dt * m_rate : 0.0f;
        if (m_openFraction <= 0.0f) {
            m_openFraction = 0.0f;
            m_doorState = CLOSED;
        }
    }
}

qlr::Vector3 Door2::GetAnchorPoint(const qlr::Vector3& offset) const
{
    if (!m_hasAnchor)
        return GetOrigin();
    return CoordToParent(m_anchor) + offset;
}

} // namespace game
