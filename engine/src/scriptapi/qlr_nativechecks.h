// What the natives share: the entity check of the argument form, the
// entity a script word holds, the finite-value test and the vector result.
#pragma once
#include <cmath>

#include "math/qlr_vector.h"
#include "script/qlr_scriptlibrary.h"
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

} // namespace qlr::natives
