// What the natives share, here and in the binders of higher layers: the
// entity check of the argument form, the entity a script word holds, the
// finite-value test, the vector result and the binding of methods of the
// argument-array form.
#pragma once
#include <cmath>
#include <initializer_list>

#include "math/qlr_vector.h"
#include "script/qlr_scriptclass.h"
#include "script/qlr_scriptlibrary.h"
#include "script/qlr_scriptmodule.h"
#include "script/qlr_scriptvalue.h"
#include "scriptapi/qlr_quellarscript.h"
#include "world/qlr_entity.h"

namespace qlr::natives {

// Null and deleted entities raise their errors.
inline bool CheckEntity(const Entity* entity)
{
    if (!entity) {
        scriptlib::Error(ScriptContext::RTE_NullPointerError);
        return false;
    }
    if (entity->IsDeleted()) {
        scriptlib::Error(QuellarScriptContext::RTE_DeletedEntityPointerError);
        return false;
    }
    return true;
}

inline Entity* EntityOf(const IVariable* word)
{
    return static_cast<Entity*>(static_cast<Instance*>(word->p));
}

// True when none of the values is NaN or infinite.
inline bool Finite(const float* values, uint count)
{
    for (uint i = 0; i < count; ++i) {
        if (!std::isfinite(values[i]))
            return false;
    }
    return true;
}

inline bool Finite(const Vector3& v)
{
    return Finite(&v.x, 3);
}

// Writes a vector result where the call gave room for one.
inline void PutVector(Variable* result, const Vector3& v)
{
    if (result && result->value.p)
        *static_cast<Vector3*>(result->value.p) = v;
}

// Binds a method of the argument-array form when the class declares it
// with parameters and result of the kinds given, as BindRaw does for
// functions.
inline void BindRawMethod(ScriptModule* module, const char* className, const char* methodName, NativeCall::Thunk thunk,
                          native::Accepts result, std::initializer_list<native::Accepts> params)
{
    VarType* type = module->FindType(className, false);
    if (!type || type->GetVType() != VT_CLASS)
        return;
    auto* cls = static_cast<Class*>(type);
    const int index = cls->GetMethodIndex(methodName);
    Funct* method = index >= 0 && static_cast<uint>(index) < cls->GetNumMethods()
                        ? cls->GetMethod(static_cast<uint>(index))
                        : nullptr;
    if (!method || method->GetNumParameters() != params.size() || !result(method->GetReturnVariable()))
        return;
    uint i = 0;
    for (native::Accepts accepts : params) {
        if (!accepts(method->GetVariable(i++)))
            return;
    }
    static const native::Signature raw{true, 2, nullptr, nullptr};
    module->LinkNativeMethod(className, methodName, NativeCall::Make(thunk, nullptr), raw);
}

} // namespace qlr::natives
