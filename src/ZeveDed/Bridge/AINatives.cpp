#include "ZeveDed/Bridge/AINatives.h"

#include <algorithm>
#include <memory>

#include "AILib/AIManager.h"
#include "AILib/MultiObjectHandler.h"
#include "AILib/IWPMoveAction.h"
#include "AILib/MultiObjectHandler.h"
#include "AILib/RouteFollowAction.h"
#include "AILib/RouteInst.h"
#include "AILib/RouteNode.h"
#include "AILib/WPInst.h"
#include "AILib/WPMoveAction.h"
#include "ZeveDed/AI/AIObjectAccess.h"
#include "ZeveDed/AI/AIObjectNatives.h"
#include "ZeveDed/Bridge/AIScriptAction.h"
#include "ZeveDed/Bridge/AIWeaponClass.h"
#include "ZeveDed/Bridge/PlainObjectClass.h"
#include "ZeveDed/Entities/Actions/AttackAction.h"
#include "ZeveDed/Entities/Actions/CarrierLandAction.h"
#include "ZeveDed/Entities/Actions/HelpAction.h"
#include "ZeveDed/Entities/Actions/HigherActionMaker.h"
#include "ZeveDed/Entities/Interactive/InteractiveEntity.h"
#include "ZeveDed/Entities/StandIns/EntityAI.h"
#include "ZeveDed/Shell/AIManager.h"
#include "script/qlr_scriptmodule.h"

