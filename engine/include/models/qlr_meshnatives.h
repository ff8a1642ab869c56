// The script natives of mesh models built at run time: a model of several
// meshes made from counts and material names, and the positions, texture
// coordinates and indices of its meshes written from script arrays.
// Entered as a native binder of the engine's script context.
#pragma once
#include "qlr_api.h"

namespace qlr {

class QuellarScriptContext;

// Binds the run-time mesh natives the scripts declare.
QLR_API void BindMeshNatives(QuellarScriptContext* context);

} // namespace qlr
