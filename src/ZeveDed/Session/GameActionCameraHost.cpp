#include "ZeveDed/Session/GameActionCameraHost.h"

#include <vector>

#include "ZeveDed/Control/CInputManager.h"
#include "ZeveDed/Control/PlayerController.h"
#include "ZeveDed/Entities/Buildings/Building.h"
#include "ZeveDed/Entities/Buildings/CommandCenter.h"
#include "ZeveDed/Entities/Interactive/InteractiveEntity.h"
#include "ZeveDed/Entities/Interactive/Units/Characters/Character.h"
#include "ZeveDed/Entities/Interactive/Units/Naval/Carrier.h"
#include "ZeveDed/Entities/Interactive/Units/Rizir.h"
#include "ZeveDed/Entities/Interactive/Units/Roridu.h"
#include "ZeveDed/Entities/Interactive/Units/Turret.h"
#include "ZeveDed/Session/CGame.h"
#include "ZeveDed/Session/SessionGroundTrace.h"
#include "ZeveDed/Shell/Framework.h"
#include "ZeveDed/Shell/GameConstants.h"
#include "ZeveDed/Shell/Hud.h"
#include "ZeveDed/Shell/UIManager.h"
#include "ZeveDed/Strategy/VHPlayer.h"
#include "world/qlr_baseworld.h"

control::PlayerController* GameActionCameraHost::Controller() const
{
    control::CInputManager* controls = control::CInputManager::Get();
    return controls ? &controls->GetPlayerController() : nullptr;
}

bool GameActionCameraHost::InCutscene() const
{
    return m_game.InCutscene();
}

bool GameActionCameraHost::IsInputHeld() const
{
    const UIManager* ui = GetUIManager();
    return ui && (ui->IsMainMenuOpen() || ui->IsOverlayScreenActive());
}

float GameActionCameraHost::GetTimeScale() const
{
    return m_game.GetTimeScale();
}

bool GameActionCameraHost::IsMapShown() const
{
    return m_game.IsMapShown();
}

bool GameActionCameraHost::IsGameOver() const
{
    return m_game.IsGameOver();
}

bool GameActionCameraHost::IsNetworkSession() const
{
    return m_game.HasNetHost();
}

bool GameActionCameraHost::IsClient() const
{
    return m_game.IsClient();
}

bool GameActionCameraHost::AllowsDeveloperActions() const
{
    const Framework* framework = GetFramework();
    return framework && framework->AllowsDeveloperActions();
}

qlr::BaseWorld* GameActionCameraHost::GetCurrentWorld() const
{
    return m_game.GetActionWorld();
}

game::GameEntity* GameActionCameraHost::GetCurrentUnit() const
{
    return dynamic_cast<game::GameEntity*>(m_game.GetCurrentUnit());
}

void GameActionCameraHost::SetCurrentCamera(qlr::Entity* camera)
{
    m_game.m_currentCamera = camera;
}

float GameActionCameraHost::GetConstant(int record, float fallback) const
{
    return GetGameConstants().Get(record, fallback);
}

game::CameraMotionInput GameActionCameraHost::GetMotionInput() const
{
    game::CameraMotionInput motion;
    const control::PlayerController* controller = Controller();
    if (!controller)
        return motion;
    // Key axes: 0 side (right positive), 1 forward, 2 up; the pad's
    // analogue values 0 lateral, 1 longitudinal.
    const InputState& state = controller->GetPlayerInputState();
    motion.analogForward = state.GetAnalog(1);
    motion.keyForward = state.GetKeyAxis(1).value;
    motion.analogSide = state.GetAnalog(0);
    motion.keySide = state.GetKeyAxis(0).value;
    motion.keyUp = state.GetKeyAxis(2).value;
    motion.sprint = state.GetExtraKey();
    motion.sprintAlt = state.IsButtonSet(0x10000);
    return motion;
}

game::CameraLookInput GameActionCameraHost::TakeLookInput()
{
    game::CameraLookInput look;
    control::PlayerController* controller = Controller();
    if (!controller)
        return look;
    LookInput& input = controller->GetLookInput();
    look.yaw = input.GetFirst();
    look.pitch = input.GetSecond();
    input.Clear();
    return look;
}

bool GameActionCameraHost::IsFreeLookOn() const
{
    const control::PlayerController* controller = Controller();
    return controller && controller->IsFreeLookHeld();
}

void GameActionCameraHost::UpdateTargetLock(game::GameEntity* unit, bool allTargets)
{
    VHPlayer* player = m_game.GetControlledPlayer();
    auto* locking = dynamic_cast<game::InteractiveEntity*>(unit);
    if (!player || !locking || unit != player->GetCurrentUnit())
        return;
    std::vector<qlr::Entity*> targets;
    for (unsigned i = 0; i < m_game.GetPlayerCount(); ++i) {
        const VHPlayer* side = m_game.GetPlayer(i);
        if (side && side != player)
            for (game::InteractiveEntity* entity : side->GetActiveEntities())
                targets.push_back(entity);
    }
    player->UpdateTargetLock(targets, locking, allTargets, float(m_game.GetWorldTimeSlice()));
}

