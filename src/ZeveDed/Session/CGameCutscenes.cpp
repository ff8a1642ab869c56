// What the cutscenes ask of the game object, and its pauses of them.
#include "ZeveDed/Session/CGame.h"

#include "ZeveDed/Entities/GameEntity.h"
#include "ZeveDed/Entities/WorldEntityByName.h"
#include "ZeveDed/Shell/CutscenePlayer.h"
#include "ZeveDed/Strategy/VHPlayer.h"

void CGame::SwitchCutsceneRendering()
{
    UpdateWorldRendering();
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

const char* CGame::GetSelectedObjectName() const
{
    const qlr::Entity* selected = m_controlledPlayer ? m_controlledPlayer->GetCurrentUnit() : nullptr;
    const char* name = selected ? selected->GetName() : nullptr;
    return name ? name : "";
}

void CGame::ClearSelectedObject()
{
    if (m_controlledPlayer)
        m_controlledPlayer->SetCurrentObject(nullptr, false, false, false);
}

void CGame::SelectObjectByName(const char* name)
{
    auto* entity = dynamic_cast<game::GameEntity*>(FindWorldEntityByName(GetActionWorld(), name));
    if (entity && m_controlledPlayer)
        m_controlledPlayer->SetCurrentObject(entity, false, false, false);
}
