// The script natives of joints: makers between the bodies of two entities,
// their destruction and the setters of each kind. The physics manager
// registers the binder with the engine's script context, which runs it with
// the other physics natives after each compile.
#pragma once
#include "qlr_api.h"

namespace qlr {

class QuellarScriptContext;

// Binds the joint natives the scripts declare.
QLR_API void BindJointNatives(QuellarScriptContext* context);

} // namespace qlr
