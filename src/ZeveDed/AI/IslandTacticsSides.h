// What the AI's set-up asks of the game's player list for the island AI of
// a world: the AI side its tactics work for, which is the side that holds
// the island being played, or the neutral side when no side holds it. The
// game chooses the one in use; without one the island AIs keep no side.
#pragma once

class Player;

namespace game {

class IslandTacticsSides {
public:
    virtual ~IslandTacticsSides() = default;

    static IslandTacticsSides* Get();
    static void Choose(IslandTacticsSides* sides);

    // Null when there is no island being played or its side has no AI side.
    virtual Player* GetIslandDefenderSide() = 0;
};

} // namespace game
