// The running frame of the session as the main loop calls it, and the
// debug manager's view of the game.
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "ZeveDed/Session/CGame.h"
#include "AILib/AIManager.h"
#include "ZeveDed/Session/DebugSpawner.h"
#include "ZeveDed/Session/FilmGrainFlicker.h"
#include "materials/qlr_material.h"
#include "materials/qlr_matfilmgrain.h"
#include "ZeveDed/Shell/AIManager.h"
#include "ZeveDed/Shell/Achievements.h"
#include "ZeveDed/Shell/CutscenePlayer.h"
#include "ZeveDed/Shell/EnvironmentManager.h"
#include "ZeveDed/Shell/Hud.h"
#include "ZeveDed/Session/GameHudMarkers.h"
#include "core/qlr_timer.h"
#include "sound/qlr_xenvironmentvolume.h"
#include "sound/qlr_xsoundsystem.h"
#include "ZeveDed/Entities/FightTally.h"
#include "ZeveDed/Entities/GameEntity.h"
#include "ZeveDed/Entities/Interactive/InteractiveEntity.h"
#include "ZeveDed/Entities/StandIns/EntityAI.h"
#include "ZeveDed/Strategy/GameProduction.h"
#include "ZeveDed/Strategy/VHPlayer.h"
#include "ZeveDed/World/IslandModel.h"
#include "ZeveDed/World/WorldEnvironment.h"
#include "ZeveDed/Shell/TimeWarpController.h"
#include "ZeveDed/Entities/IslandMemory.h"
#include "ZeveDed/Shell/UIManager.h"
#include "core/qlr_logseam.h"
#include "scriptapi/qlr_quellarscript.h"
#include "script/qlr_scriptnative.h"
#include "ZeveDed/Strategy/VHPlayer.h"
#include "world/qlr_baseworld.h"
#include "world/qlr_camera.h"
#include "world/qlr_shapes.h"
#include "datalib/DataTemplateStore.h"
#include "widgets/qlr_widget.h"

void CGame::MakeActionWorldCurrent()
{
    if (m_actionWorld)
        m_actionWorld->SetCurrent();
}

double CGame::GetWorldTimeSlice()
{
    if (m_actionWorld)
        return m_actionWorld->GetTimeSlice();
    return m_menuWorld ? m_menuWorld->GetTimeSlice() : 0.0;
}

void CGame::UpdateFrame(double engineSliceSeconds, double engineTime)
{
    // The session's host is serviced every frame, also while its world
    // loads.
    UpdateNetwork(1);
    if (!m_actionWorld) {
        // Behind the main menu only the menu world plays, with its looped
        // cutscene.
        if (m_cutscenes)
            m_cutscenes->Update(static_cast<float>(engineSliceSeconds));
        if (m_menuWorld) {
            WorldEnvironment::Update(m_menuWorld, GetGameSpeed());
            m_menuWorld->SetCurrent();
            m_menuWorld->Play(engineSliceSeconds, engineTime);
        }
        m_deferredCalls.Execute();
        // The menus still take their frame (the telemetry step advances
        // the UI manager).
        UpdateTelemetry(static_cast<float>(engineSliceSeconds));
        return;
    }
    const uint64_t start = qlr::Timer::GetTicks();
    ++m_frames;
    CountFrame();
    m_timeSlice = engineSliceSeconds;
    Update(engineSliceSeconds, engineTime);
    // The update may have ended the game, which destroys the world.
    if (m_actionWorld) {
        WorldEnvironment::Update(m_actionWorld, GetGameSpeed());
        UpdateStrategic(false);
    }
    UpdateTelemetry(static_cast<float>(engineSliceSeconds));
    // The update may have ended the game (the debug manager's exit), which
    // destroys the world: the game over runs only with a world.
    if (m_actionWorld)
        UpdateGameOver(static_cast<float>(m_actionWorld->GetTimeSlice()));
    m_deferredCalls.Execute();
    if (Achievements* achievements = GetAchievements(); achievements && m_actionWorld)
        achievements->Update(static_cast<float>(m_actionWorld->GetTimeSlice()));
    m_subsystems.saves.ProcessPendingAutosave();
    const double ms = qlr::Timer::TicksToTime(qlr::Timer::GetTicks() - start, 1000);
    m_frameMsTotal += ms;
    m_slowestFrameMs = std::max(m_slowestFrameMs, ms);
    m_subsystems.match.Step(ms);
}

