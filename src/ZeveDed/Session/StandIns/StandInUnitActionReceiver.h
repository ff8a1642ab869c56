// The unit's own operations of the unit actions, which no unit class gives
// yet (the control value, a controlled part's value, the part item): each
// is noted in the step log as "unit action <kind> unit
// <ID> index <index> value <value>".
#pragma once

#include "ZeveDed/Session/UnitActionReceiver.h"

class StandInUnitActionReceiver : public UnitActionReceiver {
public:
    void Act(unsigned kind, game::GameEntity& unit, unsigned index, float value) override;
};
