#include "standins/StandInSaveManager.h"

#include "standins/GameStandIns.h"

namespace gamestandins {

StandInSaveManager::StandInSaveManager()
{
    StepLog().push_back("CreateSaveManager");
}

void StandInSaveManager::MarkListDirty()
{
    StepLog().push_back("MarkSaveListDirty");
}

bool StandInSaveManager::LoadGame(const char*)
{
    StepLog().push_back("LoadGame");
    return true;
}

SaveManager* MakeSaveManager()
{
    return new StandInSaveManager();
}

} // namespace gamestandins
