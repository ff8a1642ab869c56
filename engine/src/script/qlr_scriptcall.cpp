// Entry points through which native code runs script functions and methods:
// each finds the function, passes the arguments, gives the run a script
// thread and runs the interpreter.
#include <cstdarg>
#include <cstring>

#include "script/qlr_scriptcontext.h"

namespace qlr {

void ScriptContext::PassVarArgs(Funct* function, va_list args)
{
    const uint n = function->GetNumParameters();
    for (uint i = 0; i < n; ++i) {
        Variable* parameter = function->GetVariable(i);
        if (!parameter) {
            (void)va_arg(args, void*);
            continue;
        }
        // The most frequent argument first: a plain int.
        if (parameter->kind == VT_INT && !parameter->IsPtr()) [[likely]] {
            parameter->value.SetInt(va_arg(args, int));
            continue;
        }
        if (parameter->IsPtr() && parameter->kind != VT_VECTOR) {
            // The elements are shared.
            parameter->value.SetPtr(va_arg(args, void*));
            continue;
        }
        switch (parameter->kind) {
        case VT_INT:
            parameter->value.SetInt(va_arg(args, int));
            break;
        case VT_FLOAT:
            parameter->value.SetFloat(static_cast<float>(va_arg(args, double)));
            break;
        case VT_VECTOR: {
            const auto* floats = va_arg(args, const float*);
            if (floats && parameter->value.p)
                std::memcpy(parameter->value.p, floats, 3 * sizeof(float));
            break;
        }
        case VT_STRING: {
            const char* text = va_arg(args, const char*);
            CopyString(text ? text : m_pEmptyString, reinterpret_cast<char**>(&parameter->value.p), false);
            break;
        }
        default:
            parameter->value.SetPtr(va_arg(args, void*));
            break;
        }
    }
}

// ---------------------------------------------------------------------------
// ScriptModule

namespace {

// Whether two names are the same text: names are short, and a call of the
// library's compare costs more than the compare itself.
inline bool SameName(const char* a, const char* b)
{
    for (; *a == *b; ++a, ++b)
        if (!*a)
            return true;
    return false;
}

} // namespace

Funct* ScriptModule::OwnFunction(const char* name, int* index)
{
    if (!name)
        return nullptr;
    // Callers name their functions by the same texts again and again: a
    // name found before, at the same address with the same text, in a
    // module that did not change since, needs no lookup.
    CallCacheEntry& cached = m_CallCache[(reinterpret_cast<std::uintptr_t>(name) >> 3) % CALL_CACHE_SIZE];
    if (cached.name == name && cached.changes == m_iChanges && SameName(cached.function->GetName(), name)) [[likely]] {
        if (index)
            *index = static_cast<int>(cached.index);
        return cached.function;
    }
    // The lookup stays out of line, so that a found name costs no more than
    // the compare.
    auto lookUp = [this, name, index, &cached]() __attribute__((noinline, cold)) -> Funct* {
        // One lookup of the interned name serves the function map too.
        const char* interned = FindString(name);
        int at = -1;
        if (!interned || !m_FunctionNames.Find(interned, at) || at < 0 ||
            static_cast<uint>(at) >= m_Functions.Count())
            return nullptr;
        Funct* function = m_Functions[static_cast<uint>(at)];
        if (function && function->GetName())
            cached = CallCacheEntry{name, function, static_cast<uint>(at), m_iChanges};
        if (index)
            *index = at;
        return function;
    };
    return lookUp();
}

Variable* ScriptModule::CallFunction(const char* name, ...)
{
    va_list args;
    va_start(args, name);
    Variable* result = _CallVarArgs(name, false, args);
    va_end(args);
    return result;
}

Variable* ScriptModule::CallTFunction(const char* name, ...)
{
    va_list args;
    va_start(args, name);
    Variable* result = _CallVarArgs(name, true, args);
    va_end(args);
    return result;
}

Variable* ScriptModule::_CallVarArgs(const char* name, bool mayWait, va_list args)
{
    ScriptContext* context = m_pContext;
    Funct* function = context ? OwnFunction(name, nullptr) : nullptr;
    if (!function)
        return nullptr;
    context->GetMutex().Lock();
    context->PassVarArgs(function, args);
    if (ScriptThread* thread = context->CreateThread(mayWait)) {
        ScriptContext::m_pCurrent = context;
        const int depth = thread->GetStackPos();
        if (VMStack* frame = thread->PushStack(function, nullptr))
            context->Run(thread, frame, depth);
        else
            context->Error("Stack overflow");
        context->QuitThread();
    } else {
        context->ErrorF("Not enough memory to call function '%s'", name);
    }
    context->GetMutex().Unlock();
    return function->GetReturnVariable();
}

bool ScriptModule::TCall(int index, Instance** holder)
{
    ScriptContext* context = m_pContext;
    if (!context)
        return false;
    ScriptThread* thread = context->CreateThread(false);
    if (!thread)
        return false;
    Class* cls = holder && *holder ? (*holder)->GetClass() : nullptr;
    ScriptContext::m_pCurrent = context;
    if (VMStack* frame = context->PushCall(this, thread, holder, cls, static_cast<uint>(index)))
        context->Run(thread, frame, 0);
    return context->QuitThread();
}

void ScriptModule::Execute(ScriptThread* thread, int index, Instance** holder, Class* cls)
{
    ScriptContext* context = m_pContext;
    if (!context || !thread)
        return;
    ScriptContext::m_pCurrent = context;
    const int depth = thread->GetStackPos();
    if (VMStack* frame = context->PushCall(this, thread, holder, cls, static_cast<uint>(index)))
        context->Run(thread, frame, depth);
}

void ScriptModule::IExecute(ScriptThread* thread, int index, Instance* instance, Class* cls)
{
    ScriptContext* context = m_pContext;
    if (!context || !thread)
        return;
    ScriptContext::m_pCurrent = context;
    const int depth = thread->GetStackPos();
    if (VMStack* frame = context->IPushCall(thread, instance, cls, static_cast<uint>(index)))
        context->Run(thread, frame, depth);
}

void ScriptModule::_Call(IVariable** args, Variable* result)
{
    if (result)
        result->value.SetInt(0);
    ScriptContext* context = m_pContext;
    if (!context || !args || !args[0] || !args[1])
        return;
    auto* instance = static_cast<Instance*>(args[0]->p);
    const char* name = args[1]->GetString();
    Class* cls = nullptr;
    Funct* function = nullptr;
    int index = -1;
    if (instance) {
        cls = instance->GetClass();
        index = cls && name ? cls->GetMethodIndex(name) : -1;
        if (index < 0 || static_cast<uint>(index) >= cls->GetNumMethods())
            return;
        function = cls->GetMethod(static_cast<uint>(index));
    } else {
        function = OwnFunction(name, &index);
    }
    if (!function)
        return;
    if (function->GetNumParameters() >= 1 && args[2]) {
        const Variable* declared = context->GetParmDef(2);
        Variable* parameter = function->GetVariable(0);
        if (declared && parameter && declared->kind == parameter->kind) {
            Variable value = *declared;
            value.value = *args[2];
            context->Copy(&value, parameter);
        }
    }
    ScriptThread* thread = context->CreateThread(true);
    if (!thread)
        return;
    Execute(thread, index + 1, instance ? reinterpret_cast<Instance**>(&args[0]->p) : nullptr, cls);
    if (!context->QuitThread())
        context->StoreThread(instance, thread);
    if (result)
        result->value.SetInt(1);
}

// ---------------------------------------------------------------------------
// Instance

const Variable* Instance::CallMethod(const char* name, ...)
{
    const int index = m_pClass && name ? m_pClass->GetMethodIndex(name) : -1;
    if (index < 0)
        return nullptr;
    va_list args;
    va_start(args, name);
    const Variable* result = _CallMethod(static_cast<unsigned>(index), args);
    va_end(args);
    return result;
}

const Variable* Instance::CallMethod(unsigned index, ...)
{
    va_list args;
    va_start(args, index);
    const Variable* result = _CallMethod(index, args);
    va_end(args);
    return result;
}

const Variable* Instance::_CallMethod(unsigned index, va_list args)
{
    Class* cls = m_pClass;
    if (!cls || index >= cls->GetNumMethods())
        return nullptr;
    Funct* method = cls->GetMethod(index);
    ScriptContext* context = cls->GetModule() ? cls->GetModule()->GetContext() : nullptr;
    if (!method || !context)
        return nullptr;
    context->GetMutex().Lock();
    context->PassVarArgs(method, args);
    if (ScriptThread* thread = context->CreateThread(true)) {
        context->IExecute(thread, static_cast<int>(index) + 1, this, cls);
        if (!context->QuitThread())
            context->StoreThread(this, thread);
    }
    context->GetMutex().Unlock();
    return method->GetReturnVariable();
}

} // namespace qlr
