#include "AILib/Pathfinding/RoadLinkCollector.h"

#include <cstdlib>

#include "AILib/Pathfinding/QuadTreeGraph.h"

void RoadLinkCollector::SetTiles(int firstTile, int secondTile)
{
    m_firstTile = firstTile;
    m_secondTile = secondTile;
    m_pendingFirst = m_pendingSecond = -1;
}

void RoadLinkCollector::Step(int a, std::uint8_t fa, int c, std::uint8_t fc)
{
    if (!IsPlainRoad(fa) || !IsPlainRoad(fc)) {
        Flush(a, c);
        return;
    }
    if (m_pendingFirst < 0) {
        m_pendingFirst = a;
        m_pendingSecond = c;
    }
}

int RoadLinkCollector::Midway(int from, int to) const
{
    int c0 = 0, r0 = 0, c1 = 0, r1 = 0;
    if (!m_graph || !m_graph->CellOfNode(from, c0, r0) || !m_graph->CellOfNode(to, c1, r1))
        return from;
    return m_graph->NodeOfCell(c0 + std::abs(c1 - c0) / 2, r0 + std::abs(r1 - r0) / 2);
}

void RoadLinkCollector::Flush(int a, int c)
{
    if (m_pendingFirst < 0)
        return;
    const int m1 = Midway(m_pendingFirst, a);
    const int m2 = Midway(m_pendingSecond, c);
    m_links[m_firstTile].push_back({m1, m2, m_linkValue});
    m_links[m_secondTile].push_back({m2, m1, m_linkValue});
    m_pendingFirst = m_pendingSecond = -1;
}
