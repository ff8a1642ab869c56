// The makers of the engine's modules that subsystems above the shell
// provide (the particle system, the post-process manager, the sound system,
// the widget manager). The subsystem that provides a module, or its
// stand-in while the subsystem is not built, enters its maker under the
// module's type id once, when the library loads; the shell's module table
// and the programs make the module through it, so that a new provider
// replaces the old one without touching its users.
#pragma once

#include "core/qlr_module.h"

namespace qlr {

using ModuleMaker = Module* (*)();

// False (and nothing entered) for a null maker or a type id that has a
// maker already.
QLR_API bool SetModuleMaker(uint moduleTypeId, ModuleMaker maker);
// A new module of that type id; null when no maker was entered for it.
QLR_API Module* MakeModule(uint moduleTypeId);

} // namespace qlr
