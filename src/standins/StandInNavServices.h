// Stand-in: what the path search and the navigation's schedulers ask of the
// AI, for tests, until the AI lands: the AI's navigation graph (not owned),
// whether a path request manager exists, the player of every unit (one for
// all), one threat map per player (made on first use, in the players'
// order), and the AI world with its time, which is also the navigation's
// clock: a clock the test moves itself. Read from the worker thread while
// the test sets it on its own.
#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>

#include "AILib/Pathfinding/NavAIServices.h"
#include "AILib/Pathfinding/NavTimeSource.h"
#include "AILib/Pathfinding/NavWorldQuery.h"
#include "standins/StandInThreatMap.h"

namespace gamestandins {

class StandInNavServices : public NavAIServices, public NavTimeSource, public NavWorldQuery {
public:
    // Ticks of the clock in a second: microseconds.
    static constexpr std::uint64_t kTicksPerSecond = 1000000;

    // NavAIServices.
    NavGraph* GetPathGraph() const override { return m_graph.load(); }
    bool HasPathRequestManager() const override { return m_requestManager.load(); }
    int GetPlayerOf(const NavUnit&) const override { return m_unitPlayer.load(); }
    int CollectThreatMaps(int player, std::vector<const NavThreatMap*>& out) const override;
    const NavThreatMap* GetThreatMap(int player) const override;
    bool GetWorldTime(double& milliseconds) const override;

    // NavTimeSource: the clock the test moves.
    std::uint64_t GetTicks() const override { return m_ticks.load(); }
    std::uint64_t GetTicksPerSecond() const override { return kTicksPerSecond; }

    // NavWorldQuery.
    bool HasAIWorld() const override { return m_world.load(); }

    void SetPathGraph(NavGraph* graph) { m_graph.store(graph); }
    void SetPathRequestManager(bool exists) { m_requestManager.store(exists); }
    void SetUnitPlayer(int player) { m_unitPlayer.store(player); }
    // The player's threat map, made empty on first use.
    StandInThreatMap& ThreatMapOf(int player);
    // A world exists from here on, or none.
    void SetAIWorld(bool exists) { m_world.store(exists); }
    // The clock (and the world's time with it) moves on; whole milliseconds
    // or microsecond ticks.
    void AdvanceMilliseconds(double milliseconds);
    void AdvanceTicks(std::uint64_t ticks) { m_ticks.fetch_add(ticks); }

private:
    std::atomic<NavGraph*> m_graph{nullptr};
    std::atomic<bool> m_requestManager{false};
    std::atomic<int> m_unitPlayer{-1};
    std::atomic<bool> m_world{false};
    std::atomic<std::uint64_t> m_ticks{0};
    mutable std::mutex m_mapsLock;
    std::map<int, std::unique_ptr<StandInThreatMap>> m_maps;
};

} // namespace gamestandins
