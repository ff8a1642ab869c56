#include "standins/qlr_shellstandins.h"

#include <cstdio>

#include "files/qlr_filesystem.h"
#include "resources/qlr_resourcemanager.h"
#include "render/qlr_irenderer.h"
#include "standins/qlr_standins.h"

namespace qlr {

namespace {

BaseString<CStrTraits>& Log()
{
    static auto* s_pLog = new BaseString<CStrTraits>();
    return *s_pLog;
}

// A module of a given type id that only records that it exists.
class StandInShellModule : public Module {
public:
    StandInShellModule(uint typeId, const char* typeName) : m_iTypeID(typeId), m_pTypeName(typeName)
    {
        RecordShellModuleCall(typeName);
    }
    bool HasType(uint id) const override { return id == m_iTypeID || Module::HasType(id); }
    uint GetTypeID() const override { return m_iTypeID; }
    const char* GetTypeName() const override { return m_pTypeName; }

private:
    uint m_iTypeID;
    const char* m_pTypeName;
};

ScriptContextService* CreateStandInScriptContext(StaticBuffer* pool)
{
    RecordShellModuleCall("ScriptContext");
    return new StandInScriptContext(pool);
}

void SetStandInCompilerOptions(int setting, bool listing)
{
    char text[48];
    std::snprintf(text, sizeof(text), "CompilerOptions(%d,%d)", setting, listing ? 1 : 0);
    RecordShellModuleCall(text);
}

Module* CreateStandInMaterialSystem(RendererService*, ScriptContextService*, bool flag)
{
    return new StandInShellModule(MODULE_MATERIALSYSTEM, flag ? "MaterialSystem(1)" : "MaterialSystem(0)");
}

bool RegisterStandInMaterialClass(Module*, const char* className)
{
    RecordShellModuleCall(className);
    return true;
}

// The real manager, over the renderer when there is one.
Module* CreateResourceManagerModule(RendererService* renderer)
{
    RecordShellModuleCall("ResourceManager");
    if (renderer)
        return new IResourceManager(renderer);
    return new IResourceManager();
}
Module* CreateStandInDecalManager()
{
    return new StandInShellModule(MODULE_DECALMANAGER, "DecalManager");
}
Module* CreateStandInParticleSystem()
{
    return new StandInShellModule(MODULE_PARTICLESYSTEM, "ParticleSystem");
}
Module* CreateStandInPostProcessManager()
{
    return new StandInShellModule(MODULE_POSTPROCESSMANAGER, "PostProcessManager");
}
Module* CreateStandInSoundSystem()
{
    return new StandInShellModule(MODULE_SOUNDSYSTEM, "XAudio2System");
}

bool InitializeStandInSound(Module*, void*, uint a, uint b, uint rate, uint bits, bool flag)
{
    char text[64];
    std::snprintf(text, sizeof(text), "XAudio2System.Initialize(%u,%u,%u,%u,%d)", a, b, rate, bits, flag ? 1 : 0);
    RecordShellModuleCall(text);
    return true;
}

const ShellModuleFactory g_StandIns = {
    CreateFileSystem,
    CreateStandInScriptContext,
    SetStandInCompilerOptions,
    CreateRenderer,
    CreateStandInMaterialSystem,
    RegisterStandInMaterialClass,
    CreateResourceManagerModule,
    CreateStandInDecalManager,
    CreateStandInParticleSystem,
    CreateStandInPostProcessManager,
    CreateStandInSoundSystem,
    InitializeStandInSound,
};

} // namespace

const ShellModuleFactory& GetStandInShellModuleFactory()
{
    return g_StandIns;
}

const char* GetShellModuleLog()
{
    return Log().cstr();
}
void ClearShellModuleLog()
{
    Log().Empty();
}

void RecordShellModuleCall(const char* call)
{
    Log() += call;
    Log() += ";";
}

} // namespace qlr
