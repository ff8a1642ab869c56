#include "standins/StandInHud.h"

#include <string>

#include "ZeveDed/Shell/UIManager.h"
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
    // The live feed, the part of the display that is built, draws it.
    if (UIManager* ui = GetUIManager())
        ui->ShowMainWorld(world);
}

void StandInHud::ShowStrategicDisplay(bool show)
{
    m_displayState = show ? 1 : 2;
    // The live feed sits in its corner over the map and fills the screen
    // in the action view.
    if (UIManager* ui = GetUIManager())
        ui->SetMainWorldFull(!show);
}

void StandInHud::StopDialog()
{
    StepLog().emplace_back("StopDialog");
}

void StandInHud::ShowHUDMessage(int id)
{
    if (UIManager* ui = GetUIManager())
        ui->SelectHudPanel(id);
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
