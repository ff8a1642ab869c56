#include "ZeveDed/Shell/DebugManager.h"

#include "ZeveDed/Shell/GameManager.h"
#include "ZeveDed/Shell/SessionFrame.h"
#include "core/qlr_logseam.h"
#include "shell/qlr_engine.h"

qlr::Engine* DebugManager::Host::GetConsoleEngine()
{
    return qlr::GetEngine();
}

void DebugManager::UpdateCommands(Host& host)
{
    // Never in a network session: a peer's game must not be dumped or
    // changed from one side's console.
    const bool allowed = host.AllowsDebugCommands() && !host.HasNetHost();
    if (allowed && !m_commands)
        m_commands = std::make_unique<DebugCommands>(host, host.GetConsoleEngine());
    else if (!allowed)
        m_commands.reset();
}

void DebugManager::Update(Host& host, float timeSlice)
{
    UpdateCommands(host);
    if (!host.HasNetHost() && host.GetControlledPlayerId() != 1)
        host.SetControlledPlayer(1);
    float pos[3];
    if (host.GetSetPos(pos) && (pos[0] != 0.0f || pos[1] != 0.0f || pos[2] != 0.0f)) {
        host.ClearSetPos();
        host.MoveCurrentCamera(pos);
    }
    CGameManager* manager = GetGameManager();
    if (manager && (manager->GetFlags() & CGameManager::FLAG_AUTOEXIT)) {
        m_autoExitTime += timeSlice;
        if (!m_saveChecked && m_autoExitTime >= SaveCheckTime) {
            m_saveChecked = true;
            host.RunSaveCheck();
            return;
        }
        const bool checking = m_saveChecked && host.StepSaveCheck();
        if (m_autoExitTime >= 5.0f && !checking) {
            m_autoExitTime = 0.0f;
            qlr::LogSeamF(0, "EXECUTING AUTOEXIT...");
            // The sides as the mission leaves them: leaving the game deletes them.
            if (SessionFrame* game = GetSessionFrame())
                game->LogPlayers();
            manager->ExitGame();
        }
    }
}
