// What the path search asks of the AI, for tests and runs without it: a
// graph the owner names (or none), a world clock the owner sets (or no
// world), whether a path request manager exists, and a threat map per
// player. Units are StandInNavUnit objects; a unit of another kind belongs
// to no player.
#pragma once

#include <map>

#include "AILib/Pathfinding/NavAIServices.h"

namespace gamestandins {

class StandInNavAIServices : public NavAIServices {
public:
    virtual ~StandInNavAIServices() = default;

    void SetPathGraph(NavGraph* graph) { m_pGraph = graph; }
    // The world time from now on; without a call there is no world.
    void SetWorldTime(double ms)
    {
        m_HasWorld = true;
        m_WorldTime = ms;
    }
    void ClearWorld() { m_HasWorld = false; }
    void SetPathRequestManager(bool present) { m_HasManager = present; }
    // The map of a player (not owned; null removes it).
    void SetThreatMap(int player, const NavThreatMap* map);

    NavGraph* GetPathGraph() const override { return m_pGraph; }
    bool HasPathRequestManager() const override { return m_HasManager; }
    int GetPlayerOf(const NavUnit& unit) const override;
    int CollectThreatMaps(int player, std::vector<const NavThreatMap*>& out) const override;
    const NavThreatMap* GetThreatMap(int player) const override;
    bool GetWorldTime(double& milliseconds) const override;

private:
    NavGraph* m_pGraph = nullptr;
    bool m_HasWorld = false;
    double m_WorldTime = 0.0;
    bool m_HasManager = false;
    std::map<int, const NavThreatMap*> m_Maps;
};

} // namespace gamestandins
