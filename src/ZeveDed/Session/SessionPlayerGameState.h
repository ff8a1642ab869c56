// The game's state as the players read and mark it, answered by the running
// game object: a change of the strategy state marks the game's strategic
// analysis to run again on its next frame, and the game's state 1 is the
// game object's own. Without a game nothing is marked and the state is not 1.
#pragma once

#include "ZeveDed/Strategy/PlayerGameState.h"

class SessionPlayerGameState : public PlayerGameState {
public:
    void MarkStrategyDirty() override;
    bool IsGameStateOne() const override;
};
