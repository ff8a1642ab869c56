// The strategy layer's evaluation of the archipelago as the session drives
// it: it fills the island importance table from the game's islands and
// players (one record per island, by index, each with one entry for every
// player after the neutral one).
#pragma once

#include <vector>

class IslandImportanceTable;
class IslandModel;
class VHPlayer;

class StrategicEvaluation {
public:
    virtual ~StrategicEvaluation() = default;
    virtual void RefillIslandImportance(IslandImportanceTable& table, const std::vector<IslandModel*>& islands,
                                        const std::vector<VHPlayer*>& players) = 0;
};
