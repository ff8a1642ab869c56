// The class object of the scripts' "GameStorage": a side's storages are
// handed to the scripts as instances of it (VHPlayer.GetCarrierStorage).
// Binding it replaces the compiled class and links the storage's natives.
#pragma once

#include "ZeveDed/Core/NativeObjectClass.h"

namespace qlr {
class ScriptModule;
} // namespace qlr

class GameStorage;

class GameStorageClass : public NativeObjectClass<GameStorage, GameStorageClass> {
public:
    using NativeObjectClass::NativeObjectClass;
    // A storage the scripts make themselves: an empty stockpile.
    static void Construct(void* at, const GameStorageClass* cls);

    // Binds the module's "GameStorage" and links the natives; false when
    // the scripts do not declare the class or it does not bind.
    static bool Bind(qlr::ScriptModule* module);
    // The storage as the scripts' object: its class becomes the current
    // script context's bound "GameStorage". Null for no storage, or when
    // the class is not bound.
    static GameStorage* Hand(GameStorage* storage);
};
