#include "script/qlr_scriptmodule.h"

#include <cstring>
#include <new>
#include <type_traits>

#include "files/qlr_tparser.h"
#include "script/qlr_debuginfo.h"
#include "script/qlr_scriptcontext.h"

namespace qlr {

Class* ScriptModule::m_pClassPtr = nullptr;
uint64 ScriptModule::s_iTypeTableChanges = 1;

namespace {

constexpr std::uintptr_t kAlign = alignof(void*);
// Arguments the constructors of a "new" with arguments receive at most.
constexpr uint kMaxArguments = 16;

// The word of a constant's first element (its value word without inline
// storage), folded to 32 bits.
uint FirstWord(const Variable* v)
{
    std::uintptr_t word = v->value.w;
    if (v->IsPtr()) {
        word = 0;
        if (v->value.p && v->ArraySize()) {
            if (ElementWidth(v->kind) == 4)
                word = *static_cast<const uint*>(v->value.p);
            else
                word = *static_cast<const std::uintptr_t*>(v->value.p);
        }
    }
    return static_cast<uint>(static_cast<uint64>(word) ^ (static_cast<uint64>(word) >> 32));
}

// The table index a name map gives an interned name, or -1 (also for an
// index the table does not reach).
int NameIndex(const PooledNameMap& names, const char* interned, uint count)
{
    int index;
    if (!interned || !names.Find(interned, index) || index < 0 || static_cast<uint>(index) >= count)
        return -1;
    return index;
}

// A lookup for FindInChain whose name is the asking module's FindString
// answer rather than any text.
template <class F> struct ByInternedName {
    F find;
    int operator()(ScriptModule* m, const char* key) const { return find(m, key); }
};
template <class F> ByInternedName(F) -> ByInternedName<F>;
template <class T> constexpr bool kByInternedName = false;
template <class F> constexpr bool kByInternedName<ByInternedName<F>> = true;

} // namespace

uint ConstantTraits::Hash(const Variable* v)
{
    return (static_cast<uint>(v->typeIndex) << 24) | FirstWord(v);
}

bool ConstantTraits::Equal(const Variable* a, const Variable* b)
{
    if (a == b)
        return true;
    if (a->typeIndex != b->typeIndex || a->module != b->module || a->IsPtr() != b->IsPtr())
        return false;
    if (!a->IsPtr())
        return a->value.w == b->value.w;
    if (a->ArraySize() != b->ArraySize())
        return false;
    if (a->value.p == b->value.p)
        return true;
    if (!a->value.p || !b->value.p)
        return false;
    return std::memcmp(a->value.p, b->value.p, a->StorageBytes()) == 0;
}

// ---------------------------------------------------------------------------
// Construction and the tree

ScriptModule::ScriptModule(const char* name, ScriptModule* parent, StaticBuffer* buffer)
    : Instance(m_pClassPtr), m_pName(name), m_pStaticBuffer(buffer), m_pParent(parent)
{
    // ISizeof is the class's native size (Instance), so that a member a
    // script gives the class "ScriptModule" never lands on the module's own
    // fields.
    if (parent) {
        m_pNextSibling = parent->m_pFirstChild;
        parent->m_pFirstChild = this;
        parent->AddRef();
        m_pContext = parent->m_pContext;
    }
    if (buffer)
        m_iFirstData = buffer->Allocated();
    ScriptContext::RegisterInstance(this);
}

ScriptModule::~ScriptModule()
{
    // A kept lookup may name this module or its types: another module made
    // at the same address later must not take it for its own.
    TypeTableChanged();
    ScriptContext* context = m_pContext;
    if (static_cast<ScriptModule*>(context) != this) {
        if (context)
            context->GetMutex().Lock();
        Cleanup();
        if (context) {
            context->UnregisterModule(this);
            // The watched Variables live in the buffer: they leave the list
            // before it goes.
            context->RemoveWatchVariables(this);
        }
        delete m_pStaticBuffer;
        m_pStaticBuffer = nullptr;
        if (context)
            context->GetMutex().Unlock();
    }
    if (m_pParent) {
        for (ScriptModule** link = &m_pParent->m_pFirstChild; *link; link = &(*link)->m_pNextSibling) {
            if (*link == this) {
                *link = m_pNextSibling;
                break;
            }
        }
        m_pParent->Release();
    }
    ScriptContext::UnregisterInstance(this);
}

bool ScriptModule::HasModule(const ScriptModule* module) const
{
    for (const ScriptModule* m = this; m; m = m->m_pParent) {
        if (m == module)
            return true;
    }
    return false;
}

// ---------------------------------------------------------------------------
// Interning

const char* ScriptModule::FindString(const char* text)
{
    if (!text)
        return nullptr;
    // A text of this module's own pool is its own answer.
    if (m_pStaticBuffer && !m_pStaticBuffer->IsThreadSafe() && m_pStaticBuffer->IsAllocatedMTSafe(text))
        return text;
    // Hashed once for the pools of every module up the chain.
    uint length = 0;
    const uint hash = StaticBuffer::HashText(text, &length);
    for (ScriptModule* m = this; m; m = m->m_pParent) {
        if (!m->m_pStaticBuffer)
            continue;
        if (const char* found = m->m_pStaticBuffer->FindString(text, length, hash))
            return found;
    }
    return nullptr;
}

const char* ScriptModule::AddString(const char* text)
{
    if (const char* found = FindString(text))
        return found;
    if (!text || !m_pStaticBuffer)
        return nullptr;
    return m_pStaticBuffer->AddString(text);
}

void* ScriptModule::AllocAligned(uint size)
{
    StaticBuffer* buffer = m_pStaticBuffer;
    if (!buffer || size == 0)
        return nullptr;
    // The pool aligns to 4 bytes; Variables and pointer elements need a
    // pointer's alignment, so a misaligned start is stepped over.
    const auto top = reinterpret_cast<std::uintptr_t>(buffer->GetData()) + buffer->Allocated();
    const bool pad = (((top + 3) & ~std::uintptr_t(3)) % kAlign) != 0;
    auto* block = static_cast<char*>(buffer->AllocData(pad ? size + 4 : size));
    if (!block)
        return nullptr;
    if (reinterpret_cast<std::uintptr_t>(block) % kAlign == 0)
        return block;
    if (pad)
        return block + 4;
    // Another user of the pool moved its top meanwhile: ask again, padded.
    block = static_cast<char*>(buffer->AllocData(size + 4));
    if (!block)
        return nullptr;
    return reinterpret_cast<std::uintptr_t>(block) % kAlign == 0 ? block : block + 4;
}

// ---------------------------------------------------------------------------
// Variable records

Variable* ScriptModule::AllocVariable()
{
    void* memory = AllocAligned(static_cast<uint>(sizeof(Variable)));
    if (!memory)
        return nullptr;
    auto* variable = new (memory) Variable();
    variable->module = this;
    ++m_iChanges;
    return variable;
}

const Array<Variable*>& ScriptModule::MakeInstanceVariables()
{
    m_InstanceVariables.Clear();
    if (m_bCleaning)
        return m_InstanceVariables; // functions half gone: none to look at
    auto take = [this](Variable* v) {
        if (v && v->kind == VT_CLASS && !(v->flags & VF_MEMBER))
            m_InstanceVariables.Insert(v);
    };
    auto takeFunction = [&](const Funct* f) {
        if (!f || f->GetModule() != this)
            return;
        for (uint i = 0; i < f->GetNumVariables(); ++i)
            take(f->GetVariable(i));
        take(f->GetReturnVariable());
    };
    for (Variable* v : m_Globals)
        take(v);
    for (Variable* v : m_TypeVariables)
        take(v);
    for (const Funct* f : m_Functions)
        takeFunction(f);
    for (VarType* type : m_Types) {
        if (!type || type->GetVType() != VT_CLASS)
            continue;
        const auto* cls = static_cast<const Class*>(type);
        for (uint i = 0; i < cls->GetNumMethods(); ++i)
            takeFunction(cls->GetMethod(i));
    }
    m_iInstanceVariablesFor = m_iChanges;
    return m_InstanceVariables;
}

Variable* ScriptModule::AllocVariable(const VarType* type, int count, bool allocate, ushort flags)
{
    if (!type)
        return nullptr;
    Variable* variable = AllocVariable();
    if (!variable)
        return nullptr;
    const ushort n = static_cast<ushort>(count < 0 ? 0 : (count > 0xFFFF ? 0xFFFF : count));
    if (type->GetVType() == VT_VECTOR) {
        variable->flags = static_cast<ushort>(flags | VF_INLINE);
        variable->elementCount = 3;
        variable->arrayLength = n;
    } else {
        variable->flags = flags;
        variable->elementCount = n;
        variable->arrayLength = 1;
    }
    variable->SetType(type);
    if (allocate) {
        if (variable->IsPtr() && variable->StorageBytes()) {
            void* storage = AllocAligned(variable->StorageBytes());
            if (!storage)
                return nullptr;
            variable->value.SetPtr(storage);
        }
        variable->Clear(&variable->value);
    }
    variable->memberIndex = -1;
    return variable;
}

// ---------------------------------------------------------------------------
// Types

template <class Find> int ScriptModule::FindInChain(const char* name, Find&& find, ScriptModule*& owner)
{
    bool interned = kByInternedName<std::decay_t<Find>>;
    owner = nullptr;
    if (!name)
        return -1;
    // Each pool is asked once; the modules below a pool that holds the text
    // share its answer. A name that lies in a pool is that pool's answer
    // without a hash. This module's own FindString answer lies in the first
    // pool upwards that holds the text: the pools below it hold no copy,
    // and are not asked.
    uint length = 0;
    uint hash = 0;
    bool hashed = false;
    for (ScriptModule* m = this; m;) {
        const char* key = nullptr;
        ScriptModule* past = m;
        for (; past && !key; past = past->m_pParent) {
            StaticBuffer* pool = past->m_pStaticBuffer;
            if (!pool)
                continue;
            const bool direct = !pool->IsThreadSafe();
            if (direct && pool->IsAllocatedMTSafe(name)) {
                key = name;
                continue;
            }
            if (interned && direct)
                continue;
            if (!hashed) {
                hash = StaticBuffer::HashText(name, &length);
                hashed = true;
            }
            key = pool->FindString(name, length, hash);
        }
        if (!key) {
            // A text no pool holds, given as interned: asked again by text.
            if (interned) {
                interned = false;
                continue;
            }
            // No pool from here upwards holds the text: no module files it.
            return -1;
        }
        interned = false;
        for (; m != past; m = m->m_pParent) {
            const int index = find(m, key);
            if (index >= 0) {
                owner = m;
                return index;
            }
        }
    }
    return -1;
}

VarType* ScriptModule::OwnType(const char* name) const
{
    const int index = NameIndex(m_TypeNames, name, m_Types.Count());
    return index < 0 ? nullptr : m_Types[static_cast<uint>(index)];
}

bool ScriptModule::AppendType(VarType* type)
{
    const uint index = m_Types.Count();
    type->m_iIndex = index;
    Variable* holder = nullptr;
    if (type->GetVType() == VT_CLASS) {
        holder = AllocVariable(type, 1, true, 0);
        if (!holder)
            return false;
    }
    if (m_Types.Insert(type) < 0)
        return false;
    if (m_TypeVariables.Insert(holder) < 0) {
        m_Types.RemoveAt(index);
        return false;
    }
    // Filed under the pooled copy of the name, as lookups ask for it.
    const char* key = AddString(type->GetName());
    if (!m_TypeNames.Insert(key ? key : type->GetName(), static_cast<int>(index))) {
        m_Types.RemoveAt(index);
        m_TypeVariables.RemoveAt(index);
        return false;
    }
    TypeTableChanged();
    return true;
}

VarType* ScriptModule::AddType(const char* name, VType kind, uint size)
{
    const char* interned = AddString(name);
    if (!interned)
        return nullptr;
    if (VarType* existing = OwnType(interned))
        return existing;
    VarType* type =
        kind == VT_CLASS
            ? static_cast<VarType*>(new Class(this, interned, static_cast<uint>(sizeof(Instance)), nullptr))
            : new VarType(this, kind, interned);
    if (!type)
        return nullptr;
    type->m_iSize = size < ElementWidth(kind) ? ElementWidth(kind) : size;
    if (!AppendType(type)) {
        delete type;
        return nullptr;
    }
    if (kind == VT_CLASS)
        ++m_Stats.classes;
    return type;
}

bool ScriptModule::AddClass(Class* cls, uint flags)
{
    if (!cls || !cls->GetName() || OwnType(FindString(cls->GetName())))
        return false;
    const uint oldFlags = cls->m_iFlags;
    cls->m_iFlags |= flags;
    if (!AppendType(cls)) {
        cls->m_iFlags = oldFlags;
        return false;
    }
    ++m_Stats.classes;
    return true;
}

bool ScriptModule::IsClass(const Class* cls) const
{
    for (const ScriptModule* m = this; m; m = m->m_pParent) {
        for (const VarType* type : m->m_Types) {
            if (type == cls)
                return true;
        }
    }
    return false;
}

VarType* ScriptModule::FindType(const char* name, bool searchChildren)
{
    const char* interned = FindString(name);
    if (!interned)
        return nullptr;
    if (VarType* type = FindInternedType(interned))
        return type;
    return searchChildren ? r_FindTypeInChildren(interned) : nullptr;
}

VarType* ScriptModule::FindInternedType(const char* interned)
{
    ScriptModule* owner;
    const int index = FindInChain(interned, ByInternedName{[](ScriptModule* m, const char* key) {
                                      return NameIndex(m->m_TypeNames, key, m->m_Types.Count());
                                  }},
                                  owner);
    return index < 0 ? nullptr : owner->m_Types[static_cast<uint>(index)];
}

bool ScriptModule::ReplaceType(uint index, VarType* type)
{
    if (!type || index >= m_Types.Count())
        return false;
    VarType* old = m_Types[index];
    if (old == type)
        return true;
    ++m_iChanges;
    TypeTableChanged();
    type->m_iIndex = index;
    type->m_pModule = this;
    m_Types[index] = type;
    if (old && old->GetVType() == VT_CLASS) {
        auto* cls = static_cast<Class*>(old);
        if (m_pContext)
            m_pContext->FreePooledInstances(cls);
        DestroyClassMethods(cls);
    }
    delete old;
    return true;
}

VarType* ScriptModule::r_FindTypeInChildren(const char* name)
{
    for (ScriptModule* child = m_pFirstChild; child; child = child->m_pNextSibling) {
        // A child may hold a copy of its own of the name.
        if (VarType* type = child->OwnType(child->FindString(name)))
            return type;
        if (VarType* type = child->r_FindTypeInChildren(name))
            return type;
    }
    return nullptr;
}

Class* ScriptModule::FindClass(const char* name)
{
    VarType* type = FindType(name, false);
    return type && type->GetVType() == VT_CLASS ? static_cast<Class*>(type) : nullptr;
}

Class* ScriptModule::FindClassAnew(const char* name, KeptClass& kept)
{
    Class* cls = FindClass(name);
    kept = KeptClass{this, name, s_iTypeTableChanges, cls};
    return cls;
}

// ---------------------------------------------------------------------------
// Functions and globals

int ScriptModule::AddFunction(Funct* function)
{
    const int index = m_Functions.Insert(function);
    if (index < 0)
        return -1;
    ++m_iChanges;
    // A second function of the same name keeps the first one's entry.
    if (const char* name = AddString(function->GetName()))
        m_FunctionNames.Insert(name, index);
    return index;
}

Funct* ScriptModule::GetFunction(const char* name)
{
    ScriptModule* owner;
    const int index = FindInChain(
        name, [](ScriptModule* m, const char* key) { return NameIndex(m->m_FunctionNames, key, m->m_Functions.Count()); },
        owner);
    return index < 0 ? nullptr : owner->m_Functions[static_cast<uint>(index)];
}

int ScriptModule::GetFunctionIndex(const char* name)
{
    return NameIndex(m_FunctionNames, FindString(name), m_Functions.Count());
}

bool ScriptModule::AddVariable(Variable* variable)
{
    const int index = m_Globals.Insert(variable);
    if (index < 0)
        return false;
    if (variable->name) {
        const char* key = AddString(variable->name);
        m_VariableNames.Insert(key ? key : variable->name, index);
    }
    return true;
}

Variable* ScriptModule::AddVariable(const char* name, const VarType* type, int count, short flags)
{
    if (!type)
        return nullptr;
    const char* interned = AddString(name);
    if (!interned)
        return nullptr;
    const uint64 elements = static_cast<uint64>(count < 0 ? 0 : count) * (type->GetVType() == VT_VECTOR ? 3u : 1u);
    if (elements > MAX_GLOBAL_ELEMENTS)
        return nullptr;
    if (Variable* existing = GetVariable(interned))
        return existing;
    Variable* variable =
        AllocVariable(type, count, true, static_cast<ushort>(static_cast<ushort>(flags) | VF_GLOBAL));
    if (!variable)
        return nullptr;
    variable->name = interned;
    if (!AddVariable(variable))
        return nullptr;
    ++m_Stats.globalVariables;
    return variable;
}

Variable* ScriptModule::GetVariable(const char* name)
{
    const char* interned = FindString(name);
    return interned ? GetInternedVariable(interned) : nullptr;
}

Variable* ScriptModule::GetInternedVariable(const char* interned)
{
    ScriptModule* owner;
    const int index = FindInChain(interned, ByInternedName{[](ScriptModule* m, const char* key) {
                                      return NameIndex(m->m_VariableNames, key, m->m_Globals.Count());
                                  }},
                                  owner);
    return index < 0 ? nullptr : owner->m_Globals[static_cast<uint>(index)];
}

int ScriptModule::GetVariableIndex(const char* name)
{
    return NameIndex(m_VariableNames, FindString(name), m_Globals.Count());
}

Variable* ScriptModule::CreateClassVariable(const char* name, const char* typeName, int count)
{
    VarType* type = FindType(typeName, false);
    if (!type)
        return nullptr;
    const char* interned = AddString(name);
    if (!interned)
        return nullptr;
    const ushort flags = count < 2 ? static_cast<ushort>(VF_MEMBER) : static_cast<ushort>(VF_MEMBER | VF_INLINE);
    Variable* variable = AllocVariable(type, count, false, flags);
    if (variable)
        variable->name = interned;
    return variable;
}

// ---------------------------------------------------------------------------
// Constants

Variable* ScriptModule::NewConstant(const VarType* type, IVariable value)
{
    if (!type || !m_pStaticBuffer)
        return nullptr;
    const uint mark = m_pStaticBuffer->Allocated();
    Variable* constant = AllocVariable(type, 0, true, VF_CONST);
    if (!constant)
        return nullptr;
    constant->value = value;
    return FoldConstant(constant, mark);
}

Variable* ScriptModule::NewConstant(const VarType* type, const TToken* token)
{
    if (!m_pStaticBuffer)
        return nullptr;
    const uint mark = m_pStaticBuffer->Allocated();
    Variable* constant = AllocVariable(type, 0, true, VF_CONST);
    if (!constant)
        return nullptr;
    if (!constant->Set(token, &constant->value, 0)) {
        // Nothing was interned for a token that does not fit: give the
        // record back.
        m_pStaticBuffer->FreeData(m_pStaticBuffer->Allocated() - mark);
        return nullptr;
    }
    return FoldConstant(constant, mark);
}

Variable* ScriptModule::AddConstantI(int value)
{
    if (!m_pContext)
        return nullptr;
    if (value >= 0 && value <= 9 && m_pContext->GetSharedInt(value))
        return m_pContext->GetSharedInt(value);
    IVariable word;
    word.SetInt(value);
    return NewConstant(m_pContext->GetIntType(), word);
}

Variable* ScriptModule::AddConstantF(float value)
{
    if (!m_pContext)
        return nullptr;
    if (value == 0.0f && m_pContext->GetSharedFloat(false))
        return m_pContext->GetSharedFloat(false);
    if (value == 1.0f && m_pContext->GetSharedFloat(true))
        return m_pContext->GetSharedFloat(true);
    IVariable word;
    word.SetFloat(value);
    return NewConstant(m_pContext->GetFloatType(), word);
}

Variable* ScriptModule::AddConstant(const VarType* type, const TToken* token, bool useShared)
{
    if (!type || !token || !token->text || !m_pContext)
        return nullptr;
    ScriptContext* context = m_pContext;
    const bool number = token->type == TT_NUMBER || token->type == TT_HEXADECIMAL;
    const bool literal = token->type == TT_QSTRING;
    if (type->GetVType() == VT_VECTOR && number) {
        type = context->GetFloatType();
    } else if (type->GetVType() == VT_VOID) {
        if (literal)
            type = context->GetStringType();
        else if (number)
            type = qlr::strchr(token->text, '.') ? context->GetFloatType() : context->GetIntType();
    }
    if (useShared) {
        const char* text = token->text;
        if (token->type == TT_NUMBER && text[0] && !text[1]) {
            if (type == context->GetIntType() && text[0] >= '0' && text[0] <= '9' &&
                context->GetSharedInt(text[0] - '0'))
                return context->GetSharedInt(text[0] - '0');
            if (type == context->GetFloatType() && text[0] == '0' && context->GetSharedFloat(false))
                return context->GetSharedFloat(false);
        }
        if (literal && !text[0] && context->GetSharedEmptyString())
            return context->GetSharedEmptyString();
    }
    return NewConstant(type, token);
}

Variable* ScriptModule::AddConstantCopy(const Variable* source)
{
    const VarType* type = source ? source->GetType() : nullptr;
    if (!type || !m_pStaticBuffer)
        return nullptr;
    const uint mark = m_pStaticBuffer->Allocated();
    if (source->IsPtr() && !(source->kind == VT_VECTOR && source->arrayLength == 0)) {
        // An array: a constant sharing the elements, not folded.
        Variable* constant = AllocVariable(type, 0, false, static_cast<ushort>(VF_CONST | VF_INLINE));
        if (!constant)
            return nullptr;
        constant->elementCount = source->elementCount;
        constant->arrayLength = source->arrayLength;
        constant->value = source->value;
        return constant;
    }
    Variable* constant = AllocVariable(type, source->kind == VT_VECTOR ? 0 : 1, true, VF_CONST);
    if (!constant)
        return nullptr;
    if (source->kind == VT_VECTOR) {
        if (constant->value.p && source->value.p)
            std::memcpy(constant->value.p, source->value.p, 3 * sizeof(float));
    } else if (source->kind == VT_STRING) {
        const char* text = AddString(source->value.GetString() ? source->value.GetString() : "");
        if (!text)
            return nullptr;
        constant->value.SetPtr(text);
    } else {
        constant->value = source->value;
    }
    return FoldConstant(constant, mark);
}

Variable* ScriptModule::FoldConstant(Variable* constant, uint mark)
{
    Variable* existing = nullptr;
    if (m_Constants.Find(constant, existing) && existing) {
        ++m_Stats.foldedConstants;
        if (m_pStaticBuffer && m_pStaticBuffer->Allocated() > mark)
            m_pStaticBuffer->FreeData(m_pStaticBuffer->Allocated() - mark);
        return existing;
    }
    // A map that cannot grow leaves the constant unfolded, still valid.
    m_Constants.Insert(constant, constant);
    return constant;
}

// ---------------------------------------------------------------------------
// Operands

IVariable* ScriptModule::_GetVariable(const void* operand)
{
    Variable* variable;
    Instance** holder;
    return _GetVariable3(operand, variable, holder);
}

IVariable* ScriptModule::_GetVariable2(const void* operand, Variable*& variable)
{
    Instance** holder;
    return _GetVariable3(operand, variable, holder);
}

IVariable* ScriptModule::_GetVariable3(const void* operand, Variable*& variable, Instance**& holder)
{
    const auto word = reinterpret_cast<std::uintptr_t>(operand);
    if (word >= OPERAND_LIMIT) {
        variable = static_cast<Variable*>(const_cast<void*>(operand));
        holder = nullptr;
        return &variable->value;
    }
    return __GetVariable2(static_cast<uint>(word), variable, holder);
}

IVariable* ScriptModule::__GetVariable(uint index)
{
    Variable* variable;
    Instance** holder;
    return __GetVariable2(index, variable, holder);
}

IVariable* ScriptModule::__GetVariable2(uint index, Variable*& variable, Instance**& holder)
{
    variable = nullptr;
    holder = nullptr;
    if (index >= m_MemberRefs.Count()) {
        if (m_pContext)
            m_pContext->Error(ScriptContext::RTE_VIndexOutOfRange);
        return nullptr;
    }
    const MemberRef& entry = m_MemberRefs[index];
    variable = entry.member;
    holder = reinterpret_cast<Instance**>(&entry.holder->p);
    auto* instance = static_cast<Instance*>(entry.holder->p);
    if (!instance) {
        if (m_pContext)
            m_pContext->Error(ScriptContext::RTE_NullPointerError);
        return nullptr;
    }
    return instance->GetIVariable(static_cast<uint>(entry.member->memberIndex));
}

int ScriptModule::AddMemberRef(IVariable* holder, Variable* member)
{
    const MemberRef ref{holder, member};
    const int found = m_MemberRefs.Find(ref);
    if (found >= 0)
        return found;
    // Indices must stay below the first Variable address.
    if (m_MemberRefs.Count() >= OPERAND_LIMIT)
        return -1;
    return m_MemberRefs.Insert(ref);
}

uint CallRefTraits::Hash(const CallRef& ref)
{
    uint64 h = reinterpret_cast<std::uintptr_t>(ref.module);
    h = (h ^ (static_cast<uint64>(ref.index) << 16 | ref.classTypeIndex)) * 0x9E3779B97F4A7C15ull;
    h = (h ^ reinterpret_cast<std::uintptr_t>(ref.instance)) * 0x9E3779B97F4A7C15ull;
    return static_cast<uint>(h >> 32) ^ static_cast<uint>(h);
}

int ScriptModule::AddCallRef(const CallRef& ref)
{
    const int found = m_CallRefs.Find(ref);
    if (found >= 0)
        return found;
    return AppendCallRef(ref);
}

int ScriptModule::AppendCallRef(const CallRef& ref)
{
    // Call instructions name an entry by 13 bits.
    if (m_CallRefs.Count() >= 0x2000)
        return -1;
    return m_CallRefs.Insert(ref);
}

// ---------------------------------------------------------------------------
// Instances

Instance* ScriptModule::New(Class* cls, bool construct, const void* arg)
{
    if (!cls)
        return nullptr;
    Instance* instance = cls->New(arg);
    if (!instance || !construct || !m_pContext)
        return instance;
    for (Class* c = cls; c; c = c->GetSuper()) {
        if (c->GetConstructor()) {
            m_pContext->CallConstructors(c, instance, nullptr);
            break;
        }
    }
    return instance;
}

Instance* ScriptModule::New(const char* className, bool construct, const void* arg)
{
    VarType* type = FindType(className, false);
    if (!type || type->GetVType() != VT_CLASS)
        return nullptr;
    return New(static_cast<Class*>(type), construct, arg);
}

Instance* ScriptModule::New(Class* cls, const void* const* args)
{
    if (!cls)
        return nullptr;
    Instance* instance = cls->New(nullptr);
    if (!instance || !m_pContext)
        return instance;
    Class* owner = cls;
    while (owner && !owner->GetConstructor())
        owner = owner->GetSuper();
    if (owner)
        Construct(owner, instance, args);
    return instance;
}

// Apart from New, whose usual class has no constructor: New then puts up
// no frame for the argument copies below.
[[gnu::noinline]] void ScriptModule::Construct(Class* owner, Instance* instance, const void* const* args)
{
    const uint index = owner->GetConstructor() - 1u;
    Funct* constructor = index < owner->GetNumMethods() ? owner->GetMethod(index) : nullptr;
    if (!constructor || !constructor->GetNumParameters() || !args) {
        m_pContext->CallConstructors(owner, instance,
                                     reinterpret_cast<Variable* const*>(const_cast<void* const*>(args)));
        return;
    }
    // Member references among the arguments are read now, into copies of
    // their member Variables holding the slot's value.
    Variable resolved[kMaxArguments];
    Variable* list[kMaxArguments] = {};
    const uint n = constructor->GetNumParameters() < kMaxArguments ? constructor->GetNumParameters() : kMaxArguments;
    for (uint i = 0; i < n; ++i) {
        const auto word = reinterpret_cast<std::uintptr_t>(args[i]);
        if (word >= OPERAND_LIMIT) {
            list[i] = static_cast<Variable*>(const_cast<void*>(args[i]));
            continue;
        }
        Variable* member;
        Instance** holder;
        IVariable* slot = __GetVariable2(static_cast<uint>(word), member, holder);
        if (!slot)
            continue;
        resolved[i] = *member;
        resolved[i].value = *slot;
        list[i] = &resolved[i];
    }
    m_pContext->CallConstructors(owner, instance, list);
}

// ---------------------------------------------------------------------------
// Cleanup

void ScriptModule::DestroyClassMethods(Class* cls)
{
    const Class* super = cls->GetSuper();
    for (uint i = 0; i < cls->m_Methods.Count(); ++i) {
        Funct* method = cls->m_Methods[i];
        if (!method)
            continue;
        // A method inherited unchanged belongs to the class that defined it.
        if (super && i < super->m_Methods.Count() && super->m_Methods[i] == method)
            continue;
        delete method;
    }
}

void ScriptModule::Cleanup()
{
    ++m_iChanges;
    TypeTableChanged();
    m_bCleaning = true;
    delete m_pDebugInfo;
    m_pDebugInfo = nullptr;

    for (Variable* global : m_Globals) {
        if (global)
            global->Cleanup();
    }
    m_Globals.Clear();

    for (Funct* function : m_Functions)
        delete function;
    m_Functions.Clear();

    for (uint i = m_Types.Count(); i-- > 0;) {
        VarType* type = m_Types[i];
        if (!type || type->GetVType() != VT_CLASS)
            continue;
        auto* cls = static_cast<Class*>(type);
        if (m_pContext)
            m_pContext->FreePooledInstances(cls);
        DestroyClassMethods(cls);
    }
    for (uint i = m_Types.Count(); i-- > 0;)
        delete m_Types[i];

    m_FunctionNames.Clear();
    m_VariableNames.Clear();
    m_TypeNames.Clear();
    m_Constants.Clear();
    m_Types.Clear();
    m_TypeVariables.Clear();
    m_MemberRefs.Clear();
    m_CallRefs.Clear();
    // What the module's own buffer took since the module was made (code,
    // variables, the script's strings) goes back, so that a script compiled
    // again after Cleanup has the whole buffer; the context's buffer is
    // shared and stays. The context's watches into it, and its breakpoints
    // on the code given back, go first.
    if (m_pStaticBuffer && static_cast<ScriptModule*>(m_pContext) != this) {
        if (m_pContext)
            m_pContext->RemoveWatchVariables(this);
        const uint used = m_pStaticBuffer->Allocated();
        if (m_pContext && used > m_iFirstData)
            m_pContext->RemoveBreakpointsIn(m_pStaticBuffer->GetData() + m_iFirstData,
                                            m_pStaticBuffer->GetData() + used);
        if (used > m_iFirstData)
            m_pStaticBuffer->FreeData(used - m_iFirstData);
    }
    m_bCleaning = false;
    ++m_iChanges;
    TypeTableChanged();
}

} // namespace qlr
