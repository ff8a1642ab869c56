// Native binding: natives bound to declared functions and methods, the check
// for called functions that nothing bound, and native class objects taking
// the place of compiled classes.
#include <cstdio>

#include "core/qlr_logseam.h"
#include "files/qlr_tparser.h"
#include "script/qlr_scriptcontext.h"

namespace qlr {

namespace {

// Exchanges two containers that hold only their block pointer and counts.
template <class T> void SwapContents(T& a, T& b)
{
    alignas(T) unsigned char aside[sizeof(T)];
    std::memcpy(aside, static_cast<void*>(&a), sizeof(T));
    std::memcpy(static_cast<void*>(&a), static_cast<void*>(&b), sizeof(T));
    std::memcpy(static_cast<void*>(&b), aside, sizeof(T));
}

const char* DeclaredTypeName(const Variable* v)
{
    if (!v)
        return "void";
    const VarType* type = v->GetType();
    return type && type->GetName() ? type->GetName() : "void";
}

} // namespace

void native::StoreTextResult(Variable* result, const char* text)
{
    if (!result)
        return;
    ScriptContext* context = result->module ? result->module->GetContext() : nullptr;
    if ((result->flags & VF_OWNED) || !context) {
        result->value.SetPtr(text);
        return;
    }
    char** word = reinterpret_cast<char**>(&result->value.p);
    // A text the context cannot copy leaves the result empty, not dangling.
    if (!context->CopyString(text, word, false)) {
        context->FreeString(*word);
        *word = context->GetEmptyString();
    }
}

void ScriptModule::ExchangeTables(Class* a, Class* b)
{
    SwapContents(a->m_Variables, b->m_Variables);
    SwapContents(a->m_Methods, b->m_Methods);
    SwapContents(a->m_MethodNames, b->m_MethodNames);
    SwapContents(a->m_VariableNames, b->m_VariableNames);
    a->m_iInstanceMembersFor = ~0u;
    b->m_iInstanceMembersFor = ~0u;
}

Funct* ScriptModule::BindNative(Funct* function, const char* className, const NativeCall& entry,
                                const native::Signature& signature)
{
    char label[256];
    if (className)
        std::snprintf(label, sizeof label, "%s::%s", className, function->GetName() ? function->GetName() : "");
    else
        std::snprintf(label, sizeof label, "%s", function->GetName() ? function->GetName() : "");

    if (!signature.raw) {
        if (signature.numArgs != function->GetNumParameters()) {
            LogSeamF(4, "Cannot link native '%s': it takes %u arguments, the script declares %u", label,
                     signature.numArgs, function->GetNumParameters());
            return nullptr;
        }
        for (uint i = 0; i < signature.numArgs; ++i) {
            const Variable* parameter = function->GetVariable(i);
            if (!signature.args[i](parameter)) {
                LogSeamF(4, "Cannot link native '%s': argument %u does not fit the declared '%s%s'", label, i + 1,
                         DeclaredTypeName(parameter), parameter && parameter->IsPtr() ? "[]" : "");
                return nullptr;
            }
        }
        if (!signature.result(function->GetReturnVariable())) {
            LogSeamF(4, "Cannot link native '%s': the result does not fit the declared '%s'", label,
                     DeclaredTypeName(function->GetReturnVariable()));
            return nullptr;
        }
    }
    function->SetNative(entry);
    return function;
}

Funct* ScriptModule::LinkNativeFunction(const char* name, const NativeCall& entry,
                                        const native::Signature& signature)
{
    Funct* function = GetFunction(name);
    if (!function)
        return nullptr;
    // Calls to a function with a script body run its code, never an entry.
    if (function->IsFlagSet(FF_BODY)) {
        LogSeamF(4, "Cannot link native '%s': the script gives it a body", name);
        return nullptr;
    }
    return BindNative(function, nullptr, entry, signature);
}

Funct* ScriptModule::LinkNativeMethod(const char* className, const char* methodName, const NativeCall& entry,
                                      const native::Signature& signature)
{
    VarType* type = FindType(className, false);
    if (!type || type->GetVType() != VT_CLASS)
        return nullptr;
    auto* cls = static_cast<Class*>(type);
    const int index = cls->GetMethodIndex(methodName);
    if (index < 0 || static_cast<uint>(index) >= cls->GetNumMethods())
        return nullptr;
    Funct* method = cls->GetMethod(static_cast<uint>(index));
    if (!method || !method->IsFlagSet(FF_NATIVE | FF_PROTO))
        return nullptr;
    return BindNative(method, cls->GetName(), entry, signature);
}

bool ScriptModule::ReportUnlinked(CParser* parser)
{
    bool clean = true;
    auto report = [&](const char* format, const char* a, const char* b) {
        clean = false;
        if (parser)
            parser->LError(format, a, b);
        else
            LogSeamF(4, format, a, b);
    };
    for (Funct* function : m_Functions) {
        if (function && function->IsFlagSet(FF_CALLED) && !function->IsLinked())
            report("Linker error: Function '%s' is not linked", function->GetName(), "");
    }
    for (VarType* type : m_Types) {
        if (!type || type->GetVType() != VT_CLASS)
            continue;
        auto* cls = static_cast<Class*>(type);
        for (uint i = 0; i < cls->GetNumMethods(); ++i) {
            Funct* method = cls->GetMethod(i);
            if (method && method->IsFlagSet(FF_CALLED) && !method->IsLinked())
                report("Linker error: Function '%s::%s' is not linked", cls->GetName(), method->GetName());
        }
    }
    return clean;
}

bool ScriptModule::CheckLinking(CParser* parser)
{
    for (ScriptModule* m = this; m; m = m->m_pParent) {
        if (!m->ReportUnlinked(parser))
            return false;
    }
    return true;
}

bool ScriptModule::BindClass(Class* nativeClass, uint flags)
{
    if (!nativeClass || !nativeClass->GetName())
        return false;
    VarType* type = FindType(nativeClass->GetName(), false);
    if (!type || type->GetVType() != VT_CLASS || type == nativeClass ||
        type->GetModule() != nativeClass->GetModule())
        return false;
    auto* compiled = static_cast<Class*>(type);
    ScriptModule* owner = compiled->GetModule();
    const uint index = compiled->GetIndex();
    if (!owner || index >= owner->m_Types.Count() || owner->m_Types[index] != compiled)
        return false;

    ExchangeTables(nativeClass, compiled);
    ++owner->m_iChanges;
    nativeClass->m_iVariablesSize = compiled->m_iVariablesSize;
    nativeClass->m_iIndex = compiled->m_iIndex;
    nativeClass->m_iConstructor = compiled->m_iConstructor;
    nativeClass->m_iDestructor = compiled->m_iDestructor;
    nativeClass->m_iFlags |= flags | compiled->m_iFlags | CF_BOUND;
    owner->m_Types[index] = nativeClass;

    // Script subclasses may live in modules below the owner: every one of
    // them gets the new super, or the compiled class would be left behind
    // in their super links.
    owner->RebindSubtree(compiled, nativeClass);

    for (ScriptModule* m = this; m; m = m->m_pParent) {
        if (m != owner && index < m->m_Types.Count() && m->m_Types[index] == compiled)
            m->m_Types[index] = nativeClass;
    }
    delete compiled;
    // The name now gives the native class, and the script subclasses were
    // made again: every kept lookup is made again.
    TypeTableChanged();
    return true;
}

void ScriptModule::RebindSubtree(Class* oldClass, Class* newClass)
{
    r_BindInheritedClasses(m_Types, oldClass, newClass);
    for (ScriptModule* child = m_pFirstChild; child; child = child->m_pNextSibling)
        child->RebindSubtree(oldClass, newClass);
}

void ScriptModule::r_BindInheritedClasses(Array<VarType*>& types, Class* oldClass, Class* newClass)
{
    for (uint i = 0; i < types.Count(); ++i) {
        VarType* type = types[i];
        if (!type || type->GetVType() != VT_CLASS || type == newClass)
            continue;
        auto* sub = static_cast<Class*>(type);
        if (sub->m_pTopSuper == oldClass)
            sub->m_pTopSuper = newClass;
        if (sub->m_pSuper != oldClass)
            continue;
        sub->m_pSuper = newClass;
        if (sub->m_iFlags & (CF_OPEN | CF_BOUND)) {
            RebindSubtree(sub, sub);
            continue;
        }
        Class* replacement = newClass->NewInheritedClass(sub->GetModule(), sub->GetName());
        if (!replacement) {
            // The subclass stays a plain class under its new super.
            RebindSubtree(sub, sub);
            continue;
        }
        ExchangeTables(replacement, sub);
        replacement->m_iVariablesSize = sub->m_iVariablesSize;
        replacement->m_iFlags = sub->m_iFlags;
        replacement->m_iIndex = sub->m_iIndex;
        replacement->m_iConstructor = sub->m_iConstructor;
        replacement->m_iDestructor = sub->m_iDestructor;
        replacement->m_pTopSuper = sub->m_pTopSuper;
        replacement->m_pSuper = sub->m_pSuper;
        replacement->m_iPoolLimit = sub->m_iPoolLimit;
        types[i] = replacement;
        RebindSubtree(sub, replacement);
        delete sub;
    }
}

} // namespace qlr
