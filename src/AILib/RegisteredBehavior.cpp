#include "AILib/RegisteredBehavior.h"

#include "AILib/AIScriptClass.h"
#include "AILib/Behavior.h"
#include "script/qlr_scriptclass.h"

RegisteredBehavior::RegisteredBehavior(Behavior* behavior) : m_behavior(behavior)
{
    const qlr::Class* cls = behavior ? behavior->GetClass() : nullptr;
    if (!cls)
        return;
    m_classSerial = cls->GetSerial();
    const char* name = cls->GetName();
    m_name = name ? name : "";
}

RegisteredBehavior::~RegisteredBehavior()
{
    if (Behavior* behavior = GetBehavior())
        behavior->Delete();
}

Behavior* RegisteredBehavior::GetBehavior() const
{
    return m_behavior && AIScriptClass::IsLive(m_classSerial) ? m_behavior : nullptr;
}

void RegisteredBehavior::Update()
{
    if (Behavior* behavior = GetBehavior())
        behavior->Update();
}

void RegisteredBehavior::OnEnabledForAgent(Object* object)
{
    if (Behavior* behavior = GetBehavior())
        behavior->OnEnabledForAgent(object);
}

void RegisteredBehavior::OnDisabledForAgent(Object* object)
{
    if (Behavior* behavior = GetBehavior())
        behavior->OnDisabledForAgent(object);
}

void RegisteredBehavior::OnIdle(Object* object)
{
    if (Behavior* behavior = GetBehavior())
        behavior->OnIdle(object);
}

void RegisteredBehavior::OnAction(Object* object)
{
    if (Behavior* behavior = GetBehavior())
        behavior->OnAction(object);
}
