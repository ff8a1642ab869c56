#include "ZeveDed/Interface/PointerCursor.h"

#include <cmath>

void PointerCursor::StartDrag(float limit)
{
    m_dragging = true;
    m_dragLimit = limit > 0.0f ? limit : 0.0f;
    m_dragStart = m_ground;
    m_dragEnd = m_ground;
}

void PointerCursor::UpdateDrag()
{
    if (!m_dragging)
        return;
    qlr::Vector3 d = m_ground - m_dragStart;
    const float length = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
    if (m_dragLimit > 0.0f && length > m_dragLimit)
        d = d * (m_dragLimit / length);
    m_dragEnd = m_dragStart + d;
}

float PointerCursor::GetDragLength() const
{
    const qlr::Vector3 d = m_dragEnd - m_dragStart;
    return std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
}
