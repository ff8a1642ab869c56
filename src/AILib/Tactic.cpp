#include "AILib/Tactic.h"

#include "AILib/AIScriptMethod.h"
#include "AILib/ObjectHandlerBase.h"
#include "script/qlr_scriptvariable.h"

namespace {

qlr::Instance* AsInstance(ObjectHandlerBase* handler)
{
    return handler;
}

bool NonZero(const qlr::Variable* result)
{
    return result && result->value.i != 0;
}

} // namespace

void Tactic::OnAssignObject(ObjectHandlerBase* handler)
{
    static AIScriptMethod method("OnAssignObject");
    method.Call(this, AsInstance(handler));
}

void Tactic::OnRemoveObject(ObjectHandlerBase* handler)
{
    static AIScriptMethod method("OnRemoveObject");
    method.Call(this, AsInstance(handler));
}

void Tactic::Update()
{
    static AIScriptMethod method("Update");
    method.Call(this);
}

bool Tactic::Offer(qlr::Instance* argument)
{
    static AIScriptMethod method("Offer");
    return NonZero(method.Call(this, argument));
}

bool Tactic::Needs(ObjectHandlerBase* handler)
{
    static AIScriptMethod method("Needs");
    return NonZero(method.Call(this, AsInstance(handler)));
}

bool Tactic::Validate()
{
    static AIScriptMethod method("Validate");
    return NonZero(method.Call(this));
}

int Tactic::GetRandomizedForce()
{
    // Looked up by name on every call.
    const qlr::Variable* result = CallMethod("GetRandomizedForce");
    return result ? result->value.i : 0;
}
