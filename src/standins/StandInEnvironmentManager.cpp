#include "standins/StandInEnvironmentManager.h"

#include "standins/GameStandIns.h"

namespace gamestandins {

EnvironmentManager* MakeEnvironmentManager()
{
    return new StandInEnvironmentManager();
}

} // namespace gamestandins
