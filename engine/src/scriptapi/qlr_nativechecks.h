// What the object natives share: the entity check of the argument form and
// the entity a script word holds.
#pragma once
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

} // namespace qlr::natives