void CGame::Update(double engineSliceSeconds, double engineTime)
{
    // The cutscenes' deferred loads and their frame, before the worlds.
    if (m_cutscenes)
        m_cutscenes->Update(static_cast<float>(engineSliceSeconds));
    // The control room plays while it is shown or a cutscene plays in it.
    if (m_bridgeShown || (m_bridgeWorld && m_cutscenes && m_cutscenes->HasCurrent() &&
                          m_cutscenes->GetCurrentWorld() == m_bridgeWorld))
        UpdateBridgeWorld(engineSliceSeconds, engineTime);
    if (!m_actionWorld)
        return;
    if (!m_mainMenuShown)
        UpdateIslands();
    const auto t = static_cast<float>(m_actionWorld->GetTimeSlice());
    m_actionWorld->SetCurrent();
    if (!IsClient() && !IsCutsceneRunning()) {
        for (unsigned i = 0; i < m_playerCount; ++i)
            m_players[i]->Update(t, t, false);
        // The AI tick of the units' plans.
        game::EntityAI::RunPlans();
        game::FightTally::Current().OnFrame();
        // The islands hand what they mined to their owners' production.
        for (IslandModel* island : m_islands) {
            island->AdvanceTypeChange(t);
            island->AddMinedResources(t);
        }
    }
    // The client clock follows the world's time from the world's start.
    const double worldTime = m_actionWorld->GetTime();
    if (!(worldTime > 0.0))
        m_lastWorldTime = worldTime;
    m_clientTime += static_cast<float>(worldTime - m_lastWorldTime);
    m_lastWorldTime = worldTime;
    if (qlr::ShapeCollection* shapes = m_actionWorld->GetShapeCollection())
        shapes->FlushShapes();
    EnvironmentManager* environment = GetEnvironmentManager();
    if (environment && environment->IsDarkSky() != m_darkSky) {
        m_darkSky = !m_darkSky;
        // A copy each: a light may leave its list as it switches.
        for (game::GameEntity* entity : std::vector<game::GameEntity*>(m_trackedEntities))
            entity->SwitchLights(m_darkSky);
        for (game::GameEntity* entity : std::vector<game::GameEntity*>(m_lightEntities))
            entity->SwitchLights(m_darkSky);
    }
    UpdateSoundEnvironment();
    if (m_actionShown && environment)
        environment->Step(t);
    m_actionWorld->Play(engineSliceSeconds, engineTime);
    m_actionWorld->SetCurrent();
    m_subsystems.cameras.StepActionCamera();
    // The world's frame steps its AI once (the game's AI then lets the busy
    // objects far from the controlled unit sleep).
    if (AIManager* ai = GetAIManager())
        ai->UpdateWorld(t);
    AdvanceClocks(t, m_daySpeed, GetGameSpeed());
    if (m_timeWarp)
        m_timeWarp->Advance(t);
    // The debug manager is stepped here and nowhere else. Its step may end
    // the game, which destroys the world.
    m_debug.Update(*this, t);
    if (DebugSpawner* spawner = m_subsystems.worlds.GetSpawner(); spawner && m_actionWorld) {
        spawner->WatchDrill(*this, static_cast<float>(m_actionWorld->GetTimeSlice()));
        spawner->WatchCarriers(*this, static_cast<float>(m_actionWorld->GetTimeSlice()));
    }
    m_persistent->Recover(t);
    if (m_actionWorld)
        m_actionWorld->SetCurrent();
}

unsigned CGame::FindListenerEnvironment() const
{
    const EnvironmentManager* environment = GetEnvironmentManager();
    const qlr::XEnvironmentVolume* volumes = environment && m_actionWorld ? environment->GetSoundVolumes(m_actionWorld) : nullptr;
    if (!volumes)
        return qlr::XEnvironmentVolume::NO_ENVIRONMENT;
    const qlr::Vector3 at = m_actionWorld->GetCamera(m_actionWorld->GetListenerCamera()).m_Camera.m[3];
    // The innermost volume that holds the listener, else the root: the
    // world's default.
    return volumes->GetEnvironmentAt(at);
}

