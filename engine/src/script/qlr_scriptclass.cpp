#include "script/qlr_scriptclass.h"

#include <new>

#include "script/qlr_scriptcontext.h"

namespace qlr {

namespace {

constexpr uint kPointer = static_cast<uint>(sizeof(void*));

uint RoundToPointer(uint bytes)
{
    return (bytes + kPointer - 1) & ~(kPointer - 1);
}

// Every native part starts with the Instance header.
uint NativeSize(uint bytes)
{
    const uint rounded = RoundToPointer(bytes);
    return rounded < sizeof(Instance) ? static_cast<uint>(sizeof(Instance)) : rounded;
}

ScriptContext* ContextOf(const Class* cls)
{
    return cls->GetModule() ? cls->GetModule()->GetContext() : nullptr;
}

} // namespace

Class::Class(ScriptModule* module, const char* name, uint nativeSize, Class* super)
    : VarType(module, VT_CLASS, name), m_pTopSuper(this), m_pSuper(super), m_iNativeSize(NativeSize(nativeSize))
{
    m_iSize = kPointer;
    if (super) {
        m_Variables = super->m_Variables;
        m_Methods = super->m_Methods;
        m_iVariablesSize = super->m_iVariablesSize;
        m_pTopSuper = super;
        while (m_pTopSuper->m_pSuper)
            m_pTopSuper = m_pTopSuper->m_pSuper;
    }
}

Class::~Class()
{
    if (ScriptContext* context = ContextOf(this))
        context->ForgetInstancesOf(this);
}

Instance* Class::New(const void* arg) const
{
    ScriptContext* context = ContextOf(this);
    Instance* instance = context ? context->AllocInstance(const_cast<Class*>(this)) : nullptr;
    Initialize(instance, arg);
    return instance;
}

void Class::Initialize(Instance* instance, const void*) const
{
    if (instance)
        new (instance) Instance(this);
}

void Class::Delete(Instance* instance) const
{
    ScriptContext* context = ContextOf(this);
    if (!instance || !context)
        return;
    context->CallDestructors(instance->GetClass(), instance);
    context->FreeInstance(instance, true);
}

Class* Class::NewInheritedClass(ScriptModule* module, const char* name)
{
    return new Class(module, name, static_cast<uint>(sizeof(Instance)), this);
}

void Class::MakeInstanceMembers() const
{
    m_InstanceMembers.Clear();
    for (uint i = 0; i < m_Variables.Count(); ++i) {
        const Variable* member = m_Variables[i];
        if (member && member->kind == VT_CLASS && member->memberIndex >= 0)
            m_InstanceMembers.Insert(static_cast<ushort>(member->memberIndex));
    }
    m_iInstanceMembersFor = m_Variables.Count();
}

uint Class::MemberBytes(const Variable* member)
{
    uint bytes = static_cast<uint>(sizeof(IVariable));
    if (member->IsPtr())
        bytes += RoundToPointer(member->StorageBytes());
    return bytes;
}

const Class* Class::FindName(HashMap<const char*, int> Class::*names, const char* name, int& index) const
{
    for (const Class* c = this; c; c = c->m_pSuper) {
        if ((c->*names).Find(name, index))
            return c;
    }
    index = -1;
    return nullptr;
}

Variable* Class::GetVariable(const char* name) const
{
    int index;
    const Class* owner = FindName(&Class::m_VariableNames, name, index);
    if (!owner || index < 0 || static_cast<uint>(index) >= owner->m_Variables.Count())
        return nullptr;
    return owner->m_Variables[static_cast<uint>(index)];
}

int Class::GetVariableIndex(const char* name) const
{
    int index;
    FindName(&Class::m_VariableNames, name, index);
    return index;
}

int Class::GetMethodIndex(const char* name) const
{
    int index;
    FindName(&Class::m_MethodNames, name, index);
    return index;
}

Funct* Class::GetMethod(const char* name) const
{
    int index = GetMethodIndex(name);
    if (index < 0 || static_cast<uint>(index) >= m_Methods.Count())
        return nullptr;
    return m_Methods[static_cast<uint>(index)];
}

bool Class::AddVariable(Variable* variable)
{
    const int index = static_cast<int>(m_Variables.Count());
    if (variable->name && !m_VariableNames.Insert(variable->name, index))
        return false;
    if (m_Variables.Insert(variable) < 0) {
        if (variable->name)
            m_VariableNames.Remove(variable->name);
        return false;
    }
    variable->memberIndex = static_cast<short>(index);
    m_iVariablesSize += MemberBytes(variable);
    return true;
}

bool Class::AddMethod(Funct* method)
{
    const int index = static_cast<int>(m_Methods.Count());
    if (method->GetName() && !m_MethodNames.Insert(method->GetName(), index))
        return false;
    if (m_Methods.Insert(method) < 0) {
        if (method->GetName())
            m_MethodNames.Remove(method->GetName());
        return false;
    }
    return true;
}

bool Class::IsInherited(const VarType* type) const
{
    for (const Class* c = this; c; c = c->m_pSuper) {
        if (c == type)
            return true;
    }
    return false;
}

bool Class::IsInherited(const char* name) const
{
    for (const Class* c = this; c; c = c->m_pSuper) {
        if (c->m_pName == name || (c->m_pName && name && qlr::strcmp(c->m_pName, name) == 0))
            return true;
    }
    return false;
}

} // namespace qlr
