#include "ZeveDed/Session/StandIns/StandInUnitActionReceiver.h"

#include <string>

#include "ZeveDed/Entities/GameEntity.h"
#include "standins/GameStandIns.h"

void StandInUnitActionReceiver::Act(unsigned kind, game::GameEntity& unit, unsigned index, float value)
{
    gamestandins::StepLog().push_back("unit action " + std::to_string(kind) + " unit " +
                                      std::to_string(unit.GetID()) + " index " + std::to_string(index) +
                                      " value " + std::to_string(value));
}
