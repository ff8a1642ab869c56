#include "shell/qlr_shellmodules.h"

#include <cstdio>

#include "core/qlr_modulemakers.h"
#include "core/qlr_shellmodulelog.h"
#include "files/qlr_filesystem.h"
#include "materials/qlr_materialclasses.h"
#include "materials/qlr_materialsystem.h"
#include "render/qlr_irenderer.h"
#include "resources/qlr_resourcemanager.h"
#include "scriptapi/qlr_quellarscript.h"
#include "sound/qlr_xaudio2system.h"
#include "world/qlr_decal.h"

namespace qlr {

namespace {

const ShellModuleFactory* g_pFactory = nullptr; // null: the default table

// The engine's own file system, made current.
Module* CreateFileSystemModule(const char* profileFolder, bool log)
{
    return CreateFileSystem(profileFolder, log);
}

// The engine's own resource manager, over the renderer when there is one.
Module* CreateResourceManagerModule(RendererService* renderer)
{
    RecordShellModuleCall("ResourceManager");
    if (renderer)
        return new IResourceManager(renderer);
    return new IResourceManager();
}

// The modules whose subsystems enter their makers (core/qlr_modulemakers.h).
Module* CreateParticleSystemModule()
{
    return MakeModule(MODULE_PARTICLESYSTEM);
}
Module* CreatePostProcessManagerModule()
{
    return MakeModule(MODULE_POSTPROCESSMANAGER);
}
// The engine's one sound system over the platform audio layer.
Module* CreateSoundSystemModule()
{
    RecordShellModuleCall("XAudio2System");
    return new XAudio2System();
}

bool InitializeSoundModule(Module* sound, void* window, uint a, uint b, uint rate, uint bits, bool flag)
{
    char text[64];
    std::snprintf(text, sizeof(text), "XAudio2System.Initialize(%u,%u,%u,%u,%d)", a, b, rate, bits, flag ? 1 : 0);
    RecordShellModuleCall(text);
    auto* system = dynamic_cast<SoundSystemService*>(sound);
    return system && system->Initialize(window, a, b, rate, bits, flag);
}

// The engine's own script context, material system and decal manager with
// the base table's modules.
const ShellModuleFactory& DefaultFactory()
{
    static const ShellModuleFactory table = [] {
        ShellModuleFactory t = GetBaseShellModuleFactory();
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

const ShellModuleFactory& GetBaseShellModuleFactory()
{
    static const ShellModuleFactory table = {
        CreateFileSystemModule,
        nullptr, // the script context, the material system and its classes
        nullptr, // and the decal manager: the default table's
        CreateRenderer,
        nullptr,
        nullptr,
        CreateResourceManagerModule,
        nullptr,
        CreateParticleSystemModule,
        CreatePostProcessManagerModule,
        CreateSoundSystemModule,
        InitializeSoundModule,
    };
    return table;
}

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
