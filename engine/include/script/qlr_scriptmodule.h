// A compiled unit of script: its types and classes, global variables and
// functions, interned strings and constants, the tables compiled code refers
// to, and its line table. Modules form a tree; every name lookup goes from a
// module through its ancestors. Names are interned once per module chain in
// the modules' static buffers and compared by address where both sides are
// interned. A module is an Instance (scripts hold modules as values) and is
// reference counted; the script context is the root module.
#pragma once
#include <cstdarg>
#include <cstdint>

#include "common/qlr_containers.h"
#include "common/qlr_hashmap.h"
#include "common/qlr_refcount.h"
#include "common/qlr_staticbuffer.h"
#include "common/qlr_strings.h"
#include "script/qlr_scriptclass.h"
#include "script/qlr_scriptnative.h"

namespace qlr {

class CParser;
class DebugInfo;
class ScriptContext;
class ScriptThread;

// Counters of a module (the context keeps the run-time ones).
struct ScriptStats {
    uint foldedConstants; // constants folded into an existing one
    uint globalVariables;
    uint codeSize;     // set by the compiler
    uint functions;    // functions compiled
    uint classes;      // classes added
    uint instructions; // instructions the interpreter dispatched
    uint statements;   // set by the compiler
    uint threadsRun;   // by the last pass over the waiting threads
    uint instances;    // live instances
    uint memory;       // bytes of script memory held, headers included
};

// A member reference: the value slot of a member in whatever instance the
// holder word holds when it is used.
struct MemberRef {
    IVariable* holder;
    Variable* member;
    bool operator==(const MemberRef& other) const { return holder == other.holder && member == other.member; }
};

// A call reference: a global function (no instance Variable) or a method.
struct CallRef {
    ScriptModule* module;
    ushort index; // 1-based function or method index
    ushort classTypeIndex;
    Variable* instance;
    bool operator==(const CallRef& other) const
    {
        return module == other.module && index == other.index && classTypeIndex == other.classTypeIndex &&
               instance == other.instance;
    }
};

// Hash and equality of call references, for the index of a module's table.
struct CallRefTraits {
    static uint Hash(const CallRef& ref);
    static bool Equal(const CallRef& a, const CallRef& b) { return a == b; }
};

// Decides per variable whether and how it is saved.
class QLR_API SerializeHandler {
public:
    // True to save the variable; mode 0 saves by value, any other value is
    // the reference type its elements are saved under.
    virtual bool DoSerializeVariable(const Variable* variable, uint& mode) = 0;
    virtual ~SerializeHandler() = default;
};

// Hash and equality of constants: the type index in the top byte over the
// first element's word; equal when type, inline storage and value agree
// (for inline storage: the same number of elements holding the same bytes).
struct ConstantTraits {
    static uint Hash(const Variable* v);
    static bool Equal(const Variable* a, const Variable* b);
};

// Names a module files under the copy its pools hold: a pool answers every
// text it holds with that one copy, so the copy's address is the name.
struct PooledNameTraits {
    static uint Hash(const char* name)
    {
        const auto word = static_cast<uint64>(reinterpret_cast<std::uintptr_t>(name)) * 0x9E3779B97F4A7C15ull;
        return static_cast<uint>(word >> 32);
    }
    static bool Equal(const char* a, const char* b) { return a == b; }
};
using PooledNameMap = HashMap<const char*, int, PooledNameTraits>;

class QLR_API ScriptModule : public Instance, public RefCountObject {
public:
    // The script class "ScriptModule" the engine registers; the class of
    // every module object.
    static Class* m_pClassPtr;

    // Operands of this value and above are Variable addresses; below it they
    // index the member-reference table.
    static constexpr std::uintptr_t OPERAND_LIMIT = 0x4000;
    // Globals may hold at most this many elements (vectors count three).
    static constexpr uint MAX_GLOBAL_ELEMENTS = 0x8000;

