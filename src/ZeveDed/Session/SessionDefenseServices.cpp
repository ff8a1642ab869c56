#include "ZeveDed/Session/SessionDefenseServices.h"

#include "ZeveDed/Core/ScriptEvent.h"
#include "ZeveDed/Entities/GameEntity.h"
#include "ZeveDed/Session/CGame.h"
#include "ZeveDed/Shell/Framework.h"
#include "core/qlr_logseam.h"
#include "script/qlr_scriptvariable.h"

SessionDefenseServices::SessionDefenseServices(CGame& game, std::unique_ptr<game::DefenseServices> rest)
    : m_game(game), m_rest(std::move(rest))
{
}

SessionDefenseServices::~SessionDefenseServices() = default;

qlr::Instance* SessionDefenseServices::GetCommandCenterOwner()
{
    game::GameEntity* centre = m_game.GetCommandCenter();
    return centre ? centre->GetPlayer() : nullptr;
}

bool SessionDefenseServices::AskIslandDefenseSpawn(int type, int level, float& skill, int& style)
{
    static ScriptEvent event("OnIslandDefenseSpawn");
    qlr::Instance* campaign = GetCampaign();
    if (!campaign || event.IndexFor(campaign) < 0)
        return false;
    const qlr::Variable* answer = event.Raise(campaign, type, level, double(skill));
    style = answer ? answer->value.GetInt() : 0;
    if (const qlr::Variable* changed = event.Parameter(campaign, 2))
        skill = changed->value.GetFloat();
    qlr::LogSeamF(0, "Island defence type %d level %d: style %d, skill %g", type, level, style, double(skill));
    return true;
}
