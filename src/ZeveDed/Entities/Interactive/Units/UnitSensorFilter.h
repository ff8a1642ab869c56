// The sensor query of the units' searches: an AI object counts when it
// stands for a game entity that is a unit, whose script class is exactly
// "CommandCenter", or that is a rocket in flight.
#pragma once

#include "AILib/UnitSensorQuery.h"

namespace game {

class UnitSensorFilter : public tideai::UnitSensorQuery {
public:
    bool Accept(Object* candidate) override;
};

} // namespace game
