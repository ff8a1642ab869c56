#include "standins/StandInRunTimeTables.h"

#include "ZeveDed/Shell/GameConstants.h"
#include "datalib/DataTemplateStore.h"
#include "standins/GameStandIns.h"

namespace gamestandins {

void StandInRunTimeTables::LoadGameConstants()
{
    // The constants are real; the material sources, decals and camouflage
    // materials are not built yet.
    GetGameConstants().Load(DataTemplateStore::GetInstance());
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
