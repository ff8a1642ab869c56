#include "standins/StandInHud.h"

#include <string>

#include "standins/GameStandIns.h"
#include "standins/StandInTimeWarp.h"

namespace gamestandins {

bool StandInHud::BeginViewChange(bool toMap)
{
    StepLog().emplace_back(toMap ? "ViewChange map" : "ViewChange action");
    if (m_animated)
        m_displayState = 3;
    return m_animated;
}

void StandInHud::SetStrategicMode(int mode)
{
    StepLog().push_back("StrategicMode " + std::to_string(mode));
}

void StandInHud::ShowMainWorld(qlr::BaseWorld* world)
{
    StepLog().emplace_back(world ? "HUD ShowWorld" : "HUD DetachWorld");
}

void StandInHud::StopDialog()
{
    StepLog().emplace_back("StopDialog");
}

TimeWarpController* StandInHud::CreateTimeWarp()
{
    StepLog().emplace_back("CreateTimeWarp");
    return new StandInTimeWarp();
}

Hud* MakeHud()
{
    return new StandInHud();
}

} // namespace gamestandins
