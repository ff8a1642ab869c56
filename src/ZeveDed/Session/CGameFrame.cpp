// The running frame of the session as the main loop calls it, and the
// debug manager's view of the game.
#include <algorithm>
#include <cstdint>

#include "ZeveDed/Session/CGame.h"
#include "ZeveDed/Shell/CutscenePlayer.h"
#include "ZeveDed/Shell/EnvironmentManager.h"
#include "ZeveDed/Shell/Hud.h"
#include "core/qlr_timer.h"
#include "standins/IslandModel.h"
#include "ZeveDed/Shell/TimeWarpController.h"
#include "ZeveDed/Shell/UIManager.h"
#include "core/qlr_logseam.h"
#include "scriptapi/qlr_quellarscript.h"
#include "script/qlr_scriptnative.h"
#include "standins/VHPlayer.h"
#include "world/qlr_baseworld.h"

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
    if (!m_actionWorld) {
        // Behind the main menu only the menu world plays.
        if (m_menuWorld) {
            m_menuWorld->SetCurrent();
            m_menuWorld->Play(engineSliceSeconds, engineTime);
        }
        return;
    }
    const uint64_t start = qlr::Timer::GetTicks();
    ++m_frames;
    CountFrame();
    m_timeSlice = engineSliceSeconds;
    Update(engineSliceSeconds, engineTime);
    UpdateTelemetry();
    // The update may have ended the game (the debug manager's exit), which
    // destroys the world: the game over runs only with a world.
    if (m_actionWorld)
        UpdateGameOver(static_cast<float>(m_actionWorld->GetTimeSlice()));
    const double ms = qlr::Timer::TicksToTime(qlr::Timer::GetTicks() - start, 1000);
    m_frameMsTotal += ms;
    m_slowestFrameMs = std::max(m_slowestFrameMs, ms);
}

void CGame::Update(double engineSliceSeconds, double engineTime)
{
    if (!m_actionWorld)
        return;
    if (!m_mainMenuShown)
        UpdateIslands();
    const auto t = static_cast<float>(m_actionWorld->GetTimeSlice());
    m_actionWorld->SetCurrent();
    if (!IsClient() && !IsCutsceneRunning())
        for (unsigned i = 0; i < m_playerCount; ++i)
            m_players[i]->Update(t);
    // The client clock follows the world's time from the world's start.
    const double worldTime = m_actionWorld->GetTime();
    if (!(worldTime > 0.0))
        m_lastWorldTime = worldTime;
    m_clientTime += static_cast<float>(worldTime - m_lastWorldTime);
    m_lastWorldTime = worldTime;
    if (m_actionShown)
        if (EnvironmentManager* environment = GetEnvironmentManager())
            environment->Step(t);
    m_actionWorld->Play(engineSliceSeconds, engineTime);
    m_actionWorld->SetCurrent();
    AdvanceClocks(t, m_daySpeed, GetGameSpeed());
    if (m_timeWarp)
        m_timeWarp->Advance(t);
    // The debug manager is stepped here and nowhere else. Its step may end
    // the game, which destroys the world.
    m_debug.Update(*this, t);
    if (m_actionWorld)
        m_actionWorld->SetCurrent();
}

void CGame::UpdateIslands()
{
    const float step = GetLastDayStep();
    for (IslandModel* island : m_islands)
        if (island->IsEnabledInGame())
            island->AdvanceDayState(step);
}

void CGame::UpdateTelemetry()
{
    if (!GetUIManager() || !m_controlledPlayer || !m_worldActive || !m_hud)
        return;
    // On the map every island in the game is a candidate; the display
    // takes them sorted.
    m_hud->ShowTelemetry(m_mapShown ? int(m_islandTelemetry.size()) : 0);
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
