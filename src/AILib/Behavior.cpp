#include "AILib/Behavior.h"

#include "AILib/AIScriptMethod.h"
#include "AILib/Object.h"

namespace {

qlr::Instance* AsInstance(Object* agent)
{
    return agent;
}

} // namespace

void Behavior::Update()
{
    static AIScriptMethod method("Update");
    if (m_agentCount > 0)
        method.Call(this);
}

void Behavior::OnEnabledForAgent(Object* agent)
{
    static AIScriptMethod method("OnEnabledForAgent");
    ++m_agentCount;
    method.Call(this, AsInstance(agent));
}

void Behavior::OnDisabledForAgent(Object* agent)
{
    static AIScriptMethod method("OnDisabledForAgent");
    --m_agentCount;
    method.Call(this, AsInstance(agent));
}

void Behavior::OnAction(Object* agent)
{
    static AIScriptMethod method("OnAction");
    method.Call(this, AsInstance(agent));
}

void Behavior::OnIdle(Object* agent)
{
    static AIScriptMethod method("OnIdle");
    method.Call(this, AsInstance(agent));
}

void Behavior::Prepare(Object* agent)
{
    static AIScriptMethod method("Prepare");
    method.Call(this, AsInstance(agent));
}
