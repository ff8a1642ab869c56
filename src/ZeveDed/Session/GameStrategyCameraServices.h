// What the strategy camera sees of the session: the CameraZoom rows, the
// control mode, the loads that hold it still, the shown map, the map point
// under the cursor and the islands near it, the carriers of the controlled
// player and of its opponent and the controlled player's current unit (all
// in map units); and the local player's map and zoom
// input from the controls module's controller. The session owns one and
// gives it to the camera class while the session lives.
#pragma once

#include "ZeveDed/Control/StrategyCameraServices.h"

namespace qlr {
class Entity;
}

class CGame;

namespace control {
class PlayerController;
}

class GameStrategyCameraServices : public game::StrategyCameraServices {
public:
    explicit GameStrategyCameraServices(CGame& game) : m_game(game) {}

    std::vector<const CCameraZoomTemplate*> GetZoomRecords() const override;
    bool IsControlModeFull() const override;
    bool IsActionWorldLoading() const override;
    bool IsLoadingGame() const override;
    bool IsMapShown() const override;
    void OnGameEvent(const char* name) override;
    qlr::Vector3 GetMapCursorPoint() const override;
    int FindNearestIsland(const qlr::Vector3& point) const override;
    bool GetIsland(int area, qlr::Vector3& position, float& areaSize) const override;
    bool GetOwnCarrierPosition(qlr::Vector3& position) const override;
    bool GetEnemyCarrierPosition(qlr::Vector3& position) const override;
    bool GetCurrentUnitPosition(qlr::Vector3& position) const override;

    bool IsMapInputAllowed() const override;

    void TakeMapAxes(float& x, float& y) override;
    bool IsMapDragging() const override;
    float GetZoomPrevious() const override;
    float TakeZoomSteps() override;
    void ResetZoomInput() override;

private:
    control::PlayerController* Controller() const;
    bool MapPositionOf(const qlr::Entity* entity, qlr::Vector3& position) const;

    CGame& m_game;
};
