// What the path search asks of the AI it runs for: the AI's navigation
// graph, whether its path request manager exists (without one the search
// skips its goal check), the player a moving unit belongs to, the threat
// maps of the players, and the time of the AI's world. The game's set-up
// chooses the one in use (tests choose their own); while none is chosen
// there is no AI: no graph, no request manager, no threat maps, no world.
// Asked from the navigation worker thread, so answers must be safe to read
// there.
#pragma once

#include <vector>

class NavGraph;
class NavThreatMap;
class NavUnit;

class NavAIServices {
public:
    // The one in use; null while none is chosen.
    static NavAIServices* Get();
    static void Choose(NavAIServices* services);

    // The AI's navigation graph; null when it has none.
    virtual NavGraph* GetPathGraph() const = 0;
    virtual bool HasPathRequestManager() const = 0;
    // The key of the unit's player in the threat maps; -1 when it has none.
    virtual int GetPlayerOf(const NavUnit& unit) const = 0;
    // Appends the threat map of every player except the given one, in the
    // players' order; answers the number of maps appended.
    virtual int CollectThreatMaps(int player, std::vector<const NavThreatMap*>& out) const = 0;
    // The player's own threat map; null when it has none.
    virtual const NavThreatMap* GetThreatMap(int player) const = 0;
    // The time of the AI's world in milliseconds; false while the AI has no
    // world.
    virtual bool GetWorldTime(double& milliseconds) const = 0;

protected:
    ~NavAIServices() = default;
};
