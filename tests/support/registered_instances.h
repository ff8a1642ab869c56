// Entities a test makes on its own (outside a world and a script context),
// named live in the scripts' registry of instances for the guard's life, as
// a world's entities are: what holds an entity with its serial
// (qlr::EntityRef) reads them as live only while the registry holds them.
#pragma once
#include <initializer_list>
#include <vector>

#include "script/qlr_instance.h"
#include "script/qlr_scriptcontext.h"

class RegisteredInstances {
public:
    RegisteredInstances(std::initializer_list<const qlr::Instance*> instances) : m_Instances(instances)
    {
        for (const qlr::Instance* instance : m_Instances)
            qlr::ScriptContext::RegisterInstance(instance);
    }
    ~RegisteredInstances()
    {
        for (const qlr::Instance* instance : m_Instances)
            qlr::ScriptContext::UnregisterInstance(instance);
    }
    RegisteredInstances(const RegisteredInstances&) = delete;
    RegisteredInstances& operator=(const RegisteredInstances&) = delete;

private:
    std::vector<const qlr::Instance*> m_Instances;
};
