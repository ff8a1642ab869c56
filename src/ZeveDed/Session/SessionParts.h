// The makers of the parts that the game object makes and owns and whose
// faces live with the session or below it but above the shell: the island
// AI's force groups and the islands' named objects, the map's order
// queries and the players' orders, the strategy layer's evaluation of the
// islands, the owner registry of the world's entities, the island AI's
// defence of the islands entered, and what answers
// the defences' and the island buildings' services that the game object
// does not answer itself. The game's set-up chooses them once
// (ChooseGameParts); each part comes from its own subsystem, or from its
// stand-in while that subsystem is not built. An entry that was never
// chosen is null: its part is not made.
#pragma once

class OwnerRegistry;
class StrategicEvaluation;

namespace game {
class DefenseServices;
class IslandDefence;
class IslandForces;
class IslandNamedObjects;
class MapOrderQueries;
class PlayerOrders;
} // namespace game

struct SessionParts {
    game::IslandForces* (*createIslandForces)() = nullptr;
    game::IslandNamedObjects* (*createIslandNamedObjects)() = nullptr;
    game::MapOrderQueries* (*createMapOrderQueries)() = nullptr;
    game::PlayerOrders* (*createPlayerOrders)() = nullptr;
    StrategicEvaluation* (*createStrategicEvaluation)() = nullptr;
    OwnerRegistry* (*createOwnerRegistry)() = nullptr;
    game::IslandDefence* (*createIslandDefence)() = nullptr;
    // The share of the defences' services that is not the game object's:
    // the game object installs its own services over the chosen ones only
    // with it made, one for its life.
    game::DefenseServices* (*createDefenseServices)() = nullptr;
};

void SetSessionParts(const SessionParts& parts);
const SessionParts& GetSessionParts();
