// The stand-ins' table of the modules the window shell creates: the engine's
// own file system, renderer and resource manager, and stand-ins for the
// script context, the material system with its classes, the decal manager,
// the particle system, the post-process manager and the sound system. The
// stand-ins carry the right type ids and record, in one shared log, what
// they are asked.
#pragma once
#include "core/qlr_services.h"

namespace qlr {

QLR_API const ShellModuleFactory& GetStandInShellModuleFactory();

// What the stand-ins were asked, in order, as names separated by ';'.
QLR_API const char* GetShellModuleLog();
QLR_API void ClearShellModuleLog();
// Appends one entry to that log.
QLR_API void RecordShellModuleCall(const char* call);

} // namespace qlr