void CGame::UpdateSoundEnvironment()
{
    const unsigned environment = FindListenerEnvironment();
    qlr::XSoundSystem* sound = qlr::XSoundSystem::GetCurrent();
    if (!sound || environment == m_soundEnvironment)
        return;
    // The sound system keeps the environment until it changes.
    m_soundEnvironment = environment;
    if (environment != qlr::XEnvironmentVolume::NO_ENVIRONMENT)
        sound->SetEnvironment(0, environment, qlr::XEnvironmentVolume::NO_ENVIRONMENT, 0.0f);
}

void CGame::AddLightEntity(game::GameEntity* entity)
{
    const auto at = std::lower_bound(m_lightEntities.begin(), m_lightEntities.end(), entity);
    if (entity && (at == m_lightEntities.end() || *at != entity))
        m_lightEntities.insert(at, entity);
}

void CGame::RemoveLightEntity(game::GameEntity* entity)
{
    const auto at = std::lower_bound(m_lightEntities.begin(), m_lightEntities.end(), entity);
    if (at != m_lightEntities.end() && *at == entity)
        m_lightEntities.erase(at);
}

void CGame::RecountNetworks()
{
    for (unsigned i = 0; i < m_playerCount; ++i) {
        VHPlayer* player = m_players[i];
        GameProduction* production = player->GetProduction();
        production->ResetNetworkStatistics();
        for (const IslandModel* island : m_islands)
            if (island->GetOwner() == player && island->IsEnabledInGame())
                production->AddNetworkIsland(*island);
        production->UpdateResourcesLimit();
        qlr::LogSeamF(0, "Production: %s counts %d islands, %d connected; production %.1f, resources %.1f of %.1f",
                      player->GetName().c_str(), production->GetCounter(1), production->GetCounter(2),
                      production->GetProduction(), production->GetResources(), production->GetResourcesLimit());
        qlr::LogSeamF(0, "Network: %s: %s", player->GetName().c_str(), production->FormatNetworkStatistics().c_str());
    }
}

void CGame::UpdateIslands()
{
    if (m_strategyDirty && !m_mainMenuShown) {
        RecountNetworks();
        RefillIslandImportance();
        m_strategyDirty = false;
    }
    const float step = GetLastDayStep();
    for (IslandModel* island : m_islands)
        if (island->IsEnabledInGame())
            island->AdvanceDayState(step);
}

void CGame::UpdateTelemetry(float t)
{
    UIManager* ui = GetUIManager();
    if (ui && m_controlledPlayer && m_worldActive && m_hud) {
        qlr::Entity* viewer = m_controlledPlayer->GetCurrentUnit() ? m_controlledPlayer->GetCurrentUnit() : m_currentCamera;
        m_hud->ResetTelemetry();
        // On the map every candidate passes; in the action view those whose
        // island lies within the unit's telemetry range (on the ground).
        std::vector<int> passed;
        if (m_mapShown) {
            for (IslandModel* island : m_islandTelemetry)
                passed.push_back(island->GetRegisteredIndex());
        } else if (viewer) {
            auto* unit = dynamic_cast<game::InteractiveEntity*>(viewer);
            const float range = m_telemetryRangeFactor * (unit ? unit->GetTelemetryRange() : 0.0f);
            const qlr::Vector3 from = viewer->IGetTranslation();
            for (IslandModel* island : m_islandTelemetry) {
                const float dx = island->GetPosition().x - from.x;
                const float dz = island->GetPosition().z - from.z;
                if (dx * dx + dz * dz <= range * range)
                    passed.push_back(island->GetRegisteredIndex());
            }
        }
        std::sort(passed.begin(), passed.end());
        passed.erase(std::unique(passed.begin(), passed.end()), passed.end());
        m_hud->ShowTelemetry(passed, int(m_controlledPlayer->GetIndex()));
        m_hud->EndTelemetry();
    }
    // The HUD step: the radar detection and the marker overlay, before the
    // UI manager updates the HUD.
    if (ui && m_controlledPlayer && m_worldActive)
        if (GameHudMarkers* markers = GameHudMarkers::Get())
            markers->Step(t);
    if (ui)
        ui->Update(t);
    if (m_messageWidget) {
        const bool hidden = IsCutsceneRunning() || (m_hud && m_hud->IsStrategicDisplayBusy()) || m_mainMenuShown;
        if (hidden)
            m_messageWidget->ClearFlags(qlr::WF_VISIBLE);
        else
            m_messageWidget->SetFlags(qlr::WF_VISIBLE);
    }
    if (m_timeWarp)
        m_timeWarp->AdvanceDisplay(t);
}

