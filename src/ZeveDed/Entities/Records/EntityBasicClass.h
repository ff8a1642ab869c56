// The class object of the scripts' "EntityBasic": the unit records the
// entities hand to the scripts (InteractiveEntity.GetAssembly) are
// instances of it. Binding it replaces the compiled class and links the
// record's natives.
#pragma once

#include "ZeveDed/Core/NativeObjectClass.h"

namespace qlr {
class ScriptModule;
} // namespace qlr

namespace game {

class EntityBasic;

class EntityBasicClass : public NativeObjectClass<EntityBasic, EntityBasicClass> {
public:
    using NativeObjectClass::NativeObjectClass;
    // A record the scripts make themselves: no kind, no item.
    static void Construct(void* at, const EntityBasicClass* cls);

    // Binds the module's "EntityBasic" and links the natives; false when
    // the scripts do not declare the class or it does not bind.
    static bool Bind(qlr::ScriptModule* module);
    // The record as the scripts' object: its class becomes the current
    // script context's bound "EntityBasic". Null for no record, or when the
    // class is not bound (a record is never handed out without its class).
    static EntityBasic* Hand(EntityBasic* record);
};

} // namespace game
