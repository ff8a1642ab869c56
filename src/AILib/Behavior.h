// The native part of a script behaviour (script class "Behavior" and the
// classes the AI script derives from it): the count of agents that use it.
// One instance of each behaviour class exists; its hooks call the script
// method of the same name, each method index kept for every instance and
// forgotten when the AI script module is made again. Main thread only.
#pragma once

#include <cstdint>

#include "script/qlr_instance.h"

class Object;

class Behavior : public qlr::Instance {
public:
    Behavior() = default;

    int GetAgentCount() const { return m_agentCount; }

    // The script's "Update" while at least one agent uses the behaviour.
    void Update();
    // The count goes up, then the script's hook.
    void OnEnabledForAgent(Object* agent);
    // The count goes down, then the script's hook.
    void OnDisabledForAgent(Object* agent);
    void OnAction(Object* agent);
    void OnIdle(Object* agent);
    void Prepare(Object* agent);

private:
    std::int32_t m_agentCount = 0;
};
