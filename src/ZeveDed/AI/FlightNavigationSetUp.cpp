#include "ZeveDed/AI/FlightNavigationSetUp.h"

#include <memory>
#include <vector>

#include "AILib/AIManager.h"
#include "AILib/CollisionMonitor.h"
#include "AILib/NavShapeRegistry.h"
#include "AILib/ObjectIndex.h"
#include "AILib/Pathfinder.h"
#include "AILib/Pathfinding/HeightGrid.h"
#include "AILib/Pathfinding/HeightMapGraph.h"
#include "AILib/Pathfinding/NavGraphRegistry.h"
#include "core/qlr_logseam.h"
#include "terrain/qlr_terrain.h"
#include "world/qlr_baseworld.h"

FlightNavigationSetUp::FlightNavigationSetUp() = default;

FlightNavigationSetUp::~FlightNavigationSetUp() = default;

bool FlightNavigationSetUp::Build(qlr::BaseWorld* world, tideai::AIManager* manager, Pathfinder* pathfinder)
{
    Drop(pathfinder);
    NavShapeRegistry* shapes = manager ? manager->GetNavShapes() : nullptr;
    ObjectIndex* index = manager ? manager->GetObjectIndex() : nullptr;
    if (!world || !shapes || !index)
        return false;
    const qlr::AAB& bounds = world->GetBoundBox();
    std::vector<qlr::AAB> terrains;
    for (qlr::uint i = 0; i < world->GetTerrainsCount(); ++i)
        if (const qlr::Terrain* terrain = world->GetTerrain(i))
            terrains.push_back(terrain->GetBoundingBox());
    if (!index->GetRoot())
        index->Build(bounds, terrains, kIndexCellSize, kIndexRefinedCellSize);

    auto flight = std::make_unique<NavGraphRegistry>();
    std::unique_ptr<NavGraph> graph = std::make_unique<HeightMapGraph>(shapes, bounds);
    // Straight moves under a threat limit read the other sides' threat maps.
    graph->SetThreatSource(manager);
    const auto* heightMap = static_cast<const HeightMapGraph*>(graph.get());
    const int columns = heightMap->GetColumns();
    const int rows = heightMap->GetRows();
    if (!flight->Add(kGraphName, graph, 0)) {
        qlr::LogSeamF(3, "!!! AI flight navigation: the flight registry refused \"%s\"", kGraphName);
        return false;
    }
    int grids = 0;
    for (qlr::uint i = 0; i < world->GetTerrainsCount(); ++i) {
        const qlr::Terrain* terrain = world->GetTerrain(i);
        if (!terrain)
            continue;
        auto grid = std::make_unique<HeightGrid>(terrain->GetBoundingBox(), HeightGrid::kTerrainCellSize,
                                                 HeightGrid::kTerrainHeightScale);
        grid->BuildFromTerrain(*terrain);
        int known = 0;
        for (int r = 0; r < grid->GetRows(); ++r)
            for (int c = 0; c < grid->GetColumns(); ++c)
                known += grid->GetCell(c, r) != HeightGrid::kNoHeight ? 1 : 0;
        qlr::LogSeamF(0, "AI flight navigation: terrain %u height grid %d x %d cells, %d with a height", i,
                      grid->GetColumns(), grid->GetRows(), known);
        m_lastHeightGrid = grid.get();
        shapes->Add(std::move(grid));
        ++grids;
        if (auto* monitor = dynamic_cast<tideai::CollisionMonitor*>(manager->GetCollisionMonitor()))
            monitor->AddTerrain(terrain);
    }
    m_flight = std::move(flight);
    if (pathfinder) {
        pathfinder->SetRegistry(Pathfinder::kAirClass, m_flight.get());
        pathfinder->SetRegistry(Pathfinder::kNavalClass, m_flight.get());
    }
    qlr::LogSeamF(0, "AI flight navigation: %d height grids registered, graph \"%s\" %d x %d cells of %g", grids,
                  kGraphName, columns, rows, static_cast<double>(HeightMapGraph::kCellSize));
    return true;
}

void FlightNavigationSetUp::Drop(Pathfinder* pathfinder)
{
    m_lastHeightGrid = nullptr;
    if (!m_flight)
        return;
    if (pathfinder) {
        pathfinder->SetRegistry(Pathfinder::kAirClass, nullptr);
        pathfinder->SetRegistry(Pathfinder::kNavalClass, nullptr);
    }
    m_flight.reset();
}
