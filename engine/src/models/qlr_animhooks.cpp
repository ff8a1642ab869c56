#include "models/qlr_animhooks.h"

#include "core/qlr_logseam.h"
#include "files/qlr_tparser.h"
#include "models/qlr_animationsystem.h"
#include "models/qlr_animsetdef.h"
#include "script/qlr_funct.h"
#include "script/qlr_scriptclass.h"
#include "script/qlr_scriptcontext.h"
#include "script/qlr_scriptmodule.h"
#include "script/qlr_scriptthread.h"
#include "script/qlr_scriptvariable.h"
#include "world/qlr_entity.h"

namespace qlr {

bool AnimHook::operator<(const AnimHook& o) const
{
    if (frame != o.frame)
        return frame < o.frame;
    int c = CompareNullFirst(action, o.action);
    if (c)
        return c < 0;
    return CompareNullFirst(param, o.param) < 0;
}

bool AnimHook::operator==(const AnimHook& o) const
{
    return frame == o.frame && CompareNullFirst(action, o.action) == 0 && CompareNullFirst(param, o.param) == 0;
}

// ---- AnimInfo ------------------------------------------------------------------------

bool AnimInfo::IsAttributeSet(uint index) const
{
    AnimAttrValue key;
    key.index = index;
    return m_Attributes.Find(key) >= 0;
}

CStr AnimInfo::GetAttributeValue(uint index) const
{
    AnimAttrValue key;
    key.index = index;
    int i = m_Attributes.Find(key);
    return i < 0 ? CStr() : CStr(m_Attributes[static_cast<uint>(i)].value.cstr());
}

void AnimInfo::SetAttributeValue(uint index, CStr value)
{
    AnimAttrValue item;
    item.index = index;
    item.value = value.cstr() ? value.cstr() : "";
    int i = m_Attributes.Find(item);
    if (i >= 0)
        m_Attributes[static_cast<uint>(i)].value = item.value;
    else
        m_Attributes.Insert(item);
}

void AnimInfo::RemoveAttribute(uint index)
{
    AnimAttrValue key;
    key.index = index;
    m_Attributes.Remove(key);
}

uint AnimInfo::InsertAnimHook(const AnimHook& hook)
{
    int i = m_Hooks.Find(hook);
    if (i >= 0)
        return static_cast<uint>(i);
    if (!m_Hooks.Insert(hook))
        return 0xFFFFFFFFu;
    return static_cast<uint>(m_Hooks.Find(hook));
}

uint AnimInfo::AddAnimHook(const AnimsetDef* def, float frame, uint action, CStr param)
{
    if (!def || action >= def->GetActions().Count())
        return 0xFFFFFFFFu;
    AnimHook hook;
    if (!def->SetupAnimHook(hook, frame, action, param))
        return 0xFFFFFFFFu;
    return InsertAnimHook(hook);
}

void AnimInfo::SetAnimHooks(const Array<AnimHook>& hooks)
{
    for (const AnimHook& hook : hooks)
        InsertAnimHook(hook);
}

void AnimInfo::ResolveAnimHooks(const AnimsetDef* def)
{
    if (!def || !g_pAnimationSystem)
        return;
    // Resolving changes neither frame, action nor parameter: the order holds.
    for (uint i = 0; i < m_Hooks.Count(); ++i) {
        AnimHook& hook = m_Hooks[i];
        uint action = def->GetActionIndex(hook.action);
        if (action != 0xFFFFFFFFu)
            g_pAnimationSystem->SetActionParam(&def->GetAction(action), hook);
    }
}

// ---- script handler ------------------------------------------------------------------

bool ScriptAnimHandler::SetActionParam(const AnimAction* action, AnimHook& hook)
{
    if (!action || !action->handler || qlr::strcmp(action->handler, "script") != 0)
        return false;
    hook.scripted = true;
    if (!hook.param || !hook.param[0] || !m_pModule)
        return false;
    if (Variable* global = m_pModule->GetVariable(hook.param)) {
        hook.value = global;
        return true;
    }
    ScriptContext* context = m_pModule->GetContext();
    const VarType* type = nullptr;
    TToken token{hook.param, TT_NUMBER, 0};
    switch (action->paramType) {
    case ANIMATTR_INT:
        type = context ? context->GetIntType() : nullptr;
        break;
    case ANIMATTR_FLOAT:
        type = context ? context->GetFloatType() : nullptr;
        break;
    case ANIMATTR_STRING:
        type = context ? context->GetStringType() : nullptr;
        token.type = TT_QSTRING; // the text itself, not a name
        break;
    default:
        break;
    }
    if (type)
        hook.value = m_pModule->AddConstant(type, &token, false);
    return true;
}

bool ScriptAnimHandler::LinkActions(Entity* entity, const AnimInfo* info, uint* actions)
{
    Class* cls = entity ? entity->GetClass() : nullptr;
    if (!cls || !info || !actions)
        return true;
    const Set<AnimHook>& hooks = info->GetAnimHooks();
    for (uint i = 0; i < hooks.Count(); ++i) {
        const AnimHook& hook = hooks[i];
        // Only hooks of actions this handler carries out become script calls.
        if (!hook.scripted)
            continue;
        const bool cached = hook.method < cls->GetNumMethods() && cls->GetMethod(hook.method) &&
                            cls->GetMethod(hook.method)->GetName() == hook.action;
        if (!cached)
            hook.method = static_cast<uint>(cls->GetMethodIndex(hook.action));
        actions[i] = hook.method;
    }
    return true;
}

bool ScriptAnimHandler::HandleAction(Entity* entity, uint method, const AnimHook& hook)
{
    Class* cls = entity ? entity->GetClass() : nullptr;
    if (!cls || method >= cls->GetNumMethods())
        return false;
    Funct* function = cls->GetMethod(method);
    ScriptContext* context = m_pModule ? m_pModule->GetContext() : nullptr;
    if (!function || !context)
        return false;
    context->GetMutex().Lock();
    if (hook.value && function->GetNumParameters() >= 1) {
        Variable* parameter = function->GetVariable(0);
        if (parameter && parameter->kind == hook.value->kind) {
            if (parameter->kind == VT_STRING) {
                char* text = static_cast<char*>(parameter->value.GetPtr());
                if (context->CopyString(hook.value->value.GetString(), &text, false))
                    parameter->value.SetPtr(text);
            } else {
                parameter->value = hook.value->value;
            }
        }
    }
    if (ScriptThread* thread = context->CreateThread(false)) {
        context->IExecute(thread, static_cast<int>(method) + 1, entity, cls);
        context->QuitThread();
    }
    context->GetMutex().Unlock();
    return true;
}

} // namespace qlr
