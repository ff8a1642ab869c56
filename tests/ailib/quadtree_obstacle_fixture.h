// A quad-tree graph as a navigation file gives it, for the obstacle tests:
// 64 x 64 open cells of 2 units from the origin, with the obstacle layers 2
// and 3, read back through the graph registry. The shapes are boxes in the
// plane that may belong to a unit and tell their blocking switches.
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <thread>
#include <vector>

#include "AILib/Pathfinding/AITuningRecord.h"
#include "AILib/Pathfinding/NavGraphRegistry.h"
#include "AILib/Pathfinding/NavUnit.h"
#include "AILib/Pathfinding/NavWorkerThread.h"
#include "AILib/Pathfinding/ObstacleLayer.h"
#include "AILib/Pathfinding/QuadTreeGraph.h"
#include "common/qlr_stream.h"
#include "nav_grid_fixture.h"
#include "support/navspace_writer.h"

namespace qtobstacles {

constexpr float kCell = 2.0f;
constexpr int kSide = 64;

class OwnedBox : public navtest::BoxShape {
public:
    OwnedBox(float x0, float y0, float x1, float y1, std::uint32_t owner = 0, bool clusters = false)
        : BoxShape(x0, y0, x1, y1), m_owner(owner), m_clusters(clusters)
    {
    }
    std::uint32_t GetOwnerSerial() const override { return m_owner; }
    bool AffectsClusters() const override { return m_clusters; }
    bool IsBlocking() const override { return m_blocking; }
    void SetBlocking(bool blocking) override
    {
        m_blocking = blocking;
        ++switches;
    }
    void MoveTo(float x0, float y0, float x1, float y1)
    {
        box = qlr::AAB(qlr::Vector3(x0, y0, -1e6f), qlr::Vector3(x1, y1, 1e6f));
    }

    int switches = 0;

private:
    std::uint32_t m_owner;
    bool m_clusters;
    bool m_blocking = true;
};

class SerialUnit : public NavUnit {
public:
    explicit SerialUnit(std::uint32_t serial) : m_serial(serial) {}
    const AITuningRecord* GetNavigationProfile() const override { return &m_profile; }
    std::uint32_t GetNavSerial() const override { return m_serial; }

private:
    AITuningRecord m_profile;
    std::uint32_t m_serial;
};

// The graph is the registry's only graph (level 0).
class LoadedGraph {
public:
    LoadedGraph()
    {
        QuadTreeGraph source;
        EXPECT_TRUE(
            source.SetUp(qlr::AAB(qlr::Vector3(0, 0, 0), qlr::Vector3(kSide * kCell, kSide * kCell, 10)), kCell, 1));
        source.GetNodeTree()->SetRoot(kCell, qlr::Vector2(0, 0), qlr::Vector2(kSide * kCell, kSide * kCell));
        source.AddObstacleLayer(2);
        source.AddObstacleLayer(3);
        navspace_writer::Writer writer(NavGraph::kFileVersion);
        writer.Head(0);
        EXPECT_TRUE(writer.Level({&source}));
        const navspace_writer::Bytes file = writer.Finish();
        qlr::CBufferInputStream stream(file.data(), static_cast<int>(file.size()));
        EXPECT_TRUE(registry.Load(stream, "Obstacles.navspace")) << registry.GetError();
        graph = dynamic_cast<QuadTreeGraph*>(registry.GetGraph(0, 0));
        EXPECT_NE(graph, nullptr);
    }

    int Cell(int column, int row) const { return graph->NodeOfCell(column, row); }
    float Cost(int overlay, int column, int row) const
    {
        return graph->FindObstacleLayer(overlay)->GetCost(Cell(column, row));
    }
    // Every cell's cost in the overlay.
    std::vector<float> Costs(int overlay) const
    {
        std::vector<float> costs;
        for (int id = 0; id < kSide * kSide; ++id)
            costs.push_back(graph->FindObstacleLayer(overlay)->GetCost(id));
        return costs;
    }
    // Waits (bounded; only a fault reaches the bound) until the worker has
    // run that many obstacle jobs.
    bool WaitForJobs(unsigned count) const
    {
        const NavWorkerThread* worker = graph->GetWorker();
        for (int i = 0; worker && i < 600000 && worker->GetObstacleJobsRun() < count; ++i)
            std::this_thread::sleep_for(std::chrono::microseconds(100));
        return worker && worker->GetObstacleJobsRun() >= count;
    }

    NavGraphRegistry registry;
    QuadTreeGraph* graph = nullptr;
};

} // namespace qtobstacles
