#include "standins/StandInEnvironmentManager.h"

#include <algorithm>
#include <string>

#include "standins/GameStandIns.h"
#include "world/qlr_baseworld.h"

namespace gamestandins {

namespace {

unsigned PreparedKeyOf(const qlr::BaseWorld* world)
{
    return world ? world->GetSerial() : 0;
}

} // namespace

bool StandInEnvironmentManager::IsGameWorldPrepared(qlr::BaseWorld* world) const
{
    return m_prepared.count(PreparedKeyOf(world)) != 0;
}

void StandInEnvironmentManager::PrepareGameWorld(qlr::BaseWorld* world)
{
    m_prepared.insert(PreparedKeyOf(world));
    StepLog().emplace_back("PrepareGameWorld");
}

void StandInEnvironmentManager::SetUpMenuPostProcess(qlr::BaseWorld*)
{
    StepLog().emplace_back("MenuPostProcess");
}

void StandInEnvironmentManager::AfterWorldLoad(qlr::BaseWorld*)
{
    StepLog().emplace_back("AfterWorldLoad");
}

void StandInEnvironmentManager::AfterWorldDisplay(qlr::BaseWorld*)
{
    StepLog().emplace_back("AfterWorldDisplay");
}

void StandInEnvironmentManager::ClearWorldEventHandler(qlr::BaseWorld* world)
{
    m_prepared.erase(PreparedKeyOf(world));
    StepLog().emplace_back("ClearWorldEventHandler");
}

void StandInEnvironmentManager::SetMode(int mode)
{
    StepLog().push_back("EnvironmentMode " + std::to_string(mode));
    m_saved.mode = static_cast<unsigned>(mode);
}

void StandInEnvironmentManager::RestoreSavedState(const SavedState& state)
{
    StepLog().push_back("RestoreEnvironment " + std::to_string(state.mode));
    m_saved = state;
}

void StandInEnvironmentManager::ClearWeather()
{
    StepLog().emplace_back("ClearWeather");
}

void StandInEnvironmentManager::UpdateIslandOwner()
{
    StepLog().emplace_back("UpdateIslandOwner");
}

void StandInEnvironmentManager::ReleaseSoundEnvironment()
{
    StepLog().emplace_back("ReleaseSoundEnvironment");
}

void StandInEnvironmentManager::StopRadio()
{
    StepLog().emplace_back("StopRadio");
}

void StandInEnvironmentManager::AddCarrierListener(CarrierListener* listener)
{
    if (listener && std::find(m_carrierListeners.begin(), m_carrierListeners.end(), listener) == m_carrierListeners.end())
        m_carrierListeners.push_back(listener);
}

void StandInEnvironmentManager::RemoveCarrierListener(CarrierListener* listener)
{
    m_carrierListeners.erase(std::remove(m_carrierListeners.begin(), m_carrierListeners.end(), listener),
                             m_carrierListeners.end());
}

EnvironmentManager* MakeEnvironmentManager()
{
    return new StandInEnvironmentManager();
}

} // namespace gamestandins
