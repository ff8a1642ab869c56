// The island AI's side from the game's players: the AI side of the player
// that holds the current island (the neutral player's when nobody holds
// it).
#pragma once

#include "ZeveDed/AI/IslandTacticsSides.h"

class SessionIslandTacticsSides : public game::IslandTacticsSides {
public:
    Player* GetIslandDefenderSide() override;
};
