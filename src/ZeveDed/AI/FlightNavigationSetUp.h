// The world AI's navigation for flying and naval agents, set up with the
// world's navigation: the manager's object index sized over the world (when
// nothing sized it yet), one height grid per terrain filled from the
// terrain's heights and registered with the manager's navigation shapes,
// and the flight registry holding the height-map graph ("HeightMapGraph",
// level 0), on which the path finder searches for movement kinds 2 and 3.
// Each step is told in the log.
#pragma once

#include <memory>

namespace qlr {
class BaseWorld;
}
namespace tideai {
class AIManager;
}
class HeightGrid;
class NavGraphRegistry;
class Pathfinder;

class FlightNavigationSetUp {
public:
    static constexpr const char* kGraphName = "HeightMapGraph";
    // The object index's cell sizes over the sea and over the terrains.
    static constexpr float kIndexCellSize = 16000.0f;
    static constexpr float kIndexRefinedCellSize = 7400.0f;

    FlightNavigationSetUp();
    ~FlightNavigationSetUp();
    FlightNavigationSetUp(const FlightNavigationSetUp&) = delete;
    FlightNavigationSetUp& operator=(const FlightNavigationSetUp&) = delete;

    // Drops what an earlier set-up made first. False (nothing made) without
    // a world or a manager with its shape registry.
    bool Build(qlr::BaseWorld* world, tideai::AIManager* manager, Pathfinder* pathfinder);
    // The path finder forgets the flight registry, which goes; before the
    // manager whose shapes the graph reads goes.
    void Drop(Pathfinder* pathfinder);

    const NavGraphRegistry* GetFlightGraphs() const { return m_flight.get(); }
    // The height grid of the world's last terrain (owned by the manager's
    // shapes); null before a set-up, without terrains and after the drop.
    HeightGrid* GetLastHeightGrid() const { return m_lastHeightGrid; }

private:
    std::unique_ptr<NavGraphRegistry> m_flight;
    HeightGrid* m_lastHeightGrid = nullptr;
};
