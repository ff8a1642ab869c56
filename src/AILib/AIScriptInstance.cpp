#include "AILib/AIScriptInstance.h"

#include "AILib/AIScriptSetUp.h"
#include "script/qlr_scriptclass.h"
#include "script/qlr_scriptcontext.h"
#include "script/qlr_scriptmodule.h"
#include "script/qlr_scriptvariable.h"

AIScriptInstance::AIScriptInstance(qlr::ScriptModule* module, const char* className)
{
    // A natively built object has no room for script members behind it: a
    // class that declares some is not taken.
    if (module && className)
        if (qlr::Class* cls = module->FindClass(className); cls && cls->GetVariablesSize() == 0) {
            Init(cls);
            // Known to the registry as a live script object, so that a load
            // lets the script variables that name it take it again.
            qlr::ScriptContext::RegisterInstance(this);
            m_registered = true;
        }
}

AIScriptInstance::~AIScriptInstance()
{
    if (m_registered)
        qlr::ScriptContext::UnregisterInstance(this);
    // The AI scripts' globals outlive the world's objects (a load replaces
    // every one of them): a global that still names this object is cleared,
    // so that the script finds null rather than a freed instance.
    qlr::ScriptModule* module = GetClass() ? tideai::GetAIScriptModule() : nullptr;
    if (!module)
        return;
    for (qlr::Variable* variable : module->GetGlobalVariables()) {
        if (!variable || variable->kind != qlr::VT_CLASS)
            continue;
        const qlr::uint count = variable->IsPtr() ? variable->ArraySize() : 1;
        for (qlr::uint i = 0; i < count; ++i) {
            auto* word = static_cast<void**>(variable->ElementAddress(&variable->value, i));
            if (word && *word == static_cast<qlr::Instance*>(this))
                *word = nullptr;
        }
    }
}
