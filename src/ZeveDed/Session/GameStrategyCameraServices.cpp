#include "ZeveDed/Session/GameStrategyCameraServices.h"

#include "ZeveDed/Control/CInputManager.h"
#include "ZeveDed/Control/PlayerController.h"
#include "ZeveDed/Session/CGame.h"
#include "ZeveDed/Shell/GameView.h"
#include "ZeveDed/Shell/UIManager.h"
#include "ZeveDed/Strategy/VHPlayer.h"
#include "ZeveDed/World/IslandModel.h"
#include "datalib/DataTemplateStore.h"

control::PlayerController* GameStrategyCameraServices::Controller() const
{
    control::CInputManager* controls = control::CInputManager::Get();
    return controls ? &controls->GetPlayerController() : nullptr;
}

std::vector<const CCameraZoomTemplate*> GameStrategyCameraServices::GetZoomRecords() const
{
    std::vector<const CCameraZoomTemplate*> rows;
    const DataTemplateStore* store = DataTemplateStore::GetInstance();
    if (const auto* list = store ? store->GetCameraZoomList() : nullptr)
        for (const CCameraZoomTemplate* row : list->GetRecords())
            if (row && row->ID >= 0)
                rows.push_back(row);
    return rows;
}

bool GameStrategyCameraServices::IsControlModeFull() const
{
    return m_game.IsControlModeFull();
}

bool GameStrategyCameraServices::IsActionWorldLoading() const
{
    return m_game.IsActivating();
}

bool GameStrategyCameraServices::IsLoadingGame() const
{
    return m_game.IsLoadingGame();
}

bool GameStrategyCameraServices::IsMapShown() const
{
    return m_game.IsMapShown();
}

void GameStrategyCameraServices::OnGameEvent(const char* name)
{
    m_game.OnGameEvent(name);
}

qlr::Vector3 GameStrategyCameraServices::GetMapCursorPoint() const
{
    const qlr::Vector3& at = m_game.GetCursorPos();
    return qlr::Vector3(at.x, at.y, 0.0f);
}

int GameStrategyCameraServices::FindNearestIsland(const qlr::Vector3& point) const
{
    return m_game.FindNearestIsland2D(point.x, point.y);
}

bool GameStrategyCameraServices::GetIsland(int area, qlr::Vector3& position, float& areaSize) const
{
    const IslandModel* island = m_game.GetIsland(area);
    if (!island)
        return false;
    position = island->GetPosition();
    areaSize = island->GetAreaSize();
    return true;
}

bool GameStrategyCameraServices::MapPositionOf(const qlr::Entity* entity, qlr::Vector3& position) const
{
    if (!entity)
        return false;
    position = m_game.Action2Strategy(entity->IGetTranslation());
    position.z = 0.0f;
    return true;
}

bool GameStrategyCameraServices::GetOwnCarrierPosition(qlr::Vector3& position) const
{
    const VHPlayer* player = m_game.GetControlledPlayer();
    return player && MapPositionOf(player->GetCarrier(), position);
}

bool GameStrategyCameraServices::GetEnemyCarrierPosition(qlr::Vector3& position) const
{
    const VHPlayer* player = m_game.GetEnemyPlayer();
    return player && MapPositionOf(player->GetCarrier(), position);
}

bool GameStrategyCameraServices::GetCurrentUnitPosition(qlr::Vector3& position) const
{
    return MapPositionOf(m_game.GetCurrentUnit(), position);
}

qlr::Vector2 GameStrategyCameraServices::GetCursorPos() const
{
    float x = 0.0f, y = 0.0f, width = 0.0f, height = 0.0f;
    const GameView* view = m_game.GetGameView();
    if (view && view->GetMapPointer(x, y, width, height))
        return qlr::Vector2(x, y);
    return qlr::Vector2(0.0f, 0.0f);
}

bool GameStrategyCameraServices::GetViewSize(float& width, float& height) const
{
    float x = 0.0f, y = 0.0f;
    const GameView* view = m_game.GetGameView();
    return view && view->GetMapPointer(x, y, width, height) && width > 0.0f && height > 0.0f;
}

bool GameStrategyCameraServices::IsMapInputAllowed() const
{
    const UIManager* ui = GetUIManager();
    return m_game.IsMapShown() && !(ui && (ui->IsMenuShown() || ui->IsMainMenuOpen()));
}

void GameStrategyCameraServices::TakeMapAxes(float& x, float& y)
{
    x = y = 0.0f;
    control::PlayerController* controller = Controller();
    if (!controller)
        return;
    MapInput& map = controller->GetMapInput();
    x = map.scrollX + map.headingX;
    y = map.scrollY + map.headingY;
    map.scrollX = map.scrollY = 0.0f;
}

bool GameStrategyCameraServices::IsMapDragging() const
{
    const control::PlayerController* controller = Controller();
    return controller && controller->GetMapInput().dragging;
}

float GameStrategyCameraServices::GetZoomPrevious() const
{
    const control::PlayerController* controller = Controller();
    return controller ? controller->GetZoom().previous : 0.0f;
}

float GameStrategyCameraServices::TakeZoomSteps()
{
    control::PlayerController* controller = Controller();
    if (!controller)
        return 0.0f;
    ZoomInput& zoom = controller->GetZoom();
    const float steps = zoom.steps;
    zoom.steps = 0.0f;
    return steps;
}

void GameStrategyCameraServices::ResetZoomInput()
{
    control::PlayerController* controller = Controller();
    if (!controller)
        return;
    ZoomInput& zoom = controller->GetZoom();
    zoom.previous = zoom.level = zoom.beforeStep = zoom.blend = 0.0f;
}
