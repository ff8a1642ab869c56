// An object of a script class: a native part that starts with this header,
// then one pointer-sized value slot per member in member order, then the
// inline storage of the members that have it. Native classes of the engine
// and the game derive their objects from Instance; modules and the script
// context are instances too.
#pragma once
#include <cstdarg>

#include "script/qlr_scriptvariable.h"

namespace qlr {

class Class;
class ScriptThread;
class SerializeInputAdapter;
class SerializeOutputAdapter;

class QLR_API Instance {
public:
    // Class null, ISizeof 0, no threads.
    Instance();
    // Class, ISizeof (the class's native size) and an empty link. A native
    // object built over memory the context allocated gets its header from
    // here: stores made into that memory before construction do not count.
    explicit Instance(const Class* cls);
    Instance(const Instance& other);
    Instance& operator=(const Instance& other);
    virtual ~Instance();

    // Hooks for derived classes; 0 here.
    virtual int AddInstanceRef();
    virtual int ReleaseInstance();
    // Hands the instance to its class's Delete.
    virtual void Delete();

    // ISizeof = the class's native size, class = cls, link empty.
    void Init(const Class* cls);

    Class* GetClass() const { return m_pClass; }
    uint GetISizeof() const { return m_iSizeof; }

    // The value slot of member index; no range check.
    IVariable* GetIVariable(uint index)
    {
        return reinterpret_cast<IVariable*>(reinterpret_cast<char*>(this) + m_iSizeof) + index;
    }
    const IVariable* GetIVariable(uint index) const { return const_cast<Instance*>(this)->GetIVariable(index); }
    // The slot of the named member, or null.
    IVariable* GetIVariable(const char* name);

    // Runs the method of that name (or the 0-based method index) of the
    // instance's class in a thread that may wait, with one argument per
    // parameter as ScriptModule::CallFunction takes them. A method that
    // waits returns at once; its thread goes to the context's StoreThread
    // with this instance. The method's return Variable, or null when there
    // is no such method.
    const Variable* CallMethod(const char* name, ...);
    const Variable* CallMethod(unsigned index, ...);

    // Saves the members the context's serialize handler asks for (each
    // with its elements up to the last one that is not empty) and the
    // script threads of the instance as nested objects.
    virtual void Serialize(SerializeOutputAdapter& out);
    // Loads what the saving form wrote: members found by name (a name the
    // class does not know, or one the handler refuses, is logged and passed
    // over), then links the loaded threads into the instance's list.
    virtual void Serialize(SerializeInputAdapter& in);

    // Whether cls is the instance's class or one of its supers.
    bool InstanceOf(const Class* cls) const;

    // The first script thread that belongs to the instance (a list through
    // the threads), and the word that heads that list.
    ScriptThread* GetThreads() const { return m_Link.threads; }
    ScriptThread** GetThreadListHead() { return &m_Link.threads; }

    // All bits set in ISizeof: the instance's memory was given back.
    static constexpr uint FREED_SIZEOF = 0xFFFFFFFFu;

protected:
    friend class ScriptContext;
    friend class Class;

    const Variable* _CallMethod(unsigned index, va_list args);

    Class* m_pClass;
    uint m_iSizeof;
    // While the instance lives: its first script thread. While it waits in
    // its class's pool: the next pooled instance.
    union Link {
        ScriptThread* threads;
        Instance* nextPooled;
    } m_Link;
};

} // namespace qlr