void GameActionCameraHost::SelectHUDPanel(int panel)
{
    if (Hud* hud = m_game.GetScreenHud())
        hud->ShowHUDMessage(panel);
}

void GameActionCameraHost::SetHUDMotion(qlr::Entity* /*camera*/, const qlr::Vector3& angles, float height)
{
    if (UIManager* ui = GetUIManager())
        ui->SetHudMotion(angles, 0.0f, height, 0.0f, 0.0f, 0.0f);
}

void GameActionCameraHost::AddMessage(const char* text)
{
    m_game.AddMessage(text, -1, 2, nullptr, nullptr, nullptr, nullptr);
}

void GameActionCameraHost::PlayGameSound(const char* name)
{
    m_game.PlayGameSound(nullptr, name);
}

bool GameActionCameraHost::GetSubjectView(game::GameEntity* entity, qlr::Matrix43& view)
{
    if (auto* carrier = dynamic_cast<game::Carrier*>(entity)) {
        view = carrier->GetCameraMatrix();
        return true;
    }
    if (auto* aircraft = dynamic_cast<game::Rizir*>(entity)) {
        const qlr::BaseWorld* world = aircraft->GetWorld();
        view = aircraft->GetCameraMatrix(world ? static_cast<float>(world->GetTimeSlice()) : 0.0f);
        return true;
    }
    if (auto* vehicle = dynamic_cast<game::Roridu*>(entity)) {
        view = vehicle->GetCameraMatrix();
        return true;
    }
    if (auto* character = dynamic_cast<game::Character*>(entity)) {
        view = character->GetCameraMatrix();
        return true;
    }
    if (auto* turret = dynamic_cast<game::Turret*>(entity)) {
        turret->GetCameraMatrix(view);
        return true;
    }
    return false;
}

bool GameActionCameraHost::GetDeathView(game::GameEntity* entity, qlr::Matrix43& view)
{
    auto* unit = dynamic_cast<game::Unit*>(entity);
    const CCameraTemplate* row = unit ? unit->GetCameraDefinition() : nullptr;
    // A carrier's wreck is seen from its exterior view's row.
    if (auto* carrier = dynamic_cast<game::Carrier*>(entity); carrier && !row)
        row = carrier->GetExteriorCamera();
    if (row) {
        view = unit->GetViewMatrix(*row, view);
        return true;
    }
    // Any other interactive entity finishes the view itself. The identity
    // it answers without a view of its own would put the camera at the
    // world's origin: the camera stays where it is then.
    const auto* interactive = dynamic_cast<const game::InteractiveEntity*>(entity);
    if (!interactive)
        return false;
    qlr::Matrix43 finished;
    interactive->FinishDeathView(finished, view, 0);
    if (finished == qlr::Matrix43(true))
        return false;
    view = finished;
    return true;
}

qlr::Vector3 GameActionCameraHost::TraceWorld(const qlr::Vector3& from, const qlr::Vector3& to,
                                              game::GameEntity* ignored)
{
    game::InteractiveSession::GroundHit hit;
    if (SessionGroundTrace::Run(m_game.GetActionWorld(), from, to, ignored, false, hit))
        return hit.point;
    return to;
}

void GameActionCameraHost::TeleportCurrentObject(const qlr::Vector3& position, float yaw)
{
    const VHPlayer* player = m_game.GetControlledPlayer();
    if (auto* object = player ? dynamic_cast<game::InteractiveEntity*>(player->GetCurrentUnit()) : nullptr)
        object->Teleport(position, yaw);
}

bool GameActionCameraHost::IsInCaptureZone(const qlr::Vector3& position)
{
    return m_game.FindTrackedAt(position, 0) != nullptr;
}

void GameActionCameraHost::CaptureAt(const qlr::Vector3& position, bool flag)
{
    auto* building = dynamic_cast<game::Building*>(m_game.FindTrackedAt(position, flag ? 1 : 0));
    if (building)
        building->TryCapture(nullptr, m_game.GetControlledPlayer(), 3520);
}

void GameActionCameraHost::UseOn(qlr::Instance* instance, const qlr::Vector3& cameraPosition)
{
    VHPlayer* player = m_game.GetControlledPlayer();
    if (!player)
        return;
    // A command centre is built for the player (a standing one is left as
    // it is).
    if (auto* centre = dynamic_cast<game::CommandCenter*>(instance)) {
        centre->BuildByPlayer(player);
        return;
    }
    if (game::GameEntity* nearest = m_game.FindNearestTracked(player, cameraPosition, nullptr, nullptr))
        player->SetCurrentObject(nearest, false, false, false);
}
