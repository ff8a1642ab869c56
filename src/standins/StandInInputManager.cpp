#include "standins/StandInInputManager.h"

#include "standins/GameStandIns.h"

namespace gamestandins {

StandInInputManager::StandInInputManager()
{
    StepLog().push_back("CreateControlsModule");
}

void StandInInputManager::Update(float timeSlice)
{
    ++m_steps;
    m_lastSlice = timeSlice;
}

InputManager* MakeInputManager()
{
    return new StandInInputManager();
}

} // namespace gamestandins
