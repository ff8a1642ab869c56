// Collects road links while the quad-tree graph walks the border between two
// tiles, crossing by crossing (a cell of the first tile and the cell beyond
// it in the second): a run of crossings on plain road (flag 0x08 and none of
// the agent bits 0xF0 on both sides) becomes one link between the run's
// midpoints, added to both tiles' lists. The walk ends every border with
// Flush, so a run that reaches the border's end is closed.
#pragma once

#include <cstdint>
#include <map>
#include <utility>
#include <vector>

#include "AILib/Pathfinding/RoadLink.h"

class QuadTreeGraph;

class RoadLinkCollector {
public:
    RoadLinkCollector(const QuadTreeGraph* graph, int linkValue, int firstTile, int secondTile)
        : m_graph(graph), m_linkValue(linkValue), m_firstTile(firstTile), m_secondTile(secondTile)
    {
    }

    // One crossing from cell a (flags fa) to cell c (flags fc).
    void Step(int a, std::uint8_t fa, int c, std::uint8_t fc);
    // Closes a pending run at the crossing (a, c).
    void Flush(int a, int c);
    // Another border between two tiles, with the lists kept.
    void SetTiles(int firstTile, int secondTile);

    bool HasPending() const { return m_pendingFirst >= 0; }
    const std::map<int, std::vector<RoadLink>>& GetLinks() const { return m_links; }
    std::map<int, std::vector<RoadLink>> TakeLinks() { return std::move(m_links); }

    static bool IsPlainRoad(std::uint8_t flags) { return (flags & 0x08) && !(flags & 0xF0); }

private:
    // The cell midway between two cells (rounded down toward the first).
    int Midway(int from, int to) const;

    const QuadTreeGraph* m_graph;
    int m_linkValue;
    int m_firstTile;
    int m_secondTile;
    int m_pendingFirst = -1;
    int m_pendingSecond = -1;
    std::map<int, std::vector<RoadLink>> m_links;
};
