// The unit actions' receiver until the players, units and carriers take
// it: each action is noted in the step log as "unit action <kind> player
// <number> unit <ID> index <index> flag <flag> value <value>".
#pragma once

#include "ZeveDed/Session/UnitActionReceiver.h"

class StandInUnitActionReceiver : public UnitActionReceiver {
public:
    void Act(unsigned kind, unsigned player, std::uint32_t unit, unsigned index, unsigned flag,
             float value) override;
};
