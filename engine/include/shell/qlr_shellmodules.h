// The table of functions the window shell creates its modules with (the file
// system, the script context, the renderer, the material system with its
// material classes, the resource manager, the decal manager, the particle
// system, the post-process manager and the sound system; its shape is
// ShellModuleFactory in core/qlr_services.h). The file system, the renderer,
// the resource manager, the script context, the material system with its
// classes and the decal manager are the engine's own; the particle system,
// the post-process manager and the sound system are made by the makers their
// subsystems (or, while those are not built, their stand-ins) entered
// (core/qlr_modulemakers.h). What the table made goes to the shell's module
// log (core/qlr_shellmodulelog.h).
#pragma once
#include "core/qlr_services.h"

namespace qlr {

// The table in use. SetShellModuleFactory returns the previous table; null
// restores the default table.
QLR_API const ShellModuleFactory& GetShellModuleFactory();
QLR_API const ShellModuleFactory* SetShellModuleFactory(const ShellModuleFactory* factory);
// The default table without its script context, material system, material
// classes and decal manager entries (the shell then makes its own material
// system and decal manager, and no script context).
QLR_API const ShellModuleFactory& GetBaseShellModuleFactory();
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
