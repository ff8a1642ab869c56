// The class object of one bound entity class: constructs the native entity
// T and derives from Base, the class object of T's native parent, so that
// the class objects form the tree of the entity classes. T's family hook
// (RecordDefinitionKeys, the nearest one up T's chain) records the keys.
#pragma once

#include <type_traits>

#include "ZeveDed/Bridge/GameEntityClass.h"
#include "ZeveDed/Entities/Interactive/InteractiveEntity.h"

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
        // An interactive entity reads its source once it is whole, so that
        // its own class answers the questions the reading asks (its
        // template list above all); a saved game's reader takes its place
        // while a save loads.
        if constexpr (std::is_base_of_v<game::InteractiveEntity, T>) {
            auto* entity = static_cast<T*>(instance);
            if (entity && source && !entity->IsSaveLoading())
                entity->InitFromSource(static_cast<const qlr::EntitySource*>(source));
        }
    }
    // Script subclasses construct a native T with their own members.
    qlr::Class* NewInheritedClass(qlr::ScriptModule* module, const char* name) override
    {
        return new EntityClassOf(module, name, this->GetNativeSize(), this);
    }
    void InitEntityDef(const qlr::EntityDef* def) override { T::RecordDefinitionKeys(def); }
};
