// The state of the game a player reads and marks: the strategy state that
// the analysis runs over again once marked, and the game's state 1 (the
// carrier's island is the game's then). Get answers the one the game's
// set-up chose.
#pragma once

class PlayerGameState {
public:
    virtual ~PlayerGameState() = default;

    static PlayerGameState& Get();
    static void Choose(PlayerGameState* state);

    // The game's strategy state changed (the analysis runs again).
    virtual void MarkStrategyDirty() = 0;
    virtual bool IsGameStateOne() const = 0;
};
