// The class object of the AI scripts' "AIWeapon": the weapon records the AI
// objects carry are its instances (the record finds the bound class when it
// is made); one the scripts make themselves serves no weapon. Bind replaces
// the compiled class and links the record's natives.
#pragma once

#include "AILib/AIWeapon.h"
#include "ZeveDed/Core/NativeObjectClass.h"

namespace qlr {
class ScriptModule;
}

class AIWeaponClass : public NativeObjectClass<AIWeapon, AIWeaponClass> {
public:
    using NativeObjectClass::NativeObjectClass;
    static void Construct(void* at, const AIWeaponClass* cls);

    // False when the scripts do not declare the class or it does not bind.
    static bool Bind(qlr::ScriptModule* module);
};
