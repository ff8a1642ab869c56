// The running frame of the session as the main loop calls it, and the
// debug manager's view of the game.
#include "ZeveDed/Session/CGame.h"
#include "ZeveDed/Shell/CutscenePlayer.h"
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
    qlr::BaseWorld* world = m_actionWorld ? m_actionWorld : m_menuWorld;
    if (!world)
        return;
    ++m_frames;
    CountFrame();
    world->SetCurrent();
    world->Play(engineSliceSeconds, engineTime);
    m_timeSlice = engineSliceSeconds;
    const auto t = static_cast<float>(engineSliceSeconds);
    if (m_actionWorld) {
        for (unsigned i = 0; i < m_playerCount; ++i)
            m_players[i]->Update(t);
        if (m_timeWarp)
            m_timeWarp->Advance(t);
        AdvanceClocks(t, 1.0f, GetGameSpeed());
        UpdateGameOver(t);
    }
    // The debug manager's step may end the game, which destroys the world:
    // the action world is read again after it.
    m_debug.Update(*this, t);
    if (m_actionWorld)
        m_actionWorld->SetCurrent();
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
