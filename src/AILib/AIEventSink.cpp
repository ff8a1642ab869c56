#include "AILib/AIEventSink.h"

#include "AILib/Object.h"
#include "AILib/UnitAI/ControlChannel.h"
#include "AILib/UnitAI/MoveTarget.h"

namespace tideai {

void AIEventSink::OnEnemySpotted(Object*, Object*) {}
void AIEventSink::OnFirstEnemySpotted(Object*, Object*) {}
void AIEventSink::OnEnemyLost(Object*, Object*) {}
void AIEventSink::OnAttackStarted(Object*, Object*) {}
void AIEventSink::OnAttacked(Object*, Object*) {}
void AIEventSink::OnFirstAttack(Object*, Object*) {}

void AIEventSink::OnDamaged(Object* object, Object*, float)
{
    const ControlChannel* channel = object ? object->GetChannel(Object::kMotionChannel) : nullptr;
    if (auto* request = channel ? dynamic_cast<MoveTarget*>(channel->GetInput()) : nullptr)
        request->SetDamaged(true);
}

void AIEventSink::OnActionDone(Object*, qlr::Instance*) {}
void AIEventSink::OnUnitActionDone(Object* object, UnitAction&) { OnActionDone(object, nullptr); }
void AIEventSink::OnPlanEmpty(Object*) {}
void AIEventSink::OnRouteNodePassed(RouteNode*, Object*) {}
void AIEventSink::OnStuck(Object*, int) {}
void AIEventSink::OnDestinationUnreachable(Object*) {}
void AIEventSink::OnStartUnreachable(Object*) {}

} // namespace tideai
