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
    // No developer setting turns the teleport and capture actions on here.
    bool AllowsDeveloperActions() const override { return false; }
    qlr::BaseWorld* GetCurrentWorld() const override;
    game::GameEntity* GetCurrentUnit() const override;
    void SetCurrentCamera(qlr::Entity* camera) override;
    float GetConstant(int record, float fallback) const override;

    game::CameraMotionInput GetMotionInput() const override;
    game::CameraLookInput TakeLookInput() override;
    bool IsFreeLookOn() const override;

    void SelectHUDPanel(int panel) override;
    // The heads-up display keeps no free-flight readout.
    void SetHUDMotion(qlr::Entity*, const qlr::Vector3&, float) override {}
    // The player keeps no target lock that follows the camera.
    void UpdateTargetLock(game::GameEntity*, bool) override {}
    void AddMessage(const char* text) override;
    void PlayGameSound(const char* name) override;

    bool GetSubjectView(game::GameEntity* entity, qlr::Matrix43& view) override;
    // No unit gives a view of its own wreck.
    bool GetDeathView(game::GameEntity*, qlr::Matrix43&) override { return false; }
    qlr::Vector3 TraceWorld(const qlr::Vector3& from, const qlr::Vector3& to, game::GameEntity* ignored) override;

    // The developer actions never act (see AllowsDeveloperActions).
    void TeleportCurrentObject(const qlr::Vector3&, float) override {}
    bool IsInCaptureZone(const qlr::Vector3&) override { return false; }
    void CaptureAt(const qlr::Vector3&, bool) override {}
    // The player entity nearest the camera: no use step answers it yet.
    void UseOn(qlr::Instance*, const qlr::Vector3&) override {}

private:
    control::PlayerController* Controller() const;

    CGame& m_game;
};
