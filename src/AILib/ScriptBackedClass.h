// The class object of a native-backed AI script class whose instances the
// scripts (or native code, through ScriptModule::New) make: a tactic, a
// tactics manager, a fight group, a combat solver, a combat sequence. The
// native part is built in the instance memory the script context gives,
// with the creation argument as its only constructor argument; a script
// class derived from one gets a class object of the same kind, with the
// same native size and the same way of building the native part.
#pragma once

#include "AILib/AIScriptClass.h"

class ScriptBackedClass : public AIScriptClass {
public:
    // Builds the native part over the memory of instance (its header
    // included) with the creation argument, and binds it to cls.
    using Builder = void (*)(qlr::Instance* memory, const qlr::Class* cls, const void* arg);

    ScriptBackedClass(qlr::ScriptModule* module, const char* name, qlr::uint nativeSize, qlr::Class* super,
                      Builder build);

    void Initialize(qlr::Instance* instance, const void* arg) const override;
    // Null when the allocation fails.
    qlr::Class* NewInheritedClass(qlr::ScriptModule* module, const char* name) override;

    // The class object that builds T (a native-backed class with a
    // constructor taking the creation argument).
    template <class T> static ScriptBackedClass* Make(qlr::ScriptModule* module, const char* name, qlr::Class* super)
    {
        return new ScriptBackedClass(module, name, static_cast<qlr::uint>(sizeof(T)), super, &Build<T>);
    }

private:
    template <class T> static void Build(qlr::Instance* memory, const qlr::Class* cls, const void* arg)
    {
        T* made = new (static_cast<void*>(memory)) T(arg);
        made->Init(cls);
    }

    Builder m_build;
};
