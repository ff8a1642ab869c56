// The number of the player a unit answers to, as the controller's input
// records are kept by it: the side of its record, else the side of its
// player object; -1 for a unit of no player.
#pragma once

namespace game {

class GameEntity;

int UnitPlayerNumber(GameEntity* unit);

} // namespace game
