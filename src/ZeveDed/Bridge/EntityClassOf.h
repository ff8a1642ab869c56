// The class object of one bound entity class: constructs the native entity
// T and derives from Base, the class object of T's native parent, so that
// the class objects form the tree of the entity classes. T's family hook
// (RecordDefinitionKeys, the nearest one up T's chain) records the keys.
#pragma once

#include "ZeveDed/Bridge/GameEntityClass.h"

template <class T, class Base> class EntityClassOf : public Base {
public:
    static constexpr qlr::uint NATIVE_SIZE = static_cast<qlr::uint>(sizeof(T));

    EntityClassOf(qlr::ScriptModule* module, const char* name, qlr::uint nativeSize, qlr::Class* super)
        : Base(module, name, nativeSize, super)
    {
    }

    void Initialize(qlr::Instance* instance, const void* source) const override
    {
        this->template Construct<T>(instance, source);
    }
    // Script subclasses construct a native T with their own members.
    qlr::Class* NewInheritedClass(qlr::ScriptModule* module, const char* name) override
    {
        return new EntityClassOf(module, name, this->GetNativeSize(), this);
    }
    void InitEntityDef(const qlr::EntityDef* def) override { T::RecordDefinitionKeys(def); }
};
