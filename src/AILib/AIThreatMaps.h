// The players' threat maps as the AI keeps them: CollectThreatMaps appends
// the map of every player except the given one (an AI object's player, its
// script object) and answers how many maps the list holds. The AI
// implements it and the game's set-up chooses it; without one there are no
// threat maps.
#pragma once

#include <vector>

#include "AILib/Pathfinding/ThreatMap.h"

namespace qlr {
class Instance;
}

class AIThreatMaps {
public:
    virtual ~AIThreatMaps() = default;

    static AIThreatMaps* Get() { return Chosen(); }
    static void Choose(AIThreatMaps* maps) { Chosen() = maps; }

    virtual int CollectThreatMaps(const qlr::Instance* player, std::vector<const ThreatMap*>& maps) const = 0;

private:
    static AIThreatMaps*& Chosen()
    {
        static AIThreatMaps* chosen = nullptr;
        return chosen;
    }
};
