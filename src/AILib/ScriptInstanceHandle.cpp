#include "AILib/ScriptInstanceHandle.h"

#include "common/qlr_strings.h"
#include "script/qlr_instance.h"
#include "script/qlr_scriptclass.h"

ScriptInstanceHandle::ScriptInstanceHandle(qlr::Instance* instance) : m_instance(instance)
{
    const qlr::Class* cls = instance ? instance->GetClass() : nullptr;
    if (cls)
        m_classHash = qlr::CStr(cls->GetName()).GetHashValue();
}
