// What the path search asks of the AI, for tests and runs without it: a
// world clock that the owner sets (or none), whether a path request manager
// exists, and a threat map set per player. Units are StandInNavUnit objects; a
// unit of another kind belongs to no player.
#pragma once

#include <map>

#include "AILib/Pathfinding/PathSearchAI.h"
#include "AILib/Pathfinding/ThreatMapSet.h"

namespace gamestandins {

class StandInPathSearchAI : public PathSearchAI {
public:
    // The world time from now on; without a call there is no world.
    void SetWorldTime(double ms)
    {
        m_HasWorld = true;
        m_WorldTime = ms;
    }
    void ClearWorld() { m_HasWorld = false; }
    void SetPathRequestManager(bool present) { m_HasManager = present; }
    // The set of a player (not owned; null removes it).
    void SetThreatMap(int player, const ThreatMapSet* map);

    bool HasPathRequestManager() const override { return m_HasManager; }
    bool GetWorldTime(double* ms) const override;
    int CollectThreatMaps(const NavUnit* unit, std::vector<const ThreatMapSet*>& maps) const override;
    const ThreatMapSet* GetThreatMap(const NavUnit* unit) const override;

private:
    bool m_HasWorld = false;
    double m_WorldTime = 0.0;
    bool m_HasManager = false;
    std::map<int, const ThreatMapSet*> m_Maps;
};

} // namespace gamestandins
