// What the path search asks of the game's AI, answered by the world's AI
// manager (the one GetInstance answers, when there is one): whether a path
// request manager is chosen, the AI world's time, and the players' threat
// map sets, an object's own player's set and every other player's.
//
// Threads: the path finder's thread asks while the main thread runs the AI;
// the manager's sets are made at the world's set-up and go at its teardown
// (or with their player), while no search runs.
#pragma once

#include "AILib/Pathfinding/PathSearchAI.h"

class AIPathSearch : public PathSearchAI {
public:
    bool HasPathRequestManager() const override;
    bool GetWorldTime(double* ms) const override;
    // An agent that is no AI object, or whose object has no player, gets
    // every player's set.
    int CollectThreatMaps(const NavUnit* unit, std::vector<const ThreatMapSet*>& maps) const override;
    const ThreatMapSet* GetThreatMap(const NavUnit* unit) const override;
};
