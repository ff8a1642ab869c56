// The class object of a script class whose instances are native objects of
// the game (T): it gives the instances T's size, builds an instance the
// scripts make themselves in place (Derived::Construct), gives a script
// class that extends it a class object of its own kind, and binds itself
// in the place of the compiled class of its name.
#pragma once

#include "ZeveDed/Core/NativeClassBinding.h"
#include "script/qlr_scriptclass.h"

template <class T, class Derived> class NativeObjectClass : public qlr::Class {
public:
    NativeObjectClass(qlr::ScriptModule* module, const char* name, qlr::Class* super)
        : qlr::Class(module, name, static_cast<qlr::uint>(sizeof(T)), super)
    {
    }
    void Initialize(qlr::Instance* instance, const void*) const override
    {
        if (instance)
            Derived::Construct(static_cast<void*>(instance), static_cast<const Derived*>(this));
    }
    qlr::Class* NewInheritedClass(qlr::ScriptModule* module, const char* name) override
    {
        return new Derived(module, name, this);
    }

protected:
    // Binds the module's class of that name and answers it; null (logged)
    // when the scripts do not declare it or it does not bind.
    static qlr::Class* BindByName(qlr::ScriptModule* module, const char* name)
    {
        auto make = [](qlr::ScriptModule* m, const char* made, qlr::Class* super) -> qlr::Class* {
            return new Derived(m, made, super);
        };
        return BindNativeClass(module, name, make);
    }
};
