#include "ZeveDed/IslandAI/GuardBehavior.h"

#include <algorithm>

#include "AILib/AIManager.h"
#include "AILib/AIScriptMethod.h"
#include "AILib/RouteInst.h"
#include "ZeveDed/Entities/Route.h"
#include "ZeveDed/IslandAI/IslandNames.h"
#include "ZeveDed/IslandAI/Trigger.h"
#include "core/qlr_serialize.h"
#include "core/qlr_logseam.h"
#include "world/qlr_entitysource.h"

namespace game {

GuardBehavior::GuardBehavior(const qlr::Class* cls, const qlr::EntitySource* source)
    : IslandTactic(cls, source, ScriptClass)
{
    ReadGuardKeys(source);
}

void GuardBehavior::InitFromSource(const qlr::EntitySource* source)
{
    IslandTactic::InitFromSource(source);
    ReadGuardKeys(source);
}

void GuardBehavior::ReadGuardKeys(const qlr::EntitySource* source)
{
    if (!source)
        return;
    if (const char* guarded = source->GetStringDef(qlr::CStr("Guarded"), qlr::CStr()).cstr(); guarded && *guarded)
        m_guarded.SetNames(guarded);
    if (const char* routes = source->GetStringDef(qlr::CStr("Routes"), qlr::CStr()).cstr(); routes && *routes)
        m_routeNames.Parse(routes);
    const qlr::Vector3 counts = source->GetVectorDef(qlr::CStr("Counts"), qlr::Vector3(0.0f, 0.0f, 0.0f));
    if (qlr::Instance* tactic = GetTacticInstance()) {
        static AIScriptMethod setLimits("SetLimits");
        setLimits.Call(tactic, FloorBounded(counts.x), FloorBounded(counts.y), FloorBounded(counts.z));
    }
    if (m_guarded.HasNames())
        SetEventMask(qlr::EV_TICK);
}

void GuardBehavior::EOnTick(qlr::Entity*, int)
{
    m_guarded.Check(GetWorld(), GetTacticInstance());
}

std::vector<RouteInst*> GuardBehavior::CollectRoutes(bool logMissing) const
{
    std::vector<RouteInst*> routes;
    tideai::AIManager* ai = tideai::AIManager::GetInstance();
    for (const std::string& name : IslandNames::Of(m_routeNames)) {
        if (!dynamic_cast<Route*>(FindNamed(name))) {
            if (logMissing)
                qlr::LogSeamF(4, "Route %s referenced but not found in .ent!", name.c_str());
            continue;
        }
        RouteInst* route = ai ? ai->FindRoute(name.c_str()) : nullptr;
        if (route && std::find(routes.begin(), routes.end(), route) == routes.end())
            routes.push_back(route);
    }
    return routes;
}

void GuardBehavior::PostInit()
{
    IslandTactic::PostInit();
    qlr::Instance* tactic = GetTacticInstance();
    if (!tactic)
        return;
    static AIScriptMethod assignRoute("AssignRoute");
    for (RouteInst* route : CollectRoutes(true))
        assignRoute.Call(tactic, static_cast<qlr::Instance*>(route));
}

void GuardBehavior::Serialize(qlr::SerializeOutputAdapter& out)
{
    out.WriteString(qlr::CStr(m_guarded.GetNames().GetText().c_str()));
    IslandTactic::Serialize(out);
}

void GuardBehavior::Serialize(qlr::SerializeInputAdapter& in)
{
    const char* read = in.ReadString();
    const std::string text = read ? read : "";
    if (in.HasReadError())
        return;
    m_guarded.SetNames(text.c_str());
    if (m_guarded.HasNames())
        SetEventMask(qlr::EV_TICK);
    IslandTactic::Serialize(in);
}

void GuardBehavior::AfterLoadLink()
{
    if (qlr::Instance* tactic = GetTacticInstance()) {
        SetScriptInt(tactic, "ChildTrigCnt", 0);
        const std::vector<RouteInst*> routes = CollectRoutes(false);
        SetScriptInt(tactic, "RouteCnt", 0);
        static AIScriptMethod assignRoute("AssignRoute");
        for (RouteInst* route : routes)
            assignRoute.Call(tactic, static_cast<qlr::Instance*>(route));
    }
    IslandTactic::AfterLoadLink();
}

void GuardBehavior::AddTrigger(Trigger* trigger)
{
    IslandTactic::AddTrigger(trigger);
    static AIScriptMethod registerTrigger("RegisterChildTrigger");
    if (qlr::Instance* tactic = GetTacticInstance())
        registerTrigger.Call(tactic, static_cast<qlr::Instance*>(trigger));
}

} // namespace game
