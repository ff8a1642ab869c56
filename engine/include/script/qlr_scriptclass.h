// A script class: a registered type of kind VT_CLASS with its members and
// methods, its super class, the size of its instances and a small pool of
// released instances. Native classes derive their class objects from Class
// and override New/Initialize (to build their native object in place) and
// NewInheritedClass (to choose the class object of their script subclasses).
#pragma once
#include "common/qlr_containers.h"
#include "common/qlr_hashmap.h"
#include "core/qlr_handleserial.h"
#include "script/qlr_funct.h"

namespace qlr {

// Class flags.
enum ClassFlags : uint {
    CF_OPEN = 0x1,  // declared but not defined yet: a script may give it its body
    CF_BOUND = 0x2, // a native class object took the compiled class's place
};

class QLR_API Class : public VarType {
public:
    static constexpr uint MAX_POOL_LIMIT = 1024;

    // A super class shares its members and methods: the arrays start as
    // copies of the super's, so a member keeps its index down the chain.
    // The native size is rounded up to a pointer's width (value slots are
    // pointer-sized and start right behind the native part), and is never
    // less than the Instance header.
    Class(ScriptModule* module, const char* name, uint nativeSize, Class* super);
    Class(const Class&) = default;
    Class& operator=(const Class&) = default;
    // Live instances of the class are no longer followed by its context.
    ~Class() override;

    // An instance from the context (pooled or fresh), then Initialize.
    virtual Instance* New(const void* arg) const;
    // Builds the native part over the instance; here a plain Instance.
    // Accepts null.
    virtual void Initialize(Instance* instance, const void* arg) const;
    // Script destructors, then the native destructor, then the pool or the
    // context's memory.
    virtual void Delete(Instance* instance) const;
    // A script subclass of this class: a plain Class with this class as
    // super, from the small-block allocator; null when that fails.
    virtual Class* NewInheritedClass(ScriptModule* module, const char* name);

    // A number no other class of the run has (never 0; see HandleSerial):
    // what a note kept past a load of the scripts knows a class by, as each
    // load makes its classes anew, perhaps in the memory of the last ones.
    uint GetSerial() const { return m_Serial.Get(); }
    Class* GetSuper() const { return m_pSuper; }
    Class* GetTopSuper() const { return m_pTopSuper; }
    uint GetNumVariables() const { return m_Variables.Count(); }
    Variable* GetVariable(uint index) const { return m_Variables[index]; }
    uint GetNumMethods() const { return m_Methods.Count(); }
    Funct* GetMethod(uint index) const { return m_Methods[index]; }
    void SetMethod(uint index, Funct* method) { m_Methods[index] = method; }
    uint GetNativeSize() const { return m_iNativeSize; }
    uint GetVariablesSize() const { return m_iVariablesSize; }
    // Native size + variables size.
    uint GetSizeof() const { return m_iNativeSize + m_iVariablesSize; }

    // Looked up through the class and then each super; null / -1 when no
    // class of the chain has the name.
    Variable* GetVariable(const char* name) const;
    int GetVariableIndex(const char* name) const;
    int GetMethodIndex(const char* name) const;
    Funct* GetMethod(const char* name) const;

    // The member gets the next index; variables size grows by its slot and
    // its inline storage. False when a table cannot grow.
    bool AddVariable(Variable* variable);
    // The method gets the next index under its name. False when a table
    // cannot grow. Overrides are stored by the compiler at the super's index.
    bool AddMethod(Funct* method);

    bool IsInherited(const VarType* type) const;
    // A class matches by the same name pointer or equal text.
    bool IsInherited(const char* name) const;

    // 1-based method indices of the constructor and destructor; 0 for none.
    uint GetConstructor() const { return m_iConstructor; }
    uint GetDestructor() const { return m_iDestructor; }
    void SetConstructor(uint index) { m_iConstructor = static_cast<ushort>(index); }
    void SetDestructor(uint index) { m_iDestructor = static_cast<ushort>(index); }

    uint GetFlags() const { return m_iFlags; }
    void SetFlags(uint flags) { m_iFlags = flags; }

    uint GetPoolCount() const { return m_iPoolCount; }
    uint GetPoolLimit() const { return m_iPoolLimit; }
    // At most MAX_POOL_LIMIT; 0 turns pooling off.
    void SetPoolLimit(uint limit)
    {
        m_iPoolLimit = static_cast<ushort>(limit > MAX_POOL_LIMIT ? MAX_POOL_LIMIT : limit);
    }

    // The bytes a member takes behind the native part: its slot, plus its
    // inline storage rounded up to a pointer's width.
    static uint MemberBytes(const Variable* member);

    // The indices of the members that hold instances (class values, single
    // or in arrays); made when first asked after the members changed.
    const Array<ushort>& GetInstanceMembers() const
    {
        if (m_iInstanceMembersFor != m_Variables.Count()) [[unlikely]]
            MakeInstanceMembers();
        return m_InstanceMembers;
    }

protected:
    friend class ScriptModule;
    friend class ScriptContext;

    // The first class of the chain whose own map of that kind has the name,
    // with the index it gives; null and -1 when none has.
    const Class* FindName(HashMap<const char*, int> Class::*names, const char* name, int& index) const;
    // Fills m_InstanceMembers from the members as they are now.
    void MakeInstanceMembers() const;

    HashMap<const char*, int> m_MethodNames;   // methods this class added
    HashMap<const char*, int> m_VariableNames; // members this class added
    Class* m_pTopSuper;
    Class* m_pSuper;
    Array<Variable*> m_Variables; // members in slot order
    Array<Funct*> m_Methods;
    uint m_iNativeSize;
    uint m_iVariablesSize = 0;
    ushort m_iConstructor = 0;
    ushort m_iDestructor = 0;
    uint m_iFlags = 0;
    mutable Instance* m_pPool = nullptr; // released instances, chained through their link
    mutable ushort m_iPoolCount = 0;
    ushort m_iPoolLimit = 0;
    mutable Array<ushort> m_InstanceMembers;
    mutable uint m_iInstanceMembersFor = ~0u; // the member count they were made for; ~0u: not made
    HandleSerial m_Serial;
};

// A class that also holds Variable records by value.
class QLR_API TemplatedClass : public Class {
public:
    using Class::Class;
    TemplatedClass(const TemplatedClass&) = default;
    TemplatedClass& operator=(const TemplatedClass&) = default;
    ~TemplatedClass() override = default;

    Array<Variable>& GetTemplateVariables() { return m_TemplateVariables; }
    const Array<Variable>& GetTemplateVariables() const { return m_TemplateVariables; }

private:
    Array<Variable> m_TemplateVariables;
};

} // namespace qlr
