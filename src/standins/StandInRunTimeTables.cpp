#include "standins/StandInRunTimeTables.h"

#include "standins/GameStandIns.h"

namespace gamestandins {

void StandInRunTimeTables::LoadGameConstants()
{
    StepLog().push_back("LoadGameConstants");
}

void StandInRunTimeTables::BuildEquipmentTables()
{
    StepLog().push_back("BuildEquipmentTables");
}

void StandInRunTimeTables::PreloadFonts()
{
    StepLog().push_back("PreloadFonts");
}

void StandInRunTimeTables::ReleasePreloadedFonts()
{
    StepLog().push_back("ReleasePreloadedFonts");
}

RunTimeTables* MakeRunTimeTables()
{
    return new StandInRunTimeTables();
}

} // namespace gamestandins
