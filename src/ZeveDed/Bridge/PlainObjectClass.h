// The class object of a script class whose instances are plain native
// objects of type T (an Instance with a default constructor): a script
// "new", or Make, builds a T; a script subclass keeps the type. Bind
// replaces the module's compiled class of that name and keeps the bound
// class for Make.
#pragma once

#include <new>

#include "ZeveDed/Core/NativeObjectClass.h"

template <class T> class PlainObjectClass : public NativeObjectClass<T, PlainObjectClass<T>> {
public:
    using NativeObjectClass<T, PlainObjectClass<T>>::NativeObjectClass;

    static void Construct(void* at, const PlainObjectClass* cls)
    {
        T* object = new (at) T();
        object->Init(cls);
    }
    // False when the scripts do not declare the class.
    static bool Bind(qlr::ScriptModule* module, const char* name)
    {
        Bound() = PlainObjectClass::BindByName(module, name);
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
