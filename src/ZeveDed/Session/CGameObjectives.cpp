#include "ZeveDed/Session/CGame.h"

#include "ZeveDed/Session/CampaignEvents.h"
#include "ZeveDed/Strategy/Objective.h"
#include "ZeveDed/Strategy/ObjectiveClass.h"
#include "scriptapi/qlr_quellarscript.h"

Objective* CGame::CreateObjective(Objective* parent, const char* title, const char* description, int status,
                                  bool optional, int number)
{
    return m_objectives.Create(parent, title, description, status, optional, number,
                               ObjectiveClass::Find(qlr::g_pScript));
}

void CGame::OnObjectiveAdded(Objective* objective)
{
    CampaignEvents::OnObjectiveAdded(objective);
}

void CGame::OnObjectiveCompleted(Objective* objective)
{
    CampaignEvents::OnObjectiveCompleted(objective);
}

void CGame::OnObjectiveFailed(Objective* objective)
{
    CampaignEvents::OnObjectiveFailed(objective);
}

void CGame::OnItemProduced(int item, int count)
{
    CampaignEvents::OnItemProduced(item, count);
}

void CGame::OnCarrierStorage(int source, int item, int count)
{
    CampaignEvents::OnCarrierStorage(source, item, count);
}

const qlr::Instance* CGame::GetShiplogObjective()
{
    return CampaignEvents::GetCurrentObjectiveShiplog();
}
