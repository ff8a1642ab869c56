#include "AILib/Pathfinding/ObstacleStampJob.h"

#include "AILib/Pathfinding/NavGraph.h"
#include "AILib/Pathfinding/NavShape.h"

ObstacleStampJob::ObstacleStampJob(JobScheduler* scheduler, NavGraph* graph, std::shared_ptr<const NavShape> shape,
                                   int layerId, std::atomic<unsigned>* ran)
    : TimeSlicedJob(scheduler), m_graph(graph), m_shape(std::move(shape)), m_layerId(layerId), m_ran(ran)
{
}

bool ObstacleStampJob::Step()
{
    if (m_graph && m_shape)
        m_graph->StampObstacle(*m_shape, m_layerId);
    if (m_ran)
        m_ran->fetch_add(1);
    return true;
}
