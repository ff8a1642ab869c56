// A unit's sensor table in the game: the AI's table, whose every pass for
// the targeting (the sensors' collection) is timed and told to the fight's
// tally.
#pragma once

#include "AILib/SensorTable.h"

namespace game {

class UnitSensorTable : public tideai::SensorTable {
public:
    bool Collect(std::vector<Object*>& candidates) override;
};

} // namespace game
