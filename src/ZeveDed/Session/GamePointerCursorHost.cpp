#include "ZeveDed/Session/GamePointerCursorHost.h"

#include "ZeveDed/Control/PlayerController.h"
#include "ZeveDed/Control/StrategyCamera.h"
#include "ZeveDed/Entities/GameEntity.h"
#include "ZeveDed/Entities/Interactive/InteractiveEntity.h"
#include "ZeveDed/Session/CGame.h"
#include "ZeveDed/Shell/AIManager.h"
#include "ZeveDed/Strategy/VHPlayer.h"

void GamePointerCursorHost::Install(const control::PlayerController* controller)
{
    m_controller = controller;
    PointerCursorHost::Install(this);
}

void GamePointerCursorHost::Withdraw()
{
    if (PointerCursorHost::Get() == this)
        PointerCursorHost::Install(nullptr);
    m_controller = nullptr;
}

qlr::Vector3 GamePointerCursorHost::GetPointerPoint()
{
    return m_game.GetCursorPos();
}

bool GamePointerCursorHost::GetStrategyCameraFlag()
{
    const game::StrategyCamera* camera = m_game.GetStrategyCamera();
    return camera && camera->CanSelectIsland();
}

VHPlayer* GamePointerCursorHost::GetControlledPlayer()
{
    return m_game.GetControlledPlayer();
}

game::InteractiveEntity* GamePointerCursorHost::GetCurrentUnit()
{
    const VHPlayer* player = m_game.GetControlledPlayer();
    return player ? dynamic_cast<game::InteractiveEntity*>(player->GetCurrentUnit()) : nullptr;
}

qlr::Vector3 GamePointerCursorHost::Strategy2Action(const qlr::Vector3& map)
{
    return m_game.Strategy2Action(map);
}

game::InteractiveEntity* GamePointerCursorHost::GetPointedEntity()
{
    game::GameEntity* pointed = m_game.GetPointedUnit() ? m_game.GetPointedUnit() : m_game.GetPointedMarker();
    return pointed ? dynamic_cast<game::InteractiveEntity*>(pointed->GetShownEntity()) : nullptr;
}

float GamePointerCursorHost::GetEdgeScrollHeading()
{
    return m_controller ? m_controller->GetMapInput().edgeHeading : 0.0f;
}

const AIManager* GamePointerCursorHost::GetAI()
{
    return GetAIManager();
}

bool GamePointerCursorHost::GiveDragOrder(const qlr::Vector3& start, const qlr::Vector3& end)
{
    VHPlayer* player = m_game.GetControlledPlayer();
    if (!player)
        return false;
    player->SelectInRectangle(start, end);
    return true;
}
