#include "shell/qlr_shellmodules.h"

#include "materials/qlr_materialclasses.h"
#include "materials/qlr_materialsystem.h"
#include "render/qlr_irenderer.h"
#include "scriptapi/qlr_quellarscript.h"
#include "standins/qlr_shellstandins.h"
#include "world/qlr_decal.h"

namespace qlr {

namespace {

const ShellModuleFactory* g_pFactory = nullptr; // null: the default table

// The engine's own script context, material system and decal manager with
// the stand-ins for the modules not written yet.
const ShellModuleFactory& DefaultFactory()
{
    static const ShellModuleFactory table = [] {
        ShellModuleFactory t = GetStandInShellModuleFactory();
        t.createScriptContext = CreateQuellarScriptContext;
        t.setCompilerOptions = SetScriptCompilerOptions;
        t.createMaterialSystem = CreateMaterialSystemModule;
        t.registerMaterialClass = RegisterMaterialClassModule;
        t.createDecalManager = CreateDecalManagerModule;
        return t;
    }();
    return table;
}

} // namespace

Module* CreateMaterialSystemModule(RendererService* renderer, ScriptContextService* script, bool flag)
{
    RecordShellModuleCall(flag ? "MaterialSystem(1)" : "MaterialSystem(0)");
    return CreateMaterialSystem(static_cast<Renderer*>(renderer), static_cast<QuellarScriptContext*>(script), flag);
}

// A class the system refuses is deleted; classes not built yet are only
// noted, and names the engine does not have are refused.
bool RegisterMaterialClassModule(Module* materials, const char* className)
{
    RecordShellModuleCall(className ? className : "");
    if (!materials || !FindMaterialClassRow(className))
        return false;
    auto* system = dynamic_cast<MaterialSystem*>(materials);
    if (!system)
        return true;
    return RegisterEngineMaterialClass(system, className) != ClassRegistration::Refused;
}

Module* CreateDecalManagerModule()
{
    RecordShellModuleCall("DecalManager");
    return new DecalManager();
}

const ShellModuleFactory& GetShellModuleFactory()
{
    return g_pFactory ? *g_pFactory : DefaultFactory();
}

const ShellModuleFactory* SetShellModuleFactory(const ShellModuleFactory* factory)
{
    const ShellModuleFactory* old = &GetShellModuleFactory();
    g_pFactory = factory;
    return old;
}

} // namespace qlr
