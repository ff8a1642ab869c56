// The occlusion-query natives: "CreateOcclusionQuery" makes a query in the
// current world, and the methods "GetResult", "Destroy" and "SetPosition" of
// the script class "OcclusionQuery" reach the query they are called on.
//
// Scripts hold queries by address and may call a method on one they
// destroyed, or on an "OcclusionQuery" they made themselves with "new". The
// methods look the object up among the live queries first; anything else
// does nothing and gives the neutral result (-1 from "GetResult").
#include "math/qlr_vector.h"
#include "script/qlr_funct.h"
#include "script/qlr_scriptclass.h"
#include "script/qlr_scriptlibrary.h"
#include "script/qlr_scriptnative.h"
#include "scriptapi/qlr_quellarscript.h"
#include "world/qlr_baseworld.h"
#include "world/qlr_occlusionquery.h"

namespace qlr {

using namespace scriptlib;

namespace {

const char* const kClassName = "OcclusionQuery";

OcclusionQuery* Native_CreateOcclusionQuery(const Vector3& position, float size)
{
    BaseWorld* world = BaseWorld::m_pCurrent;
    OcclusionQuery* query = world ? world->CreateOcclusionQuery(position, size) : nullptr;
    // A query without the script class could never be reached by a method
    // call, so a script would have no way to destroy it.
    if (query && !query->GetClass()) {
        query->Destroy();
        return nullptr;
    }
    return query;
}

void Method_GetResult(const NativeCall&, Instance* self, IVariable** args, Variable* result)
{
    OcclusionQuery* query = OcclusionQuery::FromInstance(self);
    const int view = native::Arg<int>::Get(args[0]);
    const int pixels = query ? query->GetResult(static_cast<uint>(view)) : -1;
    if (result)
        result->value.SetInt(pixels);
}

void Method_Destroy(const NativeCall&, Instance* self, IVariable**, Variable*)
{
    if (OcclusionQuery* query = OcclusionQuery::FromInstance(self))
        query->Destroy();
}

void Method_SetPosition(const NativeCall&, Instance* self, IVariable** args, Variable*)
{
    if (OcclusionQuery* query = OcclusionQuery::FromInstance(self))
        query->SetPosition(native::Arg<const Vector3&>::Get(args[0]));
}

// Binds the method when the class declares it.
void BindMethod(ScriptModule* module, Class* cls, const char* name, NativeCall::Thunk thunk,
                const native::Signature& signature)
{
    if (cls->GetMethod(name))
        module->LinkNativeMethod(kClassName, name, NativeCall::Make(thunk, thunk), signature);
}

} // namespace

void QuellarScriptContext::BindOcclusionNatives()
{
    BindTyped(this, "CreateOcclusionQuery", Native_CreateOcclusionQuery);
    Class* cls = FindClass(kClassName);
    // A new compile makes a new class: queries made from now on take it.
    OcclusionQuery::m_pClass = cls;
    if (!cls)
        return;
    BindMethod(this, cls, "GetResult", &Method_GetResult, native::SignatureOf<int, int>());
    BindMethod(this, cls, "Destroy", &Method_Destroy, native::SignatureOf<void>());
    BindMethod(this, cls, "SetPosition", &Method_SetPosition, native::SignatureOf<void, const Vector3&>());
}

} // namespace qlr