    // --- tree
    ScriptModule* GetParentModule() const { return m_pParent; }
    ScriptModule* GetFirstChild() const { return m_pFirstChild; }
    ScriptModule* GetNextSibling() const { return m_pNextSibling; }
    ScriptContext* GetContext() const { return m_pContext; }
    CStr GetName() const { return CStr(m_pName); }
    // The 32-bit id the context gave the module when it was registered
    // (saves and the debugger link name modules by it); 0 before.
    uint GetModuleID() const { return m_iModuleID; }
    // Whether module is this module or one of its ancestors.
    bool HasModule(const ScriptModule* module) const;
    // Releases one reference (the script method "Release" of a module).
    void _Release() { Release(); }

    // --- tables
    Array<VarType*>& GetVarTypes() { return m_Types; }
    VarType* GetVarType(uint index) const { return index < m_Types.Count() ? m_Types[index] : nullptr; }
    Variable* GetTypeVariable(uint index) const
    {
        return index < m_TypeVariables.Count() ? m_TypeVariables[index] : nullptr;
    }
    Array<Variable*>& GetGlobalVariables() { return m_Globals; }
    Array<Funct*>& GetGlobalFunctions() { return m_Functions; }
    Funct* GetFunction(uint index) { return index < m_Functions.Count() ? m_Functions[index] : nullptr; }
    DebugInfo* GetDebugInfo() const { return m_pDebugInfo; }
    // The module takes ownership; Cleanup frees it.
    void SetDebugInfo(DebugInfo* info) { m_pDebugInfo = info; }
    StaticBuffer* GetStaticBuffer() const { return m_pStaticBuffer; }
    const ScriptStats* GetStats() const { return &m_Stats; }
    ScriptStats& Stats() { return m_Stats; }
    // Clears the count of instructions run.
    void ResetStats() { m_Stats.instructions = 0; }

    // --- types
    // The module's own type of that name when it has one (a type of an
    // ancestor does not stop a new one here); otherwise a new type (a Class
    // for VT_CLASS) appended to the table. The size is raised to the kind's
    // element width. Null when the name, the type object or its type
    // variable cannot be had.
    VarType* AddType(const char* name, VType kind, uint size);
    // Registers a class object native code made. False when this module has
    // a type of that name, or a table cannot grow.
    bool AddClass(Class* cls, uint flags);
    bool IsClass(const Class* cls) const;
    Class* FindClass(const char* name);
    // The answer of FindClass for one call site that asks for the same name
    // again and again: the site keeps the answer in its own slot, and the
    // answer is taken from there while no type table changed since it was
    // found (GetTypeTableChanges). The name is the site's own constant text;
    // the slot belongs to the site and is used on the main thread only.
    struct KeptClass {
        const ScriptModule* module = nullptr;
        const char* name = nullptr;
        uint64 changes = 0; // GetTypeTableChanges() when found; 0: never
        Class* cls = nullptr;
    };
    Class* FindClassKept(const char* name, KeptClass& kept)
    {
        if (kept.changes == s_iTypeTableChanges && kept.module == this && kept.name == name) [[likely]]
            return kept.cls;
        return FindClassAnew(name, kept);
    }
    // Counts the changes of every module's type table, process-wide: types
    // added, put in place of others, bound, made again for a bound super or
    // dropped, and modules gone. Never 0.
    static uint64 GetTypeTableChanges() { return s_iTypeTableChanges; }
    VarType* FindType(const char* name, bool searchChildren);
    // FindType(name, false) for the name's interned copy, FindString's
    // answer.
    VarType* FindInternedType(const char* interned);
    // Puts a type in place of type index of this module (a class declared
    // ahead giving way to the class that defines it): the new type takes
    // the index, the old one is destroyed. False for an index the table
    // does not have.
    bool ReplaceType(uint index, VarType* type);

    // --- functions
    // Appended under its name; the index, or -1 when a table cannot grow.
    int AddFunction(Funct* function);
    // Through the module and its ancestors.
    Funct* GetFunction(const char* name);
    // This module only; -1 when absent.
    int GetFunctionIndex(const char* name);

