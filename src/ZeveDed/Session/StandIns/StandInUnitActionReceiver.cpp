#include "ZeveDed/Session/StandIns/StandInUnitActionReceiver.h"

#include <string>

#include "standins/GameStandIns.h"

void StandInUnitActionReceiver::Act(unsigned kind, unsigned player, std::uint32_t unit, unsigned index,
                                    unsigned flag, float value)
{
    gamestandins::StepLog().push_back("unit action " + std::to_string(kind) + " player " + std::to_string(player) +
                                      " unit " + std::to_string(unit) + " index " + std::to_string(index) +
                                      " flag " + std::to_string(flag) + " value " + std::to_string(value));
}
