#include "ZeveDed/Entities/StandIns/AIObjectClass.h"

#include <new>

#include "ZeveDed/Core/NativeClassBinding.h"
#include "ZeveDed/Entities/StandIns/EntityAI.h"
#include "script/qlr_scriptmodule.h"

namespace game {

void AIObjectClass::Construct(void* at, const AIObjectClass* cls)
{
    auto* ai = new (at) EntityAI(nullptr, nullptr);
    ai->Init(cls);
}

bool AIObjectClass::Bind(qlr::ScriptModule* module)
{
    if (!BindByName(module, "Object"))
        return false;
    return true;
}

EntityAI* AIObjectClass::Hand(EntityAI* ai)
{
    return GiveScriptClass(ai, dynamic_cast<AIObjectClass*>(FindCurrentClass("Object"))) ? ai : nullptr;
}

} // namespace game
