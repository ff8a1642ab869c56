#include "ZeveDed/Session/AgentThrottle.h"

#include <algorithm>
#include <cmath>
#include <utility>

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
        if (!moving && agent.queuedOrders == 0)
            continue;
        if (agent.important) {
            agent.suspendUntil = -1.0;
            continue;
        }
        const qlr::Vector3 d = agent.position - *controlledUnit;
        const float distance = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
        if (distance > 0.0f)
            candidates.emplace_back(distance, &agent);
    }
    if (candidates.size() <= AwakeCount)
        return;
    std::stable_sort(candidates.begin(), candidates.end(),
                     [](const auto& a, const auto& b) { return a.first > b.first; });
    const size_t asleep = candidates.size() - AwakeCount;
    for (size_t i = 0; i < candidates.size(); ++i)
        candidates[i].second->suspendUntil = i < asleep ? worldTime + SleepMs : -1.0;
}