    // --- global variables
    bool AddVariable(Variable* variable);
    // The existing global of that name in the chain, or a new one with its
    // own storage (flags | VF_GLOBAL). Null for a global too large or when
    // the module's buffer is full.
    Variable* AddVariable(const char* name, const VarType* type, int count, short flags);
    // Through the module and its ancestors.
    Variable* GetVariable(const char* name);
    // GetVariable for the name's interned copy, FindString's answer.
    Variable* GetInternedVariable(const char* interned);
    int GetVariableIndex(const char* name);
    // A member Variable for a class (no storage, in no table); null for an
    // unknown type name or a full buffer.
    Variable* CreateClassVariable(const char* name, const char* typeName, int count);

    // --- strings and constants
    // The interned copy: one of the chain's, or added to this module's
    // buffer. Null when the buffer is full.
    const char* AddString(const char* text);
    // The chain's interned copy, or null: a name no module of the chain
    // holds was never declared.
    const char* FindString(const char* text);
    Variable* AddConstant(const VarType* type, const TToken* token, bool useShared);
    Variable* AddConstantF(float value);
    Variable* AddConstantI(int value);
    // A constant holding the value the variable holds now: its word, a
    // single vector's floats, its text interned, or an array's elements
    // shared. Null when the buffer is full.
    Variable* AddConstantCopy(const Variable* source);
    // An equal constant already known replaces the new one, whose bytes go
    // back to the buffer (everything taken after mark).
    Variable* FoldConstant(Variable* constant, uint mark);

    // --- variable records, taken from the module's static buffer
    Variable* AllocVariable();
    Variable* AllocVariable(const VarType* type, int count, bool allocate, ushort flags);
    // The module's own Variables that hold instances (class values, single
    // or arrays): globals, type variables, the variables and results of its
    // functions and methods. Made when first asked after the module changed.
    const Array<Variable*>& GetInstanceVariables()
    {
        return m_iInstanceVariablesFor == m_iChanges ? m_InstanceVariables : MakeInstanceVariables();
    }

    // --- operands (member references below OPERAND_LIMIT)
    IVariable* _GetVariable(const void* operand);
    IVariable* _GetVariable2(const void* operand, Variable*& variable);
    IVariable* _GetVariable3(const void* operand, Variable*& variable, Instance**& holder);
    // Adds a member reference unless present; its index, or -1.
    int AddMemberRef(IVariable* holder, Variable* member);
    uint GetNumMemberRefs() const { return m_MemberRefs.Count(); }
    const MemberRef& GetMemberRef(uint index) const { return m_MemberRefs[index]; }
    // Adds a call reference unless present; its index, or -1.
    int AddCallRef(const CallRef& ref);
    // Adds a call reference without looking for an equal one, for a caller
    // that knows it is new; its index, or -1.
    int AppendCallRef(const CallRef& ref);
    uint GetNumCallRefs() const { return m_CallRefs.Count(); }
    const CallRef& GetCallRef(uint index) const { return m_CallRefs[index]; }

    // --- instances
    // The class's New; with construct, the constructors of the chain run.
    Instance* New(Class* cls, bool construct, const void* arg);
    Instance* New(const char* className, bool construct, const void* arg);
    // The class's New with a null argument, then the constructors with the
    // first arguments (operands; member references are resolved).
    Instance* New(Class* cls, const void* const* args);

