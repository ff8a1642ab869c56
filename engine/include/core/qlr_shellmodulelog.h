// The shell's module log: what the window shell's module table made, in
// order, as names each followed by ';' (the modules, the material classes
// registered, the sound system's initialisation), so that a run without a
// window can be checked.
#pragma once

#include "qlr_api.h"

namespace qlr {

QLR_API const char* GetShellModuleLog();
QLR_API void ClearShellModuleLog();
// Appends one entry to the log.
QLR_API void RecordShellModuleCall(const char* call);

} // namespace qlr
