#include "ZeveDed/AI/AgentThrottle.h"

#include <algorithm>
#include <utility>

#include "AILib/AIManager.h"
#include "AILib/Object.h"
#include "AILib/UnitAI/ControlChannel.h"
#include "AILib/UnitAI/MoveTarget.h"
#include "world/qlr_entity.h"

void AgentThrottle::Run(std::vector<Agent>& agents, const qlr::Vector3* controlledUnit, double worldTime)
{
    if (!controlledUnit)
        return;
    std::vector<std::pair<float, Agent*>> candidates;
    for (Agent& agent : agents) {
        if (!agent.hasObject || agent.objectFlag || agent.controlled)
            continue;
        const qlr::Vector3& t = agent.actionTarget;
        const bool moving = agent.actionKind == ActionMove && (t.x != 0.0f || t.y != 0.0f || t.z != 0.0f);
        if (!moving && !agent.hasTarget && agent.queuedOrders == 0)
            continue;
        if (agent.important) {
            agent.suspendUntil = -1.0;
            continue;
        }
        const float dx = agent.position.x - controlledUnit->x;
        const float dy = agent.position.y - controlledUnit->y;
        const float distanceSq = dx * dx + dy * dy;
        if (distanceSq > 0.0f)
            candidates.emplace_back(distanceSq, &agent);
    }
    if (candidates.size() <= AwakeCount)
        return;
    std::stable_sort(candidates.begin(), candidates.end(),
                     [](const auto& a, const auto& b) { return a.first > b.first; });
    const size_t asleep = candidates.size() - AwakeCount;
    for (size_t i = 0; i < candidates.size(); ++i)
        candidates[i].second->suspendUntil = i < asleep ? worldTime + SleepMs : -1.0;
}

unsigned AgentThrottle::Run(tideai::AIManager& manager, const qlr::Entity* controlledUnit)
{
    if (!controlledUnit)
        return 0;
    const std::vector<Object*> objects = manager.GetDynamicObjects();
    std::vector<Agent> agents(objects.size());
    for (size_t i = 0; i < objects.size(); ++i) {
        const Object& object = *objects[i];
        Agent& agent = agents[i];
        agent.controlled = object.GetEntityInstance() == controlledUnit;
        if (const ControlChannel* motion = object.GetChannel(ControlChannel::kMotion))
            if (const auto* request = dynamic_cast<const MoveTarget*>(motion->GetInput())) {
                agent.actionKind = request->GetMode() == MoveTarget::kModePoint ? ActionMove : 0;
                agent.actionTarget = request->GetPoint();
            }
        agent.hasTarget = object.GetTargeting().GetTarget() != nullptr;
        object.GetPositionLocked(agent.position);
        agent.suspendUntil = object.GetPauseEnd();
    }
    const qlr::Vector3 origin = controlledUnit->GetOrigin();
    Run(agents, &origin, manager.GetWorldTime());
    unsigned paused = 0;
    for (size_t i = 0; i < objects.size(); ++i) {
        if (agents[i].suspendUntil == double(objects[i]->GetPauseEnd()))
            continue;
        if (agents[i].suspendUntil < 0.0) {
            objects[i]->Unpause();
        } else {
            objects[i]->Pause(float(SleepMs));
            ++paused;
        }
    }
    return paused;
}
