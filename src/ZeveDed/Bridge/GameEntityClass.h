// The class object of the game's entity classes: the script language
// creates every instance of a bound entity class through it. Its
// Initialize constructs the game's native entity from the entity source,
// its Delete is the one deletion of every game entity, and InitEntityDef
// records the definition keys of the entity's family. The class object of
// each bound class derives from that of its native parent (EntityClassOf).
#pragma once

#include <cstdint>

#include "ZeveDed/Entities/GameEntity.h"
#include "world/qlr_entity.h"

class GameEntityClass : public qlr::EntityClass {
public:
    static constexpr qlr::uint NATIVE_SIZE = static_cast<qlr::uint>(sizeof(game::GameEntity));

    GameEntityClass(qlr::ScriptModule* module, const char* name, qlr::uint nativeSize, qlr::Class* super)
        : qlr::EntityClass(module, name, nativeSize, super)
    {
    }
    GameEntityClass(const GameEntityClass&) = default;
    GameEntityClass& operator=(const GameEntityClass&) = default;
    ~GameEntityClass() override = default;

    void Initialize(qlr::Instance* instance, const void* source) const override
    {
        Construct<game::GameEntity>(instance, source);
    }
    // An entity marked deleted reports "Entity is already deleted" and is
    // left alone; otherwise its script destructors run, then its
    // BeforeDelete, then PrepareForDelete.
    void Delete(qlr::Instance* instance) const override;
    // A class object of this type for a script subclass, or null.
    qlr::Class* NewInheritedClass(qlr::ScriptModule* module, const char* name) override;
    void InitEntityDef(const qlr::EntityDef* def) override { game::GameEntity::RecordDefinitionKeys(def); }

protected:
    // Builds the native entity T in the instance's storage (nothing without
    // storage), enters it into the current world and names it.
    template <class T> void Construct(qlr::Instance* instance, const void* data) const
    {
        if (!instance)
            return;
        const auto* source = static_cast<const qlr::EntitySource*>(data);
        auto* entity = new (static_cast<void*>(instance)) T(this, source);
        AfterConstruct(entity, source);
    }
};
