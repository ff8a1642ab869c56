// The table of functions the window shell creates its modules with (the file
// system, the script context, the renderer, the material system with its
// material classes, the resource manager, the decal manager, the particle
// system, the post-process manager and the sound system; its shape is
// ShellModuleFactory in core/qlr_services.h). By default the script context,
// the material system with its classes and the decal manager are the
// engine's own, and the modules not written yet are the stand-ins'
// (standins/qlr_shellstandins.h).
#pragma once
#include "core/qlr_services.h"

namespace qlr {

// The table in use. SetShellModuleFactory returns the previous table; null
// restores the default table.
QLR_API const ShellModuleFactory& GetShellModuleFactory();
QLR_API const ShellModuleFactory* SetShellModuleFactory(const ShellModuleFactory* factory);
// The engine's decal manager (world/qlr_decal.h); the shell makes it with
// this when a table leaves its entry empty.
QLR_API Module* CreateDecalManagerModule();
// The engine's material system over the renderer, and the registration of
// the engine's material class of a type name with it (materials/
// qlr_materialclasses.h); the shell uses these when a table leaves their
// entries empty. Both note the call in the shell's module log.
QLR_API Module* CreateMaterialSystemModule(RendererService* renderer, ScriptContextService* script, bool flag);
QLR_API bool RegisterMaterialClassModule(Module* materials, const char* className);

} // namespace qlr
