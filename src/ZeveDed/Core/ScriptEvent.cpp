#include "ZeveDed/Core/ScriptEvent.h"

#include <cstring>

#include "script/qlr_funct.h"
#include "script/qlr_scriptclass.h"

bool ScriptEvent::NamesMethod(const qlr::Class* cls, int index) const
{
    if (index < 0 || static_cast<unsigned>(index) >= cls->GetNumMethods())
        return false;
    const qlr::Funct* method = cls->GetMethod(static_cast<unsigned>(index));
    return method && method->GetName() && std::strcmp(method->GetName(), m_method) == 0;
}

int ScriptEvent::IndexFor(const qlr::Instance* receiver)
{
    const qlr::Class* cls = receiver ? receiver->GetClass() : nullptr;
    if (!cls)
        return -1;
    // A class made again (a reloaded script) may sit where the cached one
    // was: the cached index holds only while it still names the method.
    if (m_index < 0 || cls != m_class || !NamesMethod(cls, m_index)) {
        const int index = cls->GetMethodIndex(m_method);
        if (index < 0)
            return -1; // not cached: looked up again next time
        m_class = cls;
        m_index = index;
    }
    return m_index;
}

const qlr::Variable* ScriptEvent::Parameter(const qlr::Instance* receiver, unsigned parameter)
{
    const int index = IndexFor(receiver);
    if (index < 0)
        return nullptr;
    qlr::Funct* method = receiver->GetClass()->GetMethod(static_cast<unsigned>(index));
    if (!method || parameter >= method->GetNumParameters())
        return nullptr;
    return method->GetVariable(parameter);
}
