// What the path search asks of the AI: whether its path request manager
// exists (the search checks the goal's reachability only then), the time of
// the AI's world, and the threat maps of the players. The AI implements it
// and the game's set-up chooses it; without one the search checks no goal,
// takes the engine timer's time and applies no threats.
#pragma once

#include <vector>

class NavUnit;
class ThreatMapSet;

class PathSearchAI {
public:
    virtual ~PathSearchAI() = default;

    // The one in use; null while none is chosen.
    static PathSearchAI* Get() { return Chosen(); }
    // The game's set-up; tests choose their own.
    static void Choose(PathSearchAI* ai) { Chosen() = ai; }

    // True once the AI's path request manager exists.
    virtual bool HasPathRequestManager() const = 0;
    // The AI world's time in milliseconds; false when there is no AI world.
    virtual bool GetWorldTime(double* ms) const = 0;
    // Appends the threat map set of every player other than the unit's to
    // the list; answers the number of sets in the list.
    virtual int CollectThreatMaps(const NavUnit* unit, std::vector<const ThreatMapSet*>& maps) const = 0;
    // The threat map set of the unit's own player, or null.
    virtual const ThreatMapSet* GetThreatMap(const NavUnit* unit) const = 0;

private:
    static PathSearchAI*& Chosen()
    {
        static PathSearchAI* chosen = nullptr;
        return chosen;
    }
};