    // --- native binding
    // The function of that name in the module or an ancestor gets the entry;
    // null when there is none, when it has a script body, or when the entry
    // contradicts its declaration (logged).
    template <class R, class... A> Funct* LinkFunction(const char* name, R (*entry)(A...))
    {
        return LinkNativeFunction(name, NativeCall::Make(&native::FunctionThunk<R, A...>::Call, entry),
                                  native::SignatureOf<R, A...>());
    }
    // The native or proto method of that name of the class gets the entry;
    // subclasses that do not override it share it.
    template <class T, class R, class... A>
    Funct* LinkMethod(const char* className, const char* methodName, R (T::*entry)(A...))
    {
        static_assert(std::is_base_of_v<Instance, T>, "a method entry belongs to an Instance class");
        using M = R (T::*)(A...);
        return LinkNativeMethod(className, methodName,
                                NativeCall::Make(&native::MethodThunk<T, M, R, A...>::Call, entry),
                                native::SignatureOf<R, A...>());
    }
    template <class T, class R, class... A>
    Funct* LinkMethod(const char* className, const char* methodName, R (T::*entry)(A...) const)
    {
        static_assert(std::is_base_of_v<Instance, T>, "a method entry belongs to an Instance class");
        using M = R (T::*)(A...) const;
        return LinkNativeMethod(className, methodName,
                                NativeCall::Make(&native::MethodThunk<const T, M, R, A...>::Call, entry),
                                native::SignatureOf<R, A...>());
    }
    Funct* LinkNativeFunction(const char* name, const NativeCall& entry, const native::Signature& signature);
    Funct* LinkNativeMethod(const char* className, const char* methodName, const NativeCall& entry,
                            const native::Signature& signature);
    // True when every function that compiled code calls is linked; reports
    // the others through the parser (or the log) and stops at the first
    // module of the chain that has any.
    bool CheckLinking(CParser* parser);
    // The native class takes the place, members and methods of the compiled
    // class of its name in this module; script subclasses are made again
    // through its NewInheritedClass.
    bool BindClass(Class* nativeClass, uint flags);

    // --- calls from native code
    // Runs the module's own global function of that name (a name no module
    // of the chain interned, or a function of a parent, runs nothing and
    // gives null) in a thread that may not wait. The arguments follow, one
    // per parameter, each as its kind's C type: int, double for a float, a
    // pointer for a text, a vector's three floats, an array's elements, an
    // instance or a handle. Runs under the context's lock; the result is
    // the function's return Variable.
    Variable* CallFunction(const char* name, ...);
    // The same in a thread that may wait: a thread that waits stays on the
    // context's waiting list, owned by nobody.
    Variable* CallTFunction(const char* name, ...);
    Variable* _CallVarArgs(const char* name, bool mayWait, va_list args);
    // Runs function index (1-based) of the module, or method index of the
    // instance the holder holds, with the parameters as they stand, in a
    // new thread that may not wait. True when the thread finished.
    bool TCall(int index, Instance** holder);
    // Pushes function or method index (1-based) on the thread and runs it.
    void Execute(ScriptThread* thread, int index, Instance** holder, Class* cls);
    // Pushes method index (1-based) of the class on the instance and runs
    // it.
    void IExecute(ScriptThread* thread, int index, Instance* instance, Class* cls);
    // The native of a module's script method "Call": args are the instance
    // value (null for a global function), the name and one value, which
    // goes to the first parameter when its kind matches. The result is
    // true when a function or method of that name ran.
    void _Call(IVariable** args, Variable* result);

    // --- messages of its scripts
    // A text the module's scripts put out ("Print", and "DPrint" as a
    // flagged one: a debugging aid).
    struct Message {
        const char* text;
        bool flagged;
    };
    using MessageCallback = void (*)(const Message& message, void* user);
    // The module's own receiver of its scripts' messages (null: none, the
    // messages go to the log as the natives write them).
    void SetMessageCallback(MessageCallback callback, void* user)
    {
        m_pMessageCallback = callback;
        m_pMessageUser = user;
    }
    // Hands the message to the receiver; false, doing nothing, without one.
    bool DeliverMessage(const Message& message) const
    {
        if (!m_pMessageCallback)
            return false;
        m_pMessageCallback(message, m_pMessageUser);
        return true;
    }

    // Empties the module so that it can be compiled into again.
    virtual void Cleanup();

protected:
    friend class ScriptContext;

    ScriptModule(const char* name, ScriptModule* parent, StaticBuffer* buffer);
    ~ScriptModule() override;

