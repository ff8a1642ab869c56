#include "AILib/AIScriptModuleFunctions.h"

#include "AILib/AIScriptSetUp.h"
#include "AILib/FightGroupBase.h"
#include "AILib/Object.h"
#include "core/qlr_logseam.h"
#include "script/qlr_scriptclass.h"
#include "script/qlr_scriptmodule.h"

namespace tideai {

namespace {

constexpr const char* kNewFightGroup = "NewFightGroup";

const char* ClassNameOf(const qlr::Instance* instance)
{
    const qlr::Class* cls = instance ? instance->GetClass() : nullptr;
    return cls && cls->GetName() ? cls->GetName() : "?";
}

} // namespace

qlr::Instance* AIScriptModuleFunctions::NewFightGroup(Object* target)
{
    qlr::ScriptModule* module = GetAIScriptModule();
    if (!module || module->GetFunctionIndex(kNewFightGroup) < 0)
        return nullptr;
    const qlr::Variable* result = module->CallFunction(kNewFightGroup, static_cast<qlr::Instance*>(target));
    if (!result || result->kind != qlr::VT_CLASS || !result->value.p)
        return nullptr;
    auto* made = static_cast<qlr::Instance*>(result->value.p);
    if (auto* group = dynamic_cast<FightGroupBase*>(made)) {
        group->AdoptTarget(target);
        qlr::LogSeamF(0, "AI: fight group %s formed against object %u", ClassNameOf(made),
                      target ? unsigned(target->GetSerial()) : 0u);
    }
    return made;
}

} // namespace tideai
