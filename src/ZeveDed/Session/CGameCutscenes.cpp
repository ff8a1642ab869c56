// What the cutscenes ask of the game object, and its pauses of them.
#include "ZeveDed/Session/CGame.h"

#include "ZeveDed/Shell/CutscenePlayer.h"
#include "ZeveDed/Shell/GameView.h"
#include "ZeveDed/Shell/UIManager.h"

void CGame::SwitchCutsceneRendering()
{
    UIManager* ui = GetUIManager();
    if (m_gameView)
        m_gameView->SetWorldRendering(!(ui && ui->IsLoadingScreenReady()) && !IsCutsceneRunning());
}

int CGame::PlayCarrierCutscene(const char* point, const char* file, bool ingame, const char* commandLine)
{
    return m_cutscenes ? m_cutscenes->PlayCarrierCutscene(point, file, ingame, commandLine) : 0;
}

int CGame::PlayCutsceneOnPos(const char* file, const qlr::Vector3& position, int loopMode, bool option, bool ingame,
                             const qlr::Vector3& angles)
{
    return m_cutscenes ? m_cutscenes->PlayCutsceneOnPos(file, position, loopMode, option, ingame, angles) : 0;
}

bool CGame::StopCutscene(int id)
{
    return m_cutscenes && m_cutscenes->StopById(id);
}

void CGame::PauseCutscenes(bool paused)
{
    if (m_cutscenes)
        m_cutscenes->PauseAll(paused);
}

void CGame::PauseCutsceneVideo(bool paused)
{
    if (m_cutscenes)
        m_cutscenes->PauseVideo(paused);
}
