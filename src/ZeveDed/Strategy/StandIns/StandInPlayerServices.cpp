#include "ZeveDed/Strategy/StandIns/StandInPlayerServices.h"

#include <string>

#include "standins/GameStandIns.h"

void StandInPlayerServices::Note(unsigned player, const char* step)
{
    gamestandins::StepLog().push_back("Player " + std::to_string(player) + " " + step);
}
