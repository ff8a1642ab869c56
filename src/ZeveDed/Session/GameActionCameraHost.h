// What the action camera sees of the session: the cutscene, the menus and
// overlays, the time scale, the shown view, the network side, the action
// world and the controlled player's current unit; the local player's
// movement and look input from the controls module's controller; the
// heads-up display's panel; the units' own camera views; and the world
// trace along the camera's axis. The session owns one and gives it to the
// camera class while the session lives.
#pragma once

#include "ZeveDed/Control/ActionCameraHost.h"

class CGame;

namespace control {
class PlayerController;
}

class GameActionCameraHost : public game::ActionCameraHost {
public:
    explicit GameActionCameraHost(CGame& game) : m_game(game) {}

    bool InCutscene() const override;
    bool IsInputHeld() const override;
    float GetTimeScale() const override;
    bool IsMapShown() const override;
    bool IsGameOver() const override;
    bool IsNetworkSession() const override;
    bool IsClient() const override;
    // The settings' developer switch ("developeractions" of "misc").
    bool AllowsDeveloperActions() const override;
    qlr::BaseWorld* GetCurrentWorld() const override;
    game::GameEntity* GetCurrentUnit() const override;
    void SetCurrentCamera(qlr::Entity* camera) override;
    float GetConstant(int record, float fallback) const override;

    game::CameraMotionInput GetMotionInput() const override;
    game::CameraLookInput TakeLookInput() override;
    bool IsFreeLookOn() const override;

    void SelectHUDPanel(int panel) override;
    // The free flight's heading and pitch, its height as the second readout.
    void SetHUDMotion(qlr::Entity* camera, const qlr::Vector3& angles, float height) override;
    // The controlled player's lock over the other sides' active entities.
    void UpdateTargetLock(game::GameEntity* unit, bool allTargets) override;
    void AddMessage(const char* text) override;
    void PlayGameSound(const char* name) override;

    bool GetSubjectView(game::GameEntity* entity, qlr::Matrix43& view) override;
    // A unit with a camera row (a carrier: its exterior row) orbits its
    // wreck from the start given; other entities give none.
    bool GetDeathView(game::GameEntity* entity, qlr::Matrix43& view) override;
    qlr::Vector3 TraceWorld(const qlr::Vector3& from, const qlr::Vector3& to, game::GameEntity* ignored) override;

    void TeleportCurrentObject(const qlr::Vector3& position, float yaw) override;
    // A tracked building whose zone holds the position.
    bool IsInCaptureZone(const qlr::Vector3& position) override;
    void CaptureAt(const qlr::Vector3& position, bool flag) override;
    // A command centre is built for the controlled player; on anything
    // else the player's own entity nearest the camera becomes its current
    // object.
    void UseOn(qlr::Instance* instance, const qlr::Vector3& cameraPosition) override;

private:
    control::PlayerController* Controller() const;

    CGame& m_game;
};
