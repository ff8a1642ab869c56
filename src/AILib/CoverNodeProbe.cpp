#include "AILib/CoverNodeProbe.h"

#include "AILib/CoverWorld.h"
#include "AILib/Pathfinding/MoveRequest.h"
#include "AILib/Pathfinding/NavGraph.h"

CoverNodeProbe::CoverNodeProbe(const CoverWorld& world, int objectType)
    : m_graph(world.GetCoverGraph()), m_agent(world.FindCoverTemplate(objectType))
{
}

int CoverNodeProbe::Find(const qlr::Vector3& point, float radius, float secondRadius, qlr::Vector3* out) const
{
    if (!IsReady())
        return -1;
    const int node = m_graph->FindNode(point, radius, secondRadius, m_agent, false, true, MoveRequest());
    if (node >= 0 && out)
        m_graph->GetNodePosition(*out, node);
    return node;
}
