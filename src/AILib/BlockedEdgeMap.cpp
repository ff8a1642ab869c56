#include "AILib/BlockedEdgeMap.h"

void BlockedEdgeMap::BlockEdge(std::uint16_t edge)
{
    const int at = m_entries.Find(Entry(edge, 0));
    if (at >= 0) {
        Entry& entry = m_entries[static_cast<qlr::uint>(at)];
        // A count that cannot rise any further keeps the edge blocked.
        if (entry.value != 0xFFFFu)
            ++entry.value;
        return;
    }
    m_entries.Insert(Entry(edge, 1));
}

bool BlockedEdgeMap::IsEdgeBlocked(std::uint16_t edge) const
{
    return m_entries.Find(Entry(edge, 0)) >= 0;
}

std::uint16_t BlockedEdgeMap::GetBlockCount(std::uint16_t edge) const
{
    const int at = m_entries.Find(Entry(edge, 0));
    return at >= 0 ? m_entries[static_cast<qlr::uint>(at)].value : 0;
}

void BlockedEdgeMap::Stamp(const EdgeSource& edges, const SegmentTest& shape)
{
    const std::uint16_t count = edges.GetEdgeCount();
    qlr::Vector3 a;
    qlr::Vector3 b;
    for (std::uint32_t edge = 0; edge < count; ++edge) {
        edges.GetEdgeSegment(static_cast<std::uint16_t>(edge), a, b);
        if (!shape.IsSegmentClear(a, b))
            BlockEdge(static_cast<std::uint16_t>(edge));
    }
}

void BlockedEdgeMap::Unstamp(const EdgeSource& edges, const SegmentTest& shape)
{
    qlr::Vector3 a;
    qlr::Vector3 b;
    qlr::uint kept = 0;
    for (qlr::uint i = 0; i < m_entries.Count(); ++i) {
        Entry entry = m_entries[i];
        if (entry.key < edges.GetEdgeCount()) {
            edges.GetEdgeSegment(entry.key, a, b);
            if (!shape.IsSegmentClear(a, b))
                --entry.value;
        }
        if (entry.value != 0)
            m_entries[kept++] = entry;
    }
    while (m_entries.Count() > kept)
        m_entries.RemoveAt(m_entries.Count() - 1);
}
