// Stamps one obstacle shape into a graph's cells or one of its obstacle
// layers, as a job of the graph's worker (posted with
// NavWorkerThread::PostObstacleStamp). It keeps the shape alive until it
// has run. Its priority stays -1, so it keeps its place in the queue: the
// obstacle jobs run in the order they were posted.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>

#include "AILib/Pathfinding/TimeSlicedJob.h"

class NavGraph;
class StampShape;

class ObstacleStampJob : public TimeSlicedJob {
public:
    // ran (null: none) counts the jobs that have run; the graph gave the
    // ticket (NavGraph::RunObstacleJob).
    ObstacleStampJob(JobScheduler* scheduler, NavGraph* graph, std::shared_ptr<const StampShape> shape, int layerId,
                     std::atomic<unsigned>* ran = nullptr, std::uint64_t ticket = 0);

    bool Step() override;

    int GetLayerId() const { return m_layerId; }

private:
    NavGraph* const m_graph;
    const std::shared_ptr<const StampShape> m_shape;
    const int m_layerId;
    std::atomic<unsigned>* const m_ran;
    const std::uint64_t m_ticket;
};
