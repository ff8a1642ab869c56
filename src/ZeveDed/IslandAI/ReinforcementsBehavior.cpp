#include "ZeveDed/IslandAI/ReinforcementsBehavior.h"

#include "AILib/AIScriptMethod.h"
#include "AILib/TacticBase.h"
#include "ZeveDed/IslandAI/IslandNames.h"
#include "world/qlr_entitysource.h"

namespace game {

ReinforcementsBehavior::ReinforcementsBehavior(const qlr::Class* cls, const qlr::EntitySource* source)
    : IslandTactic(cls, source, ScriptClass)
{
    ReadReinforcementsKeys(source);
}

void ReinforcementsBehavior::InitFromSource(const qlr::EntitySource* source)
{
    IslandTactic::InitFromSource(source);
    ReadReinforcementsKeys(source);
}

void ReinforcementsBehavior::ReadReinforcementsKeys(const qlr::EntitySource* source)
{
    if (!source)
        return;
    if (source->IsKeySet(qlr::CStr("Support"))) {
        const char* support = source->GetStringDef(qlr::CStr("Support"), qlr::CStr()).cstr();
        m_supportNames.Parse(support ? support : "");
    }
    const int strike = source->GetIntDef(qlr::CStr("Strike"), 0);
    if (qlr::Instance* tactic = GetTacticInstance()) {
        static AIScriptMethod setFlags("SetFlags");
        setFlags.CallWith(tactic, strike);
    }
}

void ReinforcementsBehavior::Link(IslandAI& parent)
{
    IslandTactic::Link(parent);
    ReinforceSupport();
}

void ReinforcementsBehavior::ReinforceSupport()
{
    qlr::Instance* tactic = GetTacticInstance();
    if (!tactic)
        return;
    static AIScriptMethod reinforce("Reinforce");
    for (const std::string& name : IslandNames::Of(m_supportNames)) {
        auto* supported = dynamic_cast<IslandTactic*>(FindNamed(name));
        if (TacticBase* other = supported ? supported->GetTactic() : nullptr)
            reinforce.Call(tactic, static_cast<qlr::Instance*>(other));
    }
}

} // namespace game