    // The module's own global function of a name interned in the chain, and
    // its 0-based index; null when there is none.
    Funct* OwnFunction(const char* name, int* index);
    VarType* r_FindTypeInChildren(const char* name);
    void r_BindInheritedClasses(Array<VarType*>& types, Class* oldClass, Class* newClass);
    IVariable* __GetVariable(uint index);
    IVariable* __GetVariable2(uint index, Variable*& variable, Instance**& holder);

private:
    // Runs the constructors from owner's (the first class of the chain
    // that has one) on a new instance, the operands resolved first.
    void Construct(Class* owner, Instance* instance, const void* const* args);
    // The module's own type of an interned name, or null.
    VarType* OwnType(const char* name) const;
    // FindClass, the answer kept in the slot.
    Class* FindClassAnew(const char* name, KeptClass& kept);
    // A type table changed: every kept class lookup is made again.
    static void TypeTableChanged() { ++s_iTypeTableChanges; }
    static uint64 s_iTypeTableChanges;
    // Asks the module and its parents in turn, each by the copy it files
    // the name under (the first of its pools upwards that holds the text);
    // find(module, key) answers an index, or -1 to go on. The first index
    // found, with its module in owner; -1 when none.
    template <class Find> int FindInChain(const char* name, Find&& find, ScriptModule*& owner);
    // Appends a type and its type variable; false (nothing kept) on failure.
    bool AppendType(VarType* type);
    // Memory of the static buffer aligned for Variables and pointers.
    void* AllocAligned(uint size);
    // The constant Variable, copied from the token, folded.
    Variable* NewConstant(const VarType* type, const TToken* token);
    Variable* NewConstant(const VarType* type, IVariable value);
    Funct* BindNative(Funct* function, const char* className, const NativeCall& entry,
                      const native::Signature& signature);
    bool ReportUnlinked(CParser* parser);
    void DestroyClassMethods(Class* cls);
    // The members, methods and their name maps change hands.
    static void ExchangeTables(Class* a, Class* b);
    // r_BindInheritedClasses over this module and every module below it.
    void RebindSubtree(Class* oldClass, Class* newClass);

    const char* m_pName;
    uint m_iModuleID = 0;
    Array<Funct*> m_Functions;
    Array<Variable*> m_Globals;
    Array<Variable*> m_TypeVariables; // one per type: a class's holder Variable, else null
    Array<VarType*> m_Types;
    StaticBuffer* m_pStaticBuffer;
    DebugInfo* m_pDebugInfo = nullptr;
    ScriptContext* m_pContext = nullptr;
    ScriptModule* m_pParent;
    ScriptModule* m_pFirstChild = nullptr;
    ScriptModule* m_pNextSibling = nullptr;
    Array<MemberRef> m_MemberRefs;
    Array<CallRef> m_CallRefs;
    ScriptStats m_Stats = {};
    PooledNameMap m_FunctionNames;
    PooledNameMap m_VariableNames;
    PooledNameMap m_TypeNames;
    HashMap<const Variable*, Variable*, ConstantTraits> m_Constants;
    uint m_iChanges = 0; // Variables, functions or types made, replaced or dropped
    // The functions OwnFunction found last, by the address of the name the
    // caller gave.
    struct CallCacheEntry {
        const char* name;
        Funct* function;
        uint index;
        uint changes; // m_iChanges when it was found
    };
    static constexpr uint CALL_CACHE_SIZE = 16;
    CallCacheEntry m_CallCache[CALL_CACHE_SIZE] = {};
    // GetInstanceVariables once the module changed: makes the list again.
    const Array<Variable*>& MakeInstanceVariables();
    Array<Variable*> m_InstanceVariables;
    uint m_iInstanceVariablesFor = ~0u; // m_iChanges when they were made
    bool m_bCleaning = false;           // Cleanup is taking the tables apart
    uint m_iFirstData = 0;              // the own buffer's use when the module was made
    MessageCallback m_pMessageCallback = nullptr;
    void* m_pMessageUser = nullptr;
};

} // namespace qlr
