// The game object's views: which of its worlds draw, the map's interlace
// line, the ambient occlusion of its worlds and the course planner over its
// islands.
#include <string>

#include "ZeveDed/Session/CGame.h"
#include "ZeveDed/Session/CoursePlanner.h"
#include "ZeveDed/Session/LayoutGameView.h"
#include "ZeveDed/Shell/CutscenePlayer.h"
#include "ZeveDed/Shell/GameView.h"
#include "ZeveDed/Shell/GameWorldManager.h"
#include "ZeveDed/Shell/UIManager.h"
#include "world/qlr_postprocessmanagerbase.h"
#include "world/qlr_world.h"
#include "world/qlr_worldmanager.h"

namespace {

// Slot and priority (-3) of the ambient-occlusion effect.
constexpr unsigned kSsaoSlot = 0;
constexpr int kSsaoPriority = -3;

} // namespace

void CGame::UpdateWorldRendering()
{
    const UIManager* ui = GetUIManager();
    const bool render = !(ui && ui->IsLoadingScreenReady()) && !IsCutsceneRunning();
    const qlr::BaseWorld* playing = m_cutscenes && m_cutscenes->HasCurrent() ? m_cutscenes->GetCurrentWorld() : nullptr;
    LayoutGameView::SetWorldRendered(m_actionWorld, render || m_actionWorld == playing);
    if (m_gameView)
        m_gameView->SetWorldRendering(render, playing);
}

void CGame::UpdateInterlaceLine(float time)
{
    if (m_gameView)
        m_gameView->ScrollInterlaceLine(time * GetGameSpeed());
}

void CGame::AdvanceLoadingStep(float step)
{
    if (m_islandPathGraph && m_mapShown)
        UpdateInterlaceLine(step * 0.01f);
}

CoursePlanner& CGame::GetCoursePlanner()
{
    if (!m_coursePlanner)
        m_coursePlanner = std::make_unique<CoursePlanner>(m_islands);
    m_coursePlanner->SetWorld(m_strategyWorld);
    return *m_coursePlanner;
}

int CGame::FindNearestIsland2D(float x, float y)
{
    return GetCoursePlanner().FindNearestIsland2D(qlr::Vector2(x, y));
}

std::string CGame::ChooseSSAOMaterial(const char* name, bool cutscene, const std::string& stored, bool high)
{
    if (!name || !*name)
        return stored;
    std::string chosen = name;
    if (cutscene)
        chosen += high ? "_high" : "_medium";
    return chosen;
}

void CGame::ApplySSAOMaterial(const char* name, bool cutscene, int highFlag)
{
    auto* worlds = dynamic_cast<GameWorldManager*>(qlr::g_pWorldManager);
    const std::string material =
        ChooseSSAOMaterial(name, cutscene, worlds ? worlds->m_ssaoMaterial : std::string(), worlds && worlds->m_ssaoHigh);
    qlr::PostProcessManagerBase* effects = qlr::PostProcessManagerBase::GetCurrent();
    if (material.empty() || !effects)
        return;
    if (!cutscene && worlds) {
        worlds->m_ssaoMaterial = material;
        if (highFlag != -1)
            worlds->m_ssaoHigh = highFlag == 1;
    }
    qlr::BaseWorld* targets[3] = {m_actionWorld, cutscene ? nullptr : m_menuWorld, m_bridgeWorld};
    for (qlr::BaseWorld* world : targets)
        if (world && !GameWorldManager::AttachEffect(world, effects, kSsaoSlot, "SSAOEffect", material.c_str(),
                                                     kSsaoPriority, true))
            return;
}

void CGame::ReapplyCutsceneSSAO()
{
    if (m_cutscenes && IsCutsceneRunning())
        m_cutscenes->ReapplySSAO();
}
