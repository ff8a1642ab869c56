// The session's two cameras: the action camera (made with each action
// world as its start camera, or read back with a saved game) and the
// strategy camera of the strategy world, made with the strategic view. It
// owns what the camera classes ask of the session and gives it to them
// while the session lives, steps the cameras each frame (the action camera
// after the action world's frame, for the controlled unit; the strategy
// camera with the strategic view's update, writing the map's world camera)
// and tells, once a session, the frames it followed and the zoom levels the
// map went through.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "ZeveDed/Session/GameActionCameraHost.h"
#include "ZeveDed/Control/StrategyCameraZoom.h"
#include "ZeveDed/Session/GameStrategyCameraServices.h"

class CGame;
class PlayerController;

namespace qlr {
class BaseWorld;
class SerializeInputAdapter;
class SerializeOutputAdapter;
} // namespace qlr

namespace game {
class ActionCamera;
class StrategyCamera;
} // namespace game

class SessionCameras {
public:
    // The session frames of the action camera that tell its matrix.
    static constexpr unsigned ToldFrames[] = {30, 90, 150};

    explicit SessionCameras(CGame& game);
    ~SessionCameras();
    SessionCameras(const SessionCameras&) = delete;
    SessionCameras& operator=(const SessionCameras&) = delete;

    // The camera classes ask this session (and its controller) from now on.
    void Install(PlayerController* controller);
    void Withdraw();

    // The game's action camera in the session's action world (null for none).
    game::ActionCamera* GetActionCamera() const;
    // The strategy world's camera, made at the strategic view's creation;
    // false when the script class is missing.
    bool CreateStrategyCamera(qlr::BaseWorld* world);
    game::StrategyCamera* GetStrategyCamera() const { return m_strategyCamera; }
    // The strategy world goes: its camera with it.
    void ForgetStrategyCamera();

    // After the action world's frame: the camera follows the controlled
    // player's current unit (the free camera steps itself).
    void StepActionCamera();
    // The map camera becomes the active one and writes the world camera;
    // it tells its level, its height and the map point it is centred on.
    void ActivateStrategyCamera();
    // The strategy camera's own update, then the map's world camera.
    void StepStrategyCamera();

    // The strategy camera's record in the session's save: written and read
    // only when the session has the camera.
    void WriteStrategyCamera(qlr::SerializeOutputAdapter& out) const;
    void ReadStrategyCamera(qlr::SerializeInputAdapter& in);

private:
    CGame& m_game;
    GameActionCameraHost m_actionHost;
    GameStrategyCameraServices m_strategyServices;
    game::StrategyCamera* m_strategyCamera = nullptr;
    std::unique_ptr<game::StrategyCameraZoom> m_mapZoom;
    bool m_installed = false;
    unsigned m_actionFrames = 0;
    std::string m_followed;
    std::vector<int> m_zoomLevels;
    bool m_zoomTold = false;
};
