#include "AILib/AIScriptMethod.h"

#include <cstring>

#include "script/qlr_funct.h"
#include "script/qlr_instance.h"
#include "script/qlr_scriptclass.h"

unsigned& AIScriptMethod::Generation()
{
    static unsigned generation = 1;
    return generation;
}

void AIScriptMethod::ForgetAll()
{
    ++Generation();
}

int AIScriptMethod::GetIndex(const qlr::Class* cls)
{
    if (m_generation != Generation()) {
        m_generation = Generation();
        m_index = -1;
    }
    if (m_index < 0 && cls)
        m_index = cls->GetMethodIndex(m_name);
    return m_index;
}

int AIScriptMethod::IndexFor(const qlr::Class* cls)
{
    const int index = GetIndex(cls);
    if (index < 0 || !cls)
        return -1;
    // A class outside the line of the one the index was found on has
    // another method there: it is asked by name, the kept index stays.
    const qlr::Funct* method =
        static_cast<unsigned>(index) < cls->GetNumMethods() ? cls->GetMethod(static_cast<unsigned>(index)) : nullptr;
    if (method && method->GetName() && std::strcmp(method->GetName(), m_name) == 0)
        return index;
    return cls->GetMethodIndex(m_name);
}

const qlr::Variable* AIScriptMethod::Call(qlr::Instance* instance, qlr::Instance* argument)
{
    const int index = instance ? IndexFor(instance->GetClass()) : -1;
    return index < 0 ? nullptr : instance->CallMethod(static_cast<unsigned>(index), argument);
}

const qlr::Variable* AIScriptMethod::Call(qlr::Instance* instance)
{
    const int index = instance ? IndexFor(instance->GetClass()) : -1;
    return index < 0 ? nullptr : instance->CallMethod(static_cast<unsigned>(index));
}

const qlr::Variable* AIScriptMethod::Call(qlr::Instance* instance, int first, int second, int third)
{
    const int index = instance ? IndexFor(instance->GetClass()) : -1;
    return index < 0 ? nullptr : instance->CallMethod(static_cast<unsigned>(index), first, second, third);
}
