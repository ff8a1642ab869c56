#include "ZeveDed/Session/ScriptEvent.h"

#include "script/qlr_funct.h"
#include "script/qlr_scriptclass.h"

int ScriptEvent::IndexFor(const qlr::Instance* receiver)
{
    const qlr::Class* cls = receiver ? receiver->GetClass() : nullptr;
    if (!cls)
        return -1;
    if (m_index < 0 || cls != m_class) {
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
