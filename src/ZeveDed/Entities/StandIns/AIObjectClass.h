// The class object of the scripts' AI "Object": the AI objects the
// entities hand to the scripts (InteractiveEntity.GetAI) are instances of
// it. Binding it replaces the compiled class and links the object's
// natives.
#pragma once

#include "ZeveDed/Core/NativeObjectClass.h"

namespace qlr {
class ScriptModule;
} // namespace qlr

namespace game {

class EntityAI;

class AIObjectClass : public NativeObjectClass<EntityAI, AIObjectClass> {
public:
    using NativeObjectClass::NativeObjectClass;
    // An object the scripts make themselves: it drives no entity.
    static void Construct(void* at, const AIObjectClass* cls);

    // Binds the module's "Object" and links the natives; false when the
    // scripts do not declare the class or it does not bind.
    static bool Bind(qlr::ScriptModule* module);
    // The AI object as the scripts' object: its class becomes the current
    // script context's bound "Object". Null for no object, or when the
    // class is not bound (an object is never handed out without its class).
    static EntityAI* Hand(EntityAI* ai);
};

} // namespace game
