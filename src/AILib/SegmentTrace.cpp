#include "AILib/SegmentTrace.h"

#include "AILib/Object.h"
#include "AILib/ObjectIndexCell.h"

bool SegmentTrace::Visit(ObjectIndexCell& cell, const qlr::Vector2&, const qlr::Vector2&)
{
    for (const ObjectListEntry& entry : cell.GetObjects()) {
        Object* object = entry.object;
        if (object->GetStamp() == m_stamp)
            continue;
        object->SetStamp(m_stamp);
        SegmentHit hit;
        if (object->TraceSegment(m_from, m_to, hit) && hit.fraction < 1.0f && hit.fraction < m_pBest->fraction)
            *m_pBest = hit;
    }
    return true;
}
