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
