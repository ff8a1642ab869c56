// The script natives of bodies that only the Bullet layer can serve: the
// vehicle maker and the wheels of a vehicle, ragdolls, the kinetic energy of
// a body and the joint break. The physics manager registers the binder with
// the engine's script context, which runs it with the other physics natives
// after each compile.
#pragma once
#include "qlr_api.h"

namespace qlr {

class QuellarScriptContext;

// Binds the body natives the scripts declare.
QLR_API void BindBodyNatives(QuellarScriptContext* context);

} // namespace qlr
