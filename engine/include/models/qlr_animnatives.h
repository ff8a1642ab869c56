// The script natives of animated mesh instances: slots, the slot-enable
// mask, morph weights, bone transforms read and written by bone index, and
// the object's animation step with or without root motion. Entered as a
// native binder of the engine's script context.
#pragma once
#include "qlr_api.h"

namespace qlr {

class QuellarScriptContext;

// Binds the animation natives the scripts declare.
QLR_API void BindAnimationNatives(QuellarScriptContext* context);

} // namespace qlr
