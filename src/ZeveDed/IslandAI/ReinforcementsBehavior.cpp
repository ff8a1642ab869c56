#include "ZeveDed/IslandAI/ReinforcementsBehavior.h"

#include "AILib/AIScriptMethod.h"
#include "AILib/TacticBase.h"
#include "ZeveDed/IslandAI/IslandNames.h"
#include "core/qlr_serialize.h"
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

void ReinforcementsBehavior::Serialize(qlr::SerializeOutputAdapter& out)
{
    out.WriteString(qlr::CStr(m_supportNames.GetText().c_str()));
    IslandTactic::Serialize(out);
}

void ReinforcementsBehavior::Serialize(qlr::SerializeInputAdapter& in)
{
    const char* read = in.ReadString();
    const std::string text = read ? read : "";
    if (in.HasReadError())
        return;
    m_supportNames.Parse(text.c_str());
    IslandTactic::Serialize(in);
}

void ReinforcementsBehavior::AfterLoadLink()
{
    if (qlr::Instance* tactic = GetTacticInstance()) {
        SetScriptInt(tactic, "ReinfTactsCnt", 0);
        ReinforceSupport();
    }
    IslandTactic::AfterLoadLink();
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
