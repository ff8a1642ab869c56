#include "AILib/TacticsManager.h"

#include "AILib/AIScriptMethod.h"
#include "AILib/ObjectHandlerBase.h"

void TacticsManager::GenerateTactics()
{
    static AIScriptMethod method("GenerateTactics");
    method.Call(this);
}

void TacticsManager::OnObjectAdd(ObjectHandlerBase* handler)
{
    static AIScriptMethod method("OnObjectAdd");
    TacticsManagerBase::OnObjectAdd(handler);
    method.Call(this, static_cast<qlr::Instance*>(handler));
}

void TacticsManager::OnObjectRemove(ObjectHandlerBase* handler)
{
    static AIScriptMethod method("OnObjectRemove");
    TacticsManagerBase::OnObjectRemove(handler);
    method.Call(this, static_cast<qlr::Instance*>(handler));
}
