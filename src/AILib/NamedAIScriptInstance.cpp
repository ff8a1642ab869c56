#include "AILib/NamedAIScriptInstance.h"

#include "script/qlr_scriptmodule.h"

NamedAIScriptInstance::NamedAIScriptInstance(qlr::ScriptModule* module, const char* className) : m_heldByAI(true)
{
    if (module && className)
        if (qlr::Class* cls = module->FindClass(className))
            Init(cls);
}

void NamedAIScriptInstance::Delete()
{
    if (!m_heldByAI)
        AIScriptInstance::Delete();
}
