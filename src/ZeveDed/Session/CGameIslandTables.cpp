// The game object's tables over its islands: the importance table the
// strategic evaluation fills and the scripts read, the island path graph
// of hop distances, and an island's index in the session's list.
#include "ZeveDed/Session/CGame.h"
#include "ZeveDed/Session/IslandHopMatrix.h"
#include "ZeveDed/Session/IslandImportanceTable.h"
#include "ZeveDed/World/IslandModel.h"

int CGame::GetIslandImportance(int island) const
{
    return int(m_islandImportance->GetIslandImportance(island));
}

int CGame::GetIslandImportanceEx(int island, float& a, float& b) const
{
    return int(m_islandImportance->GetIslandImportanceEx(island, a, b));
}

int CGame::GetBestIslandType(int island) const
{
    return m_islandImportance->GetBestIslandType(island);
}

int CGame::GetIslandCapImportance(int island, VHPlayer* player) const
{
    return int(m_islandImportance->GetIslandCapImportance(island, player));
}

int CGame::GetBestStockpile(VHPlayer* player) const
{
    return m_islandImportance->GetBestStockpile(player, m_islands);
}

int CGame::GetMostImportantIslandToChange(VHPlayer* player) const
{
    return m_islandImportance->GetMostImportantIslandToChange(player, m_islands);
}

void CGame::InitIslandMaps()
{
    if (m_islandPathGraph)
        return;
    m_islandPathGraph = std::make_unique<IslandHopMatrix>();
    m_islandPathGraph->Build(m_islands);
}

void CGame::ReleaseIslandMaps()
{
    m_islandPathGraph.reset();
}

int CGame::GetMinPathBetweenIslands(const char* a, const char* b) const
{
    const int from = FindIslandIndex(a);
    const int to = FindIslandIndex(b);
    if (!m_islandPathGraph || from < 0 || to < 0)
        return -1;
    return m_islandPathGraph->Get(from, to);
}

qlr::Instance* CGame::GetCurrentIslandObject() const
{
    return m_currentIsland ? m_currentIsland->GetEntity() : nullptr;
}

int CGame::GetIslandIndex(const IslandModel* island) const
{
    for (size_t i = 0; island && i < m_islands.size(); ++i)
        if (m_islands[i] == island)
            return int(i);
    return -1;
}