void CGame::FadeIn(float duration)
{
    if (UIManager* ui = GetUIManager())
        ui->FadeIn(duration);
}

bool CGame::IsCutsceneRunning()
{
    return m_cutscenes && m_cutscenes->IsRunning();
}

int CGame::GetControlledPlayerId()
{
    return m_controlledPlayer ? int(m_controlledPlayer->GetIndex()) : -1;
}

namespace {

// The script global "setpos": three floats when the game script declares it
// as one vector, else none.
float* SessionSetPosValue()
{
    qlr::Variable* v = qlr::g_pScript ? qlr::g_pScript->GetVariable("setpos") : nullptr;
    return qlr::native::IsSingleVector(v) ? static_cast<float*>(v->value.p) : nullptr;
}

} // namespace

bool CGame::GetSetPos(float out[3])
{
    const float* value = SessionSetPosValue();
    if (!value)
        return false;
    for (int k = 0; k < 3; ++k)
        out[k] = value[k];
    return true;
}

void CGame::ClearSetPos()
{
    if (float* value = SessionSetPosValue())
        value[0] = value[1] = value[2] = 0.0f;
}

void CGame::MoveCurrentCamera(const float pos[3])
{
    if (m_currentCamera)
        m_currentCamera->SetOrigin(qlr::Vector3(pos[0], pos[1], pos[2]));
    qlr::LogSeamF(0, "Camera moved to %g %g %g", pos[0], pos[1], pos[2]);
}

float CGame::GetBridgeNoiseLevel() const
{
    auto* carrier = m_controlledPlayer ? dynamic_cast<game::InteractiveEntity*>(m_controlledPlayer->GetCarrier()) : nullptr;
    const qlr::Entity* unit = GetCurrentUnit();
    if (!carrier || !unit)
        return -1.0f;
    const qlr::Vector3 d = unit->GetOrigin() - carrier->GetOrigin();
    const float range = carrier->GetControlRange() > 1.0f ? carrier->GetControlRange() : 1000000.0f;
    return std::clamp(std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z) * 0.01f / range, 0.0f, 1.0f);
}

void CGame::UpdateBridgeWorld(double engineSliceSeconds, double engineTime)
{
    if (!m_bridgeWorld)
        return;
    m_bridgeWorld->SetCurrent();
    if (m_bridgeShown) {
        const DataTemplateStore* store = DataTemplateStore::GetInstance();
        const CCameraTemplateList* cameras = store ? store->GetCameraList() : nullptr;
        const CCameraTemplate* place = cameras ? cameras->Get(BridgeCameraTemplate) : nullptr;
        if (place && !IsDummyRecord(*place)) {
            const unsigned camera = m_bridgeWorld->GetCurrentCameraID();
            qlr::Matrix43 at = m_bridgeWorld->GetCamera(camera).m_Camera;
            at.m[3] = qlr::Vector3(place->X, place->Y, place->Z);
            m_bridgeWorld->SetCamera(camera, at);
            if (place->Lens > 0.0f)
                m_bridgeWorld->SetCameraVerticalFOV(camera, place->Lens);
        }
        if (m_bridgeNoiseMaterial)
            m_bridgeNoiseMaterial->SetScalar(
                qlr::MatFilmGrain::MV_INTENSITY,
                FilmGrainFlicker::Get().Step(engineTime * 1000.0, m_bridgeNoiseWeight, GetBridgeNoiseLevel()));
    }
    m_bridgeWorld->Play(engineSliceSeconds, engineTime);
}