namespace ainatives {

namespace {

// The scripts' object for the action; null when it cannot be made.
AIScriptAction* MakeAIScriptActionObject(std::shared_ptr<UnitAction> action)
{
    AIScriptAction* made = PlainObjectClass<AIScriptAction>::Make();
    if (made)
        made->m_action = std::move(action);
    return made;
}

// The classes of the route objects and waypoints the AI makes from the
// world's map points (the AI library binds their natives).
void BindRouteClasses(qlr::ScriptModule* module)
{
    PlainObjectClass<RouteNode>::Bind(module, "RouteNode");
    PlainObjectClass<RouteInst>::Bind(module, "RouteInst");
    PlainObjectClass<WPInst>::Bind(module, "WPInst");
}

} // namespace

int DrawPoint(const qlr::Vector3&, int, float)
{
    return -1;
}

int DrawLine(const qlr::Vector3&, const qlr::Vector3&, int, float)
{
    return -1;
}

qlr::Vector3 FindClosestReachable(const qlr::Vector3& position, float radius, qlr::Instance* object)
{
    game::EntityAI* agent = game::AIObjectNatives::Self(object);
    const AIManager* ai = GetAIManager();
    if (!ai)
        return qlr::Vector3(0.0f, 0.0f, 0.0f);
    // The query's depth and move request as the scripts' query asks them.
    return ai->FindClosestReachable(position, radius, -1.0f, 0, agent);
}

void AgentSize(const game::EntityAI* agent, float& width, float& height)
{
    width = 0.0f;
    height = 0.0f;
    const qlr::Entity* unit = agent ? agent->GetEntity() : nullptr;
    if (!unit)
        return;
    const qlr::AAB& box = unit->GetBBox();
    width = std::max(box.max.x - box.min.x, box.max.y - box.min.y);
    height = box.max.z - box.min.z;
}

bool CanPath(qlr::Instance* object, const qlr::Vector3& target)
{
    game::EntityAI* agent = game::AIObjectNatives::Self(object);
    const AIManager* ai = GetAIManager();
    const qlr::Entity* unit = agent ? agent->GetEntity() : nullptr;
    if (!ai || !unit)
        return false;
    float width = 0.0f;
    float height = 0.0f;
    AgentSize(agent, width, height);
    return ai->CanPath(unit->GetOrigin(), target, width, height, agent);
}

qlr::Instance* FindRouteByName(const char* name)
{
    const AIManager* ai = GetAIManager();
    return ai ? ai->FindRouteByName(name) : nullptr;
}

AIScriptAction* CreateAssistAction(qlr::Instance* object)
{
    game::EntityAI* ai = game::AIObjectNatives::Self(object);
    game::InteractiveEntity* unit = ai ? ai->GetEntity() : nullptr;
    const game::HigherActionMaker* maker = game::HigherActionMaker::Get();
    std::shared_ptr<game::AgentAction> follow = unit && maker ? maker->MakeFollow(unit) : nullptr;
    return follow ? MakeAIScriptActionObject(std::move(follow)) : nullptr;
}

AIScriptAction* CreateHelpAction(qlr::Instance* object)
{
    game::EntityAI* ai = game::AIObjectNatives::Self(object);
    game::InteractiveEntity* unit = ai ? ai->GetEntity() : nullptr;
    return unit ? MakeAIScriptActionObject(std::make_shared<game::HelpAction>(unit)) : nullptr;
}

AIScriptAction* CreateAttackAction(qlr::Instance* object, int number)
{
    game::EntityAI* ai = game::AIObjectNatives::Self(object);
    game::InteractiveEntity* unit = ai ? ai->GetEntity() : nullptr;
    return unit ? MakeAIScriptActionObject(std::make_shared<game::AttackAction>(unit, number))
                : nullptr;
}

AIScriptAction* CreateCarrierLandAction()
{
    return MakeAIScriptActionObject(std::make_shared<game::CarrierLandAction>());
}

AIScriptAction* CreateMovementAction(const qlr::Vector3& point)
{
    return MakeAIScriptActionObject(std::make_shared<WPMoveAction>(point));
}

AIScriptAction* CreateIMovementAction(const qlr::Vector3& point)
{
    return MakeAIScriptActionObject(std::make_shared<IWPMoveAction>(point));
}

AIScriptAction* CreateRouteFollowAction(RouteInst* route, int forward, int flag, int startNode, int endNode)
{
    RouteNode* start = route ? route->GetNode(startNode) : nullptr;
    RouteNode* end = route ? route->GetNode(endNode) : nullptr;
    return MakeAIScriptActionObject(std::make_shared<RouteFollowAction>(route, forward != 0, flag != 0, start, end));
}

MultiObjectHandler* CreateEmptyGroup()
{
    // The AI manager owns it as a top-level handler; without one there is
    // nobody to keep it.
    if (!tideai::AIManager::GetInstance())
        return nullptr;
    return new MultiObjectHandler();
}

void ShowInGlobalWidget(MultiObjectHandler* list)
{
    if (AIManager* ai = GetAIManager())
        ai->ShowInGlobalWidget(list);
}

void WriteToUnitWidget(int, int, int)
{
    // The unit widget's write has no effect: the value, limited to at most
    // 2, goes nowhere.
}

void PlanAction(game::EntityAI& object, qlr::Instance* action, bool append, bool replace)
{
    // The library's actions and the game's alike: the plan takes a copy of
    // the scripts' action.
    auto* made = dynamic_cast<AIScriptAction*>(action);
    if (std::unique_ptr<UnitAction> copy = made ? made->CopyAction() : nullptr)
        game::AIObjectAccess::PlanAction(object, std::move(copy), append, replace);
}

void LinkObjectPlanning(qlr::ScriptModule* module)
{
    if (module)
        game::AIObjectNatives::LinkMethod(module, "PlanAction", &PlanAction);
}

void Link(qlr::ScriptModule* module)
{
    if (!module)
        return;
    PlainObjectClass<AIScriptAction>::Bind(module, "UnitAction");
    BindRouteClasses(module);
    AIWeaponClass::Bind(module);
    module->LinkFunction("DrawPoint", &DrawPoint);
    module->LinkFunction("DrawLine", &DrawLine);
    module->LinkFunction("FindClosestReachable", &FindClosestReachable);
    module->LinkFunction("CanPath", &CanPath);
    module->LinkFunction("FindRouteByName", &FindRouteByName);
    module->LinkFunction("CreateAssistAction", &CreateAssistAction);
    module->LinkFunction("CreateHelpAction", &CreateHelpAction);
    module->LinkFunction("CreateAttackAction", &CreateAttackAction);
    module->LinkFunction("CreateCarrierLandAction", &CreateCarrierLandAction);
    module->LinkFunction("CreateMovementAction", &CreateMovementAction);
    module->LinkFunction("CreateIMovementAction", &CreateIMovementAction);
    module->LinkFunction("CreateRouteFollowAction", &CreateRouteFollowAction);
    module->LinkFunction("CreateEmptyGroup", &CreateEmptyGroup);
    module->LinkFunction("ShowInGlobalWidget", &ShowInGlobalWidget);
    module->LinkFunction("WriteToUnitWidget", &WriteToUnitWidget);
}

} // namespace ainatives
