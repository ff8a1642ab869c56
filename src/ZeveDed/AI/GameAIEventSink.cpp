#include "ZeveDed/AI/GameAIEventSink.h"

#include "AILib/AIEntityFace.h"
#include "AILib/AIEventListener.h"
#include "AILib/Object.h"
#include "AILib/ObjectHandlerBase.h"
#include "AILib/SquadHandler.h"
#include "AILib/UnitAI/UnitAction.h"
#include "ZeveDed/Entities/FightTally.h"
#include "ZeveDed/Shell/AIManager.h"
#include "core/qlr_logseam.h"
#include "world/qlr_entity.h"

namespace game {

void GameAIEventSink::OnEnemySpotted(Object*, Object*)
{
    FightTally::Current().CountSighting();
}

AIEventListener* GameAIEventSink::Listener() const
{
    if (m_listener)
        return m_listener;
    const AIManager* ai = GetAIManager();
    return ai ? ai->GetEventListener() : nullptr;
}

void GameAIEventSink::OnActionDone(Object* object, qlr::Instance* action)
{
    if (AIEventListener* listener = Listener())
        listener->NotifyActionDone(object, action);
}

void GameAIEventSink::OnUnitActionDone(Object* object, UnitAction& action)
{
    const tideai::AIEntityFace* entity = object ? object->GetEntity() : nullptr;
    const auto* instance = object ? dynamic_cast<const qlr::Entity*>(object->GetEntityInstance()) : nullptr;
    const char* unit = entity ? entity->GetName() : instance ? instance->GetName() : nullptr;
    if (!unit || !*unit)
        unit = "-";
    const char* type = action.GetTypeName();
    qlr::LogSeamF(0, "AI action done: %s of %s", type ? type : "-", unit);
    OnActionDone(object, nullptr);
}

void GameAIEventSink::OnPlanEmpty(Object* object)
{
    // The leader of a built squad done with its orders: the squad arrived,
    // told with how far its furthest member stands from its slot.
    const auto* handler = object ? dynamic_cast<const ObjectHandlerBase*>(object->GetHandler()) : nullptr;
    const auto* squad = handler ? dynamic_cast<const SquadHandler*>(handler->GetParent()) : nullptr;
    if (squad && squad->IsBuilt() && squad->GetLeader() == object) {
        const tideai::AIEntityFace* entity = object->GetEntity();
        const char* leader = entity ? entity->GetName() : nullptr;
        qlr::LogSeamF(0, "AI squad %s arrived in formation: max slot error %.1f", leader && *leader ? leader : "-",
                      static_cast<double>(squad->GetMaxSlotError()));
    }
    if (AIEventListener* listener = Listener())
        listener->NotifyPlanEmpty(object);
}

void GameAIEventSink::OnRouteNodePassed(RouteNode* node, Object* object)
{
    if (AIEventListener* listener = Listener())
        listener->NotifyNodeReached(node, object);
}

} // namespace game
