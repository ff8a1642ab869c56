// The class object of a script class whose instances are plain native
// objects of type T (an Instance with a default constructor): a script
// "new", or Make, builds a T; a script subclass keeps the type. Bind
// replaces the module's compiled class of that name and keeps the bound
// class for Make.
#pragma once

#include <new>

#include "ZeveDed/Core/NativeClassBinding.h"
#include "script/qlr_scriptclass.h"

template <class T> class NativeObjectClass : public qlr::Class {
public:
    NativeObjectClass(qlr::ScriptModule* module, const char* name, qlr::Class* super)
        : qlr::Class(module, name, static_cast<qlr::uint>(sizeof(T)), super)
    {
    }
    void Initialize(qlr::Instance* instance, const void*) const override
    {
        if (!instance)
            return;
        T* object = new (static_cast<void*>(instance)) T();
        object->Init(this);
    }
    qlr::Class* NewInheritedClass(qlr::ScriptModule* module, const char* name) override
    {
        return new NativeObjectClass<T>(module, name, this);
    }

    // False when the scripts do not declare the class.
    static bool Bind(qlr::ScriptModule* module, const char* name)
    {
        auto make = [](qlr::ScriptModule* m, const char* n, qlr::Class* super) -> qlr::Class* {
            return new NativeObjectClass<T>(m, n, super);
        };
        Bound() = BindNativeClass(module, name, make);
        return Bound() != nullptr;
    }
    // A new object of the bound class; null before a binding or when the
    // allocation fails.
    static T* Make() { return Bound() ? dynamic_cast<T*>(Bound()->New(nullptr)) : nullptr; }

private:
    static const qlr::Class*& Bound()
    {
        static const qlr::Class* bound = nullptr;
        return bound;
    }
};
