#include "AILib/Pathfinding/ObstacleRemovalJob.h"

#include "AILib/Pathfinding/NavGraph.h"
#include "AILib/Pathfinding/StampShape.h"

ObstacleRemovalJob::ObstacleRemovalJob(JobScheduler* scheduler, NavGraph* graph,
                                       std::shared_ptr<const StampShape> shape, int layerId,
                                       std::atomic<unsigned>* ran, std::uint64_t ticket)
    : TimeSlicedJob(scheduler), m_graph(graph), m_shape(std::move(shape)), m_layerId(layerId), m_ran(ran),
      m_ticket(ticket)
{
}

bool ObstacleRemovalJob::Step()
{
    if (m_graph && m_shape)
        m_graph->RunObstacleJob(*m_shape, m_layerId, false, m_ticket);
    if (m_ran)
        m_ran->fetch_add(1);
    return true;
}
