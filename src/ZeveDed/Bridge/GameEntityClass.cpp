#include "ZeveDed/Bridge/GameEntityClass.h"

#include "script/qlr_scriptcontext.h"
#include "script/qlr_scriptmodule.h"

void GameEntityClass::Delete(qlr::Instance* instance) const
{
    if (!instance)
        return;
    auto* entity = static_cast<game::GameEntity*>(instance);
    qlr::ScriptModule* module = instance->GetClass() ? instance->GetClass()->GetModule() : nullptr;
    qlr::ScriptContext* context = module && module->GetContext() ? module->GetContext() : qlr::ScriptContext::m_pCurrent;
    if (entity->IsDeleted()) {
        // A second deletion would run the destructors and the deletion step
        // again on an entity that is gone from its world.
        if (context)
            context->Error("Entity is already deleted");
        return;
    }
    if (context)
        context->CallDestructors(instance->GetClass(), instance);
    entity->BeforeDelete();
    entity->PrepareForDelete();
}

qlr::Class* GameEntityClass::NewInheritedClass(qlr::ScriptModule* module, const char* name)
{
    return new GameEntityClass(module, name, GetNativeSize(), this);
}
