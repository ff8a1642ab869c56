#include "ZeveDed/Entities/ReferenceAnchor.h"

#include "ZeveDed/Entities/TrackingLink.h"

namespace game {

void TrackingLink::Point(ReferenceAnchor* anchor)
{
    if (anchor == m_anchor)
        return;
    if (m_anchor) {
        if (m_prev)
            m_prev->m_next = m_next;
        else
            m_anchor->m_first = m_next;
        if (m_next)
            m_next->m_prev = m_prev;
        m_prev = m_next = nullptr;
    }
    m_anchor = anchor;
    if (anchor) {
        m_next = anchor->m_first;
        if (m_next)
            m_next->m_prev = this;
        anchor->m_first = this;
    }
}

void ReferenceAnchor::ResetReferences()
{
    while (m_first) {
        TrackingLink* link = m_first;
        link->Reset();
        link->OnAnchorReset(this);
    }
}

std::size_t ReferenceAnchor::CountReferences() const
{
    std::size_t count = 0;
    for (const TrackingLink* link = m_first; link; link = link->m_next)
        ++count;
    return count;
}

} // namespace game
