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

// The real manager, over the renderer when there is one.
Module* CreateResourceManagerModule(RendererService* renderer)
{
    RecordShellModuleCall("ResourceManager");
    if (renderer)
        return new IResourceManager(renderer);
    return new IResourceManager();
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
    RecordShellModuleCall("XAudio2System");
    return new StandInSoundSystem();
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
    nullptr, // the script context is the engine's own (shell/qlr_shellmodules.h)
    nullptr,
    CreateRenderer,
    nullptr, // the material system and its classes are the engine's own
    nullptr,
    CreateResourceManagerModule,
    nullptr, // the decal manager is the engine's own (shell/qlr_shellmodules.h)
    CreateStandInParticleSystem,
    CreateStandInPostProcessManager,
    CreateStandInSoundSystem,
    InitializeStandInSound,
};

} // namespace

bool StandInSoundSystem::SetVolume(void* sound, float volume)
{
    Record("SetVolume");
    m_pLastSound = sound;
    m_fVolume = volume;
    return m_bAnswer;
}

bool StandInSoundSystem::SetFrequency(void* sound, int frequency)
{
    Record("SetFrequency");
    m_pLastSound = sound;
    m_iFrequency = frequency;
    return m_bAnswer;
}

float StandInSoundSystem::GetLength(void* sound)
{
    Record("GetLength");
    m_pLastSound = sound;
    return m_fLength;
}

float StandInSoundSystem::GetPosition(void* sound)
{
    Record("GetPosition");
    m_pLastSound = sound;
    return m_fPosition;
}

bool StandInSoundSystem::EndSound(void* sound)
{
    Record("EndSound");
    m_pLastSound = sound;
    return m_bAnswer;
}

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
