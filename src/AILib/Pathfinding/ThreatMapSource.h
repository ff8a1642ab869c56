// Where the graphs find the threat of the other sides: the threat map set
// of every side but the agent's own. The AI manager answers it; a graph
// without one applies no threat limit.
#pragma once

#include <vector>

class NavUnit;
class ThreatMapSet;

class ThreatMapSource {
public:
    // Appends the sets of every side other than the agent's player.
    virtual void CollectThreatMaps(const NavUnit* agent, std::vector<const ThreatMapSet*>& out) const = 0;

protected:
    ~ThreatMapSource() = default;
};
