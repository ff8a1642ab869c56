#include "ZeveDed/Strategy/StandIns/StandInPlayerWorldSteps.h"

#include "standins/GameStandIns.h"

void StandInPlayerWorldSteps::Note(unsigned player, const std::string& step)
{
    gamestandins::StepLog().push_back("Player " + std::to_string(player) + " " + step);
}
